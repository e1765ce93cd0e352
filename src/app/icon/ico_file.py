"""A Windows .ico holding one 24-bit image and its 1-bit transparency mask."""

import struct

ICONDIR_SIZE = 6
ICONDIRENTRY_SIZE = 16
BITMAPINFOHEADER_SIZE = 40


def _row_bytes(bits_per_row):
    """Bitmap rows are padded to 32 bits."""
    return (bits_per_row + 31) // 32 * 4


def ico_bytes(width, height, pixels, transparent):
    """pixels[y][x] is (r, g, b), top row first; transparent[y][x] is True for a see-through
    pixel. Windows draws (screen AND mask) XOR colour, so a see-through pixel is stored black."""
    colour_row = _row_bytes(width * 24)
    mask_row = _row_bytes(width)
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(height)):  # bitmaps are stored bottom-up
        row = bytearray()
        bits = bytearray(mask_row)
        for x in range(width):
            if transparent[y][x]:
                row += b"\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = pixels[y][x]
                row += bytes((b, g, r))
        row += bytes(colour_row - len(row))
        colour += row
        mask += bits

    image_size = len(colour) + len(mask)
    info = struct.pack("<IiiHHIIiiII", BITMAPINFOHEADER_SIZE, width, 2 * height, 1, 24, 0,
                       image_size, 0, 0, 0, 0)
    resource_size = len(info) + image_size
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 24, resource_size,
                        ICONDIR_SIZE + ICONDIRENTRY_SIZE)
    return directory + entry + info + bytes(colour) + bytes(mask)
