# bash completion for qdl                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/qdl, where bash-completion
# loads it the first time qdl is completed; it also works sourced on its own,
# without bash-completion.

# The options of each subcommand, as src/qdl/args.cpp takes them.
_qdl_options() {
    case $1 in
        export) echo "-f --format -o --output --bom --lf --quote --force" ;;
        due) echo "-f --format -o --output --no-header --bom --lf --quote --quiet --date --department --from" ;;
        check) echo "" ;;
        import) echo "-f --format --delimiter --force --title --date-line" ;;
        sql) echo "-f --format -o --output --no-header --bom --lf --quote --memory" ;;
        calendar) echo "-o --output --from --until --department" ;;
    esac
}

# The forms of -f, as `qdl --list-formats SUBCOMMAND` lists them (a test
# holds the two together).
_qdl_formats() {
    case $1 in
        export) echo "csv json jsonl sqlite" ;;
        due) echo "text tsv csv json" ;;
        sql) echo "text tsv csv json jsonl" ;;
        import) echo "csv" ;;
    esac
}

# The extensions of the departments in DIR/QDLCOLOR.DAT, as --department
# takes them: the second item of each line after the first, blanks trimmed,
# the placeholder * and anything that cannot stand in a file name left out.
_qdl_departments() {
    local settings=${1:-.}/QDLCOLOR.DAT line ext seen=" " first=true
    [[ -r $settings && -f $settings ]] || return 0
    local re='^"([^"]|"")*","([^"]*)"$' usable='^[A-Za-z0-9_@#$%&!~^{}()-]{1,3}$'
    while IFS= read -r line || [[ -n $line ]]; do
        if [[ $first == true ]]; then first=false; continue; fi
        line=${line%$'\r'}
        [[ $line =~ $re ]] || continue
        ext=${BASH_REMATCH[2]}
        ext=${ext#"${ext%%[! ]*}"}
        ext=${ext%"${ext##*[! ]}"}
        [[ $ext =~ $usable ]] || continue
        [[ $seen == *" ${ext^^} "* ]] && continue
        seen+="${ext^^} "
        echo "$ext"
    done <"$settings"
}

# What the file layer keeps beside the files, which no one types: lock files
# (.NAME.lock) and the temporary files of a write (.NAME.HOST.PID.N.tmp, and
# the .NAME.qdl-XXXXXX of earlier versions).
_qdl_drop_own_files() {
    local kept=() reply name
    for reply in "${COMPREPLY[@]}"; do
        name=${reply%/}
        name=${name##*/}
        if [[ $name =~ ^\..+\.lock$ || $name =~ ^\..+\.[0-9]+\.[0-9]+\.tmp$ ||
            $name =~ ^\..+\.qdl-[A-Za-z0-9]{6}$ ]]; then
            continue
        fi
        kept+=("$reply")
    done
    COMPREPLY=("${kept[@]}")
}

# Files, or directories with -d: bash-completion's _filedir where it is
# loaded (it handles ~ and quoting), else compgen.
_qdl_files() {
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
    else
        local IFS=$'\n'
        if [[ $1 == -d ]]; then
            COMPREPLY=($(compgen -d -- "$cur"))
        else
            COMPREPLY=($(compgen -f -- "$cur"))
        fi
        # Outside a completion (a test calling the function) compopt refuses.
        compopt -o filenames 2>/dev/null
    fi
    _qdl_drop_own_files
}

_qdl() {
    local cur prev words cword split
    if declare -F _init_completion >/dev/null; then
        _init_completion -s || return
    else
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
        cur=${words[cword]}
        prev=${words[cword - 1]}
        # bash splits --format=csv at the "=": complete the value.
        if [[ $cur == = && $prev == --* ]]; then
            cur=
        elif [[ $prev == = ]] && ((cword >= 2)) && [[ ${words[cword - 2]} == --* ]]; then
            prev=${words[cword - 2]}
        fi
    fi

    # The subcommand, the operands before the cursor, and whether "--" ended
    # the options.
    local command= operands=0 ended=false i word first=
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $ended == false && $word == -- && -n $command ]]; then
            ended=true
        elif [[ $ended == false && $word == -* && $word != - ]]; then
            # A value given as the next word (or after "=", which bash
            # makes a word of its own) is not an operand.
            case $word in
                -f | --format | -o | --output | --quote | --date | --department | --from | --until | \
                    --title | --date-line | --delimiter | --memory)
                    if [[ ${words[i + 1]-} == = ]]; then ((i += 2)); else ((i++)); fi
                    ;;
            esac
        elif [[ -z $command ]]; then
            command=$word
        elif [[ $word != = ]]; then
            ((operands++))
            [[ -n $first ]] || first=$word
        fi
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-h --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "export due calendar check import sql" -- "$cur"))
        fi
        return
    fi

    if [[ $ended == false ]]; then
        case $prev in
            -f | --format)
                COMPREPLY=($(compgen -W "$(_qdl_formats "$command")" -- "$cur"))
                return
                ;;
            -o | --output)
                _qdl_files
                return
                ;;
            --quote)
                COMPREPLY=($(compgen -W "minimal all" -- "$cur"))
                return
                ;;
            --department)
                # Those of the directory that due reads, as typed so far.
                local IFS=$'\n' dir=$first
                [[ $dir == "~"* ]] && dir=$HOME${dir#"~"}
                COMPREPLY=($(compgen -W "$(_qdl_departments "${dir:-.}")" -- "$cur"))
                return
                ;;
            --delimiter)
                # Quoted as typed: a bare ; would end the command.
                local value
                COMPREPLY=()
                for value in $(compgen -W ", ; tab" -- "$cur"); do
                    [[ $value == ";" ]] && value='\;'
                    COMPREPLY+=("$value")
                done
                return
                ;;
            --memory)
                COMPREPLY=($(compgen -W "64M 256M 1G" -- "$cur"))
                return
                ;;
            --date | --from | --until | --title | --date-line)
                COMPREPLY=()
                return
                ;;
        esac
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_qdl_options "$command") -h --help" -- "$cur"))
            return
        fi
    fi

    case $command in
        due | calendar) _qdl_files -d ;;
        sql)
            # The query comes first; nothing to offer for it.
            if ((operands == 0)); then COMPREPLY=(); else _qdl_files; fi
            ;;
        export | check | import) _qdl_files ;;
        *) COMPREPLY=() ;;
    esac
}

complete -F _qdl qdl
