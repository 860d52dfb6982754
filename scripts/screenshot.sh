#!/usr/bin/env bash
# Starts Tessely on a virtual screen, takes a picture of the screen and ends it.
# Usage: scripts/screenshot.sh OUT.png [tessely arguments...]
# TESSELY_BIN names the program (default build/tessely); TESSELY_HOME keeps its settings
# apart (default: a fresh temporary folder).
set -euo pipefail
out="$1"
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${TESSELY_BIN:-$root/build/tessely}"
home="${TESSELY_HOME:-}"
cleanup_home=""
if [ -z "$home" ]; then
    home="$(mktemp -d)"
    cleanup_home="$home"
fi
export TESSELY_HOME="$home" OUT="$out" BIN="$bin"
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
# The page needs a few seconds to appear; a picture is taken once the screen holds
# more than one colour and the page had time to load, at most after 60 seconds.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    "$BIN" "$@" >"$TESSELY_HOME/tessely.log" 2>&1 &
    pid=$!
    shot=""
    for i in $(seq 1 30); do
        sleep 2
        if ! kill -0 $pid 2>/dev/null; then
            echo "tessely ended early; its output:" >&2
            cat "$TESSELY_HOME/tessely.log" >&2
            exit 1
        fi
        import -window root "$OUT" 2>/dev/null || continue
        spread=$(convert "$OUT" -format "%[fx:standard_deviation]" info: 2>/dev/null || echo 0)
        if awk -v s="$spread" "BEGIN { exit !(s > 0.02) }" && [ "$i" -ge 5 ]; then shot=yes; break; fi
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    [ -n "$shot" ] || { echo "the screen stayed blank" >&2; exit 1; }
' bash "$@"
[ -n "$cleanup_home" ] && rm -rf "$cleanup_home"
echo "$out"
