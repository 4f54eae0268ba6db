# The bash completion of qdl, loaded in bash and asked as the shell asks it:
# COMP_WORDS split as bash splits a line (at blanks, and "=" a word of its
# own), COMP_CWORD, COMP_LINE and COMP_POINT, then the function called.
# Without bash-completion (a bare machine), and with it where it is installed.
#   bash completion.sh QDL QUENDAL SAMPLES
SCRIPT=$(realpath "$(dirname "$0")/../../src/qdl/completion.bash")
PAGE=$(realpath "$(dirname "$0")/../../doc/qdl.1")
source "$(dirname "$0")/lib/setup.bash" "$@"

# Files and directories for the file cases: due completes directories only;
# "--odd" is a file only after "--".
cd "$WORK"
mkdir 88dir
touch 8801.PPP 8802.PPP QDLCOLOR.DAT ./--odd

# LINE (the cursor at its end) | the replies, sorted, one blank apart.
cases=(
    "qdl ex|export"
    "qdl |calendar check due export import sql"
    "qdl ca|calendar"
    "qdl --|--help --version"
    "qdl due -f |csv json text tsv"
    "qdl due --format |csv json text tsv"
    "qdl due --format=|csv json text tsv"
    "qdl due --format=t|text tsv"
    "qdl export -f |csv json jsonl sqlite"
    "qdl export --format j|json jsonl"
    "qdl sql -f |csv json text tsv"
    "qdl import -f |csv"
    "qdl sql --|--bom --format --help --lf --no-header --output"
    "qdl export --|--bom --force --format --help --lf --output"
    "qdl due --|--bom --date --department --format --from --help --lf --no-header --output --quiet"
    "qdl import --|--date-line --delimiter --force --format --help --title"
    "qdl check --|--help"
    "qdl due --no-header --d|--date --department"
    "qdl due -f csv --q|--quiet"
    "qdl import --delimiter |, \\; tab"
    "qdl import --delimiter t|tab"
    "qdl due --date |"
    "qdl import --title |"
    "qdl due 8|88dir"
    "qdl due --from 1001 |88dir"
    "qdl calendar --|--department --from --help --output --until"
    "qdl calendar --u|--until"
    "qdl calendar --until |"
    "qdl calendar --from=2025-01-01 8|88dir"
    "qdl calendar -o 88|8801.PPP 8802.PPP 88dir"
    "qdl export 88|8801.PPP 8802.PPP 88dir"
    "qdl export - 88|8801.PPP 8802.PPP 88dir"
    "qdl export -o 88|8801.PPP 8802.PPP 88dir"
    "qdl export --output=88|8801.PPP 8802.PPP 88dir"
    "qdl export --lf 8801.PPP Q|QDLCOLOR.DAT"
    "qdl export -- --|--odd"
    "qdl check -- --|--odd"
    "qdl sql -|--bom --format --help --lf --no-header --output -f -h -o"
    "qdl import 8801.PPP 88|8801.PPP 8802.PPP 88dir"
    "qdl sql |"
    "qdl sql -f csv |"
    "qdl sql --format=csv |"
    "qdl sql x 88|8801.PPP 8802.PPP 88dir"
    "qdl sql -f csv x 88|8801.PPP 8802.PPP 88dir"
    "qdl sql --format=csv x 88|8801.PPP 8802.PPP 88dir"
)

# The replies to LINE, sorted, one blank apart.
ask() {
    local line=$1 word piece
    COMP_WORDS=()
    for word in $line; do
        # "--format=cs" is three words to bash: --format, =, cs.
        while [[ $word == *=* ]]; do
            piece=${word%%=*}
            [ -n "$piece" ] && COMP_WORDS+=("$piece")
            COMP_WORDS+=("=")
            word=${word#*=}
        done
        [ -n "$word" ] && COMP_WORDS+=("$word")
    done
    # A line ending in a blank (or "=") completes a new, empty word.
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _qdl qdl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}

run_cases() {  # WHAT
    local entry line want got
    for entry in "${cases[@]}"; do
        line=${entry%|*}
        want=${entry##*|}
        got=$(ask "$line")
        [ "$got" = "$want" ] || fail "$1: \"$line<TAB>\" gives \"$got\", expected \"$want\""
    done
}

# A shell as a user's, not this test's strict mode: completions run there.
(
    set +euo pipefail
    source "$SCRIPT"
    [ "$(complete -p qdl)" = "complete -F _qdl qdl" ] || fail "qdl is not completed by _qdl"
    declare -F _init_completion >/dev/null && fail "bash-completion was loaded by the script"
    run_cases "without bash-completion"
) || exit 1
echo "ok [qdl completion]: without bash-completion"

# The completion keeps up with qdl itself: every subcommand of `qdl --help`
# and every option of `qdl SUBCOMMAND --help` is offered, and every option
# offered is one that qdl takes there. qdl(1) documents each of them.
helpOptions() {  # SUBCOMMAND: the options its help lists
    "$QDL" "$1" --help | grep -oE '(^|[ [,])--?[a-z][a-z-]*' | sed 's/^[ [,]//' | LC_ALL=C sort -u
}
takesValue() {
    case $1 in -f | --format | -o | --output | --date | --department | --from | --until | --title | --date-line | --delimiter) ;;
        *) return 1 ;; esac
}
page=
if command -v man >/dev/null; then page=$(MANWIDTH=200 man -l "$PAGE" 2>/dev/null)
elif command -v groff >/dev/null; then page=$(groff -man -Tutf8 -P-cbou "$PAGE" 2>/dev/null); fi
(
    set +euo pipefail
    source "$SCRIPT"
    commands=$("$QDL" --help | sed -n 's/^  \([a-z][a-z]*\)  .*/\1/p' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
    [ -n "$commands" ] || fail "no subcommands in qdl --help"
    [ "$(ask "qdl ")" = "$commands" ] || fail "\"qdl <TAB>\" gives \"$(ask "qdl ")\", qdl --help lists \"$commands\""
    for command in $commands; do
        offered=" $(ask "qdl $command -") "
        for option in $(helpOptions "$command"); do
            [[ $offered == *" $option "* ]] || fail "qdl $command --help lists $option; the completion does not offer it"
        done
        for option in $offered; do
            value=()
            takesValue "$option" && value=(x)
            [ "$option" = --delimiter ] && value=(,)
            "$QDL" "$command" --help "$option" "${value[@]}" >/dev/null 2>&1 ||
                fail "the completion offers $option for $command, which qdl refuses there"
            if [ -n "$page" ]; then
                grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || fail "qdl(1) does not name $option"
            fi
        done
    done
) || exit 1
echo "ok [qdl completion]: the subcommands and options of qdl's help"

# bash-completion where it is installed (QDL_BASH_COMPLETION names another).
framework=${QDL_BASH_COMPLETION:-/usr/share/bash-completion/bash_completion}
if [ -r "$framework" ]; then
    (
        set +euo pipefail
        source "$framework"
        source "$SCRIPT"
        declare -F _init_completion >/dev/null || fail "$framework has no _init_completion"
        run_cases "with bash-completion"
    ) || exit 1
    echo "ok [qdl completion]: with bash-completion"
else
    echo "ok [qdl completion]: bash-completion is not installed; its part not run"
fi
