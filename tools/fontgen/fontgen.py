#!/usr/bin/env python3
"""Builds the six faces of the style's embedded type family.

The faces are derived from DejaVu Sans (Debian's fonts-dejavu-core): the
regular and bold fonts are renamed, the italic faces are slanted, and the
light faces are thinned by moving every outline point a little into the ink.
The licence of the source fonts allows modified versions under another
name; its copyright and licence records are kept as they are.

usage: fontgen.py --regular DejaVuSans.ttf --bold DejaVuSans-Bold.ttf \
                  --output-dir DIR
"""

import argparse
import math
import os
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables

FAMILY = "Corvane Standard Multiscript"
PS_FAMILY = "CorvaneStandardMultiscript"

# file name, style name, source ("regular" or "bold"), weight class,
# italic, thinned, version
FACES = [
    ("Corvane Standard Multi v2.1.ttf", "Regular", "regular", 400, False, False, "2.1"),
    ("Corvane Standard Multi Bold v2.1.ttf", "Bold", "bold", 700, False, False, "2.1"),
    ("Corvane Standard Multi Italic v1.1.ttf", "Italic", "regular", 400, True, False, "1.1"),
    ("Corvane Standard Multi Bold Italic v1.1.ttf", "Bold Italic", "bold", 700, True, False, "1.1"),
    ("Corvane Standard Multi Light v1.1.ttf", "Light", "regular", 300, False, True, "1.1"),
    ("Corvane Standard Multi Light Italic v1.1.ttf", "Light Italic", "regular", 300, True, True, "1.1"),
]

# Slant of the italic faces, in degrees (clockwise from the vertical).
ITALIC_ANGLE = 11.0
# How far the light faces move each outline point into the ink, in font
# units per 2048 units of the em.
THIN_AMOUNT = 26.0
# Timestamps are fixed so that a rebuild gives the same bytes.
FIXED_TIMESTAMP = 0x7C259DC0  # 2019-01-01 in the 1904 epoch of the head table

# Name records written for every face; the copyright (0), description (10),
# licence (13) and licence URL (14) records of the source are kept.
KEPT_NAME_IDS = {0, 7, 8, 9, 10, 11, 12, 13, 14}


def set_names(font, style, version):
    name = font["name"]
    full = FAMILY if style == "Regular" else "%s %s" % (FAMILY, style)
    ps = "%s-%s" % (PS_FAMILY, style.replace(" ", ""))
    records = {
        1: FAMILY,
        2: style,
        3: "%s %s %s" % (FAMILY, style, version),
        4: full,
        5: "Version %s" % version,
        6: ps,
        16: FAMILY,
        17: style,
    }
    name.names = [n for n in name.names if n.nameID in KEPT_NAME_IDS]
    for name_id, text in records.items():
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)


def set_style_bits(font, weight, bold, italic):
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & ~(0x01 | 0x20 | 0x40)
    if italic:
        selection |= 0x01
    if bold:
        selection |= 0x20
    if not italic and not bold:
        selection |= 0x40
    os2.fsSelection = selection
    mac = font["head"].macStyle & ~0x03
    if bold:
        mac |= 0x01
    if italic:
        mac |= 0x02
    font["head"].macStyle = mac


def drop_hinting(font):
    """The derived outlines no longer match the source's instructions."""
    for tag in ("fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX"):
        if tag in font:
            del font[tag]
    glyf = font["glyf"]
    for name in glyf.keys():
        glyph = glyf[name]
        if hasattr(glyph, "program"):
            glyph.program.fromBytecode(b"")
    if "gasp" in font:
        # Smooth at every size, no grid fitting.
        font["gasp"].gaspRange = {0xFFFF: 0x000A}


def thin_contour(points, amount):
    """Moves each point of a closed contour to the right of its direction of
    travel, which is inside the ink for TrueType outlines."""
    n = len(points)
    if n < 3:
        return points
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    # Small contours (dots of diacritics, tiny marks) would collapse.
    if max(xs) - min(xs) < 4 * amount or max(ys) - min(ys) < 4 * amount:
        return points

    def edge_normal(i, step):
        x0, y0 = points[i]
        j = i
        for _ in range(n - 1):
            j = (j + step) % n
            x1, y1 = points[j]
            dx, dy = (x1 - x0, y1 - y0) if step > 0 else (x0 - x1, y0 - y1)
            length = math.hypot(dx, dy)
            if length > 0.0:
                return dy / length, -dx / length
        return 0.0, 0.0

    result = []
    for i in range(n):
        n1 = edge_normal(i, -1)
        n2 = edge_normal(i, 1)
        sx, sy = n1[0] + n2[0], n1[1] + n2[1]
        dot = n1[0] * n2[0] + n1[1] * n2[1]
        if 1.0 + dot < 1e-3:
            result.append(points[i])
            continue
        factor = amount / (1.0 + dot)
        ox, oy = sx * factor, sy * factor
        # Sharp corners would push the point far away: limit the miter.
        length = math.hypot(ox, oy)
        if length > 2.0 * amount:
            ox, oy = ox * 2.0 * amount / length, oy * 2.0 * amount / length
        result.append((points[i][0] + ox, points[i][1] + oy))
    return result


def thin_glyphs(font, amount):
    amount = amount * font["head"].unitsPerEm / 2048.0
    glyf = font["glyf"]
    for name in glyf.keys():
        glyph = glyf[name]
        if glyph.isComposite() or glyph.numberOfContours <= 0:
            continue
        coords = glyph.coordinates
        start = 0
        new_coords = []
        for end in glyph.endPtsOfContours:
            contour = [tuple(coords[i]) for i in range(start, end + 1)]
            new_coords.extend(thin_contour(contour, amount))
            start = end + 1
        for i, (x, y) in enumerate(new_coords):
            coords[i] = (int(round(x)), int(round(y)))


def slant_anchors(table, slope, seen=None):
    """Moves the mark and cursive anchors of the positioning table along
    with the slanted outlines."""
    if seen is None:
        seen = set()
    if id(table) in seen:
        return
    seen.add(id(table))
    if isinstance(table, otTables.Anchor):
        if table.XCoordinate is not None and table.YCoordinate is not None:
            table.XCoordinate = int(round(table.XCoordinate + table.YCoordinate * slope))
        return
    if isinstance(table, list):
        for item in table:
            slant_anchors(item, slope, seen)
        return
    if hasattr(table, "__dict__"):
        for value in vars(table).values():
            if isinstance(value, (list, otTables.BaseTable)):
                slant_anchors(value, slope, seen)


def slant_glyphs(font, angle):
    slope = math.tan(math.radians(angle))
    glyf = font["glyf"]
    for name in glyf.keys():
        glyph = glyf[name]
        if glyph.isComposite():
            for component in glyph.components:
                component.x = int(round(component.x + component.y * slope))
        elif glyph.numberOfContours > 0:
            coords = glyph.coordinates
            for i in range(len(coords)):
                x, y = coords[i]
                coords[i] = (int(round(x + y * slope)), y)
    font["post"].italicAngle = -angle
    hhea = font["hhea"]
    hhea.caretSlopeRise = 2048
    hhea.caretSlopeRun = int(round(2048 * slope))
    if "GPOS" in font:
        slant_anchors(font["GPOS"].table, slope)


def fix_metrics(font):
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    for name in glyf.keys():
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        advance, _ = hmtx[name]
        hmtx[name] = (advance, getattr(glyph, "xMin", 0) if glyph.numberOfContours != 0 else 0)


def build_face(source_path, out_path, style, weight, italic, thinned, version):
    font = TTFont(source_path, recalcBBoxes=True, recalcTimestamp=False)
    for tag in ("FFTM",):
        if tag in font:
            del font[tag]
    if italic or thinned:
        drop_hinting(font)
    if thinned:
        thin_glyphs(font, THIN_AMOUNT)
    if italic:
        slant_glyphs(font, ITALIC_ANGLE)
    if italic or thinned:
        fix_metrics(font)
    set_names(font, style, version)
    set_style_bits(font, weight, weight >= 600, italic)
    font["head"].created = FIXED_TIMESTAMP
    font["head"].modified = FIXED_TIMESTAMP
    font["head"].fontRevision = float(version)
    tmp_path = out_path + ".tmp"
    font.save(tmp_path)
    os.replace(tmp_path, out_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--regular", required=True)
    parser.add_argument("--bold", required=True)
    parser.add_argument("--output-dir", required=True)
    args = parser.parse_args()

    sources = {"regular": args.regular, "bold": args.bold}
    for path in sources.values():
        if not os.path.isfile(path):
            sys.stderr.write("fontgen: source font not found: %s\n" % path)
            return 1
    os.makedirs(args.output_dir, exist_ok=True)
    for file_name, style, source, weight, italic, thinned, version in FACES:
        build_face(sources[source], os.path.join(args.output_dir, file_name),
                   style, weight, italic, thinned, version)
    return 0


if __name__ == "__main__":
    sys.exit(main())
