"""The application icon, drawn from shapes: a handheld receiver taking a satellite's signal,
and an arrow for the firmware going into it. 48 x 48 canvas units."""

from shapes import arc_stroke, circle, polygon, rotated_rect, rounded_rect

SIZE = 48


def vertical(top_colour, bottom_colour, top, bottom):
    def colour(_x, y):
        t = min(1.0, max(0.0, (y - top) / (bottom - top)))
        return tuple(a + (b - a) * t for a, b in zip(top_colour, bottom_colour))
    return colour


def solid(rgb):
    return lambda _x, _y: rgb


ARROW = [(34.0, 22.5), (41.0, 22.5), (41.0, 32.5), (46.0, 32.5), (37.5, 44.5), (29.0, 32.5),
         (34.0, 32.5)]
SATELLITE_X, SATELLITE_Y = 38.5, 9.5

# Topmost first: each sample takes the colour of the first shape that holds it.
LAYERS = [
    # The arrow: firmware going down into the receiver.
    (polygon(ARROW), vertical((255, 196, 60), (238, 118, 16), 22.5, 44.5)),
    (polygon(ARROW, grow=1.3), solid((96, 44, 4))),
    # The satellite: a body between two solar panels, sending toward the receiver.
    (rotated_rect(SATELLITE_X, SATELLITE_Y, 2.3, 2.3, 45), solid((240, 242, 246))),
    (rotated_rect(SATELLITE_X, SATELLITE_Y, 3.2, 3.2, 45), solid((24, 30, 40))),
    (rotated_rect(SATELLITE_X + 4.6, SATELLITE_Y + 4.6, 0.4, 2.0, 45), solid((36, 96, 180))),
    (rotated_rect(SATELLITE_X - 4.6, SATELLITE_Y - 4.6, 0.4, 2.0, 45), solid((36, 96, 180))),
    (rotated_rect(SATELLITE_X + 4.6, SATELLITE_Y + 4.6, 2.6, 2.0, 45), solid((96, 176, 255))),
    (rotated_rect(SATELLITE_X - 4.6, SATELLITE_Y - 4.6, 2.6, 2.0, 45), solid((96, 176, 255))),
    (rotated_rect(SATELLITE_X + 4.6, SATELLITE_Y + 4.6, 3.5, 2.9, 45), solid((24, 30, 40))),
    (rotated_rect(SATELLITE_X - 4.6, SATELLITE_Y - 4.6, 3.5, 2.9, 45), solid((24, 30, 40))),
    # Its signal, in arcs opening toward the receiver's antenna.
    (arc_stroke(SATELLITE_X, SATELLITE_Y, 8.0, 2.2, 105, 165), solid((190, 232, 255))),
    (arc_stroke(SATELLITE_X, SATELLITE_Y, 13.5, 2.2, 100, 170), solid((150, 210, 250))),
    # The receiver: screen, buttons, body and antenna.
    (rounded_rect(11.6, 20.6, 22.4, 29.9, 0.8), vertical((120, 236, 196), (42, 160, 126),
                                                         20.6, 29.9)),
    (rounded_rect(10.4, 19.4, 23.6, 31.1, 1.6), solid((34, 40, 50))),
    (circle(13.8, 36.4, 1.9), solid((78, 88, 102))),
    (circle(20.2, 36.4, 1.9), solid((78, 88, 102))),
    (rounded_rect(8.3, 16.3, 25.7, 42.7, 3.4), vertical((240, 243, 247), (176, 186, 198),
                                                        16.3, 42.7)),
    (rounded_rect(7.0, 15.0, 27.0, 44.0, 4.6), solid((24, 30, 40))),
    (rounded_rect(11.4, 5.4, 14.6, 15.5, 1.4), solid((100, 110, 124))),
    (rounded_rect(10.0, 4.0, 16.0, 16.0, 2.4), solid((24, 30, 40))),
    # The tile everything stands on.
    (rounded_rect(0.0, 0.0, 48.0, 48.0, 8.0), vertical((44, 104, 186), (16, 42, 98), 0, 48)),
]


def render(size=SIZE, samples=6):
    """Returns (pixels, coverage): pixels[y][x] = (r, g, b), coverage[y][x] in 0..1, top row
    first. A pixel's colour averages only the samples the artwork covers, so edges against the
    see-through corners keep the tile's colour instead of a halo."""
    scale = SIZE / size
    pixels, coverage = [], []
    for py in range(size):
        pixel_row, coverage_row = [], []
        for px in range(size):
            total = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    for inside, colour in LAYERS:
                        if inside(x, y):
                            r, g, b = colour(x, y)
                            total[0] += r
                            total[1] += g
                            total[2] += b
                            hits += 1
                            break
            if hits:
                pixel_row.append(tuple(int(round(c / hits)) for c in total))
            else:
                pixel_row.append((0, 0, 0))
            coverage_row.append(hits / (samples * samples))
        pixels.append(pixel_row)
        coverage.append(coverage_row)
    return pixels, coverage
