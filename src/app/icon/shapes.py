"""Point-in-shape tests on a continuous canvas (y grows downward), for supersampled drawing."""

import math


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        dx = max(left + radius - x, 0.0, x - (right - radius))
        dy = max(top + radius - y, 0.0, y - (bottom - radius))
        return left <= x <= right and top <= y <= bottom and dx * dx + dy * dy <= radius * radius
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def rotated_rect(cx, cy, half_length, half_width, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def inside(x, y):
        u = (x - cx) * c + (y - cy) * s
        v = -(x - cx) * s + (y - cy) * c
        return abs(u) <= half_length and abs(v) <= half_width
    return inside


def _segment_distance(x, y, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)
    t = min(1.0, max(0.0, t))
    return math.hypot(x - (ax + t * vx), y - (ay + t * vy))


def polygon(points, grow=0.0):
    """Even-odd fill; grow > 0 widens the outline by that distance (for a border)."""
    edges = list(zip(points, points[1:] + points[:1]))

    def inside(x, y):
        crossings = False
        for (ax, ay), (bx, by) in edges:
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        if crossings or grow <= 0.0:
            return crossings
        return min(_segment_distance(x, y, ax, ay, bx, by) for (ax, ay), (bx, by) in edges) <= grow
    return inside


def arc_stroke(cx, cy, radius, width, from_degrees, to_degrees):
    """A stroke along a circle with round caps; angles count clockwise from +x, as y is down."""
    half = width / 2.0
    ends = [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a)))
            for a in (from_degrees, to_degrees)]

    def inside(x, y):
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360.0
        if (angle - from_degrees) % 360.0 <= (to_degrees - from_degrees) % 360.0:
            if abs(math.hypot(x - cx, y - cy) - radius) <= half:
                return True
        return any(math.hypot(x - ex, y - ey) <= half for ex, ey in ends)
    return inside
