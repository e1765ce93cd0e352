#!/usr/bin/env python3
"""Writes a sample update file: the header fields as asked, the rest seeded random bytes."""
import argparse
import random
import struct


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

    total = args.total if args.total is not None else 1024 + (args.payload or 4096)
    payload = max(0, total - 1024)
    data = bytearray(random.Random(args.seed).randbytes(total))
    declared_size = total if args.file_size is None else args.file_size
    packets = (payload + 2047) // 2048 if args.packets is None else args.packets
    header = struct.pack("<BBBIii", args.magic, args.port, args.flash, args.start,
                         declared_size, packets)
    n = min(len(header), total)
    data[:n] = header[:n]
    with open(args.out, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
