#!/usr/bin/env bash
# Builds the libraries and programs with clang, without the tests and the
# benchmarks, into build-threads/ (or $KORVA_BUILD_DIR): clang's thread-safety
# analysis (-Werror=thread-safety) then checks every lock annotation and
# thread role of the code, and its beta part the lock orders
# (KORVA_ACQUIRED_AFTER). It then runs the analysis's own cases
# (Tests/ThreadSafety): each deliberately wrong lock or role use must be
# refused, and the right ones accepted. A quicker check than the clang test
# build of CI, for any machine. Extra arguments are passed to CMake;
# KORVA_BUILD_JOBS sets the parallel jobs (default: every processor).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVA_BUILD_DIR:-$root/build-threads}"

bash "$root/Scripts/setup.sh"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja \
  -DKORVA_BUILD_TESTS=OFF -DKORVA_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_CXX_FLAGS=-Wthread-safety-beta -Werror=thread-safety-beta" "$@"
cmake --build "$build_dir" --parallel "${KORVA_BUILD_JOBS:-$(nproc)}"
cmake -DCOMPILER=clang++ "-DROOT=$root" -P "$root/Tests/ThreadSafety/RunAnalysisCases.cmake"
