#!/usr/bin/env bash
# Installs what is needed, builds kv8 and runs the main job on a bundled
# example.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
bin="$(ls -d build/install/*/vyk/bin)"
exec bash examples/run.sh "$bin" build/tests/vyksim/vyksim
