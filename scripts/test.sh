#!/usr/bin/env bash
# Builds kv8 and runs every test: a normal build (GCC) with unit and
# end-to-end tests, then a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer that runs the same tests again plus every fuzz
# harness for a short bounded time.  Ends with CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="$(nproc)"

# Both builds keep their debug information compressed: uncompressed, the
# two trees (the test programs, and the test copies of the installation)
# take over 20 GB, and a full disk fails the build.
gz=(-DCMAKE_C_FLAGS=-gz -DCMAKE_CXX_FLAGS=-gz -DCMAKE_EXE_LINKER_FLAGS=-gz)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${gz[@]}" >/dev/null
cmake --build build -j "$jobs"

cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DKV8_SANITIZE=ON -DKV8_FUZZ=ON "${gz[@]}" >/dev/null
cmake --build build-san -j "$jobs"

status=0
(cd build-san && ASAN_OPTIONS=detect_leaks=0 ctest -j "$jobs" --output-on-failure) || status=1
(cd build && ctest -j "$jobs" --output-on-failure) || status=1
exit $status
