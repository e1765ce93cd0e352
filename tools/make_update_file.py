#!/usr/bin/env python3
"""Writes a sample update file: the header fields as asked, the rest seeded random bytes.

The bytes are streamed out in blocks, so a file of any size needs only a block of memory;
a file is the same whatever the block size, and the same as earlier versions made it.
"""
import argparse
import random
import struct

# A multiple of 4: the generator hands out 32-bit words, so blocks of whole words join up
# into exactly the bytes that one call for the whole file would give.
BLOCK_SIZE = 1 << 20


def random_blocks(seed, total):
    generator = random.Random(seed)
    left = total
    while left > 0:
        size = min(BLOCK_SIZE, left)
        yield generator.randbytes(size)
        left -= size


def field32(value):
    """A 32-bit header field, little-endian; negative values in two's complement."""
    return struct.pack("<I", value & 0xFFFFFFFF)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out", help="file to write")
    parser.add_argument("--magic", type=lambda v: int(v, 0), default=0x24)
    parser.add_argument("--port", type=lambda v: int(v, 0), default=1, help="0 UART, else USB")
    parser.add_argument("--flash", type=lambda v: int(v, 0), default=1,
                        help="1 e-flash, 2 serial, 3 NAND")
    parser.add_argument("--start", type=lambda v: int(v, 0), default=0)
    parser.add_argument("--file-size", type=lambda v: int(v, 0), default=None,
                        help="declared file size (default: the real one)")
    parser.add_argument("--packets", type=lambda v: int(v, 0), default=None,
                        help="declared packet count (default: chunks of 2048)")
    size = parser.add_mutually_exclusive_group()
    size.add_argument("--payload", type=int, default=None, help="bytes after the 1024-byte header")
    size.add_argument("--total", type=int, default=None, help="whole file size (short files)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    if args.total is not None:
        total = args.total
    else:
        total = 1024 + (4096 if args.payload is None else args.payload)
    if total < 0:
        parser.error("the file size must not be negative")
    payload = max(0, total - 1024)
    declared_size = total if args.file_size is None else args.file_size
    packets = (payload + 2047) // 2048 if args.packets is None else args.packets
    header = (struct.pack("<BBB", args.magic, args.port, args.flash) + field32(args.start) +
              field32(declared_size) + field32(packets))

    with open(args.out, "wb") as out:
        written = 0
        for block in random_blocks(args.seed, total):
            if written < len(header):
                # The header lies within the first block (or is cut short with the file).
                n = min(len(header), len(block))
                block = header[:n] + block[n:]
            out.write(block)
            written += len(block)


if __name__ == "__main__":
    main()
