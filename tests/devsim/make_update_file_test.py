#!/usr/bin/env python3
"""Tests of the sample update-file generator: usage: make_update_file_test.py GENERATOR."""
import os
import random
import resource
import struct
import subprocess
import sys
import tempfile
import unittest

GENERATOR = None
HEADER = struct.Struct("<BBBIii")


class GeneratorTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.directory.cleanup()

    def make(self, *arguments):
        path = os.path.join(self.directory.name, "file.osv")
        subprocess.run([sys.executable, GENERATOR, path, *arguments], check=True)
        return path

    def test_payloads_of_256_mib_and_more_stream_out_in_little_memory(self):
        # 256 MiB is where asking the generator for the whole file in one call overflowed.
        for payload in (256 << 20, (256 << 20) + 1001):
            with self.subTest(payload=payload):
                path = self.make("--payload", str(payload), "--seed", "3")
                total = 1024 + payload
                self.assertEqual(os.path.getsize(path), total)
                with open(path, "rb") as file:
                    head = file.read(4096)
                    file.seek(-4096, os.SEEK_END)
                    tail = file.read()
                self.assertEqual(HEADER.unpack(head[:15]),
                                 (0x24, 1, 1, 0, total, (payload + 2047) // 2048))
                # The same seed gives the same stream as a small file has at its start.
                self.assertEqual(head[15:], random.Random(3).randbytes(4096)[15:])
                self.assertNotEqual(tail, bytes(len(tail)))
                os.remove(path)
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(peak_kib, 64 * 1024, "the generator holds the file in memory")

    def test_bytes_are_those_of_the_seed_whatever_the_size(self):
        for total in (10, 1027, 1028, 5003, (1 << 20) + 3, (3 << 20) + 1):
            with self.subTest(total=total):
                with open(self.make("--total", str(total), "--seed", "9"), "rb") as file:
                    data = file.read()
                self.assertEqual(len(data), total)
                expected = random.Random(9).randbytes(total)
                self.assertEqual(data[15:], expected[15:])

    def test_header_fields_take_every_32_bit_value(self):
        path = self.make("--flash", "2", "--start", "0xFFFF0000", "--file-size", "0xFFFFFFFF",
                         "--packets", "-7", "--payload", "4")
        with open(path, "rb") as file:
            fields = HEADER.unpack(file.read(15))
        self.assertEqual(fields, (0x24, 1, 2, 0xFFFF0000, -1, -7))

    def test_an_empty_payload_makes_the_header_block_alone(self):
        path = self.make("--payload", "0")
        self.assertEqual(os.path.getsize(path), 1024)

    def test_a_short_file_holds_as_much_of_the_header_as_fits(self):
        with open(self.make("--total", "5", "--magic", "0x23"), "rb") as file:
            self.assertEqual(file.read(), bytes([0x23, 1, 1, 0, 0]))


if __name__ == "__main__":
    GENERATOR = sys.argv.pop(1)
    unittest.main()
