#!/usr/bin/env bash
# lcftool's bash completion offers its commands, each command's options and the options' values. The
# two helpers of bash-completion it calls are replaced by small stand-ins.
set -u
export LC_ALL=C.UTF-8 # printf %q keeps UTF-8 names as they are
_init_completion() {
    words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${words[cword]}; prev=${words[cword-1]:-}
}
_filedir() { COMPREPLY=("<files:${1:-}>"); }
# The lcftool being completed lists the names of its file a.lcf; any other file has none.
lcftool() {
    [[ $1 == list && $3 == a.lcf ]] || return 1
    case $2 in
        licences) printf '%s\n' Sales "Sales 2027" Warehouse ;;
        users) printf '%s\n' "Anna Berg" "Jürgen Weiß" "O'Brien" ;;
    esac
}
. "$1"
failed=0
expect() {
    local want=$1; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
    _lcftool
    local got="${COMPREPLY[*]}"
    if [[ $got != "$want" ]]; then echo "completing '$*': got '$got', want '$want'"; failed=1; fi
}
expect "populate passwd" lcftool p
expect "report" lcftool rep
expect "--help --version" lcftool --
expect "--help --licence --user --infobase" lcftool attach a.lcf --
expect "--by" lcftool report a.lcf --b
expect "licence" lcftool report a.lcf --by l
expect "csv html" lcftool report a.lcf --format ""
expect "1 2" lcftool passwd a.lcf --level ""
expect "<files:nfo>" lcftool detach a.lcf --infobase ""
expect "<files:lcf>" lcftool dump ""
expect "--help --title --list" lcftool mkcontent h.nfl --
expect "<files:list>" lcftool mkcontent h.nfl --list ""
expect "<files:json>" lcftool populate a.lcf ""
expect "licence list" lcftool li
expect "add set-text delete" lcftool licence ""
expect "licences users infobases" lcftool list ""
expect "<files:lcf>" lcftool licence delete ""
expect "--help --text" lcftool licence set-text a.lcf Sales --
expect "--help --json" lcftool list users a.lcf --
expect "Sales Sales\ 2027" lcftool licence delete a.lcf Sa
expect "Sales\ 2027" lcftool licence set-text a.lcf "Sales\ 2"
expect "Anna\ Berg Jürgen\ Weiß O\'Brien" lcftool user delete a.lcf ""
expect "Warehouse" lcftool attach a.lcf --licence W
expect "O\'Brien" lcftool detach a.lcf --licence Sales --user O
expect "" lcftool licence delete b.lcf ""
expect "<files:nfo>" lcftool infobase delete a.lcf ""
exit $failed
