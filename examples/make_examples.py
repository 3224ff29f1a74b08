#!/usr/bin/env python3
"""Writes the sample scenes of this folder.

The measured radiation of measured.txt and large.txt is the radiation along a known
route (see ROUTES below), computed with the program's own formula and written with
enough digits to read back as the same doubles. Run: python3 examples/make_examples.py
"""
import math
import random
from pathlib import Path

HERE = Path(__file__).resolve().parent


def rad(sources, x, y):
    """Radiation at chart point (x, y); row r is y = -r. Same operation order as the program."""
    total = 0.0
    for sx, sy, r in sources:
        dy = sy + y
        dx = x - sx
        d2 = dy * dy + dx * dx
        if d2 < r * r:
            total = (r - math.sqrt(d2)) + total
    return total


def write(name, n, left, right, sources, measured=None, comment=None):
    lines = [f"{n} {len(left)} {len(right)} {len(sources)} {1 if measured is not None else 0}"]
    lines += [f"{x} {y}" for x, y in left]
    lines += [f"{x} {y}" for x, y in right]
    lines += [f"{x} {y} {r}" for x, y, r in sources]
    if measured is not None:
        lines += [repr(v) for v in measured]
    (HERE / name).write_text("\n".join(lines) + "\n")


# Routes whose radiation the measured scenes carry: x on row r.
ROUTES = {
    "measured.txt": lambda r: 6.0 + 2.5 * math.sin(r / 3.0),
    "large.txt": lambda r: 60.0 + 25.0 * math.sin(r / 40.0),
}


def small():
    left = [(0.0, 0), (2.0, 5), (0.0, 10)]
    right = [(10.0, 0), (8.0, 5), (10.0, 10)]
    sources = [(3.0, 2.0, 2.5), (7.5, 6.0, 3.0), (4.0, 9.0, 1.5)]
    write("small.txt", 10, left, right, sources)


def measured():
    n = 20
    left = [(0.0, 0), (0.0, 20)]
    right = [(12.0, 0), (12.0, 20)]
    sources = [(4.0, 3.0, 3.5), (9.0, 8.0, 4.0), (3.0, 13.0, 3.0), (8.0, 17.0, 3.5)]
    route = ROUTES["measured.txt"]
    wr = [rad(sources, route(r), -r) for r in range(n + 1)]
    write("measured.txt", n, left, right, sources, wr)


def large():
    rng = random.Random(2026)
    n = 300
    left = [(round(10.0 * math.sin(k / 3.0), 2), k * 10) for k in range(31)]
    right = [(round(120.0 + 10.0 * math.cos(k / 4.0), 2), k * 10) for k in range(31)]
    sources = [(round(rng.uniform(10, 110), 2), round(rng.uniform(0, 300), 2), round(rng.uniform(4, 18), 2))
               for _ in range(60)]
    route = ROUTES["large.txt"]
    wr = [rad(sources, route(r), -r) for r in range(n + 1)]
    write("large.txt", n, left, right, sources, wr)


if __name__ == "__main__":
    small()
    measured()
    large()
