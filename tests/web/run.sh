#!/usr/bin/env bash
# The browser test of the demo's page: plays the native headless demo (the release build's
# blitfield_demo, built when missing) for its demo.png, then tests/web/browser_test.mjs opens the
# page in headless Chromium and compares.
#   tests/web/run.sh PAGE_DIR NATIVE_BUILD_DIR [SCREENSHOT_PNG]
set -euo pipefail
cd "$(dirname "$0")/../.."
page=$1
native=$2
shot=${3:-}
demo=$native/examples/demo/blitfield_demo
if [ ! -x "$demo" ]; then
  echo "building the native demo in $native" >&2
  cmake --preset release -B "$native" >/dev/null
  cmake --build "$native" -j "${JOBS:-$(nproc)}" --target blitfield blitfield_demo
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" --out "$work" >"$work/figures.txt"
echo "native: $(head -1 "$work/figures.txt")"
node tests/web/browser_test.mjs "$page" "$work/demo.png" ${shot:+"$shot"}
