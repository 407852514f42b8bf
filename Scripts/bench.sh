#!/usr/bin/env bash
# Builds everything and runs the benchmark suite, printing one table per
# benchmark program. Every program runs, whatever the ones before it did;
# those that failed (a non-zero exit, a crash) are listed at the end, and
# the script then exits with 1.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build}"

# Sanitized builds skip the benchmarks unless asked.
bash "$root/Scripts/build.sh" -DKORVA_BUILD_BENCHMARKS=ON "$@"
failed=()
for program in "$build_dir"/Benchmarks/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  echo "== $name"
  status=0
  "$program" --benchmark_min_time=0.2 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "== $name failed (exit status $status)"
    failed+=("$name")
  fi
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "== ${#failed[@]} benchmark program(s) failed:"
  printf '   %s\n' "${failed[@]}"
  exit 1
fi
