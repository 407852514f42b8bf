#!/usr/bin/env bash
# Builds everything and runs the benchmark suite,
# printing one table per benchmark program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build}"

# Sanitized builds skip the benchmarks unless asked.
bash "$root/Scripts/build.sh" -DKORVA_BUILD_BENCHMARKS=ON "$@"
for program in "$build_dir"/Benchmarks/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_min_time=0.2
done
