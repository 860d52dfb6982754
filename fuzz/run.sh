#!/usr/bin/env bash
# Builds the fuzz targets with clang, writes the seed corpus and fuzzes the notebook reader.
#   fuzz/run.sh [SECONDS]          default 600
# FUZZ_WORKERS (default 2) sets the number of fuzzing processes. The growing corpus
# stays in fuzz/corpus-run/ (not committed); crashes, timeouts and out-of-memory inputs
# land in build-fuzz/artifacts/ unless FUZZ_ARTIFACTS names another folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
workers="${FUZZ_WORKERS:-2}"
build="$root/build-fuzz"
corpus="$root/fuzz/corpus-run"
seeds="$build/seeds"
artifacts="${FUZZ_ARTIFACTS:-$build/artifacts}"

source "$root/scripts/deps.sh"
tessely_install_deps clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSELY_FUZZ=ON -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" archive_reader_fuzz make_seeds

mkdir -p "$seeds" "$corpus" "$artifacts"
# make_seeds reads every seed back itself; the command-line tool checks them once more
# when it builds (the fuzzer does not need it).
"$build/make_seeds" "$seeds"
if ninja -C "$build" tessely-cli >"$build/tessely-cli-build.log" 2>&1; then
    for seed in "$seeds"/*.tsl; do
        if ! "$build/tessely-cli" dump "$seed" --password secret >/dev/null; then
            echo "run.sh: seed $seed does not read" >&2
            exit 1
        fi
    done
else
    echo "run.sh: tessely-cli does not build (see $build/tessely-cli-build.log); seeds not dumped" >&2
fi

# Class names (bare and with their length word), the header and the length markers.
dict="$build/tessely.dict"
{
    for name in CTslDocInfo CNoteCata CNote CNoteAttatch CDocProtected CMapStringToOb; do
        printf '"%s"\n' "$name"
        printf '"\\x%02X\\x00%s"\n' "${#name}" "$name"
    done
    printf '"%s"\n' '\x11TSLFILEVERSION:03' '\x11TSLFILEVERSION:02' 'TSLFILEVERSION:'
    printf '"%s"\n' '\xFF\xFF\x03\x00' '\xFF\xFE\xFF' '\xFF\xFF\xFF' '\xFF\x7F' '\x01\x80' '\x03\x80'
} >"$dict"

# The reader buffers 64 KiB at a time: inputs a few times longer reach its refill and
# direct-read paths.
echo "Fuzzing for $seconds s with $workers workers; corpus $corpus, artifacts $artifacts"
status=0
"$build/archive_reader_fuzz" -fork="$workers" -max_total_time="$seconds" -max_len=196608 \
    -rss_limit_mb=2048 -timeout=10 -dict="$dict" -artifact_prefix="$artifacts/" \
    -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -print_final_stats=1 \
    "$corpus" "$seeds" 2>&1 | tee "$build/fuzz.log" || status=$?

echo "Corpus: $(find "$corpus" -type f | wc -l) inputs"
found=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \
    -o -name 'timeout-*' -o -name 'slow-unit-*' \) | sort)
if [ -n "$found" ]; then
    echo "Findings (rerun one with: $build/archive_reader_fuzz FILE):"
    echo "$found"
    exit 1
fi
exit "$status"
