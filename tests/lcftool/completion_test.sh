#!/usr/bin/env bash
# lcftool's bash completion offers its commands, each command's options and the options' values. The
# two helpers of bash-completion it calls are replaced by small stand-ins.
set -u
_init_completion() {
    words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${words[cword]}; prev=${words[cword-1]:-}
}
_filedir() { COMPREPLY=("<files:${1:-}>"); }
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
exit $failed
