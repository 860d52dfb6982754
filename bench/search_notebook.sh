#!/usr/bin/env bash
# Search benchmark: `tessely-cli search` over all the content of the 200 MB notebook next to
# `grep -F -i -c` over a file holding the same content bytes.
#   bench/search_notebook.sh [WORD]
# WORD defaults to Picture123.JPG: an attachment's name that three of the 10,000 notes
# reference, in another case than they write it. It must hold no space, comma or semicolon,
# or the search would look for its pieces. BUILD_DIR (default build-release, shared with
# read_notebook.sh) and RUNS (default 5) may be set. Every command runs once to warm the
# page cache and is then measured warm.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
runs="${RUNS:-5}"
word="${1:-Picture123.JPG}"
notebook="$build/bench/big.tsl"
contents="$build/bench/big.contents"

case "$word" in
    *[\ ,\;]* | "") echo "search_notebook.sh: WORD must be one word" >&2; exit 1 ;;
esac

source "$root/scripts/deps.sh"
tessely_install_deps grep

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" tessely-cli make_big_notebook dump_contents >/dev/null
mkdir -p "$build/bench"
if [ ! -f "$notebook" ]; then
    "$build/make_big_notebook" "$notebook"
fi
if [ ! -f "$contents" ] || [ "$notebook" -nt "$contents" ]; then
    "$build/dump_contents" "$notebook" "$contents"
fi

cli="$build/tessely-cli"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median wall time in seconds of the command given as arguments. grep ends with 1 when it
# finds nothing; that is not a failure here.
wall_time() {
    local json
    if command -v hyperfine >/dev/null; then
        json="$(mktemp)"
        hyperfine --style none --warmup 1 --runs "$runs" --ignore-failure --output null \
            --export-json "$json" "$(printf '%q ' "$@")" >/dev/null
        grep -o '"median": *[0-9.e+-]*' "$json" | head -1 | sed 's/.*: *//'
        rm -f "$json"
        return
    fi
    "$@" >/dev/null || true
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null || true
        end=$(date +%s%N)
        echo "$(( end - start ))" | awk '{ print $1 / 1e9 }'
    done | median
}

notes_found=$("$cli" search "$notebook" "$word" | wc -l)
lines_found=$(grep -F -i -c -- "$word" "$contents" || true)
content_bytes=$(stat -c %s "$contents")
grep_s=$(wall_time grep -F -i -c -- "$word" "$contents")
search_s=$(wall_time "$cli" search "$notebook" "$word")
# Searching titles only reads the whole notebook but scans almost nothing: the read's share.
read_s=$(wall_time "$cli" search "$notebook" "$word" --titles)

awk -v size="$content_bytes" -v word="$word" -v runs="$runs" -v grep_s="$grep_s" \
    -v search_s="$search_s" -v read_s="$read_s" -v notes="$notes_found" -v lines="$lines_found" '
function mark(v, goal, aim) { return v <= aim ? "meets the aim" : (v <= goal ? "within the goal" : "MISSES the goal") }
BEGIN {
    mb = 1024 * 1024
    ratio = search_s / grep_s
    scan = search_s - read_s; if (scan < 0) scan = 0
    printf "Searching %.1f MB of note content for \"%s\" (warm, median of %d runs)\n", size / mb, word, runs
    rate = scan > 0 ? size / scan / 1e9 : 0
    printf "  %-30s %9s   %s\n", "", "measured", "goal (aim)"
    printf "  %-30s %8.3fs   (%s matching lines)\n", "grep -F -i -c", grep_s, lines
    printf "  %-30s %8.3fs   (%s notes found)\n", "tessely-cli search", search_s, notes
    printf "  %-30s %8.3fs\n", "  reading (search --titles)", read_s
    printf "  %-30s %8.3fs   (%.1f GB/s)\n", "  searching the content", scan, rate
    printf "  %-30s %8.2fx   <= 2x (1x)  %s\n", "search / grep", ratio, mark(ratio, 2, 1)
}'
