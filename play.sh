#!/usr/bin/env bash
# Sets up the machine, builds the game, its level authoring tool and the skin preview renderer, and
# plays the game from the boot scene. Without a display the game says so and runs headless. Extra
# arguments go to discrail (e.g. --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build build/release --target discrail discrail-author discrail-previews
exec build/release/app/discrail "$@"
