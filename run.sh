#!/usr/bin/env bash
# Installs what is missing, builds Horn Dash (Release) and starts it; arguments go to horndash.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

"$here/scripts/setup"

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$here" -B "$here/build-release" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DHORNDASH_TESTS=OFF -DHORNDASH_BENCH=OFF >/dev/null
cmake --build "$here/build-release" -j "$(nproc)" --target horndash
exec "$here/build-release/app/horndash" "$@"
