#!/usr/bin/env bash
# Started inside a folder that holds a planted libm.so.6 (a downloaded album
# folder, say), the programs still load the system's: no run path of the
# build tree searches the current folder. Then every ELF file built is read.
# Usage: no_library_from_the_current_folder.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -euo pipefail
source_dir=$1 build_dir=$2
shift 2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# Any shared object that is not libm: the loader takes it if it looks here.
cp "$build_dir/lib/libplatform.so" "$folder/libm.so.6"
for program in "$@"; do
    if ! out=$(cd "$folder" && "$program" --version 2>&1); then
        echo "$program, started beside a planted libm.so.6, failed: $out"
        exit 1
    fi
done
"$source_dir/scripts/check-run-paths" "$build_dir/bin" "$build_dir/lib"
