#!/bin/sh
# Runs every fuzz target of a build for the given seconds, each from its seed
# corpus (what it finds goes to a scratch corpus, not into the repository).
# Fails when a target crashes, hangs or a sanitizer reports anything.
# Arguments: the fuzz build folder, the seconds for each target.
set -u
build=$1
seconds=$2
source=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/talvo-fuzz.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failed=""
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  mkdir -p "$work/$name" "$work/artifacts-$name"
  echo "== $name: $seconds s"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 "$target" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts-$name/" \
      "$work/$name" "$source/corpus/${name%_fuzz}" >"$work/$name.log" 2>&1; then
    tail -n 60 "$work/$name.log"
    for artifact in "$work/artifacts-$name"/*; do
      [ -f "$artifact" ] || continue
      mkdir -p "$build/fuzz-findings"
      cp "$artifact" "$build/fuzz-findings/$name-$(basename "$artifact")"
      echo "input kept as $build/fuzz-findings/$name-$(basename "$artifact")"
    done
    failed="$failed $name"
  else
    grep -E '^stat::number_of_executed_units|^Done' "$work/$name.log"
  fi
done
[ -z "$failed" ] && { echo "fuzzing: no findings"; exit 0; }
echo "fuzzing found faults in:$failed"
exit 1
