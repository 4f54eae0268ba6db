# Sourced by the shell tests: strict mode, a scratch directory $tmp removed at
# the end, and fail MESSAGE.
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quendal-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
