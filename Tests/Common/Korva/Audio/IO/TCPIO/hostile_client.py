#!/usr/bin/env python3
"""An independent client of the network audio server: hostile frames, each
followed by a well-formed "Connect" that must still be answered.

Usage: hostile_client.py <port> <folder of frames made by the C++ test>

Every socket operation has a time-out and every case runs once, so the
script ends within a few seconds whatever the server does.
"""
import pathlib
import socket
import struct
import sys
import time

TIMEOUT = 3.0


def header(length: int) -> bytes:
    return b"Kvcp" + struct.pack("<Q", length)


def frame(payload: bytes) -> bytes:
    return header(len(payload)) + payload


def receive_exactly(sock: socket.socket, count: int) -> bytes:
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed after %d of %d bytes" % (len(data), count))
        data += chunk
    return data


def expect_connect_reply(sock: socket.socket) -> None:
    head = receive_exactly(sock, 12)
    if head[:4] != b"Kvcp":
        raise AssertionError("reply magic %r" % head[:4])
    (length,) = struct.unpack("<Q", head[4:])
    if not 0 < length < 1 << 20:
        raise AssertionError("reply length %d" % length)
    payload = receive_exactly(sock, length)
    if payload[:4] != b"KvMm" or b"server\0" not in payload:
        raise AssertionError("reply is not a Connect reply: %r" % payload[:40])


def expect_closed(sock: socket.socket) -> None:
    try:
        if sock.recv(1) == b"":
            return
    except (ConnectionResetError, socket.timeout):
        pass
    else:
        raise AssertionError("the server kept a connection it should drop")


def open_connection(port: int) -> socket.socket:
    sock = socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT)
    sock.settimeout(TIMEOUT)
    return sock


def main() -> int:
    port = int(sys.argv[1])
    frames = pathlib.Path(sys.argv[2])
    connect = (frames / "connect.bin").read_bytes()

    # Cases after which the same connection must still be served: the
    # bytes sent, in pieces with a pause between them.
    kept = {
        "bad magic": [b"XXXX" + struct.pack("<Q", 40)],
        "garbage before a frame": [b"\x01Kv\x02garbage"],
        "false magic start": [b"KvcKvc"],
        "zero length": [header(0)],
        "header one byte at a time": [bytes([b]) for b in connect[:12]],
        "header split 3 + 9": [connect[:3], connect[3:12]],
        "payload that is no data object": [frame(b"\x00\xff" * 30)],
        "negative MIDI count": [(frames / "negative_midi_count.bin").read_bytes()],
        "absurd sample rates": [(frames / "bad_rate.bin").read_bytes(),
                                (frames / "zero_rate.bin").read_bytes(),
                                (frames / "huge_rate.bin").read_bytes()],
        "compressed audio that is garbage": [(frames / "bad_compressed.bin").read_bytes()],
        "unknown message type": [(frames / "unknown_type.bin").read_bytes()],
    }
    # Cases that drop the connection: a new one must be served.
    dropped = {
        "length 2^31": header(1 << 31) + b"abc",
        "length -1 sign-extended": header((1 << 64) - 1),
        "length -1 as 32 bits": header(0xFFFFFFFF),
        "length above the bound": header((64 << 20) + 1),
    }
    failures = []
    for name, pieces in kept.items():
        try:
            with open_connection(port) as sock:
                for index, piece in enumerate(pieces):
                    sock.sendall(piece)
                    time.sleep(0.02)
                rest = connect[12:] if name.startswith("header") else connect
                sock.sendall(rest)
                expect_connect_reply(sock)
        except Exception as error:  # noqa: BLE001 - every failure is reported
            failures.append("%s: %s" % (name, error))
    for name, data in dropped.items():
        try:
            with open_connection(port) as sock:
                sock.sendall(data)
                expect_closed(sock)
            with open_connection(port) as sock:
                sock.sendall(connect)
                expect_connect_reply(sock)
        except Exception as error:  # noqa: BLE001
            failures.append("%s: %s" % (name, error))
    # A truncated payload, then the client leaves: the next client is served.
    try:
        with open_connection(port) as sock:
            sock.sendall(header(100) + b"0123456789")
        with open_connection(port) as sock:
            sock.sendall(connect)
            expect_connect_reply(sock)
    except Exception as error:  # noqa: BLE001
        failures.append("truncated payload: %s" % error)
    for failure in failures:
        print("FAILED", failure)
    print("cases: %d, failures: %d" % (len(kept) + len(dropped) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
