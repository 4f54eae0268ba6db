#!/usr/bin/env bash
# Fails when a C++ file under src/, tests/, bench/ or tools/ is not as
# .clang-format has it, naming each line that would change. Formatters of
# other versions place some lines differently, so this takes the one of
# Debian's clang-format package (apt-get install clang-format) and no other.
#   bash tools/format_check.sh [CLANG_FORMAT]
set -euo pipefail
cd "$(dirname "$0")/.."

expected=14
format=${1:-clang-format}
command -v "$format" >/dev/null || {
    echo "format_check: no $format (apt-get install clang-format)" >&2
    exit 1
}
version=$("$format" --version 2>&1 || true)
major=$(sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p' <<<"$version")
if [ "$major" != "$expected" ]; then
    echo "format_check: needs clang-format $expected, not: $version" >&2
    exit 1
fi

mapfile -d '' files < <(find src tests bench tools -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "format_check: no C++ files found" >&2; exit 1; }
# clang-format stops at the first file it finds wanting; xargs runs it on
# every file, so that each is named, and fails if any does.
if printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" "$format" --dry-run -Werror --style=file; then
    echo "format_check: ${#files[@]} files as .clang-format has them"
else
    echo "format_check: the files above are not as .clang-format has them (clang-format -i FILE)" >&2
    exit 1
fi
