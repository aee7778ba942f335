#!/usr/bin/env python3
"""Reads the demo's acad.map and vorlan.spr with a reader of their own,
written from the formats alone, and holds them against mkassets' previews.

usage: check_assets.py ASSET_DIR

ASSET_DIR holds acad.map, vorlan.spr and the previews acad-map.png,
acad-tiles.png and vorlan-sprites.png. Every cell, tile and palette entry of
the map must draw the map preview and the tile sheet pixel for pixel; every
sprite, decoded from its run-length stream here, must show in the sprite
sheet where the sheet's layout puts it; both files must carry one palette.
Prints what disagrees and exits 1, or exits 0.
"""
import struct
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit("check_assets: Pillow is missing (the Debian package python3-pil, "
             "which tools/install-build-deps installs)")

SIGNATURE = b"Sprites Data File Ver 3.05\x1a\x00"
TILE_BLOCKS = 1000
SHEET_CELL = (60, 56)   # the sprite sheet's cells, as mkassets lays them out
SHEET_LABEL_ROWS = 9
SHEET_PER_ROW = 5
SHEET_SCALE = 3


def dac_to_rgb(palette, index):
    """A 6-bit DAC colour as 8-bit components, as the VGA shows it."""
    return tuple((c << 2) | (c >> 4) for c in palette[3 * index:3 * index + 3])


def read_map(path):
    data = open(path, "rb").read()
    if len(data) < 39:
        raise ValueError("the header is cut short")
    name = data[0:13].split(b"\0")[0]
    map_x, map_y = struct.unpack_from("<II", data, 26)
    tile_size = data[34]
    (tile_number,) = struct.unpack_from("<I", data, 35)
    n = map_x * map_y
    cells_at = 39
    tiles_at = cells_at + 2 * n
    palette_at = tiles_at + 64 * TILE_BLOCKS + 4 * n
    if len(data) != palette_at + 768:
        raise ValueError("%d bytes, where the header asks for %d" % (len(data), palette_at + 768))
    rows = [[struct.unpack_from("<H", data, cells_at + 2 * (r * map_x + c))[0] for c in range(map_x)]
            for r in range(map_y)]
    tiles = [data[tiles_at + 64 * t:tiles_at + 64 * t + 64] for t in range(TILE_BLOCKS)]
    palette = data[palette_at:palette_at + 768]
    return dict(name=name, map_x=map_x, map_y=map_y, tile_size=tile_size, tile_number=tile_number,
                rows=rows, tiles=tiles, palette=palette)


def decode_rle(stream, pixels):
    out = bytearray()
    i = 0
    while len(out) < pixels:
        if i >= len(stream):
            raise ValueError("the stream ends after %d of %d pixels" % (len(out), pixels))
        b = stream[i]
        if b >= 0xC0:
            out += bytes([stream[i + 1]]) * (b & 0x3F)
            i += 2
        else:
            out.append(b)
            i += 1
    return bytes(out[:pixels])


def read_sprites(path):
    data = open(path, "rb").read()
    if data[:28] != SIGNATURE:
        raise ValueError("no sprite file signature")
    palette = data[28:28 + 768]
    entries = []
    at = 28 + 768
    while at < len(data):
        size, width, height = struct.unpack_from("<Hhh", data, at)
        body = data[at + 6:at + 2 + size]
        if len(body) != size - 4:
            raise ValueError("entry %d is cut short" % len(entries))
        pixels = width * height
        image = body if len(body) == pixels else decode_rle(body, pixels)
        entries.append((width, height, image, len(body) != pixels))
        at += 2 + size
    return palette, entries


def compare(picture, expected, what, problems):
    if picture.size != expected.size:
        problems.append("%s is %dx%d, the files draw %dx%d" % ((what,) + picture.size + expected.size))
        return
    for y in range(expected.size[1]):
        for x in range(expected.size[0]):
            if picture.getpixel((x, y)) != expected.getpixel((x, y)):
                problems.append("%s differs first at (%d, %d)" % (what, x, y))
                return


def check(asset_dir):
    problems = []
    level = read_map(asset_dir + "/acad.map")
    if level["map_y"] != 25 or level["tile_size"] != 8:
        problems.append("the map is %d rows of %d-pixel tiles, not 25 of 8" % (level["map_y"], level["tile_size"]))
    palette = level["palette"]
    if max(palette) > 63:
        problems.append("the palette has values above 63")

    width, height = level["map_x"] * 8, level["map_y"] * 8
    drawn = Image.new("RGB", (width, height))
    for r, row in enumerate(level["rows"]):
        for c, cell in enumerate(row):
            if cell > 255:
                problems.append("cell (%d, %d) names tile %d" % (c, r, cell))
                continue
            tile = level["tiles"][cell]
            for i, colour in enumerate(tile):
                drawn.putpixel((c * 8 + i % 8, r * 8 + i // 8), dac_to_rgb(palette, colour))
    compare(Image.open(asset_dir + "/acad-map.png").convert("RGB"), drawn, "acad-map.png", problems)

    sheet = Image.new("RGB", (320, 200))
    for t, tile in enumerate(level["tiles"]):
        for i, colour in enumerate(tile):
            sheet.putpixel(((t % 40) * 8 + i % 8, (t // 40) * 8 + i // 8), dac_to_rgb(palette, colour))
    compare(Image.open(asset_dir + "/acad-tiles.png").convert("RGB"), sheet, "acad-tiles.png", problems)

    sprite_palette, entries = read_sprites(asset_dir + "/vorlan.spr")
    if sprite_palette != palette:
        problems.append("vorlan.spr and acad.map carry different palettes")
    if len(entries) != 15:
        problems.append("vorlan.spr holds %d sprites, not 15" % len(entries))
    shown = Image.open(asset_dir + "/vorlan-sprites.png").convert("RGB")
    for k, (w, h, image, _) in enumerate(entries):
        left = (k % SHEET_PER_ROW) * SHEET_CELL[0] + 2
        top = (k // SHEET_PER_ROW) * SHEET_CELL[1] + SHEET_LABEL_ROWS
        for y in range(h):
            for x in range(w):
                colour = image[y * w + x]
                if colour == 0:
                    continue  # the sheet's ground shows through
                at = ((left + x) * SHEET_SCALE + 1, (top + y) * SHEET_SCALE + 1)
                if shown.getpixel(at) != dac_to_rgb(palette, colour):
                    problems.append("sprite %d differs from the sheet at (%d, %d)" % (k, x, y))
                    break
            else:
                continue
            break
    return level, entries, problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    try:
        level, entries, problems = check(sys.argv[1])
    except (OSError, ValueError, struct.error) as e:
        sys.exit("check_assets: %s" % e)
    for p in problems:
        print("check_assets: " + p)
    if problems:
        return 1
    encoded = sum(1 for e in entries if e[3])
    print("acad.map: %s, %d x %d cells, %d different tiles named; vorlan.spr: %d sprites, %d encoded" %
          (level["name"].decode("latin-1"), level["map_x"], level["map_y"],
           len({cell for row in level["rows"] for cell in row}), len(entries), encoded))
    return 0


if __name__ == "__main__":
    sys.exit(main())
