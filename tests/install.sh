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
# configured samples; the manual page's first example copies them.
advice="cp -r $SAMPLES_PATH ~/quendal && cd ~/quendal && quendal"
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
fi

# A file of the user's keeps its directory; the rest goes. Directories that
# other programs share (bin, share/man, share/bash-completion) stay.
echo mine >"$prefix/share/quendal/samples/NOTES.TXT"
mkdir -p "$prefix/share/other"
cmake -DMANIFEST="$manifest" -P "$BUILD/uninstall.cmake" >/dev/null
listing() { (cd "$prefix" && find . | LC_ALL=C sort | tr '\n' ' '); }
kept=". ./bin ./share ./share/bash-completion ./share/bash-completion/completions ./share/man ./share/man/man1 ./share/other"
[ "$(listing)" = "$kept ./share/quendal ./share/quendal/samples ./share/quendal/samples/NOTES.TXT " ] ||
    fail "the uninstall left: $(listing)"
rm "$prefix/share/quendal/samples/NOTES.TXT"
cmake --install "$BUILD" --prefix "$prefix" --component Unspecified >/dev/null
cmake -DMANIFEST="$manifest" -P "$BUILD/uninstall.cmake" >/dev/null
[ "$(listing)" = "$kept " ] || fail "the uninstall left: $(listing)"
rm -f "$manifest"
echo "ok: installed into a fresh prefix, and uninstalled"
