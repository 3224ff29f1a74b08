#!/usr/bin/env python3
"""Writes scenes at the counts' limits, for trying the window and the benchmarks by hand.

    python3 bench/make_large_scenes.py DIR

DIR/long.txt     100 000 rows, a winding corridor 100 wide, 1000 sources of radius 0.5 … 30,
                 with the radiation measured along x = 50 + 30·sin(r/500) (so every command runs)
DIR/million.txt  1000 rows, a corridor 100 wide, 1 000 000 sources of radius 0.1 … 3 (about 20 MB)
"""
import bisect
import math
import random
import sys
from pathlib import Path


def rad(sources, ys, x, row):
    """Radiation on row `row` at x, summing the sources in index order as the program does."""
    total = 0.0
    for k in ys:
        sx, sy, r = sources[k]
        dy = sy - row
        dx = x - sx
        d2 = dy * dy + dx * dx
        if d2 < r * r:
            total = (r - math.sqrt(d2)) + total
    return total


def long_scene(path):
    rng = random.Random(23)
    n = 100_000
    left = [(round(30.0 * math.sin(k / 7.0), 3), k * 100) for k in range(n // 100 + 1)]
    right = [(x + 100.0, y) for x, y in left]
    sources = [(round(rng.uniform(-30, 130), 3), round(rng.uniform(0, n), 3), round(rng.uniform(0.5, 30), 3))
               for _ in range(1000)]
    # The sources that can reach a row lie within 30 of it.
    order = sorted(range(len(sources)), key=lambda k: sources[k][1])
    keys = [sources[k][1] for k in order]
    measured = []
    for row in range(n + 1):
        lo = bisect.bisect_left(keys, row - 30)
        hi = bisect.bisect_right(keys, row + 30)
        near = sorted(order[lo:hi])
        measured.append(rad(sources, near, 50.0 + 30.0 * math.sin(row / 500.0), row))
    write(path, n, left, right, sources, measured)


def million_scene(path):
    rng = random.Random(24)
    n = 1000
    left = [(0.0, 0), (0.0, n)]
    right = [(100.0, 0), (100.0, n)]
    sources = [(round(rng.uniform(0, 100), 3), round(rng.uniform(0, n), 3), round(rng.uniform(0.1, 3), 3))
               for _ in range(1_000_000)]
    write(path, n, left, right, sources)


def write(path, n, left, right, sources, measured=None):
    with open(path, "w") as f:
        f.write(f"{n} {len(left)} {len(right)} {len(sources)} {1 if measured is not None else 0}\n")
        f.writelines(f"{x} {y}\n" for x, y in left)
        f.writelines(f"{x} {y}\n" for x, y in right)
        f.writelines(f"{x} {y} {r}\n" for x, y, r in sources)
        if measured is not None:
            f.writelines(f"{v!r}\n" for v in measured)


if __name__ == "__main__":
    out = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    out.mkdir(parents=True, exist_ok=True)
    long_scene(out / "long.txt")
    million_scene(out / "million.txt")
