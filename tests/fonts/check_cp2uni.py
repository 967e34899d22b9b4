#!/usr/bin/env python3
"""Checks "cp2uni.bin" against Python's codecs of the Windows code pages.

Prints one line per table and exits 1 when a table differs from the codec
anywhere but at the positions the one-byte tables are known to differ.
"""
import struct
import sys

# Where the one-byte tables depart from Python's codecs on purpose.
EXCEPTIONS = {
    874: {0x8B: 0x2018, 0x8C: 0x2019, 0x8D: 0x201C, 0x8E: 0x201D, 0x8F: 0x2022, 0x90: 0x201D, 0x91: 0x2014,
          0x92: 0xFFFF, 0x93: 0xFFFF, 0x94: 0xFFFF, 0x95: 0xFFFF, 0x96: 0xFFFF, 0x97: 0xFFFF, 0xDB: 0x0E49,
          0xDC: 0x0E4A, 0xDD: 0x0E4B, 0xDE: 0x0E4C, 0xFC: 0x00A2, 0xFD: 0x00AC, 0xFE: 0x00A6, 0xFF: 0x00A0},
    1255: {0xCA: 0x05BA},
}
DOUBLE = {
    19: ("cp936", range(0xA1, 0xFF), list(range(0xA1, 0xFF))),
    20: ("cp936", range(0x81, 0xFF), [t for t in range(0x40, 0xFF) if t != 0x7F]),
    21: ("cp949", range(0xA1, 0xFF), list(range(0xA1, 0xFF))),
    22: ("cp950", range(0xA1, 0xFA), list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))),
}


def decode(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return 0xFFFF
    return ord(text) if len(text) == 1 else 0xFFFF


def main(path):
    blob = open(path, "rb").read()
    if blob[:8] != b"CP2UNI01":
        print("bad header")
        return 1
    count = struct.unpack_from("<H", blob, 8)[0]
    failed = False
    for i in range(count):
        index, page, offset, entries = struct.unpack_from("<HHII", blob, 12 + 12 * i)
        values = struct.unpack_from("<%dH" % entries, blob, offset)
        bad = []
        if index in DOUBLE:
            codec, leads, trails = DOUBLE[index]
            pairs = [(l, t) for l in leads for t in trails]
            expected = [decode(bytes(p), codec) for p in pairs]
            # Windows code page 950 (and glibc's) keeps the rows C6A1-C8FE
            # as its user-defined area in the private use plane, where
            # Python's codec puts the ETEN kana.
            bad = [k for k in range(entries) if values[k] != expected[k] and
                   not (index == 22 and 0xC6A1 <= (pairs[k][0] << 8 | pairs[k][1]) <= 0xC8FE and
                        0xE000 <= values[k] <= 0xF8FF)]
        elif page == 932:
            # Only the half-width katakana are one-byte characters.
            expected = [0xFF61 + b - 0xA1 if 0xA1 <= b <= 0xDF else 0xFFFF for b in range(0x80, 0x100)]
            bad = [k for k in range(128) if values[k] != expected[k]]
        else:
            for k in range(128):
                want = EXCEPTIONS.get(page, {}).get(0x80 + k, decode(bytes([0x80 + k]), "cp%d" % page))
                if values[k] != want:
                    bad.append(k)
        print("table %d (code page %d): %d entries, %d differ" % (index, page, entries, len(bad)))
        failed = failed or bool(bad)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
