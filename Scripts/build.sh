#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/ (or $KORVA_BUILD_DIR).
# Extra arguments are passed to CMake, e.g. -DKORVA_SANITIZE=ON.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build}"

bash "$root/Scripts/setup.sh"
# ccache serves objects built with the test programs' precompiled header only
# when it may ignore the header's macros and times, and the times of headers
# the build has just written.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$root" -B "$build_dir" -G Ninja "$@"
# A disk that fills up mid-build stops the compilers with messages that are
# easy to miss among the others; say how much room was left at the end.
if ! cmake --build "$build_dir" --parallel "$(nproc)"; then
  echo "build.sh: the build failed; free space where $build_dir is:" >&2
  df -h "$build_dir" >&2 || true
  exit 1
fi
