#!/usr/bin/env python3
"""Writes the program's own pictures as 16-colour Windows files, from the pixel drawings below.

Executar.bmp  36 x 18: the button's check mark, then its greyed form for the disabled button.
Orvek.ico     32 x 32: the application icon, a Z reduction slip with a check mark.
hicolor/      the same icon for the desktop's menu, which reads PNG or SVG, not ICO: PNG at
              16, 32, 48, 64 and 128 pixels, and scalable/apps/orvek.svg, one square per pixel.

Run it once after changing a drawing and commit the files it writes; the build only reads them.
Usage: make_artwork.py [--preview DIR]   (DIR receives enlarged PNG copies to look at)
"""
import os
import struct
import sys
import zlib

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, SILVER, GREY, RED, LIME, WHITE = 0, 1, 2, 3, 7, 8, 9, 10, 15

# The glyph's background is olive: the program takes the colour of the bottom-left pixel as
# transparent, so it must not occur in the drawing itself.
GLYPH_KEYS = {'.': OLIVE, 'k': BLACK, 'g': GREEN, 'l': LIME}
CHECK = [
    "..................",
    "..................",
    "..............k...",
    ".............kgk..",
    "............kgglk.",
    "...........kgglk..",
    "..k.......kgglk...",
    ".kgk.....kgglk....",
    "kgglk...kgglk.....",
    ".kgglk.kgglk......",
    "..kgglkgglk.......",
    "...kggggglk.......",
    "....kgggllk.......",
    ".....kgglk........",
    "......kgk.........",
    ".......k..........",
    "..................",
    "..................",
]

# The icon: a slip of paper with a red Z and printed lines, and the check mark over its lower
# right corner. '.' is transparent.
ICON_KEYS = {'.': None, 'k': BLACK, 'w': WHITE, 's': SILVER, 'd': GREY, 'r': RED, 'm': MAROON,
             'g': GREEN, 'l': LIME}
ICON = [
    "................................",
    "...kkkkkkkkkkkkkkkkkkkkk........",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwrrrrrrrwwwsswsswwkd.......",
    "...kwwrrrrrrrwwwwwwwwwwkd.......",
    "...kwwwwwwrrmwwwsswsswwkd.......",
    "...kwwwwwrrmwwwwwwwwwwwkd.......",
    "...kwwwwrrmwwwwwwwwwwwwkd.......",
    "...kwwwrrmwwwwwwwwwwwwwkd.......",
    "...kwwrrrrrrrwwwwwwwwwwkd.......",
    "...kwwrrrrrrrwwwwwwwwwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwkkkkkwwwwwkkkkkwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwkkkkkkkwwwwkkkkwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwkkkkwwwwwwkkkkkwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwkkkkkkwwwwwkkkkwwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwssssssssssssssswwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwwkkkkkkkkwwkkkkkkwkd.......",
    "...kwwwwwwwwwwwwwwwwwwwkd.......",
    "...kwkwwwkwwwkwwwkwwwkwkd.......",
    "...kkdkwkdkwkdkwkdkwkdkkd.......",
    "....dd.k.dd.k.dd.k.dd.dd........",
    "................................",
    "................................",
    "................................",
    "................................",
]
# Where the check mark's drawing goes over the slip, left and top.
ICON_CHECK_AT = (14, 13)
# The sizes of the desktop's icon theme; the theme asks for 48 at least.
ICON_SIZES = (16, 32, 48, 64, 128)


def parse(drawing, keys):
    rows = [[keys[c] for c in line] for line in drawing]
    assert all(len(row) == len(rows[0]) for row in rows), "ragged drawing"
    return rows


def greyed(rows, background):
    """The disabled form: the mark without its outline in grey, with a white copy one pixel down
    and right, as a disabled control's picture looks on Windows."""
    h, w = len(rows), len(rows[0])
    out = [[background] * w for _ in range(h)]
    drawn = [[c not in (background, BLACK) for c in row] for row in rows]
    for y in range(h):
        for x in range(w):
            if drawn[y][x] and y + 1 < h and x + 1 < w and not drawn[y + 1][x + 1]:
                out[y + 1][x + 1] = WHITE
    for y in range(h):
        for x in range(w):
            if drawn[y][x]:
                out[y][x] = GREY
    return out


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)


def pixel_rows_4bit(rows):
    """Bottom-up rows of two pixels a byte, each row padded to four bytes."""
    data = b""
    for row in reversed(rows):
        packed = bytes((row[i] << 4) | (row[i + 1] if i + 1 < len(row) else 0)
                       for i in range(0, len(row), 2))
        data += packed + b"\0" * (-len(packed) % 4)
    return data


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, image_size, 3780, 3780, 16, 0)


def write_bmp(path, rows):
    pixels = pixel_rows_4bit(rows)
    header = info_header(len(rows[0]), len(rows), len(pixels))
    offset = 14 + len(header) + 64
    with open(path, "wb") as f:
        f.write(struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset))
        f.write(header + palette_bytes() + pixels)


def write_ico(path, rows):
    size = len(rows)
    colours = [[BLACK if c is None else c for c in row] for row in rows]
    xor = pixel_rows_4bit(colours)
    mask = b""
    for row in reversed(rows):
        bits = 0
        for c in row:
            bits = (bits << 1) | (c is None)
        packed = bits.to_bytes(size // 8, "big")
        mask += packed + b"\0" * (-len(packed) % 4)
    image = info_header(size, size * 2, len(xor) + len(mask)) + palette_bytes() + xor + mask
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1))
        f.write(struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22))
        f.write(image)


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def write_rgba_png(path, pixels):
    """RGBA pixels, rows of (red, green, blue, alpha) tuples, as a PNG file."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6,
                                               0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(png_chunk(b"IEND", b""))


def resampled(rows, size):
    """The drawing at size x size pixels. Each new pixel averages the drawing's pixels under it,
    weighted by the area they cover, so whole multiples keep the squares sharp and other sizes
    blend only at the squares' edges. Colours are averaged premultiplied by their opacity, so
    transparent pixels do not darken the outline."""
    height, width = len(rows), len(rows[0])
    out = []
    for ty in range(size):
        y0, y1 = ty * height / size, (ty + 1) * height / size
        line = []
        for tx in range(size):
            x0, x1 = tx * width / size, (tx + 1) * width / size
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(int(y0), min(height, int(-(-y1 // 1)))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(width, int(-(-x1 // 1)))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    c = rows[sy][sx]
                    if w <= 0 or c is None:
                        continue
                    r, g, b = PALETTE[c]
                    acc = [acc[0] + w * r, acc[1] + w * g, acc[2] + w * b, acc[3] + w]
            area = (y1 - y0) * (x1 - x0)
            alpha = acc[3] / area
            if alpha <= 0:
                line.append((0, 0, 0, 0))
            else:
                line.append(tuple(round(acc[i] / acc[3]) for i in range(3))
                            + (round(255 * alpha),))
        out.append(line)
    return out


def write_svg(path, rows):
    """The drawing as squares, one path per colour, each run of a row one rectangle."""
    height, width = len(rows), len(rows[0])
    runs = {}
    for y, row in enumerate(rows):
        x = 0
        while x < width:
            c, start = row[x], x
            while x < width and row[x] == c:
                x += 1
            if c is not None:
                runs.setdefault(c, []).append("M%d %dh%dv1h-%dz" % (start, y, x - start,
                                                                    x - start))
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d" shape-rendering="crispEdges">\n'
                % (width, height, width, height))
        for c in sorted(runs):
            f.write('<path fill="#%02x%02x%02x" d="%s"/>\n' % (PALETTE[c] + ("".join(runs[c]),)))
        f.write("</svg>\n")


def write_preview_png(path, rows, scale=8):
    """An enlarged copy for looking at the drawing; transparent pixels shown in magenta."""
    raw = b""
    for row in rows:
        line = b"".join(bytes(PALETTE[c] if c is not None else (255, 0, 255)) * scale
                        for c in row)
        raw += (b"\0" + line) * scale
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", len(rows[0]) * scale, len(rows) * scale,
                                           8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    check = parse(CHECK, GLYPH_KEYS)
    glyph = [a + b for a, b in zip(check, greyed(check, OLIVE))]
    icon = parse(ICON, ICON_KEYS)
    left, top = ICON_CHECK_AT
    for y, row in enumerate(check):
        for x, c in enumerate(row):
            if c != OLIVE:
                icon[top + y][left + x] = c
    assert len(glyph) == 18 and len(glyph[0]) == 36
    assert len(icon) == 32 and len(icon[0]) == 32
    write_bmp(os.path.join(here, "Executar.bmp"), glyph)
    write_ico(os.path.join(here, "Orvek.ico"), icon)
    for size in ICON_SIZES:
        folder = os.path.join(here, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_rgba_png(os.path.join(folder, "orvek.png"), resampled(icon, size))
    folder = os.path.join(here, "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    write_svg(os.path.join(folder, "orvek.svg"), icon)
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        write_preview_png(os.path.join(sys.argv[2], "Executar.png"), glyph)
        write_preview_png(os.path.join(sys.argv[2], "Orvek.png"), icon)


if __name__ == "__main__":
    main()
