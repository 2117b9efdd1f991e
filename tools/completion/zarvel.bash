# Bash completion for zarls, picscrub and picprobe.
#
# Options are single letters after a dash, in either case, and take their value
# in the same word (-tGIF, -d2, -t/tmp). The options and zarls's format names
# are read from the program's own usage screen the first time they are needed,
# so the completion follows the program it completes; a format list that cannot
# be read falls back to the type names of the default ZARLS.CFG.

declare -gA _zarvel_usage_cache

# The usage screen of program $1 (the usage is what an unknown option prints;
# standard input is closed so that the paging prompt does not wait).
_zarvel_usage() {
    local program=$1 path
    path=$(type -P -- "$program" 2>/dev/null) || path=$program
    if [[ -z ${_zarvel_usage_cache[$path]+set} ]]; then
        _zarvel_usage_cache[$path]=$(LC_ALL=C "$path" -@ </dev/null 2>&1)
    fi
    printf '%s\n' "${_zarvel_usage_cache[$path]}"
}

# The options of the usage screen: "-tformat" gives -t, "-w[n]" gives -w, and a
# long option is kept whole.
_zarvel_options() {
    _zarvel_usage "$1" | sed -n -E \
        -e 's/^ {2,8}(--[a-z][a-z-]*).*/\1/p' \
        -e 's/^ {2,8}(-[a-zA-Z#]).*/\1/p' | sort -u
}

# zarls's format names: the comma-separated list that follows "Formats" in its
# usage screen, up to the next option.
_zarvel_formats() {
    local formats
    formats=$(_zarvel_usage "$1" | sed -n -E '/Formats/,/^ {2,8}-/{/^ {2,8}-/d;p}' |
        tr ',' '\n' | sed -n -E 's/^ *([A-Z][A-Z0-9_]*) *$/\1/p')
    if [[ -z $formats ]]; then
        local dir config
        dir=$(dirname -- "$(type -P -- "$1" 2>/dev/null || echo "$1")")
        for config in "${ZARHOME:+$ZARHOME/ZARLS.CFG}" "$dir/ZARLS.CFG" \
            "$dir/../share/zarvel/ZARLS.CFG"; do
            if [[ -n $config && -f $config ]]; then
                formats=$(sed -n -E 's/^([A-Za-z][A-Za-z0-9_]*)[[:space:]].*/\1/p' "$config")
                break
            fi
        done
    fi
    printf '%s\n' "$formats"
}

# Words from list $2 that start with $1, compared without regard to case, in the
# case the user started typing (lower case unless $1 has an upper-case letter).
_zarvel_match() {
    local prefix=$1 word
    local lower=${prefix,,}
    while IFS= read -r word; do
        [[ -z $word ]] && continue
        if [[ ${word,,} == "$lower"* ]]; then
            if [[ $prefix == *[A-Z]* ]]; then
                printf '%s\n' "${prefix}${word:${#prefix}}"
            else
                printf '%s\n' "${word,,}"
            fi
        fi
    done <<<"$2"
}

_zarvel_complete() {
    local program=$1 cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local IFS=$'\n'

    if [[ $cur == -* && ${#cur} -le 1 ]] || [[ $cur == --* ]]; then
        COMPREPLY=($(_zarvel_match "$cur" "$(_zarvel_options "$1")"))
        return
    fi
    if [[ $cur == -[a-zA-Z#]* && ${#cur} -ge 2 ]]; then
        local letter=${cur:1:1} value=${cur:2}
        case ${program##*/}:${letter,,} in
            zarls:t)
                local names
                names=$(_zarvel_match "$value" "$(_zarvel_formats "$1")")
                [[ -n $names ]] && COMPREPLY=($(printf -- "-${letter}%s\n" $names))
                ;;
            picprobe:d | picprobe:e)
                [[ -z $value ]] && COMPREPLY=("-${letter}0" "-${letter}1" "-${letter}2")
                ;;
            picscrub:t)
                # The directory for the disk scratch file, in the same word.
                local dirs
                dirs=$(compgen -d -- "$value")
                [[ -n $dirs ]] && COMPREPLY=($(printf -- "-${letter}%s/\n" $dirs))
                compopt -o nospace 2>/dev/null
                ;;
            *)
                # A bare option letter: offer it as it stands, so that the word
                # is completed and a blank follows.
                [[ -z $value ]] && COMPREPLY=("$cur")
                ;;
        esac
        return
    fi
    # Targets: file names and directories.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _zarvel_complete zarls picscrub picprobe
