#!/usr/bin/env python3
"""Fails when a source file includes a header of a higher layer.

Layers, lowest first; folders on one line form one layer.
"""
import pathlib
import re
import sys

LAYERS = [
    ["Platform"],
    ["Common/Korva/Core", "Common/Korva/Containers", "Common/Korva/CoreUtilities"],
    ["Common/Korva/System"],
    ["Common/Korva/Runtime", "Common/Korva/Serialization"],
    ["Common/Korva/Math"],
    ["Common/Korva/DataModel"],
    ["Common/Korva/Audio/MIDI", "Common/Korva/Audio/DSP", "Common/Korva/Audio/Plugin"],
    ["Common/Korva/Audio/IO"],
    # Built-in effects and the model-bound widgets stand above the audio and
    # data-model layers they use.
    ["Common/Korva/Audio/DSP/Filters", "Common/Korva/DataModel/GUIWidgets"],
    # The product core stands above the plug-in framework, the DSP library
    # and the built-in effects.
    ["Products/Trellion"],
]

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of(relative_path: str) -> int:
    """The rank of the layer whose folder is the longest prefix of the path,
    so that a sub-folder listed as a higher layer wins over its parent."""
    best_rank, best_length = -1, -1
    for rank, folders in enumerate(LAYERS):
        for folder in folders:
            for prefix in (folder + "/", folder.removeprefix("Common/") + "/"):
                if relative_path.startswith(prefix) and len(prefix) > best_length:
                    best_rank, best_length = rank, len(prefix)
    return best_rank


def main() -> int:
    source_root = pathlib.Path(sys.argv[1])
    faults = []
    for path in sorted(source_root.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c"):
            continue
        own_rank = layer_of(path.relative_to(source_root).as_posix())
        if own_rank < 0:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included_rank = layer_of(match.group(1))
            if included_rank > own_rank:
                faults.append(f"{path}:{number}: includes higher layer header {match.group(1)}")
    for fault in faults:
        print(fault)
    print(f"{0 if faults else 1} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
