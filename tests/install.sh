#!/usr/bin/env bash
# cmake --install into a fresh prefix gives a working program, its manual
# page, the README, the samples and qdl's bash completion; the installed
# program starts from a copy of the installed samples. The program's report
# in a directory without settings and the manual page's examples name the
# samples where the build installs them. The uninstall removes all of it,
# and nothing else.
source "$(dirname "$0")/lib/scratch.bash"
BUILD=$1
SAMPLES_PATH=$2  # where the build was configured to install the samples
BUILD_SAMPLES=$3  # the samples it names where those are not installed
prefix=$tmp/prefix

# As the component every file belongs to: the manifest written is then
# install_manifest_Unspecified.txt, and the manifest of a real install, which
# `make uninstall` reads, stays as it was.
cmake --install "$BUILD" --prefix "$prefix" --component Unspecified >/dev/null
manifest=$BUILD/install_manifest_Unspecified.txt
for f in bin/quendal share/man/man1/quendal.1 bin/qdl share/man/man1/qdl.1 share/quendal/README.md \
    share/quendal/samples/QDLCOLOR.DAT share/quendal/samples/8806.MMM \
    share/quendal/samples/A share/quendal/doc/main-menu.svg share/bash-completion/completions/qdl; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/quendal" ] || fail "bin/quendal is not executable"
"$prefix/bin/qdl" --version >/dev/null || fail "the installed qdl does not answer --version"
[ "$("$prefix/bin/quendal" --version)" = "quendal 2.0" ] ||
    fail "the installed program does not answer --version with 2.0"
cmp -s "$(dirname "$0")/../samples/8806.MMM" "$prefix/share/quendal/samples/8806.MMM" ||
    fail "the installed samples differ"
# bash-completion loads a command's completion from the file named after it.
cmp -s "$(dirname "$0")/../src/qdl/completion.bash" "$prefix/share/bash-completion/completions/qdl" ||
    fail "the installed completion differs from src/qdl/completion.bash"
if command -v man >/dev/null; then
    MANPATH="$prefix/share/man" MANWIDTH=80 man quendal 2>/dev/null | grep -q QDLCOLOR.DAT ||
        fail "man quendal does not find the installed page"
fi

# In an empty directory, on a terminal (script(1)), the report names the
# configured samples where they are installed, else the build's own (they are
# not there: this install is elsewhere); the manual page's first example
# copies the configured ones.
if [ -e "$SAMPLES_PATH/QDLCOLOR.DAT" ]; then named=$SAMPLES_PATH; else named=$BUILD_SAMPLES; fi
[ -e "$named/QDLCOLOR.DAT" ] || fail "no samples to name: $named"
advice="cp -r $named ~/quendal && cd ~/quendal && quendal"
mkdir "$tmp/empty"
if command -v script >/dev/null; then
    (cd "$tmp/empty" && TERM=xterm script -qec "'$prefix/bin/quendal' 2>'$tmp/err'" /dev/null \
        </dev/null >/dev/null) || true
    grep -qF -- "file not found; " "$tmp/err" || fail "no report without settings: $(cat "$tmp/err")"
    [[ $(cat "$tmp/err") == *"$advice" ]] || fail "the report does not end in \"$advice\": $(cat "$tmp/err")"
fi
if command -v groff >/dev/null; then
    LC_ALL=C groff -man -Tascii -P-cbou "$prefix/share/man/man1/quendal.1" 2>/dev/null |
        grep -qF -- "cp -R $SAMPLES_PATH ~/quendal" || fail "the manual page's example does not copy $SAMPLES_PATH"
    # A prefix the shell would split is quoted in the example as the report
    # quotes it (configured only: the page is written at the configuration).
    odd="$tmp/my apps/it's"
    cmake -S "$(dirname "$0")/.." -B "$tmp/odd" -DCMAKE_INSTALL_PREFIX="$odd" -DBUILD_TESTING=OFF \
        -DQUENDAL_LTO=OFF >/dev/null
    quoted="'$tmp/my apps/it'\\''s/share/quendal/samples'"
    LC_ALL=C groff -man -Tascii -P-cbou "$tmp/odd/quendal.1" 2>/dev/null |
        grep -qF -- "cp -R $quoted ~/quendal" ||
        fail "the manual page's example does not quote $odd: $(grep 'ds samples' "$tmp/odd/quendal.1")"
fi

# A file of the user's keeps its directory; the rest goes. Directories that
# other programs share (bin, share/man, share/bash-completion) stay. Each
# uninstall ends in how many files it removed, also when none of them is
# there: the install was staged under another DESTDIR, or is gone already.
uninstall() {  # DESTDIR (empty: none) EXPECTED-LAST-LINE
    DESTDIR=$1 cmake -DMANIFEST="$manifest" -P "$BUILD/uninstall.cmake" >"$tmp/said" ||
        fail "the uninstall failed: $(cat "$tmp/said")"
    [ "$(tail -1 "$tmp/said")" = "-- $2" ] || fail "the uninstall said \"$(tail -1 "$tmp/said")\", not \"$2\""
}
listed=$(grep -c "" "$manifest")
echo mine >"$prefix/share/quendal/samples/NOTES.TXT"
mkdir -p "$prefix/share/other"
listing() { (cd "$prefix" && find . | LC_ALL=C sort | tr '\n' ' '); }
before=$(listing)
uninstall "$tmp/stage" "Removed 0 files: none of the $listed installed is under DESTDIR=$tmp/stage"
[ "$(listing)" = "$before" ] || fail "an uninstall under another DESTDIR removed: $(listing)"
uninstall "" "Removed $listed files"
kept=". ./bin ./share ./share/bash-completion ./share/bash-completion/completions ./share/man ./share/man/man1 ./share/other"
[ "$(listing)" = "$kept ./share/quendal ./share/quendal/samples ./share/quendal/samples/NOTES.TXT " ] ||
    fail "the uninstall left: $(listing)"
rm "$prefix/share/quendal/samples/NOTES.TXT"
cmake --install "$BUILD" --prefix "$prefix" --component Unspecified >/dev/null
rm "$prefix/share/quendal/README.md"
uninstall "" "Removed $((listed - 1)) files; 1 of the $listed installed was gone already"
[ "$(listing)" = "$kept " ] || fail "the uninstall left: $(listing)"
uninstall "" "Removed 0 files: none of the $listed installed is there; give DESTDIR if the install was staged"
rm -f "$manifest"
echo "ok: installed into a fresh prefix, and uninstalled"
