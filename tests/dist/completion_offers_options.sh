#!/usr/bin/env bash
# The bash completion offers every option the player lists in its help, and
# the values of --retrace.
#   completion_offers_options.sh VXPLAY COMPLETION
set -euo pipefail
player=$1 completion=$2
# shellcheck source=/dev/null
source "$completion"
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vxplay
    printf '%s\n' "${COMPREPLY[@]}"
}
offered=$(complete_words "$player" --)
failed=0
for option in $("$player" --help | grep -oE -- '(^|[[:space:]])--[a-z][a-z-]*' | tr -d ' ' | sort -u); do
    grep -qx -- "$option" <<<"$offered" || { echo "'vxplay --' does not offer $option"; failed=1; }
done
complete_words "$player" --retrace "" | grep -qx none || { echo "'vxplay --retrace' does not offer none"; failed=1; }
exit $failed
