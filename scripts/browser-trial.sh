#!/usr/bin/env bash
# Tries the browser integration as a new user would, on a virtual screen: installs the host
# manifests, starts Tessely with an empty notebook and Chromium (or Firefox) with the
# extension and a fresh profile, then captures three pages served from 127.0.0.1:
#   1. "add this page" with the extension's keyboard shortcut (Alt+Shift+K);
#   2. a link, through the link's context menu;
#   3. a page whose text a script builds, with "Add Page as Shown to Tessely".
# It saves the notebook and checks each note's text and picture with tessely-cli.
#
# Usage: scripts/browser-trial.sh [--firefox] [SHOTS_FOLDER]   (screenshots of each step)
# Needs chromium (or firefox-esr, 121 or later), xdotool, Xvfb, ImageMagick, zip and
# python3; BUILD names the build folder (default build). Not run by CI: it takes a minute,
# and the menus are found by their place on the screen, which a new browser may move.
# Firefox takes the extension unsigned only with signatures switched off (ESR allows it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${BUILD:-$root/build}" && pwd)"
browser_name=chromium
if [ "${1:-}" = "--firefox" ]; then
    browser_name=firefox
    shift
fi
shots="${1:-$(mktemp -d)}"
mkdir -p "$shots"
work="$(mktemp -d)"
pids=()
cleanup() {
    # Newest first: the browser and Tessely before the screen they draw on.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    sleep 1
    rm -rf "$work"
}
trap cleanup EXIT

port=$((20000 + RANDOM % 20000))
display=":$((200 + RANDOM % 300))"
export HOME="$work/home" TESSELY_HOME="$work/tessely" XDG_RUNTIME_DIR="$work/run"
export DISPLAY="$display" QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
mkdir -p "$HOME" "$TESSELY_HOME" "$XDG_RUNTIME_DIR" "$work/site"
chmod 700 "$XDG_RUNTIME_DIR"
site="http://127.0.0.1:$port"

cat >"$work/site/one.html" <<'EOF'
<!DOCTYPE html><html><head><title>Trial Page One</title></head>
<body><h1>Trial page one</h1><p>Static text of page one.</p><img src="pic.png" alt="pic">
<p><a href="two.html">Second page by link</a></p></body></html>
EOF
cat >"$work/site/two.html" <<'EOF'
<!DOCTYPE html><html><head><title>Trial Page Two</title></head>
<body><h1>Trial page two</h1><p>Reached by its link.</p><img src="pic2.png"></body></html>
EOF
cat >"$work/site/three.html" <<'EOF'
<!DOCTYPE html><html><head><title>Trial Page Three</title></head>
<body><h1>Trial page three</h1><div id="out"></div>
<img loading="lazy" src="pic3.png" style="margin-top:3000px">
<script>document.getElementById('out').textContent = 'Built by ' + 'a script at load';</script>
</body></html>
EOF
for n in "" 2 3; do cp "$root/extension/icons/tessely-48.png" "$work/site/pic$n.png"; done

shot() { import -window root "$shots/$1.png"; }
fail() {
    echo "browser-trial: $*" >&2
    shot failure
    echo "screenshots in $shots" >&2
    exit 1
}

Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
pids+=($!)
python3 -m http.server --bind 127.0.0.1 "$port" --directory "$work/site" >"$work/http.log" 2>&1 &
pids+=($!)
sleep 1

"$build/tessely-cli" new "$work/notes.tsl"
"$build/tessely-cli" install-browser-integration

"$build/tessely" "$work/notes.tsl" >"$work/tessely.log" 2>&1 &
pids+=($!)
tessely_window=$(xdotool search --sync --onlyvisible --name "Tessely" | head -1)
sleep 3

# Where each browser puts things: the link's entry in the link's context menu (after a right
# click on the link at 70,333 or 90,279), the page's "Tessely" submenu with its second
# entry (after a right click on the page at 600,400 or 500,300), and the two tabs.
if [ "$browser_name" = chromium ]; then
    link_at=(70 333) link_entry=(167 559) page_at=(600 400) submenu=(675 777) shown_entry=(1120 806)
    first_tab=(150 20) second_tab=(380 20)
    chromium --no-sandbox --disable-gpu --no-first-run --no-default-browser-check \
        --password-store=basic --disable-features=DisableLoadExtensionCommandLineSwitch \
        --load-extension="$build/extension" --window-position=0,0 --window-size=1200,850 \
        "$site/one.html" "$site/three.html" >"$work/browser.log" 2>&1 &
    pids+=($!)
    browser=$(xdotool search --sync --onlyvisible --class chromium | head -1)
else
    link_at=(90 279) link_entry=(173 691) page_at=(500 300) submenu=(560 560) shown_entry=(790 584)
    first_tab=(150 21) second_tab=(330 21)
    # A profile that takes the unsigned extension from its own folder.
    profile="$work/firefox"
    mkdir -p "$profile/extensions"
    (cd "$build/extension" && zip -qr "$profile/extensions/tessely-capture@tessely.invalid.xpi" .)
    printf 'user_pref("%s", %s);\n' xpinstall.signatures.required false \
        extensions.autoDisableScopes 0 browser.shell.checkDefaultBrowser false \
        browser.aboutwelcome.enabled false datareporting.policy.dataSubmissionEnabled false \
        >"$profile/user.js"
    firefox-esr --profile "$profile" --no-remote "$site/one.html" "$site/three.html" \
        >"$work/browser.log" 2>&1 &
    pids+=($!)
    browser=$(xdotool search --sync --onlyvisible --class firefox | head -1)
fi
sleep 8
xdotool mousemove "${first_tab[@]}" click 1
sleep 1
shot 1-page-one

in_browser() {
    xdotool windowraise "$browser"
    sleep 0.5
}

# 1. The keyboard shortcut adds the page shown.
in_browser
xdotool mousemove 600 600 click 1
xdotool key --clearmodifiers alt+shift+k
sleep 4
shot 2-added-by-shortcut

# 2. The link's context menu: its own entry sits where this browser puts it.
in_browser
xdotool mousemove "${link_at[@]}" click 3
sleep 1.5
shot 3-link-menu
xdotool mousemove "${link_entry[0]}" $((link_entry[1] - 10))
sleep 0.3
xdotool mousemove "${link_entry[@]}"
sleep 0.5
xdotool click 1
sleep 4
shot 4-added-by-link

# 3. A page built by a script (the second tab), as shown, from the page's "Tessely" submenu.
in_browser
xdotool mousemove "${second_tab[@]}" click 1
sleep 2
xdotool mousemove "${page_at[@]}" click 3
sleep 1.5
xdotool mousemove "${submenu[@]}"
sleep 1.5
shot 5-page-submenu
xdotool mousemove $((shown_entry[0] - 20)) "${submenu[1]}"
sleep 0.3
xdotool mousemove "${shown_entry[@]}"
sleep 0.5
xdotool click 1
sleep 8
shot 6-added-as-shown

# Save with the toolbar button and read the notebook back.
xdotool windowraise "$tessely_window"
sleep 0.5
xdotool mousemove --window "$tessely_window" 95 37 click 1
sleep 3
shot 7-saved

dump=$("$build/tessely-cli" dump "$work/notes.tsl")
note_id() {
    echo "$dump" | python3 -c '
import json, sys
for note in json.load(sys.stdin)["root"]["notes"]:
    if note["source"].endswith(sys.argv[1]) and note["attachments"]:
        print(note["id"])' "$1" | head -1
}
check() {
    local page="$1" text="$2" id
    id=$(note_id "$page")
    [ -n "$id" ] || fail "no note with a picture for $page"
    "$build/tessely-cli" cat "$work/notes.tsl" "$id" | grep -q "$text" ||
        fail "the note of $page lacks \"$text\""
    echo "captured $page (note $id)"
}
check one.html "Static text of page one"
check two.html "Reached by its link"
check three.html "Built by a script at load"
[ "$(grep -c "GET /three.html" "$work/http.log")" = 1 ] ||
    fail "three.html was fetched again, not taken as shown"
echo "all three pages captured with $browser_name; screenshots in $shots"
