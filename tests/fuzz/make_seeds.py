#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets of the journal, TrueType
faces, glyph files, the editor's disk search, the udisks2 replies and the
picture thumbnails into seeds/<target>/, from the formats' own layouts."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, 'seeds', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# ---- the save journal: bit 0 of the first byte adds the folder's own
# writer and folder lines, bits 1-2 their depth.
def journal(name, flags, body):
    put('fuzz_journal', name, bytes([flags]) + body)


journal('finish.bin', 1, b'R Resource/Icons/.velquin-stage-a.bmp Resource/Icons/a.bmp\n'
        b'D Resource/Pages/PG0000\nR .velquin-stage-Demo.vz9 Demo.vz9\nEND 3\n')
journal('link_root.bin', 1, b'D link/victim\nEND 1\n')
journal('link_folder.bin', 1, b'D Resource/out/victim\nEND 1\n')
journal('link_file.bin', 1, b'R Resource/Icons/.velquin-stage-a.bmp Resource/Icons/b.bmp\nEND 1\n')
journal('outside.bin', 1, b'D ../outside/victim\nEND 1\n')
journal('outside_encoded.bin', 1, b'D %2E%2E/outside/victim\nR .velquin-stage-Demo.vz9 %2Fvictim\nEND 2\n')
journal('torn.bin', 1, b'R Resource/Icons/.velquin-stage-a.bmp Resource/Icons/a.bmp\n')
journal('depth2.bin', 5, b'D Animations/ANI0/x\nEND 1\n')
journal('foreign.bin', 0, b'velquin-sync 2\nwriter 0123abcd 1000\nfolder 2049 131 0\nD Demo.vz9\nEND 1\n')


# ---- a TrueType file of two glyphs (.notdef and a square for "A" and
# "x"), its tables laid out as the TrueType file format defines them.
def checksum(data):
    data += b'\0' * (-len(data) % 4)
    return sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xFFFFFFFF


def simple_glyph(x0, y0, x1, y1):
    points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
    out = struct.pack('>hhhhh', 1, x0, y0, x1, y1)
    out += struct.pack('>H', 3)  # end point of the contour
    out += struct.pack('>H', 0)  # no instructions
    out += bytes([1] * 4)  # on-curve, long coordinates
    px = py = 0
    xs = b''
    ys = b''
    for x, y in points:
        xs += struct.pack('>h', x - px)
        ys += struct.pack('>h', y - py)
        px, py = x, y
    return out + xs + ys


def truetype(with_os2=True, win_ascent=800, win_descent=200, upem=1000):
    glyphs = [simple_glyph(50, 0, 450, 700), simple_glyph(100, 0, 500, 600)]
    glyf = b''
    offsets = [0]
    for g in glyphs:
        g += b'\0' * (-len(g) % 4)
        glyf += g
        offsets.append(len(glyf))
    loca = struct.pack('>%dH' % len(offsets), *[o // 2 for o in offsets])
    head = struct.pack('>IIIIHHQQhhhhHHhhh', 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, upem, 0, 0,
                       0, -200, 600, 800, 0, 8, 2, 0, 0)
    hhea = struct.pack('>IhhhHhhhhhhhhhhhH', 0x00010000, 800, -200, 0, 600, 0, 0, 500, 1, 0, 0, 0, 0, 0, 0, 0,
                       2)
    hmtx = struct.pack('>HhHh', 500, 50, 600, 100)
    maxp = struct.pack('>IHHHHHHHHHHHHHH', 0x00010000, 2, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
    # cmap format 4: "A" (0x41) and "x" (0x78) to glyph 1.
    ends = [0x41, 0x78, 0xFFFF]
    starts = [0x41, 0x78, 0xFFFF]
    deltas = [(1 - 0x41) & 0xFFFF, (1 - 0x78) & 0xFFFF, 1]
    seg = len(ends)
    body = struct.pack('>%dH' % seg, *ends) + b'\0\0' + struct.pack('>%dH' % seg, *starts)
    body += struct.pack('>%dH' % seg, *deltas) + struct.pack('>%dH' % seg, 0, 0, 0)
    sub = struct.pack('>HHHHHHH', 4, 14 + len(body), 0, seg * 2, 4, 1, seg * 2 - 4) + body
    cmap = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub
    family = 'Fuzz'.encode('utf-16-be')
    name = struct.pack('>HHH', 0, 1, 18) + struct.pack('>HHHHHH', 3, 1, 0x409, 1, len(family), 0) + family
    post = struct.pack('>IIhhIIIII', 0x00030000, 0, -100, 50, 1, 0, 0, 0, 0)
    tables = {'cmap': cmap, 'glyf': glyf, 'head': head, 'hhea': hhea, 'hmtx': hmtx, 'loca': loca,
              'maxp': maxp, 'name': name, 'post': post}
    if with_os2:
        tables['OS/2'] = struct.pack('>HhHHHhhhhhhhhhhh', 1, 500, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) + \
            b'\0' * 10 + struct.pack('>IIII', 1, 0, 0, 0) + b'FUZZ' + \
            struct.pack('>HHHhhhHHII', 0x40, 0x20, 0x78, 800, -200, 0, win_ascent, win_descent, 1, 0)
    tags = sorted(tables)
    out = struct.pack('>IHHHH', 0x00010000, len(tags), 128, 3, len(tags) * 16 - 128)
    offset = 12 + 16 * len(tags)
    directory = b''
    data = b''
    for tag in tags:
        t = tables[tag]
        directory += struct.pack('>4sIII', tag.encode(), checksum(t), offset + len(data), len(t))
        data += t + b'\0' * (-len(t) % 4)
    return out + directory + data


put('fuzz_truetype', 'square_em16.bin', bytes([0xF0, 0x00, 0x41, 0x00]) + truetype())
put('fuzz_truetype', 'square_cell24_bold.bin', bytes([24, 0x01, 0x78, 0x00]) + truetype())
put('fuzz_truetype', 'italic_stretched.bin', bytes([0xE8, 0x06, 0x2D, 0x4E]) + truetype())
put('fuzz_truetype', 'no_os2.bin', bytes([20, 0x0C, 0x41, 0x00]) + truetype(with_os2=False))
put('fuzz_truetype', 'tiny_ascent.bin', bytes([100, 0x00, 0x41, 0x00]) + truetype(win_ascent=1, win_descent=0,
                                                                               upem=16384))


# ---- glyph files: kind, slot, code page, text length, text, the file.
def glyphs(name, kind, slot, codepage, text, data):
    put('fuzz_fontglyphs', name, bytes([kind, slot, codepage, len(text)]) + text + data)


def cells(count, width, height):
    """`count` cells of `width` x `height`, cell i inked in its column i % width."""
    bpr = (width + 7) // 8
    out = bytearray(count * bpr * height)
    for i in range(count):
        for y in range(height):
            x = i % width
            out[(i * height + y) * bpr + x // 8] |= 0x80 >> (x % 8)
    return bytes(out)


glyphs('module_8x16.bin', 0, 0, 0, b'AB g', cells(256, 8, 16))
glyphs('module_12x24_trimmed.bin', 4 | (1 << 3), 3, 0, b'Hi!', cells(256, 12, 24))
glyphs('module_gb2312_short.bin', 0, 11, 6, b'\xb0\xa1A', cells(200, 16, 16))
glyphs('system_16.bin', 1, 1, 0, b'12', cells(96, 8, 16))
glyphs('user_8x16.bin', 2, 0, 0, b'Az\x80', cells(128, 8, 16) + b'\xff\xfe\xfd' + cells(128, 8, 16))
glyphs('user_both_gbk.bin', 2, 1, 1 | 0x30, b'\x81\x80A', cells(64, 8, 16) + b'\xff\xfe\xfd' + cells(64, 8, 16) +
       b'\xff\xfe\xfd' + cells(30, 16, 16) + b'\xff\xfe\xfd' + cells(30, 16, 16))


# ---- the editor's disk search: shape, then "|"-separated sysfs files and
# mountinfo.
def disks(name, shape, parts):
    put('fuzz_disksearch', name, bytes([shape]) + b'|'.join(parts))


mountinfo = (b'22 1 0:21 / / rw - overlay overlay rw\n'
             b'36 22 8:17 / /media/user/LUMIO\\040DISK rw,nosuid - vfat /dev/sdb1 rw\n'
             b'37 22 8:16 / /mnt/a\\134b rw - vfat /dev/sdb rw\n')
disks('usb_two_partitions.bin', 1 | (2 << 2),
      [b'1\n', b'QUOREL  \n', b'Lumio Disk      \n', b'131072\n', b'8:16\n', b'8:17\n', b'8:18\n', b'', b'1\n',
       mountinfo])
disks('not_removable.bin', 1, [b'0\n', b'ATA\n', b'SSD\n', b'1000\n', b'8:16\n', b'', b'', b'', b'1\n', mountinfo])
disks('two_usb_disks.bin', 3, [b'1', b'', b'', b'', b'8:16', b'', b'', b'', b'1', b'37 22 8:16 / /a\\04 rw\n'])
disks('bad_escapes.bin', 1 | (1 << 2), [b'1\n', b'V\n', b'M\n', b'18446744073709551615\n', b'8:16\n', b'8:17\n',
                                         b'', b'', b'0', b'1 2 8:17 / \\777\\\\\\0 rw\n8:17\n\n'])


# ---- udisks2 answers, one per call: 0 error (name index, text), 1 a
# variant of a value, 2 values (count in bits 2-3), 3 a descriptor. A
# value: its kind, then its bytes (a byte array: length and bytes; a list
# of byte arrays, kind 6: count, then each).
def udisks(name, shape, answers):
    put('fuzz_udisks', name, bytes([shape]) + answers)


udisks('open_unmounted.bin', 4, bytes([1, 6, 0, 3]))
udisks('open_mounted.bin', 4, bytes([1, 6, 1, 9]) + b'/media/x\0' + bytes([2, 3]))
udisks('refused.bin', 4, bytes([1, 6, 1, 2]) + b'/m' + bytes([0, 0, 5]) + b'no no')
udisks('wrong_types.bin', 5, bytes([1, 14, 3]) + b'/ab' + bytes([1, 15, 2]) + b'/c' + bytes([2 | 4, 5, 1]) +
       b'a' + bytes([1]) + b'b' + bytes([2 | 8, 4, 0, 12]))
udisks('partitions.bin', 2, bytes([1, 6, 0, 1, 10, 6, 1, 1]) + b'/' + bytes([2, 0, 4, 3]) + b'zzz' + bytes([0, 6, 0]))
udisks('no_descriptor.bin', 4, bytes([1, 6, 0, 1, 3, 4]) + b'text')


# ---- pictures: the first byte picks the extension (bits 0-2) and the
# thumbnail (bit 3) or the preview.
def bmp(width, height, bits=24, alpha=0):
    row = (width * bits // 8 + 3) & ~3
    pixels = b''
    for y in range(height):
        line = b''
        for x in range(width):
            if bits == 24:
                line += bytes([x * 40 % 256, y * 60 % 256, 255])
            else:
                line += bytes([x * 40 % 256, y * 60 % 256, 255, alpha])
        pixels += line + b'\0' * (row - len(line))
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def png(width, height):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + b''.join(bytes([x * 50 % 256, y * 80 % 256, 128, 200]) for x in range(width))
                   for y in range(height))
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) + \
        chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


gif = (b'GIF89a\x02\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00'
       b'\x21\xf9\x04\x01\x00\x00\x00\x00'
       b'\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b')
put('fuzz_thumbnail', 'thumb_bmp.bin', bytes([8 | 0]) + bmp(3, 5))
put('fuzz_thumbnail', 'thumb_png_wide.bin', bytes([8 | 1]) + png(9, 2))
put('fuzz_thumbnail', 'thumb_gif.bin', bytes([8 | 2]) + gif)
put('fuzz_thumbnail', 'preview_bmp32_alpha.bin', bytes([0]) + bmp(4, 2, 32, 128))
put('fuzz_thumbnail', 'preview_png_no_suffix.bin', bytes([7]) + png(3, 3))
put('fuzz_thumbnail', 'preview_gif.bin', bytes([2]) + gif)


# ---- the resolution converter's picture step: the first byte picks the
# factors (bits 0-2), a frame (bit 3) or a page picture stretched to the new
# screen (bit 4); then the file.
def keep(target, name, data):
    """A kept reproducer of a finding, replayed by the test suite."""
    folder = os.path.join(HERE, 'crashes', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def bmp_fields(width, height, bits, pixel_bytes):
    """BMP headers with the width and height fields as unsigned words."""
    header = struct.pack('<IIIHHIIiiII', 40, width, height, 1, bits, 0, pixel_bytes, 2835, 2835, 0, 0)
    return b'BM' + struct.pack('<IHHI', 14 + 40 + pixel_bytes, 0, 0, 54) + header + \
        bytes(i * 7 % 256 for i in range(pixel_bytes))


put('fuzz_resizepicture', 'frame24_40x30.bin', bytes([8 | 0]) + bmp(40, 30))
put('fuzz_resizepicture', 'frame32_40x30_grow.bin', bytes([8 | 2]) + bmp(40, 30, 32, 128))
put('fuzz_resizepicture', 'frame32_top_down.bin', bytes([8 | 4]) + bmp_fields(6, 0xFFFFFFFB, 32, 6 * 5 * 4))
put('fuzz_resizepicture', 'icon24_9x7.bin', bytes([1]) + bmp(9, 7))
put('fuzz_resizepicture', 'background_png.bin', bytes([16 | 3]) + png(8, 6))
put('fuzz_resizepicture', 'frame24_cut_200.bin', bytes([8 | 0]) + bmp(40, 30)[:200])
keep('fuzz_resizepicture', 'frame32_height_0x80000000.bin', bytes([8 | 0]) + bmp_fields(40, 0x80000000, 32, 64))
keep('fuzz_resizepicture', 'frame32_width_0x7fffffff.bin', bytes([8 | 2]) + bmp_fields(0x7FFFFFFF, 30, 32, 64))
planes = bytearray(bmp(6, 5, 32, 255))
planes[26] = 254  # a plane count every reader passes over
keep('fuzz_resizepicture', 'frame32_254_planes.bin', bytes([8 | 4]) + bytes(planes))
masks = bytearray(bmp(4, 1, 32, 255))
masks[30] = 3  # bit fields, the masks read from the first pixels: all bits set
masks[54:70] = b'\xff' * 16
keep('fuzz_resizepicture', 'frame32_bit_field_masks_over_pixels.bin', bytes([8 | 1]) + bytes(masks))


# ---- the converter's page step: the first byte picks the factors; then
# the page file (the page-file target's seed of the current version, one
# touch key at 0, 0, 50, 40).
with open(os.path.join(HERE, 'seeds', 'fuzz_pagefile', 'current.bin'), 'rb') as f:
    page = f.read()[1:]
key = page.index(b'CPageElement') + len(b'CPageElement')
assert struct.unpack_from('<iiiiii', page, key) == (0, 100, 0, 0, 50, 40)
put('fuzz_resizepage', 'key_shrunk.bin', bytes([0]) + page)
put('fuzz_resizepage', 'key_grown.bin', bytes([2]) + page)
far = bytearray(page)
struct.pack_into('<i', far, key + 16, 0x7FFFFFF0)  # the right edge
keep('fuzz_resizepage', 'right_edge_scaled_beyond_int.bin', bytes([2]) + bytes(far))


# ---- the TrueType import: the file as it is.
put('fuzz_fontimport', 'square.ttf', truetype())
put('fuzz_fontimport', 'no_os2.ttf', truetype(with_os2=False))
put('fuzz_fontimport', 'cut_in_glyf.ttf', truetype()[:300])


# ---- a bitmap's headers, read from the whole file and from the file on
# disk: the information header's forms, bit fields before and after it, a
# colour table, and the damaged forms.
def bmp_header(size, width, height, bits, compression=0, masks=(), colours=0, planes=1, offset=None,
               pixel_bytes=None):
    body = struct.pack('<IiiHHIIiiII', size, width, height, planes, bits, compression, 0, 2835, 2835, colours, 0)
    if size in (52, 56):
        # The masks in the header's own fields: red, green, blue, then alpha.
        body += struct.pack('<IIII', *(list(masks) + [0] * 4)[:4])[:size - 40]
    elif 40 < size < 108:
        body += b'\0' * (size - 40)
    elif size >= 108:
        body += struct.pack('<IIII', *(list(masks) + [0] * 4)[:4]) + b'sRGB'[::-1] + b'\0' * (size - 60)
    after = b''.join(struct.pack('<I', m) for m in masks) if size < 108 and size not in (52, 56) else b''
    after += b'\x11\x22\x33\0' * colours
    start = 14 + size + len(after)
    row = (abs(width) * bits // 8 + 3) & ~3
    pixels = bytes(i * 13 % 256 for i in range(row * abs(height) if pixel_bytes is None else pixel_bytes))
    return b'BM' + struct.pack('<IHHI', start + len(pixels), 0, 0, start if offset is None else offset) + body + \
        after + pixels


put('fuzz_bmpheader', 'info24.bmp', bmp(5, 3))
put('fuzz_bmpheader', 'info32.bmp', bmp(4, 2, 32, 128))
put('fuzz_bmpheader', 'core24.bmp', b'BM' + struct.pack('<IHHI', 26 + 24, 0, 0, 26) +
    struct.pack('<IHHHH', 12, 4, 2, 1, 24) + bytes(24))
put('fuzz_bmpheader', 'colour_table24.bmp', bmp_header(40, 4, 2, 24, colours=256))
put('fuzz_bmpheader', 'os2_64_bit_fields.bmp', bmp_header(64, 4, 4, 32, 3, (0xFF000000, 0xFF0000, 0xFF00)))
put('fuzz_bmpheader', 'info_bit_fields.bmp', bmp_header(40, 4, 4, 32, 3, (0xFF0000, 0xFF00, 0xFF)))
put('fuzz_bmpheader', 'v5_top_down.bmp', bmp_header(124, 4, -4, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
put('fuzz_bmpheader', 'planes_30000.bmp', bmp_header(40, 4, 2, 24, planes=30000))
put('fuzz_bmpheader', 'header_66.bmp', bmp_header(66, 4, 2, 24))
put('fuzz_bmpheader', 'offset_in_headers.bmp', bmp_header(40, 4, 2, 24, offset=30))
put('fuzz_bmpheader', 'offset_past_end.bmp', bmp_header(40, 4, 2, 24, offset=5000))
put('fuzz_bmpheader', 'width_minus_127.bmp', bmp_header(40, -127, 64, 24, pixel_bytes=0))
put('fuzz_bmpheader', 'cut_in_masks.bmp', bmp_header(64, 4, 4, 32, 3, (0xFF0000, 0xFF00, 0xFF))[:84])
put('fuzz_bmpheader', 'rle8.bmp', bmp_header(40, 4, 2, 8, 1, colours=2, pixel_bytes=6))
put('fuzz_bmpheader', 'v3_56_alpha_mask.bmp', bmp_header(56, 4, 2, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
put('fuzz_bmpheader', 'v2_52_bits16.bmp', bmp_header(52, 4, 2, 16, 3, (0xF800, 0x7E0, 0x1F)))
put('fuzz_bmpheader', 'planes_0.bmp', bmp_header(40, 4, 2, 24, planes=0))
put('fuzz_bmpheader', 'offset_0_colour_table.bmp', bmp_header(40, 4, 2, 8, colours=256, offset=0))
put('fuzz_bmpheader', 'offset_in_colour_table.bmp', bmp_header(40, 4, 2, 8, colours=256, offset=100))


# ---- whether a JPEG or GIF holds all it states: a JPEG's markers laid
# out (start of image, a table, a frame, a scan and its data, end of
# image), a GIF of one pixel, and both cut.
jpeg = (b'\xff\xd8' + b'\xff\xe0' + struct.pack('>H', 16) + b'JFIF\0\x01\x01\0\0\x01\0\x01\0\0' +
        b'\xff\xdb' + struct.pack('>H', 67) + b'\0' + bytes(range(1, 65)) +
        b'\xff\xc0' + struct.pack('>HBHHB', 11, 8, 1, 1, 1) + b'\x01\x11\x00' +
        b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00\x00\x3f\x00' + b'\x12\x34\xff\x00\x56\xff\xd0\x78' +
        b'\xff\xd9')
put('fuzz_pictureend', 'whole.jpg', jpeg)
put('fuzz_pictureend', 'cut_in_scan.jpg', jpeg[:-5])
put('fuzz_pictureend', 'cut_in_table.jpg', jpeg[:40])
gif = (b'GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00' + b'!\xf9\x04\x01\x00\x00\x00\x00' +
       b',\x00\x00\x00\x00\x01\x00\x01\x00\x00' + b'\x02\x02D\x01\x00' + b';')
put('fuzz_pictureend', 'whole.gif', gif)
put('fuzz_pictureend', 'no_trailer.gif', gif[:-1])
put('fuzz_pictureend', 'cut_in_data.gif', gif[:-4])
put('fuzz_pictureend', 'cut_in_descriptor.gif', gif[:30])


# ---- bitmap forms every picture path meets: the OS/2 2.x header of 16
# bytes (left to the decoder), a core header's colour table shorter than its
# depth's, bit fields of masks wider than 8 bits.
def os2_16(width, height):
    row = (width * 3 + 3) & ~3
    pixels = bytes(i * 11 % 256 for i in range(row * height))
    return b'BM' + struct.pack('<IHHI', 30 + len(pixels), 0, 0, 30) + \
        struct.pack('<IIIHH', 16, width, height, 1, 24) + pixels


def core_palette(width, height, colours):
    table = b''.join(bytes([i, 255 - i, i // 2]) for i in range(colours))
    row = (width + 3) & ~3
    pixels = bytes(i * 5 % colours for i in range(row * height))
    start = 26 + len(table)
    return b'BM' + struct.pack('<IHHI', start + len(pixels), 0, 0, start) + \
        struct.pack('<IHHHH', 12, width, height, 1, 8) + table + pixels


put('fuzz_bmpheader', 'os2_16.bmp', os2_16(3, 2))
put('fuzz_bmpheader', 'core8_252_colours.bmp', core_palette(4, 2, 252))
put('fuzz_bmpheader', 'bits16_masks_ffff.bmp', bmp_header(40, 4, 2, 16, 3, (0xFFFF, 0xFFFF, 0xFFFF)))
put('fuzz_bmpheader', 'bits32_masks_11_11_10.bmp', bmp_header(40, 4, 2, 32, 3, (0xFFE00000, 0x1FFC00, 0x3FF)))
# The first byte: the accepted-bitmap reader (0) and the frame reader (0x24)
# of a ".bmp" file.
put('fuzz_pictures', 'accepted_os2_16.bin', bytes([0]) + os2_16(3, 2))
put('fuzz_pictures', 'frames_os2_16.bin', bytes([0x24]) + os2_16(3, 2))
put('fuzz_pictures', 'frames_core8_252_colours.bin', bytes([0x24]) + core_palette(4, 2, 252))
put('fuzz_pictures', 'frames_bits16_masks_ffff.bin',
    bytes([0x24]) + bmp_header(40, 4, 2, 16, 3, (0xFFFF, 0xFFFF, 0xFFFF)))
put('fuzz_thumbnail', 'preview_os2_16.bin', bytes([0]) + os2_16(3, 2))
put('fuzz_thumbnail', 'thumb_os2_16.bin', bytes([8]) + os2_16(3, 2))
put('fuzz_resizepicture', 'icon_os2_16.bin', bytes([1]) + os2_16(3, 2))
# Kept findings: the OS/2 2.x header cut at 23 and 24 bytes (its fields not
# read, the file goes to the decoder as it stands), and files every path
# reads that plain Qt does not (planes other than 1, rows stated at 0).
for n in (23, 24):
    keep('fuzz_bmpheader', 'os2_16_cut_%d.bmp' % n, os2_16(3, 2)[:n])
    keep('fuzz_pictures', 'accepted_os2_16_cut_%d.bin' % n, bytes([0]) + os2_16(3, 2)[:n])
    keep('fuzz_pictures', 'frames_os2_16_cut_%d.bin' % n, bytes([0x24]) + os2_16(3, 2)[:n])
    keep('fuzz_thumbnail', 'preview_os2_16_cut_%d.bin' % n, bytes([0]) + os2_16(3, 2)[:n])
    keep('fuzz_resizepicture', 'icon_os2_16_cut_%d.bin' % n, bytes([1]) + os2_16(3, 2)[:n])
core_planes = bytearray(b'BM' + struct.pack('<IHHI', 26 + 24, 0, 0, 26) + struct.pack('<IHHHH', 12, 4, 2, 1, 24) +
                        bytes(24))
core_planes[22] = 2
keep('fuzz_bmpheader', 'core24_planes_2.bmp', bytes(core_planes))
keep('fuzz_thumbnail', 'preview_planes_0.bin', bytes([0]) + bmp_header(40, 4, 2, 24, planes=0))
keep('fuzz_thumbnail', 'preview_offset_0.bin', bytes([0]) + bmp_header(40, 4, 2, 24, offset=0))
keep('fuzz_resizepicture', 'icon_planes_0.bin', bytes([1]) + bmp_header(40, 4, 2, 24, planes=0))
keep('fuzz_resizepicture', 'icon_v2_52_bits16.bin', bytes([1]) + bmp_header(52, 4, 2, 16, 3, (0xF800, 0x7E0, 0x1F)))
