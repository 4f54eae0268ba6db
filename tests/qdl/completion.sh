# The bash completion of qdl, loaded in bash and asked as the shell asks it:
# COMP_WORDS split as bash splits a line (at blanks, and "=" a word of its
# own), COMP_CWORD, COMP_LINE and COMP_POINT, then the function called.
# Without bash-completion (a bare machine), and with it where it is installed.
#   bash completion.sh QDL QUENDAL SAMPLES
SCRIPT=$(realpath "$(dirname "$0")/../../src/qdl/completion.bash")
PAGE=$(realpath "$(dirname "$0")/../../doc/qdl.1")
source "$(dirname "$0")/lib/setup.bash" "$@"

# Files and directories for the file cases: due completes directories only;
# "--odd" is a file only after "--". Beside them what the file layer keeps,
# which is never offered: a lock file and temporary files of writes (a
# killed one's, an earlier version's); a hidden file of one's own is.
cd "$WORK"
mkdir 88dir
touch 8801.PPP 8802.PPP ./--odd .8801.PPP.lock .8801.PPP.desk-2.4242.0.tmp \
    .8802.PPP.4242.1.tmp .out.csv.qdl-Ab12Cd .notes 88dir/.8801.PPP.lock
# The departments: a placeholder, one given twice in two cases, one padded
# with blanks, and extensions that cannot stand in a file name.
printf '%s\r\n' '15,1,15,1,15,4,15,1,"1001","C"' '"  MAINT SHOP        ","MMM"' \
    '"  FLAGS             ","FFF"' '"  ----------------- ","*"' '"  AGAIN             ","mmm"' \
    '"  PADDED            "," EE "' '"  POINT             ","A.B"' '"  LONG              ","ABCD"' \
    '"  ----------------- ","*"' >QDLCOLOR.DAT
printf '%s\r\n' '15,1,15,1,15,4,15,1,"1001","C"' '"  PURCHASING        ","PPP"' >88dir/QDLCOLOR.DAT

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
    "qdl sql -f |csv json jsonl text tsv"
    "qdl export --quote |all minimal"
    "qdl due --quote=a|all"
    "qdl sql -f csv --quote m|minimal"
    "qdl due --department |EE FFF MMM"
    "qdl due --department=F|FFF"
    "qdl due 88dir --department |PPP"
    "qdl due --date 2025-01-01 88dir --department |PPP"
    "qdl due nowhere --department |"
    "qdl export 8801.PPP --quote all |--odd .notes 8801.PPP 8802.PPP 88dir QDLCOLOR.DAT"
    "qdl export .n|.notes"
    "qdl export .8|"
    "qdl export .o|"
    "qdl check 88dir/.8|"
    "qdl check .8801|"
    "qdl import -f |csv"
    "qdl sql --|--bom --format --help --lf --memory --no-header --output --quote"
    "qdl sql --memory |1G 256M 64M"
    "qdl export --|--bom --force --format --help --lf --output --quote"
    "qdl due --|--bom --date --department --format --from --help --lf --no-header --output --quiet --quote"
    "qdl import --|--date-line --delimiter --force --format --help --title"
    "qdl check --|--help"
    "qdl due --no-header --d|--date --department"
    "qdl due -f csv --q|--quiet --quote"
    "qdl due -f csv --qui|--quiet"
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
    "qdl sql -|--bom --format --help --lf --memory --no-header --output --quote -f -h -o"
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
    case $1 in -f | --format | -o | --output | --quote | --date | --department | --from | --until | --title | --date-line | --delimiter | --memory) ;;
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
            [ "$option" = --quote ] && value=(minimal)
            [ "$option" = --memory ] && value=(64M)
            "$QDL" "$command" --help "$option" "${value[@]}" >/dev/null 2>&1 ||
                fail "the completion offers $option for $command, which qdl refuses there"
            if [ -n "$page" ]; then
                grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || fail "qdl(1) does not name $option"
            fi
        done
    done
) || exit 1
echo "ok [qdl completion]: the subcommands and options of qdl's help"

# The one table of forms: for each subcommand, the forms `qdl --list-formats`
# gives are, in order, those its usage line shows, those the completion
# offers after -f, those the manual page's synopsis and its -f entry list,
# and those its section names as items "-f FORM" (import's, csv, too).
(
    set +euo pipefail
    source "$SCRIPT"
    for command in $("$QDL" --help | sed -n 's/^  \([a-z][a-z]*\)  .*/\1/p'); do
        want=$("$QDL" --list-formats "$command" | tr '\n' ' ' | sed 's/ $//')
        usage=$("$QDL" "$command" --help | sed -n 's/.*\[-f \([a-z|]*\)\].*/\1/p' | tr '|' ' ')
        [ "$usage" = "$want" ] || fail "qdl $command --help shows -f \"$usage\", the table \"$want\""
        offered=$(_qdl_formats "$command")
        [ "$offered" = "$want" ] || fail "the completion offers \"$offered\" for $command -f, the table \"$want\""
        synopsis=$(awk -v c="$command" '
            $0 == ".B qdl " c { on = 1; next }
            on && $0 == ".br" { exit }
            on && f { gsub(/[]|[]/, " "); sub(/^\.IR /, ""); print; exit }
            on && $0 == ".RB [ \\-f" { f = 1 }' "$PAGE" | tr -s ' ' | sed 's/^ //; s/ $//')
        [ "$synopsis" = "$want" ] || fail "qdl(1)'s synopsis shows \"$synopsis\" for $command -f, the table \"$want\""
        listed=$(awk -v c="$command" '
            /^\.BR \\-f ", " \\-\\-format/ { on = 1; next }
            on && /^\.RE/ { exit }
            on && take { gsub(/,/, ""); print; exit }
            on && $0 == ".B " c { take = 1 }' "$PAGE")
        [ "$listed" = "$want" ] || fail "qdl(1)'s -f entry lists \"$listed\" for $command, the table \"$want\""
        named=$(awk -v c="$command" '
            /^\.S[SH] / { on = ($0 == ".SS " c); next }
            on && /^\.BR? "?\\-f / { while (match($0, /\\-f [a-z]+/)) { print substr($0, RSTART + 4, RLENGTH - 4); $0 = substr($0, RSTART + RLENGTH) } }' "$PAGE" |
            LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//')
        [ "$named" = "$(tr ' ' '\n' <<<"$want" | grep . | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')" ] ||
            fail "qdl(1)'s $command section names -f \"$named\", the table \"$want\""
    done
) || exit 1
echo "ok [qdl completion]: the forms of each subcommand, in qdl's help, the completion and qdl(1)"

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
