#!/usr/bin/env python3
"""Checks Source/README.md's map of the layers against the layer table the
build writes, and that no source folder grew flat unnoticed.

usage: check_layer_map.py LAYER-TABLE SOURCE-ROOT"""
import os
import re
import sys

FLAT_LIMIT = 40


def table_layers(path):
    layers = []
    for line in open(path, encoding='utf-8'):
        line = line.strip()
        if line and not line.startswith('#'):
            layers.append(line.split())
    return layers


def map_layers(readme):
    layers = []
    for line in open(readme, encoding='utf-8'):
        m = re.match(r'^\d+\. \*\*[\w]+\*\* \(([^)]*)\)', line)
        if m:
            layers.append(re.findall(r'`([^`]+)`', m.group(1)))
    return layers


def flat_folders(source_root):
    found = []
    for folder, dirs, files in os.walk(source_root):
        count = len([f for f in files if f != 'README.md'])
        if count <= FLAT_LIMIT:
            continue
        readme = os.path.join(folder, 'README.md')
        text = open(readme, encoding='utf-8').read() if os.path.isfile(readme) else ''
        if not re.search(r'^Kept flat', text, re.M) and 'Kept flat' not in text:
            found.append((os.path.relpath(folder, source_root), count))
    return found


def main():
    table, source_root = sys.argv[1], sys.argv[2]
    built = table_layers(table)
    written = map_layers(os.path.join(source_root, 'README.md'))
    failures = []
    if built != written:
        for i in range(max(len(built), len(written))):
            b = built[i] if i < len(built) else None
            w = written[i] if i < len(written) else None
            if b != w:
                failures.append(f'layer {i + 1}: the build has {b}, Source/README.md has {w}')
    for folder, count in flat_folders(source_root):
        failures.append(f'{folder} keeps {count} files directly and its README does not say why ("Kept flat ...")')
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f'{len(built)} layers agree; no folder past {FLAT_LIMIT} files unexplained')
    return 0


if __name__ == '__main__':
    sys.exit(main())
