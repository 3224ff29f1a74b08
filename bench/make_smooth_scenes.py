#!/usr/bin/env python3
"""Writes the scenes on which the optimal smoothest route is compared at 300 and 3000
rows (and longer ones for timing): winding (x = 20·sin(r·300/(15·N)) ± 2, the
benchmark's corridor), narrow (the same bends ± 0.5), a bottleneck (a wide winding
corridor that closes to 0.4 for a few rows), tilted (a slanted corridor with a kink)
and straight (a line fits). No sources: the smoothest route sees only the walls.
Run: python3 bench/make_smooth_scenes.py FOLDER N [N ...]"""
import math
import sys
from pathlib import Path

HERE = Path(sys.argv[1] if len(sys.argv) > 1 else ".")
SIZES = [int(a) for a in sys.argv[2:]] or [300, 3000]
HERE.mkdir(parents=True, exist_ok=True)


def write(name, n, centre, half):
    left = [(centre(r) - half(r), r) for r in range(n + 1)]
    right = [(centre(r) + half(r), r) for r in range(n + 1)]
    lines = [f"{n} {len(left)} {len(right)} 0 0"]
    lines += [f"{x!r} {y}" for x, y in left]
    lines += [f"{x!r} {y}" for x, y in right]
    (HERE / name).write_text("\n".join(lines) + "\n")


for n in SIZES:
    bend = lambda r, n=n: 20 * math.sin(r / 15 * 300 / n)
    write(f"winding{n}.txt", n, bend, lambda r: 2.0)
    write(f"narrow{n}.txt", n, bend, lambda r: 0.5)
    write(f"bottleneck{n}.txt", n, lambda r, n=n: 10 * math.sin(r / 40 * 300 / n),
          lambda r, n=n: 0.2 if abs(r - n * 0.55) <= n / 100 else 6.0)
    write(f"tilted{n}.txt", n, lambda r, n=n: 0.3 * r + (0.0 if r < n / 2 else 0.1 * (r - n / 2)),
          lambda r: 3.0)
    write(f"straight{n}.txt", n, lambda r: 5 + 0.01 * r, lambda r: 1.0)
