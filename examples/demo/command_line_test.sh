#!/bin/sh
# The demo's command line: each kind of mistake gets its own message and status 2, values come
# after a space or an '=', and --window without a display fails at once.
#   command_line_test.sh DEMO OUTDIR [RUNNER]   RUNNER starts the program (Wine for the Windows
#                                              build's demo)
set -u
demo=$1
out=$2
runner=${3:-}
rm -rf "$out"
mkdir -p "$out"
failed=0

# expect STATUS PATTERN ARGUMENTS...: the demo ends with STATUS and its output matches PATTERN.
expect() {
  want=$1 pattern=$2
  shift 2
  text=$(${runner:+"$runner"} "$demo" "$@" 2>&1)
  status=$?
  text=$(printf '%s\n' "$text" | tr -d '\r')  # Windows ends its lines with CR LF
  if [ "$status" -ne "$want" ] || ! printf '%s\n' "$text" | grep -Eq -- "$pattern"; then
    echo "blitfield_demo $*: status $status (want $want), output:" >&2
    printf '%s\n' "$text" | head -5 >&2
    failed=1
  fi
}

expect 2 "^blitfield_demo: unknown option --frobnicate$" --frobnicate
expect 2 "^blitfield_demo: unknown option --frobnicate$" --frobnicate=3
expect 2 "^blitfield_demo: --frames needs a value$" --frames
expect 2 "^blitfield_demo: --width must be a whole number from 64 to 4096, not '10'$" --width 10
expect 2 "^blitfield_demo: --seed must be a whole number from 0 to 2147483647, not 'x'$" --seed=x
expect 2 "^blitfield_demo: --depth must be 8, 16, 24 or 32, not '12'$" --depth=12
expect 2 "^blitfield_demo: --window takes no value$" --window=yes
expect 2 "^blitfield_demo: a headless run needs --frames 1 or more$" --frames=0
expect 0 "the field takes 24 as 32" --help
expect 0 "^2 frames, " --frames=2 --depth 24 --out="$out"
[ -s "$out/demo.png" ] || { echo "no $out/demo.png" >&2; failed=1; }
# A display SDL cannot show a window on: a clear failure, not an unseen game without end.
export SDL_VIDEODRIVER=offscreen
expect 1 "^blitfield_demo: (--window needs a display: .*offscreen|built without SDL2)" \
  --window --out "$out"
unset SDL_VIDEODRIVER
exit $failed
