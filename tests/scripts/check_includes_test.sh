#!/usr/bin/env bash
# The include checker passes a tree that keeps the rules and fails one with a planted
# violation of each kind, naming the file, the line and the include.
set -euo pipefail
src=$1
check=$src/scripts/check-includes
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cp "$src/ARCHITECTURE.md" "$tmp/"
mkdir -p "$tmp/octree" "$tmp/platform/core" "$tmp/scenery" "$tmp/game"
printf '#include <vector>\n#include "octree/geometry.h"\n' > "$tmp/octree/a.h"
printf '#include "platform/core/engine.h"\n#include "octree/octree.h"\n' > "$tmp/platform/core/b.cpp"
printf '#include "platform/core/engine.h"\n' > "$tmp/scenery/c.cpp"
mkdir -p "$tmp/platform/render" "$tmp/platform/backend/desktop"
printf '#include <epoxy/gl.h>\n' > "$tmp/platform/render/gl.h"  # the one file that names the loader
printf '#include <SDL.h>\n#include "platform/render/gl.h"\n' > "$tmp/platform/backend/desktop/w.cpp"
"$check" --root "$tmp" || { echo "FAIL: a clean tree was refused"; exit 1; }

expect_fault() {  # FILE CONTENT PATTERN
  local file=$1 content=$2 pattern=$3 out
  mkdir -p "$(dirname "$tmp/$file")"
  printf '%s\n' "$content" > "$tmp/$file"
  if out=$("$check" --root "$tmp"); then
    echo "FAIL: $file with '$content' was accepted"; exit 1
  fi
  grep -q -- "$pattern" <<<"$out" || { echo "FAIL: unexpected message: $out"; exit 1; }
  rm "$tmp/$file"
}
expect_fault scenery/up.cpp '#include "game/vocab.h"' 'scenery/up.cpp:1: "game/vocab.h"'
expect_fault platform/core/up.h '#include "game/vocab.h"' 'platform/core/up.h:1: "game/vocab.h"'
expect_fault octree/engine.h '#include "platform/core/engine.h"' 'octree/engine.h:1'
expect_fault octree/sdl.h '#include <SDL.h>' 'octree/sdl.h:1: <SDL.h> is not a standard header'
expect_fault game/backend.cpp '#include <SDL.h>' 'game/backend.cpp:1: <SDL.h> is not allowed'
expect_fault game/clock.cpp '#include <chrono>' 'game/clock.cpp:1: <chrono> is not allowed'
expect_fault platform/render/pass.h '#include <epoxy/gl.h>' 'platform/render/pass.h:1: <epoxy/gl.h> is not allowed'
expect_fault platform/render/gl.hpp '#include <epoxy/gl.h>' 'platform/render/gl.hpp:1: <epoxy/gl.h> is not allowed'
expect_fault platform/backend/headless/h.cpp '#include <SDL.h>' 'platform/backend/headless/h.cpp:1: <SDL.h> is not allowed'
expect_fault platform/ui/w.cpp '#include "platform/backend/desktop/w.h"' 'platform/ui/w.cpp:1: "platform/backend/desktop/w.h" is not allowed'
"$check" --root "$tmp" || { echo "FAIL: the tree is not clean again"; exit 1; }
echo "check-includes: clean tree passes, every planted violation fails"
