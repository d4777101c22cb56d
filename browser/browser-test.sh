#!/usr/bin/env bash
# CTest's entry for the browser test: builds build/web/ (incrementally) and runs browser-test.mjs.
# Exits 77 (skipped) with the reason when the browser toolchain is not on this machine; it never
# installs anything (./web --test does).
set -uo pipefail
native="${1:?usage: browser-test.sh <native haulstrap>}"
HAUL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$HAUL_ROOT/browser/toolchain.sh"
skip() { echo "SKIPPED: $* (./web --test installs and builds what the browser test needs)"; exit 77; }
command -v emcc >/dev/null || skip "emscripten is not installed"
command -v chromium >/dev/null || skip "chromium is not installed"
command -v node >/dev/null || skip "node is not installed"
haul_web_ready || skip "SDL2 and Bullet for the browser are not built in $HAUL_WEB_PREFIX"
haul_web_build_game || exit 1
exec node --experimental-websocket "$HAUL_ROOT/browser/browser-test.mjs" --native "$native" \
  --web "$HAUL_ROOT/build/web" --out "$HAUL_ROOT/build/web-test"
