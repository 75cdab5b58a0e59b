#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, a short run of each fuzzer, and the
# browser build with its tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup

jobs=$(nproc)
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
# The window and signal tests need an X display; without one they would only be skipped.
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi

echo "== build and test =="
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHORNDASH_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
"${display[@]}" ctest --test-dir build --output-on-failure -j "$jobs" -LE fuzz

echo "== sanitizers (address, undefined) =="
cmake -S . -B build-asan "${generator[@]}" -DCMAKE_BUILD_TYPE=Debug -DHORNDASH_SANITIZE=ON -DHORNDASH_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 "${display[@]}" ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE fuzz

echo "== fuzzers (short run) =="
# Each run starts from the seed corpus (copied in at configure time), so the bounded run stays
# bounded however long earlier runs were.
if [ -d build-fuzz ]; then
  find build-fuzz -type d -name '*-corpus' -prune -exec rm -rf {} +
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHORNDASH_FUZZ=ON -DHORNDASH_BENCH=OFF -DHORNDASH_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -L fuzz

echo "== browser build and tests =="
# The wasm dependencies are built once into a cache (HORNDASH_WASM_CACHE); as many jobs as
# this machine has cores, like the native builds.
HORNDASH_JOBS=$jobs scripts/web-build
scripts/web-test

echo "== all tests passed =="
