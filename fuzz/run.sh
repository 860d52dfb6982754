#!/usr/bin/env bash
# Builds the fuzz targets with clang, writes the seed corpora and fuzzes each target in turn.
#   fuzz/run.sh [SECONDS] [TARGET...]     SECONDS for each target, default 600; all targets
#                                         unless some are named
# Targets: archive_reader_fuzz page_scanner_fuzz visible_text_fuzz instance_message_fuzz
# app_option_fuzz language_resources_fuzz native_host_fuzz import_requests_fuzz. FUZZ_WORKERS
# (default 2) sets the number of fuzzing processes.
# Each target's corpus grows in fuzz/corpus-run/TARGET/ (not committed); crashes, timeouts
# and out-of-memory inputs land in build-fuzz/artifacts/TARGET/ unless FUZZ_ARTIFACTS names
# another folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
workers="${FUZZ_WORKERS:-2}"
build="$root/build-fuzz"
seeds="$build/seeds"
artifacts="${FUZZ_ARTIFACTS:-$build/artifacts}"
all=(archive_reader_fuzz page_scanner_fuzz visible_text_fuzz instance_message_fuzz app_option_fuzz
    language_resources_fuzz native_host_fuzz import_requests_fuzz)
if [ "$#" -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi
for target in "${targets[@]}"; do
    case " ${all[*]} " in
        *" $target "*) ;;
        *) echo "run.sh: unknown target $target (known: ${all[*]})" >&2; exit 2 ;;
    esac
done

source "$root/scripts/deps.sh"
tessely_install_deps clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSELY_FUZZ=ON -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" make_seeds "${targets[@]}"

# make_seeds reads every notebook and options seed back itself; the command-line tool checks
# the notebooks once more when it builds (the fuzzers do not need it).
rm -rf "$seeds"
"$build/make_seeds" "$seeds"
cp "$root"/resources/Language/*.txt "$seeds/language/"
# The page scanner's first byte picks the base address and whether backgrounds count.
for page in "$root"/resources/sample/*.html; do
    name=$(basename "$page" .html)
    { printf '\x41'; cat "$page"; } >"$seeds/page/$name-backgrounds.html"
    { printf '\x02'; cat "$page"; } >"$seeds/page/$name-file-base.html"
done
# The native host's seeds: browser requests framed as the browsers write them.
mkdir -p "$seeds/native"
frame() { printf "$(printf '\\x%02x\\x%02x\\x00\\x00' $((${#1} % 256)) $((${#1} / 256)))%s" "$1"; }
frame '{"kind":"AddNoteFromIE","title":"A page","type":0,"url":"https://example.org/a"}' \
    >"$seeds/native/page"
frame '{"kind":"AddNoteFromIE","page":"<p>x</p>","title":"T","type":0,"url":"http://a.org/"}' \
    >"$seeds/native/shown"
frame '{"html":"<a href=/1>1</a><a href=file:/x>2</a>","kind":"AddSelectFromIE","title":"","url":"http://a.org/"}' \
    >"$seeds/native/selection"
if [[ " ${targets[*]} " == *" archive_reader_fuzz "* ]]; then
    if ninja -C "$build" tessely-cli >"$build/tessely-cli-build.log" 2>&1; then
        for seed in "$seeds"/archive/*.tsl; do
            if ! "$build/tessely-cli" dump "$seed" --password secret >/dev/null; then
                echo "run.sh: seed $seed does not read" >&2
                exit 1
            fi
        done
    else
        echo "run.sh: tessely-cli does not build (see $build/tessely-cli-build.log);" \
            "seeds not dumped" >&2
    fi
fi

# The notebook reader's dictionary: class names (bare and with their length word), the
# header and the length markers.
archive_dict="$build/archive_reader.dict"
{
    for name in CTslDocInfo CNoteCata CNote CNoteAttatch CDocProtected CMapStringToOb; do
        printf '"%s"\n' "$name"
        printf '"\\x%02X\\x00%s"\n' "${#name}" "$name"
    done
    printf '"%s"\n' '\x11TSLFILEVERSION:03' '\x11TSLFILEVERSION:02' 'TSLFILEVERSION:'
    printf '"%s"\n' '\xFF\xFF\x03\x00' '\xFF\xFE\xFF' '\xFF\xFF\xFF' '\xFF\x7F' '\x01\x80' '\x03\x80'
} >"$archive_dict"

# Seed folder, dictionary and longest input of each target. The notebook reader buffers
# 64 KiB at a time: inputs a few times longer reach its refill and direct-read paths.
settings() {
    case "$1" in
        archive_reader_fuzz) echo "archive $archive_dict 196608" ;;
        page_scanner_fuzz) echo "page $root/fuzz/page_scanner.dict 65536" ;;
        visible_text_fuzz) echo "page $root/fuzz/page_scanner.dict 65536" ;;
        instance_message_fuzz) echo "instance $root/fuzz/instance_message.dict 65536" ;;
        native_host_fuzz) echo "native $root/fuzz/instance_message.dict 16384" ;;
        app_option_fuzz) echo "options $root/fuzz/app_option.dict 4096" ;;
        language_resources_fuzz) echo "language $root/fuzz/language_resources.dict 32768" ;;
        import_requests_fuzz) echo "page $root/fuzz/page_scanner.dict 65536" ;;
    esac
}

status=0
for target in "${targets[@]}"; do
    read -r seed_dir dict max_len <<<"$(settings "$target")"
    corpus="$root/fuzz/corpus-run/$target"
    found_in="$artifacts/$target"
    mkdir -p "$corpus" "$found_in"
    echo "== $target: $seconds s with $workers workers; corpus $corpus, artifacts $found_in"
    "$build/$target" -fork="$workers" -max_total_time="$seconds" -max_len="$max_len" \
        -rss_limit_mb=2048 -timeout=10 -dict="$dict" -artifact_prefix="$found_in/" \
        -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 -print_final_stats=1 \
        "$corpus" "$seeds/$seed_dir" 2>&1 | tee "$build/$target.log" || status=$?
    echo "== $target: corpus $(find "$corpus" -type f | wc -l) inputs"
done

found=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' \
    -o -name 'timeout-*' -o -name 'slow-unit-*' \) | sort)
if [ -n "$found" ]; then
    echo "Findings (rerun one with: $build/TARGET FILE, TARGET the folder it lies in):"
    echo "$found"
    exit 1
fi
exit "$status"
