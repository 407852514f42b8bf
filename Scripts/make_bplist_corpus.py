#!/usr/bin/env python3
"""Writes the seed corpus of the binary property-list fuzz target
(Fuzz/Corpus/AUBinaryPropertyList): lists Python's plistlib writes in binary
form, presets and other shapes, and a few of them broken the ways a hostile
file would be (an array that holds itself, an offset past the objects, a
count far past the file). Run it again to refresh the seeds."""
import datetime
import os
import plistlib
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Fuzz", "Corpus", "AUBinaryPropertyList")


def binary(value):
    return plistlib.dumps(value, fmt=plistlib.FMT_BINARY)


def trailer(data):
    """offset size, reference size, object count, top object, table offset."""
    return struct.unpack(">6xBBQQQ", data[-32:])


def with_trailer(data, **fields):
    offset_size, reference_size, count, top, table = trailer(data)
    offset_size = fields.get("offset_size", offset_size)
    count = fields.get("count", count)
    table = fields.get("table", table)
    return data[:-32] + struct.pack(">6xBBQQQ", offset_size, reference_size, count, top, table)


def handmade(objects, top=0):
    """A list of the given encoded objects, with one-byte references and
    two-byte offsets, as plistlib would lay it out."""
    data = b"bplist00"
    offsets = []
    for encoded in objects:
        offsets.append(len(data))
        data += encoded
    table = len(data)
    data += b"".join(struct.pack(">H", offset) for offset in offsets)
    return data + struct.pack(">6xBBQQQ", 2, 1, len(objects), top, table)


def seeds():
    preset = {"name": "Untitled", "type": 1635083896, "subtype": 0x316B6831, "manufacturer": 0x7674726C,
              "version": 0, "data": b"<Preset/>\x00"}
    yield "preset", binary(preset)
    yield "texts", binary({" ": " ", "\t": "\t\n", "cr": "a\rb", "unicode": "\u00e9\u65e5\U0001F600",
                           "markup": "<&>]]>", "": ""})
    yield "integers", binary({str(n): n for n in (0, 1, 255, 256, 65535, 65536, 2**31, 2**32, 2**63 - 1,
                                                   -1, -2**63)})
    yield "wide-integer", binary({"big": 2**64 - 1})
    yield "many-keys", binary({f"key {n:04d}": n * 7 for n in range(300)})
    yield "long-values", binary({"text": "x" * 300, "data": bytes(range(256)) * 3, "utf16": "\u20ac" * 40})
    yield "control-character", binary({"k": "a\x01b"})
    yield "other-kinds", binary({"real": 1.5, "true": True, "false": False,
                                 "date": datetime.datetime(2020, 5, 17, 12, 0, 0),
                                 "array": [1, "x", b"y", [2.5]], "nested": {"a": {}}})
    yield "top-array", binary([1, 2, 3])
    deep = 0
    for _ in range(200):
        deep = [deep]
    yield "depth-bomb", binary(deep)
    yield "self-holding-array", handmade([b"\xa1\x01", b"\xa1\x00"])
    flat = binary({"a": 1})
    yield "offset-past-objects", with_trailer(flat, table=len(flat) - 33)
    yield "huge-object-count", with_trailer(flat, count=2**62)
    yield "offset-width-nine", with_trailer(flat, offset_size=9)
    yield "huge-data-count", handmade([b"\x4f\x13" + struct.pack(">Q", 2**62) + b"0123456789abcdef"])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
