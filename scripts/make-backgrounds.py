#!/usr/bin/env python3
"""Draws the level backgrounds shipped with the editor: 64 x 64 tiles that repeat
without seams (the canvas tiles them), written as small 8-bit RGB PNG files.

    python3 scripts/make-backgrounds.py data/Backgrounds

Only the standard library is used; the output is the same on every run.
"""
import math
import random
import struct
import sys
import zlib
from pathlib import Path

SIZE = 64


def png(path, pixels):
    """pixels: SIZE rows of SIZE (r, g, b) tuples."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    path.write_bytes(data)


def periodic_noise(rng, cells):
    """Smooth value noise over the tile that wraps at its edges."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = SIZE / cells

    def smooth(t):
        return t * t * (3 - 2 * t)

    def at(x, y):
        gx, gy = x / step, y / step
        x0, y0 = int(gx) % cells, int(gy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        tx, ty = smooth(gx - int(gx)), smooth(gy - int(gy))
        top = grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx
        bottom = grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx
        return top * (1 - ty) + bottom * ty

    return at


def shade(base, amount, levels=6):
    """The base colour lightened or darkened by amount (-1 .. 1), in a few steps so that
    the file stays small."""
    q = round(amount * levels) / levels
    return tuple(max(0, min(255, round(c * (1 + 0.22 * q)))) for c in base)


def tile(seed, base, speckle=None, speckle_rate=0.0, lines=None):
    rng = random.Random(seed)
    coarse = periodic_noise(rng, 4)
    fine = periodic_noise(rng, 16)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = 0.65 * (coarse(x, y) - 0.5) * 2 + 0.35 * (fine(x, y) - 0.5) * 2
            colour = shade(base, v)
            if lines and lines(x, y):
                colour = shade(base, -1.4)
            elif speckle and rng.random() < speckle_rate:
                colour = speckle
            row.append(colour)
        rows.append(row)
    return rows


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "data/Backgrounds")
    out.mkdir(parents=True, exist_ok=True)
    png(out / "Grass.png", tile(1, (86, 124, 58), speckle=(120, 150, 70), speckle_rate=0.03))
    png(out / "Desert.png", tile(2, (196, 168, 116), speckle=(160, 132, 90), speckle_rate=0.02))
    png(out / "Snow.png", tile(3, (222, 228, 236), speckle=(190, 200, 214), speckle_rate=0.015))
    # Concrete slabs of 32 x 32 with a dark joint, so the seams fall on the tile's grid.
    png(out / "Concrete.png", tile(4, (132, 132, 128), lines=lambda x, y: x % 32 == 0 or y % 32 == 0))


if __name__ == "__main__":
    main()
