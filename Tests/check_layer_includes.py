#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

Usage: check_layer_includes.py <layer table> <source root>

The layer table is the one the build declares (CMake writes it into the
build folder as KorvaLayers.txt): one layer a line, lowest first, its folders
relative to the source root separated by spaces; '#' starts a comment.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def read_layers(table: pathlib.Path) -> list[list[str]]:
    layers = []
    for line in table.read_text().splitlines():
        folders = line.split("#", 1)[0].split()
        if folders:
            layers.append(folders)
    return layers


def layer_of(layers: list[list[str]], relative_path: str) -> int:
    """The rank of the layer whose folder is the longest prefix of the path,
    so that a sub-folder listed as a higher layer wins over its parent."""
    best_rank, best_length = -1, -1
    for rank, folders in enumerate(layers):
        for folder in folders:
            for prefix in (folder + "/", folder.removeprefix("Common/") + "/"):
                if relative_path.startswith(prefix) and len(prefix) > best_length:
                    best_rank, best_length = rank, len(prefix)
    return best_rank


def find_faults(layers: list[list[str]], source_root: pathlib.Path) -> list[str]:
    faults = []
    for path in sorted(source_root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c"):
            continue
        own_rank = layer_of(layers, path.relative_to(source_root).as_posix())
        if own_rank < 0:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included_rank = layer_of(layers, match.group(1))
            if included_rank > own_rank:
                faults.append(f"{path}:{number}: includes higher layer header {match.group(1)}")
    return faults


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2])
        return 2
    layers = read_layers(pathlib.Path(sys.argv[1]))
    if not layers:
        print(f"{sys.argv[1]}: no layers declared")
        return 2
    faults = find_faults(layers, pathlib.Path(sys.argv[2]))
    for fault in faults:
        print(fault)
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
