#!/usr/bin/env bash
# Captures 10 pages of one site (the standard library documentation shipped with the
# Rust toolchain, served from 127.0.0.1) into one notebook, one tessely-cli run each, and
# compares the notebook's size with the bytes of the pages and their distinct resources
# as wget -p fetches them (scripts left out on both sides: captures do not keep them).
# usage: bench/site_notebook.sh      BUILD_DIR defaults to build-release.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build-release}"
source scripts/deps.sh
tessely_install_deps wget curl python3 bc
docs="$(rustc --print sysroot)/share/doc/rust/html"
[ -d "$docs/std" ] || { echo "no Rust documentation at $docs" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" tessely-cli >/dev/null
work=$(mktemp -d)
port=$((20000 + RANDOM % 20000))
python3 -m http.server --bind 127.0.0.1 --directory "$docs" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/std/index.html" && break; sleep 0.1; done
export TESSELY_HOME="$work/home"
pages=(std/index.html std/vec/struct.Vec.html std/string/struct.String.html
       std/collections/index.html std/collections/struct.HashMap.html std/option/enum.Option.html
       std/result/enum.Result.html std/iter/trait.Iterator.html std/fs/index.html
       std/io/index.html)
book="$work/site.tsl"
"$build/tessely-cli" new "$book"
start=$(date +%s.%N)
for p in "${pages[@]}"; do
    "$build/tessely-cli" capture "$book" "http://127.0.0.1:$port/$p" >/dev/null
done
end=$(date +%s.%N)
urls=()
for p in "${pages[@]}"; do urls+=("http://127.0.0.1:$port/$p"); done
wget -q -p -e robots=off -P "$work/w" "${urls[@]}" || true
notebook=$(stat -c %s "$book")
distinct=$(find "$work/w" -type f ! -name '*.js' -printf '%s\n' | awk '{s+=$1} END {print s}')
files=$(find "$work/w" -type f ! -name '*.js' | wc -l)
attachments=$("$build/tessely-cli" dump "$book" | grep -c '"key"')
printf '10 pages of the standard library documentation, one capture each\n'
printf '  capture time:         %6.2f s\n' "$(echo "$end - $start" | bc)"
printf '  notebook:             %9d bytes (%s attachments)\n' "$notebook" "$attachments"
printf '  pages and resources:  %9d bytes (%s files, wget -p, scripts left out)\n' "$distinct" "$files"
printf '  ratio notebook/files: %6.2f   (goal: at most 1.2)\n' "$(echo "$notebook / $distinct" | bc -l)"
