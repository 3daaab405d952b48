#!/usr/bin/env python3
"""Draws the Vimora program icon (a framed landscape slide) and writes vimora.ico.

Sizes 16, 32 and 48, each a 32-bit BGRA bitmap with its AND mask. The picture is
described in unit coordinates and sampled 4 x 4 per pixel, so edges stay smooth at
every size. Usage: make_icon.py [output.ico] (default: src/resources/vimora.ico).
"""
import math
import os
import struct
import sys

SIZES = (16, 32, 48)
SAMPLES = 4


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def sample(x, y):
    """Colour (r, g, b, a) of the picture at unit coordinates, y growing downwards."""
    # Outer frame: a dark slate rounded square with a light bevel at the top left.
    if not inside_rounded(x, y, 0.04, 0.08, 0.96, 0.92, 0.08):
        return (0, 0, 0, 0)
    if not inside_rounded(x, y, 0.13, 0.17, 0.87, 0.83, 0.02):
        shade = 0.0 if (x + y) > 1.0 else 0.18
        base = (52, 58, 72)
        return tuple(min(255, c + shade * 255) for c in base) + (255,)
    # The slide: sky, sun, two hills and a lake line.
    sky = lerp((40, 96, 190), (150, 200, 245), (y - 0.17) / 0.66)
    colour = sky
    if (x - 0.66) ** 2 + (y - 0.36) ** 2 <= 0.085 ** 2:
        colour = (252, 206, 64)
    far = 0.62 - 0.10 * math.sin((x - 0.13) * 5.0)
    if y >= far:
        colour = (58, 140, 76)
    near = 0.70 - 0.07 * math.cos((x - 0.30) * 7.0)
    if y >= near:
        colour = (34, 104, 54)
    if y >= 0.77:
        colour = (36, 84, 160)
    return tuple(colour) + (255,)


def render(size):
    """Rows of (b, g, r, a) bytes, bottom row first as an icon bitmap wants."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = sample((px + (sx + 0.5) / SAMPLES) / size,
                                        (py + (sy + 0.5) / SAMPLES) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            row += bytes((round(b), round(g), round(r), round(alpha)))
        rows.append(bytes(row))
    rows.reverse()
    return rows


def icon_image(size):
    rows = render(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(rows)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in rows:
        bits = bytearray(mask_stride)
        for px in range(size):
            if row[px * 4 + 3] == 0:  # fully transparent pixels are masked out
                bits[px // 8] |= 0x80 >> (px % 8)
        mask += bits
    return header + pixels + bytes(mask)


def build_ico():
    images = [icon_image(s) for s in SIZES]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    return bytes(out)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'src', 'resources', 'vimora.ico')
    with open(target, 'wb') as f:
        f.write(build_ico())
    print(target)


if __name__ == '__main__':
    main()
