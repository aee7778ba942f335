#!/usr/bin/env python3
"""read_screen.py FONT_SOURCE PICTURE RED,GREEN,BLUE [SCALE]

Reads the text that a picture of the screen shows in one colour, drawn with
the ROM's 8 x 8 font (whose glyphs it takes from FONT_SOURCE,
platform/firmware/rom_font.cpp), each pixel of the font SCALE pixels square
(1 by default; 3 for text drawn zoomed three times). Prints one line per run
of text: its x and y on the picture and the text, words apart by single
spaces. A glyph is read only where the pixels of its cell in that colour are
exactly the glyph's, so text must lie on a background of other colours.
Status 0, or 2 for bad usage or a file that cannot be read.
"""
import re
import sys

from PIL import Image


def glyphs_of(font_source):
    text = open(font_source, encoding="utf-8").read()
    table = {}
    for code, body in re.findall(r"\{'(\\.|.)',((?:\s*\"[.#]{8}\")+)\}", text):
        rows = re.findall(r"\"([.#]{8})\"", body)
        if len(rows) != 8:
            continue
        bits = tuple(int(row.replace("#", "1").replace(".", "0"), 2) for row in rows)
        char = code[1] if code.startswith("\\") else code
        if any(bits) and bits not in table:
            table[bits] = char
    return table


def read_lines(picture, colour, scale, glyphs):
    width, height = picture.size
    pixels = picture.load()
    found = []
    for phase_y in range(scale):
        for phase_x in range(scale):
            # The picture seen through one pixel of every scale x scale square.
            cols = (width - phase_x + scale - 1) // scale
            lines = (height - phase_y + scale - 1) // scale
            rows = []
            for j in range(lines):
                value = 0
                for i in range(cols):
                    value = value << 1 | (pixels[phase_x + i * scale, phase_y + j * scale] == colour)
                rows.append(value)

            def cell(i, j):
                if i < 0 or i + 8 > cols or j + 8 > lines:
                    return None
                shift = cols - i - 8
                return tuple((rows[j + r] >> shift) & 0xFF for r in range(8))

            def clear_around(i, j):
                # Nothing of the colour just above the cell or just left of it.
                if j > 0 and (rows[j - 1] >> max(cols - i - 8, 0)) & 0xFF:
                    return False
                return i == 0 or all(not (rows[j + r] >> (cols - i)) & 1 for r in range(8))

            for j in range(lines - 7):
                if not rows[j]:
                    continue
                for i in range(cols - 7):
                    first = glyphs.get(cell(i, j))
                    if first is None or not clear_around(i, j):
                        continue
                    # The run: glyphs 8 apart, a blank cell between two words.
                    text, k = first, i + 8
                    while True:
                        c = cell(k, j)
                        if c in glyphs:
                            text += glyphs[c]
                            k += 8
                        elif c is not None and not any(c) and cell(k + 8, j) in glyphs:
                            text += " "
                            k += 8
                        else:
                            break
                    found.append((phase_y + j * scale, phase_x + i * scale, text))
    # A run seen through another phase of the squares lies inside the first.
    kept = []
    for y, x, text in sorted(found):
        if not any(ky <= y < ky + scale and kx <= x < kx + scale * 8 * len(ktext) for ky, kx, ktext in kept):
            kept.append((y, x, text))
    return kept


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        colour = tuple(int(c) for c in sys.argv[3].split(","))
        scale = int(sys.argv[4]) if len(sys.argv) == 5 else 1
        if len(colour) != 3 or scale < 1:
            raise ValueError
    except ValueError:
        print(f"read_screen.py: bad colour or scale: {' '.join(sys.argv[3:])}", file=sys.stderr)
        return 2
    try:
        glyphs = glyphs_of(sys.argv[1])
        picture = Image.open(sys.argv[2]).convert("RGB")
    except OSError as error:
        print(f"read_screen.py: {error}", file=sys.stderr)
        return 2
    for y, x, text in read_lines(picture, colour, scale, glyphs):
        print(x, y, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
