#!/usr/bin/env bash
# Started through a symbolic link (as /usr/bin/vxplay is), the player finds
# the engine, and the engine its "FFT Plugins", beside the player's real file,
# and nothing is made beside the link.
#   through_a_link.sh VXPLAY
set -euo pipefail
player=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$player" "$work/bin/vxplay"
cd "$work"
"$work/bin/vxplay" --demo --headless --fast --do 'configure; add Bivane; play 2'
if [ -e "$work/bin/FFT Plugins" ] || [ -e "$work/bin/vortaxis" ]; then
    echo "something was made beside the link"
    exit 1
fi
