#!/usr/bin/env bash
# Builds everything and runs the benchmark suite, printing one table per
# benchmark program. Every program runs, whatever the ones before it did;
# those that failed (a non-zero exit, a crash) are listed at the end, and
# the script then exits with 1.
#
# With --smoke as the first argument, each program runs once, its first
# case only (a sweep lists its smallest size first) for a few milliseconds'
# worth of iterations, or the count or time the case sets itself: a check
# that every program still runs through, as CI makes it, not a measurement.
# A case that ends with an error (a check of its result failed, a peer is
# missing) fails its program then too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build}"

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi

# Runs one program's first case briefly; fails when the program lists no
# case, exits non-zero, matches no case with the filter, or reports an
# error in the case. A few programs print a line of their own before their
# table (how their caller runs), whatever the filter: a listing that matches
# no case shows those lines, which are then no case's name.
run_smoke() {
  local program="$1" own cases first filter output status=0
  own="$("$program" --benchmark_list_tests=true --benchmark_filter='^$' 2>/dev/null)" || return $?
  cases="$("$program" --benchmark_list_tests=true)" || return $?
  first=""
  while IFS= read -r line; do
    if ! grep -qxF -- "$line" <<<"$own"; then
      first="$line"
      break
    fi
  done <<<"$cases"
  if [ -z "$first" ]; then
    echo "$program lists no case"
    return 1
  fi
  # The filter is a regular expression: the case's name is matched as it is.
  filter="^$(printf '%s' "$first" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$"
  output="$("$program" --benchmark_filter="$filter" --benchmark_min_time=0.001 2>&1)" ||
    status=$?
  printf '%s\n' "$output"
  [ "$status" -eq 0 ] || return "$status"
  if grep -q -e "ERROR OCCURRED" -e "Failed to match any benchmarks" <<<"$output"; then
    return 1
  fi
}

# Sanitized builds skip the benchmarks unless asked.
bash "$root/Scripts/build.sh" -DKORVA_BUILD_BENCHMARKS=ON "$@"
failed=()
for program in "$build_dir"/Benchmarks/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name="$(basename "$program")"
  echo "== $name"
  status=0
  if [ "$smoke" -eq 1 ]; then
    run_smoke "$program" || status=$?
  else
    "$program" --benchmark_min_time=0.2 || status=$?
  fi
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
