#!/usr/bin/env python3
"""Writes eight scenes of 150-500 rows and 60-500 sources on which the turn limit's
curve is compared with a slower search (--effort 4): narrow, wide, winding, a
bottleneck, sources of negative radius, dense, tilted and large cones.
Run: python3 bench/make_turn_limit_scenes.py FOLDER"""
import math
import random
import sys
from pathlib import Path

HERE = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
HERE.mkdir(parents=True, exist_ok=True)
def write(name, n, left, right, sources):
    lines = [f"{n} {len(left)} {len(right)} {len(sources)} 0"]
    lines += [f"{x!r} {y}" for x, y in left]
    lines += [f"{x!r} {y}" for x, y in right]
    lines += [f"{x!r} {y!r} {r!r}" for x, y, r in sources]
    (HERE / name).write_text("\n".join(lines) + "\n")
def corridor(n, centre, width, every=10):
    ys = list(range(0, n + 1, every))
    if ys[-1] != n: ys.append(n)
    return [(round(centre(y) - width(y) / 2, 3), y) for y in ys], [(round(centre(y) + width(y) / 2, 3), y) for y in ys]
def srcs(rng, n, m, centre, width, rlo, rhi, neg=0.0):
    out = []
    for _ in range(m):
        y = rng.uniform(0, n); x = centre(y) + rng.uniform(-0.6, 0.6) * width(y)
        r = rng.uniform(rlo, rhi)
        if rng.random() < neg: r = -r
        out.append((round(x, 3), round(y, 3), round(r, 3)))
    return out
rng = random.Random(20261214)
specs = {
 'narrow': (200, lambda y: 0.0, lambda y: 20.0, 80, 3, 8, 0.0),
 'wide': (300, lambda y: 0.0, lambda y: 300.0, 200, 10, 40, 0.0),
 'winding': (400, lambda y: 50 * math.sin(y / 50), lambda y: 60.0, 150, 5, 15, 0.0),
 'bottleneck': (250, lambda y: 0.0, lambda y: 8.0 if 120 <= y <= 130 else 100.0, 100, 5, 20, 0.0),
 'negative': (300, lambda y: 0.0, lambda y: 80.0, 120, 5, 20, 0.2),
 'dense': (150, lambda y: 0.0, lambda y: 50.0, 500, 2, 6, 0.0),
 'tilted': (500, lambda y: 0.3 * y, lambda y: 40.0, 60, 10, 25, 0.0),
 'cones': (200, lambda y: 0.0, lambda y: 120.0, 60, 30, 60, 0.0),
}
for name, (n, c, w, m, rlo, rhi, neg) in specs.items():
    every = 1 if name == 'bottleneck' else 10
    left, right = corridor(n, c, w, every)
    write(name + '.txt', n, left, right, srcs(rng, n, m, c, w, rlo, rhi, neg))
