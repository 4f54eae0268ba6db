#!/usr/bin/env bash
# cmake --install into a fresh prefix gives a working program, its manual
# page, the README and the samples; the installed program starts from a copy
# of the installed samples.
source "$(dirname "$0")/lib/scratch.bash"
BUILD=$1
prefix=$tmp

cmake --install "$BUILD" --prefix "$prefix" >/dev/null
for f in bin/quendal share/man/man1/quendal.1 bin/qdl share/man/man1/qdl.1 share/quendal/README.md \
    share/quendal/samples/QDLCOLOR.DAT share/quendal/samples/8806.MMM \
    share/quendal/samples/A share/quendal/doc/main-menu.svg; do
    [ -e "$prefix/$f" ] || fail "$f was not installed"
done
[ -x "$prefix/bin/quendal" ] || fail "bin/quendal is not executable"
"$prefix/bin/qdl" --version >/dev/null || fail "the installed qdl does not answer --version"
[ "$("$prefix/bin/quendal" --version)" = "quendal 2.O" ] || fail "the installed program does not answer --version"
cmp -s "$(dirname "$0")/../samples/8806.MMM" "$prefix/share/quendal/samples/8806.MMM" ||
    fail "the installed samples differ"
if command -v man >/dev/null; then
    MANPATH="$prefix/share/man" MANWIDTH=80 man quendal 2>/dev/null | grep -q QDLCOLOR.DAT ||
        fail "man quendal does not find the installed page"
fi
echo "ok: installed into a fresh prefix"
