#!/usr/bin/env bash
# Runs one fuzz target for a short while, from its seed corpus when there is one.
# Usage: fuzz-one.sh ROOT TARGET. A slow input fails the run as a crash does; a failing run
# shows its whole report. The seed is fixed, so every run tries the same inputs as far as its
# time allows; longer hunts with other seeds (QD_FUZZ_SEED) go by hand.
set -uo pipefail
root=$1
target=$2
name=$(basename "$target")
corpus=$(mktemp -d)
log="$corpus.log"
trap 'rm -rf "$corpus" "$log"' EXIT
[ -d "$root/fuzz/corpus/$name" ] && cp -r "$root/fuzz/corpus/$name/." "$corpus/"
if ! "$target" -max_total_time="${QD_FUZZ_SECONDS:-20}" -seed="${QD_FUZZ_SEED:-1}" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="$root/build-fuzz/" \
  "$corpus" >"$log" 2>&1; then
  # One write, so reports of targets running side by side do not interleave.
  printf '== %s\n%s\n== %s failed\n' "$name" "$(cat "$log")" "$name" >&2
  exit 1
fi
printf '== %s\n%s\n' "$name" "$(tail -n 2 "$log")"
