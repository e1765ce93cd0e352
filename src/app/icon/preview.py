"""A preview sheet of the icon: enlarged at 48, 32 and 16 pixels (scaled down from the 48 as
Windows would), then at actual size on a light and a dark background."""

ZOOM = 4
GAP = 8


def scaled_down(rgba, size):
    """Area-average scaling of a square RGBA image, with alpha-weighted colour."""
    source = len(rgba)
    ratio = source / size
    out = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            area = 0.0
            y0, y1 = y * ratio, (y + 1) * ratio
            x0, x1 = x * ratio, (x + 1) * ratio
            for sy in range(int(y0), min(source, int(y1 + 0.999))):
                wy = min(y1, sy + 1) - max(y0, sy)
                for sx in range(int(x0), min(source, int(x1 + 0.999))):
                    w = wy * (min(x1, sx + 1) - max(x0, sx))
                    r, g, b, a = rgba[sy][sx]
                    acc[0] += r * a * w
                    acc[1] += g * a * w
                    acc[2] += b * a * w
                    acc[3] += a * w
                    area += w
            alpha = acc[3] / area
            if acc[3] > 0:
                row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) +
                           (int(round(alpha)),))
            else:
                row.append((0, 0, 0, 0))
        out.append(row)
    return out


def _over(pixel, backdrop):
    r, g, b, a = pixel
    t = a / 255.0
    return tuple(int(round(c * t + d * (1 - t))) for c, d in zip((r, g, b), backdrop))


def sheet(rgba):
    """Returns (width, height, rows of RGBA)."""
    images = [rgba, scaled_down(rgba, 32), scaled_down(rgba, 16)]
    enlarged_width = sum(len(i) * ZOOM for i in images) + GAP * (len(images) + 1)
    width = enlarged_width
    actual_height = 48 + 2 * GAP
    height = GAP + 48 * ZOOM + GAP + 2 * actual_height
    canvas = [[(208, 208, 208)] * width for _ in range(height)]

    x = GAP
    for image in images:
        size = len(image)
        for y in range(size * ZOOM):
            for dx in range(size * ZOOM):
                check = (96, 96, 96) if ((y // 8 + dx // 8) % 2) else (150, 150, 150)
                canvas[GAP + y][x + dx] = _over(image[y // ZOOM][dx // ZOOM], check)
        x += size * ZOOM + GAP

    for band, backdrop in enumerate([(255, 255, 255), (32, 36, 40)]):
        top = GAP + 48 * ZOOM + GAP + band * actual_height
        for y in range(top, top + actual_height):
            canvas[y] = [backdrop] * width
        x = GAP
        for image in images:
            size = len(image)
            for y in range(size):
                for dx in range(size):
                    canvas[top + GAP + y][x + dx] = _over(image[y][dx], backdrop)
            x += size + GAP
    return width, height, [[p + (255,) for p in row] for row in canvas]
