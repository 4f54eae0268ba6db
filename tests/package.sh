#!/usr/bin/env bash
# The Debian package, on a machine of its own (CI): `make deb` builds it,
# lintian finds no error and no warning in it, apt-get installs it with its
# dependencies met, and then both programs answer, the manual pages, the
# completion and the samples are where a Debian user looks for them, and the
# program's report in a directory without settings names the installed
# samples. apt-get remove, and an install then purge, leave /usr and /etc
# and the list of packages as they were.
#
# It installs and removes a package, so it runs only as root and only when
# asked (QUENDAL_PACKAGE_TESTS=1, as .ci/run does): never by `make test`.
# SOURCE is the checkout; DEB where `make deb` puts the package (build/deb).
source "$(dirname "$0")/lib/scratch.bash"
SOURCE=$(realpath "${1:-$(dirname "$0")/..}")
DEB=$(realpath -m "${2:-$SOURCE/build/deb}")
[ "${QUENDAL_PACKAGE_TESTS:-}" = 1 ] ||
    { echo "skipped: installs a package; QUENDAL_PACKAGE_TESTS=1 runs it"; exit 77; }
[ "$(id -u)" = 0 ] || fail "apt-get needs root"
state() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' quendal 2>/dev/null | grep -v '^un ' || true; }
[ -z "$(state)" ] || fail "quendal is installed already: $(state)"

make -s -C "$SOURCE" deb DEB="$DEB" >"$tmp/build.log" 2>&1 || { tail -40 "$tmp/build.log"; fail "make deb failed"; }
deb=$DEB/quendal_2.0-1_amd64.deb
[ -f "$deb" ] || fail "make deb did not build $deb: $(ls "$DEB")"
lintian --fail-on error,warning "$DEB"/*.deb || fail "lintian reports errors or warnings"
echo "ok: lintian: no error, no warning in $(cd "$DEB" && echo *.deb)"

# What the system holds: every name under /usr and /etc, and every package.
snapshot() {
    find /usr /etc -xdev | LC_ALL=C sort >"$tmp/files.$1"
    dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' | LC_ALL=C sort >"$tmp/packages.$1"
}
same() {  # WHAT: the system is as it was before the install
    snapshot after
    diff "$tmp/files.before" "$tmp/files.after" >"$tmp/diff" || fail "after $1, in /usr and /etc: $(head -20 "$tmp/diff")"
    diff "$tmp/packages.before" "$tmp/packages.after" >"$tmp/diff" || fail "after $1, the packages: $(cat "$tmp/diff")"
    [ -z "$(state)" ] || fail "after $1, dpkg still knows quendal: $(state)"
}
install() {
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/apt.log" 2>&1 ||
        { cat "$tmp/apt.log"; fail "apt-get install failed"; }
}
snapshot before
# A failure on the way leaves no package of ours installed.
trap '[ -z "$(state)" ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quendal >/dev/null 2>&1; rm -rf "$tmp"' EXIT
install

[ "$(quendal --version)" = "quendal 2.0" ] || fail "quendal --version: $(quendal --version)"
[ "$(qdl --version)" = "qdl 2.0" ] || fail "qdl --version: $(qdl --version)"
[ "$(command -v quendal) $(command -v qdl)" = "/usr/bin/quendal /usr/bin/qdl" ] || fail "the programs are not in /usr/bin"
for page in quendal qdl; do
    [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
done
samples=/usr/share/quendal/samples
for f in QDLCOLOR.DAT 8806.MMM TEMPLATE.MMM A/.keep; do
    cmp -s "$SOURCE/samples/$f" "$samples/$f" || fail "$samples/$f differs from samples/$f"
done
cmp -s "$SOURCE/src/qdl/completion.bash" /usr/share/bash-completion/completions/qdl ||
    fail "the completion is not /usr/share/bash-completion/completions/qdl"
cmp -s "$SOURCE/README.md" /usr/share/quendal/README.md || fail "the README is not in /usr/share/quendal"
[ "$(realpath /usr/share/doc/quendal/README.md)" = /usr/share/quendal/README.md ] ||
    fail "/usr/share/doc/quendal has no README"
grep -q '^License: Expat' /usr/share/doc/quendal/copyright || fail "no copyright file"
# Linked against the shared libraries that its dependencies name.
depends=$(dpkg-query -W -f='${Depends}' quendal)
for lib in libc6 libsqlite3-0 libtinfo6; do
    [[ $depends == *"$lib "* ]] || fail "the package does not depend on $lib: $depends"
done

# A newcomer's first run, and the copy it advises: the report names the
# installed samples, and the copy is a data directory that qdl finds whole.
advice="cp -r $samples ~/quendal && cd ~/quendal && quendal"
mkdir "$tmp/empty"
(cd "$tmp/empty" && TERM=xterm script -qec "quendal 2>'$tmp/err'" /dev/null </dev/null >/dev/null) || true
[[ $(cat "$tmp/err") == *"$advice" ]] || fail "the report does not end in \"$advice\": $(cat "$tmp/err")"
MANWIDTH=80 man quendal 2>/dev/null | grep -qF -- "cp -R $samples ~/quendal" ||
    fail "the manual page's example does not copy $samples"
cp -r "$samples" "$tmp/home-copy"
(cd "$tmp/home-copy" && qdl check ./*.MMM ./*.PPP ./*.FFF QDLCOLOR.DAT >/dev/null) ||
    fail "qdl check finds faults in a copy of the installed samples"
echo "ok: installed: $(dpkg-query -W -f='${Package} ${Version}: ${Depends}' quendal)"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quendal >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log"; fail "apt-get remove failed"; }
same "apt-get remove"
install
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quendal >"$tmp/apt.log" 2>&1 ||
    { cat "$tmp/apt.log"; fail "apt-get purge failed"; }
same "apt-get purge"
echo "ok: removed and purged, nothing of it left"
