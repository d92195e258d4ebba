#!/usr/bin/env python3
"""Writes the seed corpus of the MIDI file fuzzer (fuzz/corpus/midi-file): small files made by
hand, each a case the reader handles in its own way. Run from anywhere; it rewrites the folder."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "midi-file")


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def track(events, end=True):
    """events: (delta, bytes) pairs; End-of-Track appended unless end is False."""
    data = b"".join(vlq(delta) + bytes(body) for delta, body in events)
    if end:
        data += b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def smf(fmt, division, tracks, declared=None):
    count = len(tracks) if declared is None else declared
    return b"MThd" + struct.pack(">IHHH", 6, fmt, count, division) + b"".join(tracks)


two_hits = [(0, [0x99, 36, 100]), (48, [0x89, 36, 0]), (48, [0x99, 38, 100]), (48, [0x89, 38, 0])]
tempo = lambda bpm: [0xFF, 0x51, 0x03] + list(struct.pack(">I", round(60e6 / bpm))[1:])

files = {
    "two-hits.mid": smf(1, 96, [track(two_hits)]),
    "format0-running-status.mid": smf(0, 480, [track([
        (0, tempo(96)), (0, [0x99, 36, 110]), (120, [42, 80]), (120, [36, 0]), (0, [42, 0]),
        (240, tempo(140)), (0, [38, 120]), (240, [38, 0]), (0, [46, 90]), (480, [46, 0])])]),
    "tempo-track-and-two-channels.mid": smf(1, 960, [
        track([(0, tempo(120)), (0, [0xFF, 0x58, 0x04, 4, 2, 24, 8]), (1920, tempo(90))]),
        track([(0, [0x99, 36, 100]), (960, [0x89, 36, 64]), (960, [0x99, 39, 100]), (240, [0x99, 39, 0])]),
        track([(0, [0xC1, 33]), (0, [0x91, 36, 90]), (480, [0xE1, 0x00, 0x50]), (480, [0x81, 36, 0])])]),
    "smpte-25fps.mid": smf(1, (0x100 - 25) << 8 | 40, [track(two_hits)]),
    "riff-wrapped.mid": None,  # filled below
    "key-byte-with-top-bit.mid": smf(1, 96, [track([(0, [0x99, 0xA4, 100]), (48, [0x89, 0xA4, 0])] + two_hits)]),
    "last-track-cut-short.mid": smf(1, 96, [track(two_hits, end=False)])[:-2],
    "sysex-and-meta.mid": smf(1, 96, [track([
        (0, [0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7]), (0, [0xFF, 0x01, 0x04] + list(b"drum")),
        (0, [0x99, 42, 70]), (24, [0xF7, 0x02, 0x01, 0x02]), (24, [0x89, 42, 0]),
        (0, [0xB9, 123, 0]), (0, [0x99, 46, 127]), (96, [0x99, 46, 0])])]),
    "note-at-end-of-track.mid": smf(1, 96, [track(
        [(0, [0x99, 36, 120]), (24, [0x89, 36, 0]), (360, [0x99, 36, 120]), (0, [0xFF, 0x2F, 0x00])], end=False)]),
    "end-of-track-late.mid": smf(1, 96, [track(two_hits + [(384, [0xFF, 0x2F, 0x00])], end=False)]),
    "header-miscounts-tracks.mid": smf(1, 96, [track(two_hits), track([(0, [0x99, 40, 90])])], declared=5),
    "unknown-chunk-and-trailing-bytes.mid": smf(1, 96, [b"XFIH\x00\x00\x00\x02\x01\x02", track(two_hits)]) + b"\x00\x00",
}

body = smf(1, 96, [track(two_hits)])
files["riff-wrapped.mid"] = b"RIFF" + struct.pack("<I", len(body) + 12) + b"RMIDdata" + struct.pack("<I", len(body)) + body

os.makedirs(here, exist_ok=True)
for name in os.listdir(here):
    os.remove(os.path.join(here, name))
for name, data in files.items():
    with open(os.path.join(here, name), "wb") as out:
        out.write(data)
