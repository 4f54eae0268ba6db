# The crontab line of the README and the manual page, run as cron runs it:
# `sh -c` with nothing of the environment but cron's PATH=/usr/bin:/bin.
#   bash cron_line.sh QDL QUENDAL SAMPLES
# The line names its files by absolute paths, /usr/local/bin/qdl (where
# `make install` puts it) and the data directory /srv/quendal; the test
# stands them in a scratch root, $ROOT/usr/local/bin/qdl being the built qdl
# and $ROOT/srv/quendal a copy of the samples, and changes nothing else of
# the line but mail, a stub that keeps what it was given instead of sending
# it. That the line finds qdl without PATH's help is then what is tested.
SOURCE=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/lib/setup.bash" "$@"

# The command of a crontab line: what follows its five time fields.
command_of() { sed -E 's/^([^ ]+ +){5}//'; }
readme_line=$(grep -E '^    [0-9*]+ [0-9*]+ \* \* \* .*qdl due' "$SOURCE/README.md" | sed 's/^    //')
man_line=$(grep -E '^[0-9*]+ [0-9*]+ \* \* \* .*qdl due' "$SOURCE/doc/qdl.1" | sed 's/\\-/-/g')
[ -n "$readme_line" ] || fail "no crontab line in the README"
[ "$readme_line" = "$man_line" ] ||
    fail "the README's and the manual page's crontab lines differ: '$readme_line', '$man_line'"
line=$(command_of <<<"$readme_line")
# cron ends the command at a % and feeds the rest as input.
[[ $line != *%* ]] || fail "a % in the crontab line: $line"
prefix=$(sed -n 's/^PREFIX ?= *//p' "$SOURCE/Makefile")
[ "$prefix" = /usr/local ] || fail "make install's prefix is '$prefix', not the line's /usr/local"
[[ $line == *" /usr/local/bin/qdl due "* ]] ||
    fail "the crontab line does not name qdl by the path make install gives it: $line"

ROOT=$WORK/root
mkdir -p "$ROOT/usr/local/bin" "$ROOT/srv/quendal" "$ROOT/stub"
cp "$QDL" "$ROOT/usr/local/bin/qdl"
cp -R "$SAMPLES/." "$ROOT/srv/quendal/"
cat >"$ROOT/stub/mail" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >"$ROOT/mail.args"
cat >"$ROOT/mail.text"
EOF
chmod +x "$ROOT/stub/mail"
run=$(sed -e "s|/usr/local/bin/qdl|$ROOT/usr/local/bin/qdl|" -e "s|/srv/quendal|$ROOT/srv/quendal|" \
    -e "s|&& mail |\\&\\& $ROOT/stub/mail |" <<<"$line")
[[ $run == *"$ROOT/stub/mail -s "* ]] || fail "the line's mail was not found: $line"
cron() { set +e; env -i PATH=/usr/bin:/bin sh -c "$1" >"$WORK/out" 2>"$WORK/err"; echo $?; set -e; }

# The samples' flags are long due: the list is written and mailed, and
# nothing else is said (cron would mail that too).
[ "$(cron "$run")" = 0 ] || fail "the crontab line failed under cron's PATH: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] && [ ! -s "$WORK/err" ] || fail "the line said: $(cat "$WORK/out" "$WORK/err")"
head -1 "$ROOT/srv/quendal/due.txt" | grep -qx '1001.FFF #1  due 2025-01-10' ||
    fail "due.txt: $(head -3 "$ROOT/srv/quendal/due.txt")"
[ "$(cat "$ROOT/mail.args")" = "-s due ops" ] || fail "mail was given: $(cat "$ROOT/mail.args")"
cmp -s "$ROOT/mail.text" "$ROOT/srv/quendal/due.txt" || fail "the mail is not the list"

# With nothing due (no flag file to walk) no mail goes out.
rm "$ROOT/mail.args" "$ROOT/srv/quendal/"*.FFF
[ "$(cron "$run")" = 1 ] || fail "with nothing due: $(cat "$WORK/err")"
[ ! -e "$ROOT/mail.args" ] || fail "a mail went out with nothing due"

# The same line with a bare qdl, where no qdl is on cron's PATH, is not found:
# what the full path is there for.
if [ ! -e /usr/bin/qdl ] && [ ! -e /bin/qdl ]; then
    [ "$(cron "${run//$ROOT\/usr\/local\/bin\/qdl/qdl}")" = 127 ] ||
        fail "a bare qdl was found on cron's PATH"
fi
echo "ok: the crontab line runs under cron's PATH"
