#!/usr/bin/env bash
# Makes the sample notebook from the pages beside this script.
# Usage: make_sample.sh TESSELY-CLI OUT.tsl
# The pages link to each other by note number: keep the capture order below in step
# with their tessely: links (the first note of a new notebook is number 2).
set -euo pipefail
cli="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$out.tmp.tsl"
rm -f "$tmp"
"$cli" new "$tmp"
"$cli" capture "$tmp" "$here/welcome.html" --category "Getting started" >/dev/null
"$cli" capture "$tmp" "$here/capturing.html" --category "Getting started" >/dev/null
"$cli" capture "$tmp" "$here/organising.html" --category "Getting started/Basics" >/dev/null
"$cli" capture "$tmp" "$here/linking.html" --category "Getting started/Basics" >/dev/null
"$cli" capture "$tmp" "$here/mountains.html" --category "Personal" >/dev/null
printf 'Shopping: bread, apples, tea.\n' | "$cli" add "$tmp" "Scratch pad" --category "Personal" --ext txt >/dev/null
mv -f "$tmp" "$out"
