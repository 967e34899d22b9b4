#!/usr/bin/env python3
"""Writes the toolbar pictures and the program icon of the editor as SVG
files into app/icons/ (the build puts them in a Qt resource).

One look across the set: a 32 x 32 grid, dark outlines of 2 pixels on odd
coordinates and fills on even ones (so the lines stay sharp at 16 and 32
pixels), light blue faces, one blue accent, orange for what a command acts
on or adds. Run it again after changing a picture here; the build uses the
written files.
"""
import os
import sys
import xml.dom.minidom

INK = "#24374b"
FACE = "#dce9f8"
BLUE = "#2f74c0"
ORANGE = "#e58a1f"
GREEN = "#3b9a4b"
RED = "#c8413a"
WHITE = "#ffffff"
GREY = "#8a9bb0"

S = 'stroke="%s" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"' % INK


def rect(x, y, w, h, fill=FACE, r=0, stroke=True, extra=""):
    st = S if stroke else 'stroke="none"'
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" %s %s/>' % (x, y, w, h, r, fill, st, extra)


def box(x, y, w, h, fill):
    """A filled rectangle without outline."""
    return rect(x, y, w, h, fill, stroke=False)


def line(*pts, color=INK, width=2, extra=""):
    d = " ".join("%s,%s" % p for p in pts)
    return '<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round" %s/>' % (d, color, width, extra)


def path(d, fill="none", stroke=INK, width=2, extra="", cap="round"):
    st = 'stroke="%s" stroke-width="%s" stroke-linecap="%s" stroke-linejoin="round"' % (stroke, width, cap) if stroke else 'stroke="none"'
    return '<path d="%s" fill="%s" %s %s/>' % (d, fill, st, extra)


def circle(cx, cy, r, fill=FACE, stroke=True, width=2):
    st = 'stroke="%s" stroke-width="%s"' % (INK, width) if stroke else 'stroke="none"'
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" %s/>' % (cx, cy, r, fill, st)


def text(x, y, s, size=11, fill=INK, anchor="middle", weight="bold"):
    return ('<text x="%s" y="%s" font-family="DejaVu Sans, Liberation Sans, sans-serif" font-size="%s" '
            'font-weight="%s" text-anchor="%s" fill="%s">%s</text>') % (x, y, size, weight, anchor, fill, s)


def arrow_head(x, y, direction, color=INK, size=4):
    """A filled triangle whose tip is at (x, y)."""
    d = {
        "left": [(x, y), (x + size, y - size), (x + size, y + size)],
        "right": [(x, y), (x - size, y - size), (x - size, y + size)],
        "up": [(x, y), (x - size, y + size), (x + size, y + size)],
        "down": [(x, y), (x - size, y - size), (x + size, y - size)],
    }[direction]
    pts = " ".join("%s,%s" % p for p in d)
    return '<polygon points="%s" fill="%s" stroke="%s" stroke-width="1" stroke-linejoin="round"/>' % (pts, color, color)


def key(x=3, y=5, w=26, h=22):
    """A key cap: the face with a darker lower edge."""
    return (rect(x, y, w, h, WHITE, r=4) + line((x + 3, y + h - 3), (x + w - 3, y + h - 3), color=GREY))


ICONS = {}


def icon(name):
    def wrap(f):
        ICONS[name] = f
        return f
    return wrap


# --- standard toolbar -------------------------------------------------------

def page(x=7, y=3, w=18, h=26, fill=WHITE):
    fold = 6
    return (path("M%d %d H%d L%d %d V%d H%d Z" % (x, y, x + w - fold, x + w, y + fold, y + h, x), fill=fill) +
            path("M%d %d V%d H%d" % (x + w - fold, y, y + fold, x + w)))


@icon("new_project")
def _():
    return page(5, 3, 18, 26) + circle(23, 23, 6, GREEN, width=0, stroke=False) + \
        line((23, 19), (23, 27), color=WHITE) + line((19, 23), (27, 23), color=WHITE)


def folder(fill=FACE):
    return path("M3 9 V25 a2 2 0 0 0 2 2 H27 a2 2 0 0 0 2 -2 V11 a2 2 0 0 0 -2 -2 H15 L12 5 H5 a2 2 0 0 0 -2 2 Z", fill=fill)


@icon("open_project")
def _():
    return (path("M3 7 a2 2 0 0 1 2 -2 H12 L15 9 H25 a2 2 0 0 1 2 2 V13", fill=FACE) +
            path("M3 27 V7 M3 27 H25 L30 15 H9 Z", fill=BLUE))


@icon("save")
def _():
    return (path("M5 3 H23 L29 9 V27 a2 2 0 0 1 -2 2 H5 a2 2 0 0 1 -2 -2 V5 a2 2 0 0 1 2 -2 Z", fill=BLUE) +
            rect(9, 3, 12, 8, WHITE) + box(16, 5, 3, 4, INK) + rect(7, 17, 18, 12, WHITE) +
            line((11, 21), (21, 21), color=GREY) + line((11, 25), (21, 25), color=GREY))


@icon("close_project")
def _():
    return folder() + circle(23, 22, 7, RED, stroke=False) + \
        line((20, 19), (26, 25), color=WHITE) + line((26, 19), (20, 25), color=WHITE)


def gear(cx, cy, r, fill=FACE, teeth=8):
    import math
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.72
        for da in (-0.18, 0.18):
            pts.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    d = "M" + " L".join("%.2f %.2f" % p for p in pts) + " Z"
    return path(d, fill=fill) + circle(cx, cy, r * 0.3, WHITE)


@icon("project_setting")
def _():
    return page(3, 3, 18, 24) + gear(22, 22, 9, BLUE)


@icon("font_setting")
def _():
    return (path("M4 27 L12 5 H14 L22 27 M7 19 H19", width=3) + gear(24, 23, 7, BLUE))


# --- compile toolbar --------------------------------------------------------

def chip(x, y, s, fill=BLUE):
    out = rect(x, y, s, s, fill, r=2)
    for i in range(3):
        p = x + 3 + i * (s - 6) / 2
        out += line((p, y - 2), (p, y)) + line((p, y + s), (p, y + s + 2))
        out += line((x - 2, y + 3 + i * (s - 6) / 2), (x, y + 3 + i * (s - 6) / 2))
        out += line((x + s, y + 3 + i * (s - 6) / 2), (x + s + 2, y + 3 + i * (s - 6) / 2))
    return out


@icon("compile")
def _():
    return (page(2, 3, 14, 20) + line((9, 25), (15, 25), (15, 21)) +
            chip(17, 15, 12) + arrow_head(17, 12, "right", ORANGE, 4) + line((9, 12), (15, 12), color=ORANGE))


@icon("download")
def _():
    # The module: a display with its USB plug; the arrow goes into it.
    return (rect(3, 15, 26, 14, FACE, r=2) + box(6, 18, 20, 8, BLUE) +
            line((16, 3), (16, 12), color=ORANGE, width=3) + arrow_head(16, 15, "down", ORANGE, 5))


# --- layout toolbar ---------------------------------------------------------

@icon("arrow")
def _():
    return path("M8 3 V25 L13 20 L17 29 L21 27 L17 19 H24 Z", fill=WHITE)


@icon("copy")
def _():
    return rect(3, 3, 16, 20, WHITE, r=1) + rect(13, 9, 16, 20, FACE, r=1) + \
        line((17, 15), (25, 15), color=GREY) + line((17, 19), (25, 19), color=GREY) + line((17, 23), (23, 23), color=GREY)


@icon("paste")
def _():
    return (rect(5, 5, 20, 24, ORANGE, r=2) + rect(11, 3, 8, 5, FACE, r=1) +
            rect(13, 13, 16, 16, WHITE, r=1) + line((17, 19), (25, 19), color=GREY) + line((17, 23), (25, 23), color=GREY))


@icon("undo")
def _():
    return path("M9 13 H20 a7 7 0 0 1 0 14 H13", width=3) + arrow_head(3, 13, "left", INK, 6)


@icon("redo")
def _():
    return path("M23 13 H12 a7 7 0 0 0 0 14 H19", width=3) + arrow_head(29, 13, "right", INK, 6)


def bar(x, y, w, h, fill=BLUE):
    return rect(x, y, w, h, fill, r=1)


@icon("align_left")
def _():
    return bar(6, 7, 20, 7) + bar(6, 19, 12, 7, ORANGE) + line((3, 3), (3, 29))


@icon("align_right")
def _():
    return bar(6, 7, 20, 7) + bar(14, 19, 12, 7, ORANGE) + line((29, 3), (29, 29))


@icon("align_top")
def _():
    return bar(7, 6, 7, 20) + bar(19, 6, 7, 12, ORANGE) + line((3, 3), (29, 3))


@icon("align_bottom")
def _():
    return bar(7, 6, 7, 20) + bar(19, 14, 7, 12, ORANGE) + line((3, 29), (29, 29))


@icon("align_centers_horizontally")
def _():
    # The middles of both on one horizontal line.
    return bar(4, 5, 10, 22) + bar(18, 10, 10, 12, ORANGE) + line((1, 16), (31, 16), extra='stroke-dasharray="3 2"')


@icon("align_centers_vertically")
def _():
    return bar(5, 4, 22, 10) + bar(10, 18, 12, 10, ORANGE) + line((16, 1), (16, 31), extra='stroke-dasharray="3 2"')


@icon("distribute_horizontal")
def _():
    return (bar(2, 8, 6, 16) + bar(13, 8, 6, 16, ORANGE) + bar(24, 8, 6, 16) +
            line((3, 29), (29, 29), color=GREY) + line((3, 26), (3, 31), color=GREY) +
            line((16, 26), (16, 31), color=GREY) + line((29, 26), (29, 31), color=GREY))


@icon("distribute_vertical")
def _():
    return (bar(8, 2, 16, 6) + bar(8, 13, 16, 6, ORANGE) + bar(8, 24, 16, 6) +
            line((29, 3), (29, 29), color=GREY) + line((26, 3), (31, 3), color=GREY) +
            line((26, 16), (31, 16), color=GREY) + line((26, 29), (31, 29), color=GREY))


@icon("same_height")
def _():
    return (bar(3, 8, 8, 16) + bar(15, 8, 14, 16, ORANGE) + line((13, 3), (13, 29), color=GREY) +
            arrow_head(13, 3, "up", GREY, 3) + arrow_head(13, 29, "down", GREY, 3))


@icon("same_width")
def _():
    return (bar(8, 3, 16, 8) + bar(8, 15, 16, 14, ORANGE) + line((3, 13), (29, 13), color=GREY) +
            arrow_head(3, 13, "left", GREY, 3) + arrow_head(29, 13, "right", GREY, 3))


@icon("same_size")
def _():
    return bar(3, 3, 12, 12) + bar(17, 17, 12, 12, ORANGE) + \
        line((19, 5), (27, 5), (27, 13), color=GREY) + line((5, 19), (5, 27), (13, 27), color=GREY)


@icon("move_to_top")
def _():
    return rect(3, 13, 16, 16, FACE, r=1) + rect(13, 3, 16, 16, ORANGE, r=1) + \
        line((21, 15), (21, 7), color=WHITE) + arrow_head(21, 6, "up", WHITE, 3)


@icon("move_to_bottom")
def _():
    return rect(13, 3, 16, 16, FACE, r=1) + rect(3, 13, 16, 16, BLUE, r=1) + rect(13, 3, 16, 16, "none", r=1, extra='stroke-dasharray="2 2"') + \
        line((11, 17), (11, 25), color=WHITE) + arrow_head(11, 26, "down", WHITE, 3)


def eye():
    return path("M2 16 C8 6 24 6 30 16 C24 26 8 26 2 16 Z", fill=WHITE) + circle(16, 16, 5, BLUE)


@icon("show_selected")
def _():
    return eye()


@icon("hide_selected")
def _():
    return eye() + line((5, 27), (27, 5), color=RED, width=3)


# --- element toolbar ----------------------------------------------------------

def field(fill=WHITE):
    return rect(2, 7, 28, 18, fill, r=2)


@icon("string_variable")
def _():
    return field() + text(14, 20, "abc", 11) + line((25, 11), (25, 21), color=BLUE)


@icon("string_stroll")
def _():
    return field() + text(18, 20, "abc", 11) + arrow_head(4, 16, "left", ORANGE, 3) + line((5, 16), (7, 16), color=ORANGE)


@icon("number_variable")
def _():
    return field() + text(16, 20, "123", 11, BLUE)


@icon("progress_bar")
def _():
    return rect(2, 11, 28, 10, WHITE, r=2) + box(4, 13, 15, 6, GREEN)


@icon("bit_icon")
def _():
    # One picture for a bit that is off, another for one that is on.
    return (circle(9, 16, 6, WHITE) + circle(23, 16, 6, ORANGE) + text(9, 20, "0", 9) + text(23, 20, "1", 9, WHITE))


def picture(x, y, w, h, fill=FACE):
    return (rect(x, y, w, h, fill, r=1) + circle(x + w * 0.7, y + h * 0.3, 2, ORANGE, stroke=False) +
            path("M%s %s L%s %s L%s %s L%s %s L%s %s Z" % (x + 1, y + h - 1, x + w * 0.35, y + h * 0.45, x + w * 0.55,
                                                          y + h * 0.7, x + w * 0.7, y + h * 0.55, x + w - 1, y + h - 1),
                 fill=GREEN, stroke=None))


@icon("indexed_icon")
def _():
    return rect(9, 3, 20, 16, WHITE, r=1) + rect(6, 6, 20, 16, WHITE, r=1) + picture(3, 9, 20, 16) + \
        text(26, 30, "#", 9, BLUE)


def dial(fill=WHITE):
    return path("M4 24 A13 13 0 1 1 28 24", fill="none") + line((4, 24), (28, 24), color=GREY)


@icon("tachometer_hand")
def _():
    return (path("M3 25 A13 13 0 1 1 29 25 Z", fill=WHITE) +
            line((8, 18), (6, 17)) + line((16, 10), (16, 8)) + line((24, 18), (26, 17)) +
            line((16, 22), (23, 13), color=RED, width=2) + circle(16, 22, 2.5, INK, stroke=False))


@icon("tachometer_ring")
def _():
    return (path("M5 25 A12 12 0 1 1 27 25", fill="none", stroke=FACE, width=6) +
            path("M5 25 A12 12 0 0 1 20 11", fill="none", stroke=BLUE, width=6, cap="butt") +
            text(16, 27, "75", 9))


@icon("tachometer_icon")
def _():
    # A picture of a needle that the module turns.
    return (circle(16, 16, 12, WHITE) + path("M16 16 L11 8 L16 5 L21 8 Z", fill=ORANGE) +
            path("M26 22 A12 12 0 0 1 10 27", fill="none", stroke=BLUE, width=2) + arrow_head(9, 26, "left", BLUE, 3) +
            circle(16, 16, 2, INK, stroke=False))


@icon("decimal_icon")
def _():
    return (rect(2, 7, 9, 18, WHITE, r=1) + rect(12, 7, 9, 18, WHITE, r=1) + rect(22, 7, 8, 18, WHITE, r=1) +
            text(7, 21, "7", 11, BLUE) + text(17, 21, "4", 11, BLUE) + text(26, 21, "2", 11, BLUE))


@icon("graph")
def _():
    return (line((3, 3), (3, 29), (29, 29)) + path("M5 22 C9 10 13 10 16 18 S23 26 28 8", stroke=BLUE, width=2))


@icon("bitmap")
def _():
    out = rect(3, 3, 26, 26, WHITE)
    pixels = ["0110110", "1111111", "1111111", "0111110", "0011100", "0001000"]
    for r, row in enumerate(pixels):
        for c, v in enumerate(row):
            if v == "1":
                out += box(6 + c * 3, 8 + r * 3, 3, 3, INK)
    return out


@icon("qr_code")
def _():
    out = box(3, 3, 26, 26, WHITE)
    for x, y in ((3, 3), (19, 3), (3, 19)):
        out += box(x, y, 10, 10, INK) + box(x + 2, y + 2, 6, 6, WHITE) + box(x + 4, y + 4, 2, 2, INK)
    for x, y in ((15, 3), (15, 7), (17, 11), (15, 15), (19, 15), (23, 17), (27, 15), (15, 19), (19, 21),
                 (23, 23), (27, 21), (17, 25), (21, 27), (27, 27), (3, 15), (7, 15), (11, 17)):
        out += box(x, y, 2, 2, INK)
    return out


@icon("static_string")
def _():
    return path("M6 6 H26 M16 6 V27 M12 27 H20", width=3) + line((22, 6), (26, 6), (26, 10)) + line((6, 10), (6, 6))


@icon("static_icon")
def _():
    return picture(3, 5, 26, 22)


@icon("animation")
def _():
    out = rect(3, 3, 26, 26, INK, r=1) + box(8, 7, 16, 8, FACE) + box(8, 17, 16, 8, ORANGE)
    for y in (6, 11, 16, 21, 25):
        out += box(4, y, 2, 2, WHITE) + box(26, y, 2, 2, WHITE)
    return out


@icon("real_time_clock")
def _():
    return (rect(3, 5, 26, 23, WHITE, r=2) + box(4, 6, 24, 6, RED) + line((9, 3), (9, 8)) + line((23, 3), (23, 8)) +
            text(16, 25, "12", 11, INK))


@icon("round_clock")
def _():
    return (circle(16, 16, 13, WHITE) + line((16, 7), (16, 16), (22, 19), width=2) +
            line((16, 4), (16, 5)) + line((28, 16), (27, 16)) + line((16, 28), (16, 27)) + line((4, 16), (5, 16)) +
            circle(16, 16, 1.5, RED, stroke=False))


@icon("timer")
def _():
    return (circle(16, 18, 11, WHITE) + rect(13, 2, 6, 4, FACE, r=1) + line((16, 6), (16, 7)) +
            path("M16 18 V11 A7 7 0 0 1 23 18 Z", fill=ORANGE, stroke=None) + line((16, 18), (16, 11)) +
            line((25, 7), (27, 9)))


@icon("draw_pad")
def _():
    return (rect(3, 3, 22, 26, WHITE, r=2) + path("M7 22 C10 12 13 26 17 16", stroke=BLUE) +
            path("M19 19 L29 5 L31 7 L21 21 L18 22 Z", fill=ORANGE, width=1.5))


@icon("list")
def _():
    out = rect(3, 5, 26, 22, WHITE, r=1) + box(4, 6, 24, 5, FACE)
    out += line((3, 11), (29, 11)) + line((3, 16), (29, 16), color=GREY) + line((3, 21), (29, 21), color=GREY)
    out += line((12, 5), (12, 27), color=GREY)
    return out


# --- touch-key toolbar --------------------------------------------------------

def finger(x, y):
    """A pointing hand whose fingertip is at (x, y)."""
    return path("M%s %s V%s a2 2 0 0 1 4 0 V%s a2 2 0 0 1 4 0 V%s a2 2 0 0 1 3 1 V%s C%s %s %s %s %s %s H%s L%s %s Z" % (
        x - 2, y + 2, y + 0, y + 6, y + 7, y + 13, x + 9, y + 17, x + 7, y + 19, x + 5, y + 19, x - 1, x - 6, y + 11),
        fill=WHITE, width=1.5)


def pointer(x, y):
    return (path("M%s %s l0 12 l3 -3 l3 6 l2 -1 l-3 -6 h4 Z" % (x, y), fill=WHITE, width=1.5))


@icon("touch_key")
def _():
    return rect(2, 4, 24, 16, BLUE, r=4) + circle(19, 17, 5, "none", width=1) + pointer(19, 17)


@icon("slider")
def _():
    return line((3, 16), (29, 16), color=GREY, width=4) + line((3, 16), (14, 16), color=BLUE, width=4) + \
        rect(12, 8, 6, 16, WHITE, r=2)


@icon("ring")
def _():
    return (circle(16, 16, 11, "none", width=0, stroke=False) +
            path("M16 5 A11 11 0 1 1 5 16", fill="none", stroke=GREY, width=4) +
            path("M5 16 A11 11 0 0 1 16 5", fill="none", stroke=BLUE, width=4) + circle(16, 5, 3.5, WHITE))


@icon("tpk_repeat")
def _():
    # A key held down: the key with the repeat sign of a long press.
    return (rect(2, 4, 20, 14, BLUE, r=4) + circle(22, 22, 8, WHITE) +
            line((22, 17), (22, 22), (26, 24)) + pointer(9, 11))


@icon("tpk_switch")
def _():
    return rect(2, 9, 28, 14, GREEN, r=7) + circle(23, 16, 5, WHITE)


@icon("swap_page")
def _():
    return (rect(2, 5, 14, 20, WHITE, r=1) + rect(16, 5, 14, 20, FACE, r=1) +
            line((9, 29), (23, 29), color=ORANGE) + arrow_head(6, 29, "left", ORANGE, 3) + arrow_head(26, 29, "right", ORANGE, 3))


@icon("slider_2")
def _():
    # Two fingers moving side by side.
    return (line((5, 10), (25, 10), color=ORANGE) + arrow_head(28, 10, "right", ORANGE, 3) +
            line((5, 22), (25, 22), color=ORANGE) + arrow_head(28, 22, "right", ORANGE, 3) +
            circle(7, 10, 4, BLUE) + circle(7, 22, 4, BLUE))


@icon("ring_2")
def _():
    return (path("M25 9 A12 12 0 0 1 16 28", fill="none", stroke=ORANGE) + arrow_head(13, 28, "left", ORANGE, 3) +
            path("M7 23 A12 12 0 0 1 16 4", fill="none", stroke=ORANGE) + arrow_head(19, 4, "right", ORANGE, 3) +
            circle(11, 16, 4, BLUE) + circle(21, 16, 4, BLUE))


@icon("virtual_key")
def _():
    # A key without a touch area of its own: called through its VP.
    return rect(3, 7, 26, 18, WHITE, r=4, extra='stroke-dasharray="3 3"') + text(16, 20, "VP", 10, BLUE)


# --- keyboard toolbar -----------------------------------------------------------

@icon("tpk_chen")
def _():
    return key() + text(11, 20, "中", 10) + text(23, 20, "En", 8, BLUE) + line((17, 9), (15, 22), color=GREY, width=1)


@icon("key_esc")
def _():
    return key() + text(16, 19, "Esc", 10)


@icon("key_backspace")
def _():
    return key() + path("M9 15 L13 10 H24 V20 H13 Z", fill=FACE, width=1.5) + line((16, 13), (20, 17), width=1.5) + \
        line((20, 13), (16, 17), width=1.5)


@icon("key_cursor_left")
def _():
    return key() + line((11, 10), (11, 20), color=BLUE) + line((14, 15), (23, 15)) + arrow_head(13, 15, "left", INK, 3)


@icon("key_cursor_right")
def _():
    return key() + line((21, 10), (21, 20), color=BLUE) + line((9, 15), (18, 15)) + arrow_head(19, 15, "right", INK, 3)


@icon("key_enter")
def _():
    return key() + line((23, 10), (23, 17), (12, 17)) + arrow_head(9, 17, "left", INK, 3)


@icon("key_caps_lock")
def _():
    return key() + path("M16 8 L23 15 H19 V19 H13 V15 H9 Z", fill=FACE, width=1.5) + line((13, 22), (19, 22), width=1.5)


@icon("key_character")
def _():
    # A key that puts its character into the input buffer.
    return key() + text(13, 20, "A", 11) + text(21, 20, "a", 10, BLUE)


def keypad(own_keys):
    out = rect(3, 3, 26, 26, FACE, r=2)
    for r in range(4):
        for c in range(4):
            fill = ORANGE if own_keys and c == 3 else BLUE
            out += box(5 + c * 6, 5 + r * 6, 4, 4, fill)
    return out


@icon("keypad_4x4")
def _():
    return keypad(False)


@icon("keypad_4x4_second")
def _():
    return keypad(True)


@icon("keyboard")
def _():
    out = rect(1, 7, 30, 19, FACE, r=2)
    for r in range(3):
        for c in range(7 - (r == 2)):
            out += box(3 + c * 4 + (2 if r == 2 else 0), 9 + r * 4, 3, 3, BLUE)
    out += box(9, 21, 14, 3, BLUE)
    return out


# --- the program icon -------------------------------------------------------------

def program_icon():
    # A touch-screen module showing a page: a key, a gauge and a bar.
    return ('<rect x="2" y="4" width="60" height="44" rx="5" fill="%s"/>' % INK +
            '<rect x="6" y="8" width="52" height="36" rx="2" fill="#1e5fa8"/>' +
            '<rect x="10" y="30" width="18" height="10" rx="3" fill="%s"/>' % ORANGE +
            '<path d="M34 34 A10 10 0 1 1 54 34" fill="none" stroke="#ffffff" stroke-width="4"/>' +
            '<path d="M44 34 L50 25" stroke="%s" stroke-width="3" stroke-linecap="round"/>' % ORANGE +
            '<rect x="10" y="13" width="22" height="5" rx="1" fill="%s"/>' % FACE +
            '<rect x="10" y="21" width="14" height="4" rx="1" fill="%s"/>' % GREEN +
            '<rect x="22" y="48" width="20" height="6" fill="%s"/>' % GREY +
            '<rect x="14" y="54" width="36" height="5" rx="2" fill="%s"/>' % INK)


def write(folder, name, body, size=32):
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>\n'
           % (size, size, size, size, body))
    xml.dom.minidom.parseString(svg)  # a picture that is no well-formed XML stops here
    with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(svg)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = os.path.join(here, "..", "app", "icons")
    os.makedirs(folder, exist_ok=True)
    for name, draw in ICONS.items():
        write(folder, name, draw())
    write(folder, "velquin", program_icon(), 64)
    names = list(ICONS) + ["velquin"]
    print("%d pictures in %s" % (len(names), os.path.normpath(folder)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
