#!/usr/bin/python3
"""Draws the program's logo and icons as PNG files (standard library only).

Every picture is a few flat shapes described by signed distance functions in a small design
grid and rendered with one pixel of anti-aliasing. Run from anywhere; the files are written
next to this script, under images/images2/.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

BLUE = (45, 125, 210)
DARK = (52, 73, 94)
YELLOW = (246, 195, 67)
AMBER = (224, 165, 38)
WHITE = (255, 255, 255)
LIGHT = (214, 234, 248)


# --- distance functions (negative inside) -------------------------------------------------

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def segment(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def f(x, y):
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - w / 2
    return f


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def arc(cx, cy, r, w, a0, a1):
    """Stroke along a circle from angle a0 to a1 (degrees, clockwise on screen, 0 = right)."""
    a0r, a1r = math.radians(a0), math.radians(a1)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a)) for a in (a0r, a1r)]

    def f(x, y):
        a = math.atan2(y - cy, x - cx)
        rel = (a - a0r) % (2 * math.pi)
        if rel <= a1r - a0r:
            return abs(math.hypot(x - cx, y - cy) - r) - w / 2
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - w / 2
    return f


def box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hw, hh = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hw, abs(y - cy) - hh
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return f


def polygon(points):
    def f(x, y):
        d = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            d = min(d, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -d if inside else d
    return f


# --- canvas -------------------------------------------------------------------------------

class Canvas:
    def __init__(self, width, height, scale):
        self.w, self.h, self.scale = width, height, scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, shape, colour, alpha=1.0):
        for j in range(self.h):
            for i in range(self.w):
                d = shape((i + 0.5) / self.scale, (j + 0.5) / self.scale) * self.scale
                cover = max(0.0, min(1.0, 0.5 - d)) * alpha
                if cover <= 0.0:
                    continue
                p = self.px[j * self.w + i]
                out_a = cover + p[3] * (1.0 - cover)
                for k in range(3):
                    p[k] = (colour[k] * cover + p[k] * p[3] * (1.0 - cover)) / out_a
                p[3] = out_a

    def save(self, path):
        raw = bytearray()
        for j in range(self.h):
            raw.append(0)  # filter type None
            for i in range(self.w):
                p = self.px[j * self.w + i]
                raw += bytes(int(round(max(0.0, min(255.0, v)))) for v in p[:3])
                raw.append(int(round(p[3] * 255)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png)


def icon(name, shapes):
    """shapes: (shape, colour) pairs on a 24 x 24 grid, drawn at 48 x 48 pixels."""
    c = Canvas(48, 48, 2.0)
    for shape, colour in shapes:
        c.fill(shape, colour)
    c.save(os.path.join(HERE, "images/images2", name))


# --- pictures -----------------------------------------------------------------------------

def draw_logo():
    c = Canvas(160, 45, 0.8)  # designed on a 200 x 56 grid
    c.fill(box(3, 3, 53, 53, 10), BLUE)
    nodes = [(28, 16), (16, 38), (40, 38)]
    for (ax, ay), (bx, by) in ((nodes[0], nodes[1]), (nodes[1], nodes[2]), (nodes[2], nodes[0])):
        c.fill(segment(ax, ay, bx, by, 3), WHITE)
    for x, y in nodes:
        c.fill(circle(x, y, 5.5), WHITE)
        c.fill(circle(x, y, 2.5), BLUE)

    w = 5
    # Q
    c.fill(ring(78, 28, 11.5, w), DARK)
    c.fill(segment(83, 33, 91, 41.5, w), BLUE)
    # U
    c.fill(segment(102.5, 16.5, 102.5, 32, w), DARK)
    c.fill(segment(117.5, 16.5, 117.5, 32, w), DARK)
    c.fill(arc(110, 32, 7.5, w, 0, 180), DARK)
    # E
    c.fill(segment(130.5, 16.5, 130.5, 39.5, w), DARK)
    c.fill(segment(130.5, 16.5, 145, 16.5, w), DARK)
    c.fill(segment(130.5, 28, 142, 28, w), DARK)
    c.fill(segment(130.5, 39.5, 145, 39.5, w), DARK)
    # L
    c.fill(segment(156.5, 16.5, 156.5, 39.5, w), DARK)
    c.fill(segment(156.5, 39.5, 170, 39.5, w), DARK)
    # T
    c.fill(segment(177, 16.5, 195.5, 16.5, w), DARK)
    c.fill(segment(186.25, 16.5, 186.25, 39.5, w), DARK)
    c.save(os.path.join(HERE, "images/images2/Quelt_LOGO.png"))


def main():
    draw_logo()
    icon("openfile.png", [(box(2.5, 4, 10.5, 8, 1), AMBER),
                          (box(2.5, 5.5, 21, 19.5, 1.5), AMBER),
                          (polygon([(2.5, 19.5), (6, 10), (23, 10), (19.5, 19.5)]), YELLOW)])
    icon("search.png", [(ring(10, 10, 6, 2.6), DARK),
                        (segment(14.8, 14.8, 20.5, 20.5, 3.4), DARK)])
    icon("save.png", [(box(3, 3, 21, 21, 2), BLUE),
                      (box(7, 3, 16.5, 9.5, 0.5), LIGHT),
                      (box(13, 4.3, 15, 8.2, 0.3), BLUE),
                      (box(6, 13, 18, 21, 1), WHITE)])
    icon("clear.png", [(segment(4, 6, 20, 6, 2.2), DARK),
                       (box(9.5, 2.5, 14.5, 6, 1), DARK),
                       (polygon([(6, 8.5), (18, 8.5), (16.8, 21), (7.2, 21)]), DARK),
                       (segment(10, 11.5, 10.2, 18, 1.3), WHITE),
                       (segment(14, 11.5, 13.8, 18, 1.3), WHITE)])


if __name__ == "__main__":
    main()
