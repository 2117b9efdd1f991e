#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and
# undefined-behaviour sanitizers, apart from the normal build.
#   fuzz/build.sh [BUILD_DIR]     (default: build-fuzz at the top of the tree)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${FUZZ_BUILD_DIR:-$root/build-fuzz}}

cmake -S "$root/fuzz" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_all -j2
