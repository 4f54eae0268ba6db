#!/usr/bin/env bash
# The folders under src/ depend one way: each #include "..." names a folder
# before its own in the order below, or its own. The feature folders stand
# side by side and never include one another; only app includes app and the
# terminal presenter (app/main.cpp alone); qdl stands beside app on the file layer alone.
# Usage: include_order.sh SOURCE_DIR
set -u
src=${1:?usage: include_order.sh SOURCE_DIR}/src

# The folder a path under src/ belongs to: the longest one that holds it.
folder_of() {
    case $1 in
        ui/console/terminal/*) echo ui/console/terminal ;;
        ui/console/*) echo ui/console ;;
        */*) echo "${1%%/*}" ;;
        *) echo "$1" ;;  # no folder: in none of the order
    esac
}

# The place of each folder in the order; the feature folders share theirs.
rank_of() {
    case $1 in
        ui/console) echo 1 ;;
        ui/console/terminal) echo 2 ;;
        ui) echo 3 ;;
        store) echo 4 ;;
        state) echo 5 ;;
        files) echo 6 ;;
        print | records | search | setup | disk | help) echo 7 ;;
        app | qdl) echo 8 ;;
        *) echo 0 ;;
    esac
}

may_include() {
    local from=$1 to=$2
    [ "$from" = "$to" ] && return 0
    [ "$(rank_of "$from")" = 0 ] && return 1
    [ "$(rank_of "$to")" = 0 ] && return 1
    case $to in
        app | qdl) return 1 ;;  # nothing but themselves includes these
        ui/console/terminal) [ "$from" = app ]; return ;;  # main alone starts the terminal
    esac
    if [ "$from" = qdl ]; then
        case $to in store | ui | ui/console) return 0 ;; *) return 1 ;; esac
    fi
    [ "$(rank_of "$to")" -lt "$(rank_of "$from")" ]
}

bad=0
checked=0
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    included=${rest#*:}
    included=${included#*\"}
    included=${included%%\"*}
    relative=${file#"$src"/}
    from=$(folder_of "$relative")
    to=$(folder_of "$included")
    checked=$((checked + 1))
    if ! may_include "$from" "$to"; then
        echo "src/$relative:$line: folder $from may not include $to"
        bad=1
    elif [ "$to" = ui/console/terminal ] && [ "$from" != "$to" ] && [ "$relative" != app/main.cpp ]; then
        echo "src/$relative:$line: only app/main.cpp may include $to"
        bad=1
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src" --include='*.h' --include='*.cpp' | sort -t: -k1,1 -k2,2n)

if [ "$checked" = 0 ]; then
    echo "no #include \"...\" found under $src" >&2
    exit 1
fi
exit $bad
