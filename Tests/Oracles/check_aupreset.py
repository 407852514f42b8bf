#!/usr/bin/env python3
"""Checks the ".aupreset" reader and writer against Python's plistlib.

Random dictionaries of the kinds a unit's class info holds (integers,
strings, data) are written by plistlib as XML, as binary and as UTF-16 XML;
the program given as the first argument (AUPresetRoundTrip) reads each file
with our reader and writes what it read with our writer. plistlib then reads
our XML, which must give what plistlib reads from its own file. Lists our
reader must refuse (nested values, other kinds, texts XML cannot hold,
integers past 64 bits) must come back with a reason instead.
"""
import os
import plistlib
import random
import subprocess
import sys
import tempfile

PIECES = [" ", "  ", "\t", "\n", "\r", "\r\n", "&", "<", ">", "]]>", "&amp;", "&#13;", "<!-- -->", "'", '"',
          "a", "Z", "0", "key", "\u00e9", "\u65e5", "\U0001F600", "\u2028", "\ufffd", "\ud7ff", "\ue000"]
BOUNDARIES = [0, 1, -1, 14, 15, 255, 256, 65535, 65536, 2**31 - 1, 2**31, 2**32 - 1, 2**32, 2**63 - 1, -2**63]


def text(rng):
    shape = rng.random()
    if shape < 0.15:
        return "".join(rng.choice(" \t\n") for _ in range(rng.randint(1, 4)))
    count = rng.randint(200, 400) if shape > 0.95 else rng.randint(0, 12)
    return "".join(rng.choice(PIECES) for _ in range(count))


def integer(rng):
    if rng.random() < 0.5:
        return rng.choice(BOUNDARIES)
    bits = rng.randint(1, 63)
    return rng.randint(-2**bits, 2**bits - 1)


def data(rng):
    length = rng.choice([0, 1, 2, 3, 14, 15, 16, 57, 1000])
    return bytes(rng.randrange(256) for _ in range(length))


def dictionary(rng):
    result = {}
    # Keys stay apart after plistlib's XML writer turns carriage returns into
    # line feeds, so its XML holds as many keys as the dictionary.
    seen = set()
    for _ in range(rng.choice([0, 1, 3, 10, 40, 300])):
        key = text(rng)
        written = key.replace("\r\n", "\n").replace("\r", "\n")
        if written in seen:
            continue
        seen.add(written)
        result[key] = rng.choice([integer, text, data])(rng)
    return result


def utf16(xml, big_endian):
    body = xml.decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"')
    return b"\xfe\xff" + body.encode("utf-16-be") if big_endian else body.encode("utf-16")


def cases(rng):
    """(name, bytes, what plistlib reads from them, or None when ours must refuse)."""
    for index in range(150):
        value = dictionary(rng)
        xml = plistlib.dumps(value, fmt=plistlib.FMT_XML)
        yield f"xml-{index}", xml, plistlib.loads(xml)
        yield f"binary-{index}", plistlib.dumps(value, fmt=plistlib.FMT_BINARY), value
        if index % 5 == 0:
            wide = utf16(xml, index % 10 == 0)
            yield f"utf16-{index}", wide, plistlib.loads(wide)
    refused = {"nested": {"a": {"b": 1}}, "array": {"a": [1]}, "real": {"a": 1.5}, "boolean": {"a": True},
               "wide-integer": {"a": 2**64 - 1}, "nul": {"a": "x\x00y"}, "control": {"a\x01": "x"},
               "top-array": [1, 2]}
    for name, value in refused.items():
        yield f"refused-binary-{name}", plistlib.dumps(value, fmt=plistlib.FMT_BINARY), None
        if name not in ("nul", "control"):  # plistlib writes no such XML
            yield f"refused-xml-{name}", plistlib.dumps(value, fmt=plistlib.FMT_XML), None


def main():
    program = sys.argv[1]
    rng = random.Random(89)
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as folder:
        expected = {}
        for name, content, value in cases(rng):
            with open(os.path.join(folder, name + ".in"), "wb") as out:
                out.write(content)
            expected[name] = value
        run = subprocess.run([program, folder], capture_output=True, text=True)
        if run.returncode != 0:
            failures.append(f"{program} exited {run.returncode}: {run.stderr.strip()}")
        for name, value in expected.items():
            checked += 1
            out = os.path.join(folder, name + ".out")
            err = os.path.join(folder, name + ".err")
            if value is None:
                if not os.path.exists(err) or os.path.getsize(err) <= 1:
                    failures.append(f"{name}: accepted, but our reader must refuse it with a reason")
                continue
            if not os.path.exists(out):
                reason = open(err).read().strip() if os.path.exists(err) else "no output"
                failures.append(f"{name}: refused: {reason}")
                continue
            with open(out, "rb") as written:
                ours = written.read()
            try:
                again = plistlib.loads(ours, fmt=plistlib.FMT_XML)
            except Exception as error:  # what plistlib says about our XML
                failures.append(f"{name}: plistlib cannot read our XML: {error}")
                continue
            if again != value:
                keys = sorted(set(again) ^ set(value)) or [k for k in value if again.get(k) != value[k]]
                failures.append(f"{name}: differs from plistlib's reading at {keys[:3]!r}")
    for failure in failures:
        print(failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
