# bash completion for qdl                                  -*- shell-script -*-
# Installed as share/bash-completion/completions/qdl, where bash-completion
# loads it the first time qdl is completed; it also works sourced on its own,
# without bash-completion.

# The options of each subcommand, as src/qdl/args.cpp takes them.
_qdl_options() {
    case $1 in
        export) echo "-f --format -o --output --bom --lf --force" ;;
        due) echo "-f --format -o --output --no-header --bom --lf --quiet --date --department --from" ;;
        check) echo "" ;;
        import) echo "-f --format --delimiter --force --title --date-line" ;;
        sql) echo "-f --format -o --output --no-header --bom --lf" ;;
        calendar) echo "-o --output --from --until --department" ;;
    esac
}

_qdl_formats() {
    case $1 in
        export) echo "csv json jsonl sqlite" ;;
        due | sql) echo "text tsv csv json" ;;
        import) echo "csv" ;;
    esac
}

# Files, or directories with -d: bash-completion's _filedir where it is
# loaded (it handles ~ and quoting), else compgen.
_qdl_files() {
    if declare -F _filedir >/dev/null; then
        _filedir "$@"
        return
    fi
    local IFS=$'\n'
    if [[ $1 == -d ]]; then
        COMPREPLY=($(compgen -d -- "$cur"))
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
    # Outside a completion (a test calling the function) compopt refuses.
    compopt -o filenames 2>/dev/null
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
    local command= operands=0 ended=false i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ $ended == false && $word == -- && -n $command ]]; then
            ended=true
        elif [[ $ended == false && $word == -* && $word != - ]]; then
            # A value given as the next word (or after "=", which bash
            # makes a word of its own) is not an operand.
            case $word in
                -f | --format | -o | --output | --date | --department | --from | --until | \
                    --title | --date-line | --delimiter)
                    if [[ ${words[i + 1]-} == = ]]; then ((i += 2)); else ((i++)); fi
                    ;;
            esac
        elif [[ -z $command ]]; then
            command=$word
        elif [[ $word != = ]]; then
            ((operands++))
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
            --date | --department | --from | --until | --title | --date-line)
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
