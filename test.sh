#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build build/release
ctest --preset release -j "$(nproc)" "$@"
