#!/usr/bin/env python3
"""Reads back what the icon generator writes: usage: check_icon.py MAKE_ICON.py"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

GENERATOR = None
SIZE = 48
COLOUR_ROW = SIZE * 3  # 144: already a multiple of 4
MASK_ROW = 8  # 48 bits padded to 32-bit units


def generate(directory, *extra):
    ico = os.path.join(directory, "app.ico")
    subprocess.run([sys.executable, GENERATOR, ico, *extra], check=True)
    with open(ico, "rb") as f:
        return f.read()


class Icon:
    """The fields of a one-image .ico, and its pixels, top row first."""

    def __init__(self, data):
        self.data = data
        self.reserved, self.type, self.count = struct.unpack_from("<HHH", data, 0)
        (self.width, self.height, self.colour_count, self.entry_reserved, self.planes,
         self.bit_count, self.bytes_in_res, self.offset) = struct.unpack_from("<BBBBHHII", data, 6)
        (self.bi_size, self.bi_width, self.bi_height, self.bi_planes, self.bi_bit_count,
         self.bi_compression, self.bi_size_image) = struct.unpack_from("<IiiHHII", data,
                                                                       self.offset)
        colour_at = self.offset + self.bi_size
        mask_at = colour_at + COLOUR_ROW * SIZE

        def colour(x, y):
            at = colour_at + (SIZE - 1 - y) * COLOUR_ROW + 3 * x
            b, g, r = data[at:at + 3]
            return r, g, b

        def see_through(x, y):
            return bool(data[mask_at + (SIZE - 1 - y) * MASK_ROW + x // 8] & (0x80 >> (x % 8)))

        self.colour = colour
        self.see_through = see_through
        self.mask_rows = [data[mask_at + r * MASK_ROW:mask_at + (r + 1) * MASK_ROW]
                          for r in range(SIZE)]


class IconFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.icon = Icon(generate(cls.directory.name))

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def test_holds_exactly_one_48x48_24_bit_image(self):
        i = self.icon
        self.assertEqual((i.reserved, i.type, i.count), (0, 1, 1))
        self.assertEqual((i.width, i.height, i.colour_count, i.entry_reserved), (48, 48, 0, 0))
        self.assertEqual((i.planes, i.bit_count), (1, 24))
        self.assertEqual(i.offset, 6 + 16)
        self.assertEqual((i.bi_size, i.bi_width, i.bi_height, i.bi_planes, i.bi_bit_count,
                          i.bi_compression), (40, 48, 96, 1, 24, 0))

    def test_sizes_agree_with_each_other_and_the_file(self):
        i = self.icon
        pixels = COLOUR_ROW * SIZE + MASK_ROW * SIZE
        self.assertEqual(i.bi_size_image, pixels)
        self.assertEqual(i.bytes_in_res, i.bi_size + pixels)
        self.assertEqual(len(i.data), i.offset + i.bytes_in_res)

    def test_mask_clears_only_the_rounded_corners(self):
        i = self.icon
        corners = [[(x, y) for y in ys for x in xs if i.see_through(x, y)]
                   for xs in (range(0, 12), range(36, 48)) for ys in (range(0, 12), range(36, 48))]
        self.assertTrue(all(corners), "every corner has see-through pixels")
        self.assertEqual(len({len(c) for c in corners}), 1, "the four corners match")
        for x in range(SIZE):
            for y in range(SIZE):
                if i.see_through(x, y):
                    self.assertEqual(i.colour(x, y), (0, 0, 0), "see-through pixels are black")
                    in_corner = (x < 12 or x >= 36) and (y < 12 or y >= 36)
                    self.assertTrue(in_corner, f"see-through pixel at {x},{y}")
        for row in i.mask_rows:
            self.assertEqual(row[6:], b"\0\0", "row padding is clear")

    def test_output_is_the_same_on_every_run(self):
        with tempfile.TemporaryDirectory() as again:
            self.assertEqual(generate(again), self.icon.data)


class PreviewTest(unittest.TestCase):
    def test_preview_is_a_well_formed_png(self):
        with tempfile.TemporaryDirectory() as directory:
            preview = os.path.join(directory, "preview.png")
            generate(directory, "--png", preview)
            with open(preview, "rb") as f:
                data = f.read()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        at, chunks = 8, {}
        while at < len(data):
            (length,) = struct.unpack_from(">I", data, at)
            kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
            (crc,) = struct.unpack_from(">I", data, at + 8 + length)
            self.assertEqual(zlib.crc32(kind + body) & 0xFFFFFFFF, crc, kind)
            chunks.setdefault(kind, b"")
            chunks[kind] += body
            at += 12 + length
        self.assertEqual(list(chunks)[-1], b"IEND")
        width, height, depth, colour_type = struct.unpack_from(">IIBB", chunks[b"IHDR"])
        self.assertEqual((depth, colour_type), (8, 6))
        self.assertEqual(len(zlib.decompress(chunks[b"IDAT"])), height * (1 + 4 * width))


class CommandLineTest(unittest.TestCase):
    def test_no_output_path_is_refused(self):
        result = subprocess.run([sys.executable, GENERATOR], capture_output=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn(b"usage", result.stderr)


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
