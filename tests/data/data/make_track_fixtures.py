#!/usr/bin/env python3
"""Writes the track-file fixtures of the data tests, independently of the program's writer.

track3.mmm: 96004 bytes, count 3. Slots 0..2 are a short walk near Tokyo Station (slot 1 has
the reserved bytes DE AD BE EF, which a reader must keep); slot 3 is a stale point beyond the
count (written as the store held it, not a point); every other slot is zero.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# (time, reserved, latitude, longitude, altitude)
POINTS = [
    (1766370000, b"\0\0\0\0", 128452.25, 503185.5, 3.5),
    (1766370010, b"\xde\xad\xbe\xef", 128453.125, 503186.75, -12.25),
    (1766370020, b"\0\0\0\0", -128454.0, -503188.0625, 4000.0),
    (1000000000, b"\0\0\0\0", 1.0, 2.0, 3.0),  # stale slot beyond the count
]


def record(time, reserved, lat, lon, alt):
    return struct.pack("<i", time) + reserved + struct.pack("<ddd", lat, lon, alt)


def main():
    data = struct.pack("<i", 3)
    for p in POINTS:
        data += record(*p)
    data += b"\0" * (96004 - len(data))
    assert len(data) == 96004
    with open(os.path.join(HERE, "track3.mmm"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
