#!/usr/bin/env bash
# Captures a page with 50 resources served from 127.0.0.1, with tessely-cli and with
# wget -p -k, in the same run. usage: bench/capture_page.sh [DELAY_MS] [RUNS]
# BUILD_DIR defaults to build-release, an optimised build apart from the everyday build/.
set -euo pipefail
cd "$(dirname "$0")/.."
delay=${1:-20}
runs=${2:-5}
build="${BUILD_DIR:-build-release}"
source scripts/deps.sh
tessely_install_deps wget bc curl
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" tessely-cli serve_page >/dev/null
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
port=$((20000 + RANDOM % 20000))
"$build/serve_page" "$port" "$delay" &
server=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/index.html" && break; sleep 0.1; done
url="http://127.0.0.1:$port/index.html"
export TESSELY_HOME="$work/home"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s.%N; }

tessely_times=()
wget_times=()
for i in $(seq "$runs"); do
    "$build/tessely-cli" new "$work/b$i.tsl"
    t0=$(now); "$build/tessely-cli" capture "$work/b$i.tsl" "$url" >/dev/null; t1=$(now)
    tessely_times+=("$(echo "$t1 - $t0" | bc)")
    t0=$(now); wget -q -p -k -P "$work/w$i" "$url"; t1=$(now)
    wget_times+=("$(echo "$t1 - $t0" | bc)")
done
attachments=$("$build/tessely-cli" dump "$work/b1.tsl" | grep -c '"key"')
files=$(find "$work/w1" -type f | wc -l)
t=$(printf '%s\n' "${tessely_times[@]}" | median)
w=$(printf '%s\n' "${wget_times[@]}" | median)
printf 'page with 50 resources, %s ms per answer, median of %s runs\n' "$delay" "$runs"
printf '  tessely-cli capture: %6.3f s  (%s attachments)\n' "$t" "$attachments"
printf '  wget -p -k:          %6.3f s  (%s files)\n' "$w" "$files"
printf '  ratio tessely/wget:  %6.2f   (goal: at most 1.0, aim 0.5)\n' "$(echo "$t / $w" | bc -l)"
