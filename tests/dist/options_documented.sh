#!/usr/bin/env bash
# Every option that `vxplay --help` lists appears in the man page (as roff
# writes it, with \- for each -) and in the player's guide.
#   options_documented.sh VXPLAY MAN_PAGE GUIDE
set -euo pipefail
player=$1 man=$2 guide=$3
options=$("$player" --help | grep -oE -- '(^|[[:space:]])--[a-z][a-z-]*' | tr -d ' ' | sort -u)
[ -n "$options" ] || { echo "vxplay --help lists no option"; exit 1; }
missing=0
for option in $options; do
    roff=${option//-/\\-}
    if ! grep -qF -- "$roff" "$man"; then
        echo "$option is not in $(basename "$man")"
        missing=1
    fi
    if ! grep -qF -- "\`$option" "$guide"; then
        echo "$option is not in $(basename "$guide")"
        missing=1
    fi
done
exit $missing
