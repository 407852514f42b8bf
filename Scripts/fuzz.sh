#!/usr/bin/env bash
# Runs one fuzz target under libFuzzer for a while:
#   bash Scripts/fuzz.sh <Name> [seconds]     e.g. bash Scripts/fuzz.sh XmlDataObject 180
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/, works on a copy of Fuzz/Corpus/<Name> and leaves any finding
# (crash-*, leak-*, timeout-*) in build-fuzz/findings/<Name>/. A finding worth keeping
# goes into Fuzz/Corpus/<Name>/ so that CTest replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="${1:?usage: fuzz.sh <Name> [seconds]}"
seconds="${2:-60}"
build_dir="${KORVA_FUZZ_BUILD_DIR:-$root/build-fuzz}"

bash "$root/Scripts/setup.sh"
if ! command -v clang++ >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DKORVA_FUZZ=ON
cmake --build "$build_dir" --parallel "$(nproc)" --target "${name}Fuzzer"

work="$build_dir/corpus/$name"
findings="$build_dir/findings/$name"
mkdir -p "$work" "$findings"
[ -d "$root/Fuzz/Corpus/$name" ] && cp -n "$root/Fuzz/Corpus/$name"/* "$work"/ 2>/dev/null || true
"$build_dir/Fuzz/${name}Fuzzer" -max_total_time="$seconds" -artifact_prefix="$findings/" "$work"
