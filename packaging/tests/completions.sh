#!/usr/bin/env bash
# The shells' completions: bash's driven as bash drives it (COMP_WORDS, COMP_CWORD, then the
# function that complete -F names), fish's asked with complete -C, zsh's loaded by compinit
# from its #compdef line.
#
#   completions.sh BASH_FILE ZSH_FILE FISH_FILE
set -euo pipefail
bashFile=$1
zshFile=$2
fishFile=$3
status=0
fail() {
    echo "$*" >&2
    status=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/folder"
touch "$work/folder/doc ument.xml" "$work/folder/other.svg"

# The words of a command line, the last the one completed; prints the completions, a line each.
bashComplete() {
    bash --norc --noprofile -c '
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        function=$(complete -p "${COMP_WORDS[0]}" | sed -E "s/.*-F ([^ ]+).*/\1/")
        "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"
    ' bash "$bashFile" "$@"
}

# bash: case, words..., expected lines (exactly, in any order).
expectBash() {
    local what=$1 expected=$2
    shift 2
    local got
    got=$(bashComplete "$@" | sort)
    [ "$got" = "$(sort <<<"$expected")" ] ||
        fail "bash, $what: expected [$expected], got [$got]"
}
expectBash "an option's start" "--format" xmllinebreaks-compare --fo
expectBash "the formats" "$(printf '%s\n' table json text concise sarif github)" \
    xmllinebreaks-compare --format ""
expectBash "a format's start" "json" xmllinebreaks-compare-qt6 --check --format j
expectBash "a format after =" "json" xmllinebreaks-compare --format = j
expectBash "the colours" "$(printf '%s\n' auto always never)" xmllinebreaks-compare-qt5 --color ""
expectBash "a value not of a set" "" xmllinebreaks-compare --element ""
expectBash "FILE" "$work/folder/doc ument.xml" xmllinebreaks-compare "$work/folder/d"
expectBash "a file option" "$work/folder/other.svg" xmllinebreaks-compare --port --other-build \
    "$work/folder/o"

# fish: the completions of a command line, each "value<TAB>description".
if command -v fish >/dev/null; then
    fish --no-execute "$fishFile" || fail "fish cannot parse $fishFile"
    fishComplete() {
        fish --no-config -c "source \$argv[1]; complete -C \$argv[2]" "$fishFile" "$1" | cut -f1
    }
    [ "$(fishComplete 'xmllinebreaks-compare --fo')" = "--format" ] ||
        fail "fish, an option's start: $(fishComplete 'xmllinebreaks-compare --fo')"
    grep -qx json <<<"$(fishComplete 'xmllinebreaks-compare-qt6 --format ')" ||
        fail "fish, the formats: $(fishComplete 'xmllinebreaks-compare-qt6 --format ')"
else
    fail "fish is missing (scripts/test.sh installs it)"
fi

# zsh: compinit takes the file from fpath by its #compdef line, for each name, and the
# function loads.
if command -v zsh >/dev/null; then
    zsh -n "$zshFile" || fail "zsh cannot parse $zshFile"
    mkdir "$work/zsh"
    cp "$zshFile" "$work/zsh/"
    zsh -f -c '
        fpath=("$1" $fpath)
        autoload -Uz compinit && compinit -u -d "$1/.zcompdump" || exit 1
        for name in xmllinebreaks-compare xmllinebreaks-compare-qt5 xmllinebreaks-compare-qt6; do
            [[ $_comps[$name] == _xmllinebreaks-compare ]] || { print -u2 "no completion for $name"; exit 1; }
        done
        autoload -Uz +X _xmllinebreaks-compare
    ' zsh "$work/zsh" || fail "zsh does not load $zshFile"
else
    fail "zsh is missing (scripts/test.sh installs it)"
fi
exit $status
