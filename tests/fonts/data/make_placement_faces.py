#!/usr/bin/python3
"""Writes the three small TrueType faces of the font maker's placement tests.

Both have an em of 1000 units and four ideographs drawn as plain strokes
inside the em box, which runs from the descender line (-120) to the
ascender line (880), within it as CJK faces draw them:
  U+4E00 一  a bar across the middle
  U+4E28 丨  a stem from -60 to 820
  U+4E2D 中  a frame with a stem from -60 to 820
  U+53E3 口  a frame from -20 to 740
PlacementFit.ttf has the Windows ascent and descent of the em box (880,
120), as the faces the builder asks for by name have; PlacementTall.ttf
has a Windows ascent of 1300 and descent of 300 (the line of faces that
leave room for accents above and below, such as the desktop's CJK faces),
so that its ideographs sit lower in the line than a cell of one em holds.

PlacementInk.ttf has the Windows ascent and descent of the em box and
six ideographs whose ink is known row by row at an em of 24 pixels (ascent
21 rows, descent 3):
  U+4E00 一  a bar across the middle
  U+4E28 丨  a stem from the baseline to the em's top (880)
  U+5341 十  a stem as 丨 and a bar
  U+4E8C 二  two bars, at the em's top and above the baseline
  U+53E3 口  a frame from -100 whose bottom bows down through an off-curve
            point at -160: its box (the points' bounds, rounded out) ends a
            row below its ink, and below the cell's bottom; its ink does not
  U+4E2D 中  a frame with a stem from -200: ink below the cell's bottom
so that the move that keeps the most of them whole is none (丨, 十 and 二
lose their top row to any move up), and only 中 loses ink at the cell's
bottom, while the boxes of 口 and 中 both leave it.

Needs fontTools (Debian: python3-fonttools). Run from anywhere:
  /usr/bin/python3 tests/fonts/data/make_placement_faces.py
"""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def rect(pen, x0, y0, x1, y1):
    # Clockwise, as TrueType outlines fill.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def frame(pen, x0, y0, x1, y1, stroke):
    rect(pen, x0, y0, x1, y0 + stroke)
    rect(pen, x0, y1 - stroke, x1, y1)
    rect(pen, x0, y0 + stroke, x0 + stroke, y1 - stroke)
    rect(pen, x1 - stroke, y0 + stroke, x1, y1 - stroke)


def bowed_frame(pen, x0, y0, x1, y1, stroke, dip):
    # The outer contour's bottom edge bows down to y0 - dip / 2 through an
    # off-curve point at y0 - dip.
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.qCurveTo(((x0 + x1) // 2, y0 - dip), (x0, y0))
    pen.closePath()
    # The counter, wound the other way.
    pen.moveTo((x0 + stroke, y0 + stroke))
    pen.lineTo((x1 - stroke, y0 + stroke))
    pen.lineTo((x1 - stroke, y1 - stroke))
    pen.lineTo((x0 + stroke, y1 - stroke))
    pen.closePath()


def glyph(draw):
    pen = TTGlyphPen(None)
    draw(pen)
    return pen.glyph()


def build(path, family, win_ascent, win_descent):
    fb = FontBuilder(1000, isTTF=True)
    names = ['.notdef', 'uni4E00', 'uni4E28', 'uni4E2D', 'uni53E3']
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x4E00: 'uni4E00', 0x4E28: 'uni4E28', 0x4E2D: 'uni4E2D', 0x53E3: 'uni53E3'})
    empty = TTGlyphPen(None).glyph()
    glyphs = {
        '.notdef': empty,
        'uni4E00': glyph(lambda p: rect(p, 60, 340, 940, 420)),
        'uni4E28': glyph(lambda p: rect(p, 460, -60, 540, 820)),
        'uni4E2D': glyph(lambda p: (frame(p, 120, 200, 880, 660, 80), rect(p, 460, -60, 540, 200),
                                    rect(p, 460, 660, 540, 820))),
        'uni53E3': glyph(lambda p: frame(p, 140, -20, 860, 740, 80)),
    }
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (1000, glyphs[n].xMin if hasattr(glyphs[n], 'xMin') else 0) for n in names})
    fb.setupHorizontalHeader(ascent=win_ascent, descent=-win_descent)
    fb.setupNameTable({'familyName': family, 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, sTypoLineGap=0, usWinAscent=win_ascent,
                usWinDescent=win_descent, achVendID='VLQN')
    fb.setupPost()
    fb.save(path)


def build_ink(path):
    fb = FontBuilder(1000, isTTF=True)
    cmap = {0x4E00: 'uni4E00', 0x4E28: 'uni4E28', 0x5341: 'uni5341', 0x4E8C: 'uni4E8C', 0x53E3: 'uni53E3',
            0x4E2D: 'uni4E2D'}
    names = ['.notdef'] + sorted(cmap.values())
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    glyphs = {
        '.notdef': TTGlyphPen(None).glyph(),
        'uni4E00': glyph(lambda p: rect(p, 60, 340, 940, 420)),
        'uni4E28': glyph(lambda p: rect(p, 460, 0, 540, 880)),
        'uni5341': glyph(lambda p: (rect(p, 460, 0, 540, 880), rect(p, 60, 400, 940, 480))),
        'uni4E8C': glyph(lambda p: (rect(p, 100, 800, 900, 880), rect(p, 60, 60, 940, 140))),
        'uni53E3': glyph(lambda p: bowed_frame(p, 140, -100, 860, 700, 80, 60)),
        'uni4E2D': glyph(lambda p: (frame(p, 120, 200, 880, 660, 80), rect(p, 460, -200, 540, 200),
                                    rect(p, 460, 660, 540, 820))),
    }
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (1000, 0) for n in names})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({'familyName': 'Velquin Placement Ink', 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, sTypoLineGap=0, usWinAscent=880, usWinDescent=120,
                achVendID='VLQN')
    fb.setupPost()
    fb.save(path)


here = os.path.dirname(os.path.abspath(__file__))
build(os.path.join(here, 'PlacementFit.ttf'), 'Velquin Placement Fit', 880, 120)
build(os.path.join(here, 'PlacementTall.ttf'), 'Velquin Placement Tall', 1300, 300)
build_ink(os.path.join(here, 'PlacementInk.ttf'))
