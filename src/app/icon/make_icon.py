#!/usr/bin/env python3
"""Draws the application icon (resource 5) and writes it as a one-image 48x48 24-bit .ico.

usage: make_icon.py OUT.ico [--png PREVIEW.png]
"""

import argparse
import os
import sys

# The build runs this from the source tree: leave no bytecode cache there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artwork import SIZE, render  # noqa: E402
from ico_file import ico_bytes  # noqa: E402
from png_file import png_bytes  # noqa: E402
from preview import sheet  # noqa: E402


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("ico", help="the .ico to write")
    parser.add_argument("--png", help="also write a preview sheet as PNG")
    args = parser.parse_args(argv)

    pixels, coverage = render()
    # The mask has one bit: a pixel less than half covered is see-through.
    transparent = [[c < 0.5 for c in row] for row in coverage]
    write(args.ico, ico_bytes(SIZE, SIZE, pixels, transparent))

    if args.png:
        rgba = [[p + (0 if t else 255,) for p, t in zip(prow, trow)]
                for prow, trow in zip(pixels, transparent)]
        width, height, rows = sheet(rgba)
        write(args.png, png_bytes(width, height, rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
