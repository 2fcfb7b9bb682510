#!/bin/sh
# Runs every benchmark program bench/CMakeLists.txt lists, in its order, from
# the build folder: run.sh BUILD SOURCE.  Goes on past one that fails and
# exits 1 at the end if any did.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
list=$build/bench/benchmarks.txt
[ -f "$list" ] || { echo "bench: no $list (configure with -DTALVO_BENCH=ON)" >&2; exit 1; }
failed=""
while read -r name program; do
  echo "=== $name"
  (cd "$build" && "$program" "$build" "$source") || failed="$failed $name"
done <"$list"
if [ -n "$failed" ]; then
  echo "bench: failed:$failed" >&2
  exit 1
fi
