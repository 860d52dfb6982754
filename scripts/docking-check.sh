#!/usr/bin/env bash
# Docks Tessely at the left edge of a two-monitor virtual desktop under a window manager and
# checks that the window lies at the desktop's outer left edge and reserves its strip
# (_NET_WM_STRUT_PARTIAL). The window starts on the right monitor, so docking must move it
# to the outer edge rather than to where the monitors meet.
# Usage: scripts/docking-check.sh [NOTEBOOK.tsl]   (TESSELY_BIN names the program)
# Needs Xvfb, openbox, xrandr, xprop, xdotool and xmessage.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${TESSELY_BIN:-$root/build/tessely}"
notebook="${1:-$root/build/Sample/Tessely Tour.tsl}"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/home" "$work/run"
cp "$notebook" "$work/home/book.tsl"

# The options: docked at the left edge without sliding away; the window saved on the right
# monitor (1300,50 to 2200,650).
python3 - "$work/home/AppOption.data" <<'EOF'
import struct, sys
def l(*values): return b"".join(struct.pack("<i", v) for v in values)
def s(text): return bytes([len(text)]) + text.encode()
data = (l(1, 0, 0, 1, 1800000, 1, 1, 1, 0, 0, 0, 0, 0, 0, 5, 1) + s("") +
        l(1300, 50, 2200, 650) + s("#Tessely25#") + l(0, 1, 1) + l(1, 0, 1, 1, 122) +
        l(1, 1, 1, 1, 0, 10, 0, 0) + s("") + s("") + l(0) + s("") + s(""))
open(sys.argv[1], "wb").write(data)
EOF
printf '[Docking]\nSlideAway=false\n[TesselyTip]\nStartUp=1\n' > "$work/home/settings.ini"

exec 3>"$work/display"
# -noreset: the monitors set below would go with the last client otherwise.
Xvfb -displayfd 3 -screen 0 2304x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
# Two monitors side by side on the one screen, the right one lower.
for _ in $(seq 1 20); do
    xrandr --setmonitor RIGHT 1024/260x768/195+1280+0 none >/dev/null 2>&1 || true
    xrandr --setmonitor LEFT 1280/325x800/203+0+0 screen >/dev/null 2>&1 || true
    [ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ] && break
    sleep 0.3
done
xrandr --listmonitors
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1
XDG_RUNTIME_DIR="$work/run" TESSELY_HOME="$work/home" \
    QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---no-sandbox --disable-gpu}" \
    "$bin" "$work/home/book.tsl" >"${TESSELY_LOG:-$work/tessely.log}" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 60); do
    window="$(xdotool search --name ' - Tessely$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no Tessely window" >&2; cat "$work/tessely.log" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window floating at $X,$Y"
# Docking waits until the user works in another window.
xmessage -geometry +1500+300 "another window" >/dev/null 2>&1 &
pids+=($!)
sleep 1
xdotool search --name '^xmessage$' | head -n1 | xargs -r xdotool windowactivate || true
xdotool mousemove 1700 400

strut=""
for _ in $(seq 1 40); do
    window="$(xdotool search --name ' - Tessely$' | head -n1)"
    strut="$(xprop -id "$window" _NET_WM_STRUT_PARTIAL 2>/dev/null | sed -n 's/.*= //p')"
    [ -n "$strut" ] && break
    sleep 0.5
done
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window at $X,$Y size ${WIDTH}x${HEIGHT}; strut: ${strut:-none}"
[ -n "$strut" ] || { echo "FAIL: no strut reserved" >&2; exit 1; }
IFS=', ' read -r -a v <<<"$strut"
[ "$X" -eq 0 ] || { echo "FAIL: not at the desktop's left edge" >&2; exit 1; }
[ "${v[0]}" -eq "$WIDTH" ] || { echo "FAIL: left strut ${v[0]} is not the width $WIDTH" >&2; exit 1; }
[ "${v[4]}" -eq "$Y" ] && [ "${v[5]}" -eq $((Y + HEIGHT - 1)) ] ||
    { echo "FAIL: strut does not span the window" >&2; exit 1; }
echo "PASS"
