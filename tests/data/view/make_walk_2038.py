#!/usr/bin/env python3
"""Writes walk-2038.nmea: three minutes of a receiver's sentences, 2038-01-19 03:13:00 to
03:16:00 UTC, one epoch (RMC, GGA, GSA) a second with valid checksums. The position goes
north by one second of arc a second for 40 s, waits, and comes back south from 140 s on,
along 139 deg 30' E from 35 deg 40' N."""
import pathlib


def checksum(body):
    c = 0
    for ch in body.encode("ascii"):
        c ^= ch
    return "%02X" % c


def sentence(body):
    return "$%s*%s\r\n" % (body, checksum(body))


def latitude_at(t):
    if t <= 40:
        return 128400 + t
    if t <= 140:
        return 128440
    return 128440 - (t - 140)


def field(arcsec):
    degrees, rest = divmod(arcsec, 3600)
    return "%02d%07.4f" % (degrees, rest / 60.0)


lines = []
for t in range(0, 181):
    second = 13 * 60 + t
    hhmmss = "03%02d%02d.00" % (second // 60, second % 60)
    lat = field(latitude_at(t))
    lines.append(sentence("GPRMC,%s,A,%s,N,13930.0000,E,2.0,0.0,190138,," % (hhmmss, lat)))
    lines.append(sentence("GPGGA,%s,%s,N,13930.0000,E,1,08,1.0,40.0,M,39.0,M,," % (hhmmss, lat)))
    lines.append(sentence("GPGSA,A,3,04,05,09,12,17,24,25,29,,,,,2.0,1.0,1.7"))

out = pathlib.Path(__file__).with_name("walk-2038.nmea")
out.write_bytes("".join(lines).encode("ascii"))
