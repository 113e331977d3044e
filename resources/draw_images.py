#!/usr/bin/python3
"""Draws the program's pictures as PNG files (standard library only).

Every picture is a few flat shapes described by signed distance functions in a small design
grid and rendered with one pixel of anti-aliasing. Run from anywhere; the files are written
next to this script: the logo and the icons compiled into the program under images/images2/,
the pictures read at run time (IO channel widgets, the assistant's port button) under
rec/pictural/, each at the size it is drawn at.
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

    def fill(self, shape, colour, alpha=1.0, bbox=None):
        """bbox: (x0, y0, x1, y1) in design units that holds the shape, to skip the rest."""
        i0, j0, i1, j1 = 0, 0, self.w, self.h
        if bbox is not None:
            i0 = max(0, int(bbox[0] * self.scale) - 2)
            j0 = max(0, int(bbox[1] * self.scale) - 2)
            i1 = min(self.w, int(bbox[2] * self.scale) + 3)
            j1 = min(self.h, int(bbox[3] * self.scale) + 3)
        for j in range(j0, j1):
            for i in range(i0, i1):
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


# --- run-time pictures (rec/pictural/) -------------------------------------------------------

GREEN = (46, 160, 67)
GREEN_LIGHT = (190, 232, 200)
GREY = (150, 158, 166)
GREY_LIGHT = (214, 219, 225)
RED = (214, 56, 50)
FACE = (250, 251, 253)
RIM = (196, 205, 214)


def picture(name):
    return os.path.join(HERE, "rec/pictural", name)


def draw_dial():
    """The analog input's scale, 118 x 118: a 240 degree arc open at the bottom, from the low end
    at the lower left (150 degrees) clockwise over the top to the high end at the lower right;
    the widget writes the numbers outside it and the value and caption inside the opening."""
    c = Canvas(118, 118, 1.0)
    cx = cy = 59.0
    c.fill(circle(cx, cy, 47), FACE)
    c.fill(ring(cx, cy, 47, 1.2), RIM)
    c.fill(arc(cx, cy, 42.5, 5, 150, 342), LIGHT)
    c.fill(arc(cx, cy, 42.5, 5, 342, 390), (250, 214, 165))
    for k in range(21):
        a = math.radians(150 + 12 * k)
        major = k % 2 == 0
        r0 = 34.0 if major else 38.5
        x0, y0 = cx + r0 * math.cos(a), cy + r0 * math.sin(a)
        x1, y1 = cx + 45.5 * math.cos(a), cy + 45.5 * math.sin(a)
        bbox = (min(x0, x1) - 2, min(y0, y1) - 2, max(x0, x1) + 2, max(y0, y1) + 2)
        c.fill(segment(x0, y0, x1, y1, 2.0 if major else 1.0), DARK, bbox=bbox)
    c.save(picture("aidatabord-2.png"))


def draw_needle():
    """The analog input's needle, 56 x 56, turning about the centre; at no rotation it points
    at the low end of the scale (150 degrees, lower left)."""
    c = Canvas(56, 56, 1.0)
    cx = cy = 28.0
    a = math.radians(150)
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    tip = (cx + 26 * ux, cy + 26 * uy)
    tail = (cx - 7 * ux, cy - 7 * uy)
    c.fill(polygon([tip, (cx + 2.6 * px, cy + 2.6 * py), (tail[0] + 1.6 * px, tail[1] + 1.6 * py),
                    (tail[0] - 1.6 * px, tail[1] - 1.6 * py), (cx - 2.6 * px, cy - 2.6 * py)]), RED)
    c.fill(circle(cx, cy, 5), DARK)
    c.fill(circle(cx, cy, 2), WHITE)
    c.save(picture("aipointer.png"))


def draw_switch(name, on):
    """A digital output, 34 x 67: a toggle with its knob up and green when on, down and grey
    when off."""
    c = Canvas(34, 67, 1.0)
    c.fill(box(2, 2, 32, 65, 15), GREEN if on else GREY)
    c.fill(box(5, 5, 29, 62, 12), (70, 182, 92) if on else (176, 183, 190))
    knob_y = 19.0 if on else 48.0
    c.fill(circle(17.5, knob_y + 1.2, 11), (0, 0, 0), alpha=0.18)
    c.fill(circle(17, knob_y, 11), WHITE)
    c.fill(ring(17, knob_y, 11, 1), (225, 229, 234))
    mark_y = 48.0 if on else 19.0
    if on:
        c.fill(segment(17, mark_y - 6, 17, mark_y + 6, 2.6), WHITE)
    else:
        c.fill(ring(17, mark_y, 5.5, 2.4), (236, 239, 242))
    c.save(picture(name))


def draw_lamp(name, on):
    """A digital input, 35 x 35: a round lamp, lit green or dark grey."""
    c = Canvas(35, 35, 1.0)
    c.fill(circle(17.5, 17.5, 16.5), GREEN_LIGHT if on else GREY_LIGHT)
    c.fill(circle(17.5, 17.5, 12.5), GREEN if on else GREY)
    c.fill(circle(13.5, 13.0, 4.0), WHITE, alpha=0.55 if on else 0.35)
    c.save(picture(name))


def draw_port_icon(name, connected):
    """The assistant's port button, 30 x 30 (drawn on a 24 grid): a plug in its socket when
    the port is open, pulled apart when it is closed."""
    c = Canvas(30, 30, 1.25)
    colour = GREEN if connected else GREY
    gap = 0.0 if connected else 3.0
    c.fill(segment(1.5, 12, 6 - gap, 12, 2.4), colour)
    c.fill(box(6 - gap, 8, 11 - gap, 16, 1.2), colour)
    c.fill(segment(11 - gap, 10, 14 - gap, 10, 1.6), colour)
    c.fill(segment(11 - gap, 14, 14 - gap, 14, 1.6), colour)
    c.fill(box(14.5, 7, 19.5, 17, 1.2), colour)
    c.fill(segment(19.5, 12, 22.5, 12, 2.4), colour)
    if not connected:
        c.fill(segment(9, 19.5, 15, 4.5, 1.8), RED)
    c.save(picture(name))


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
    draw_dial()
    draw_needle()
    draw_switch("doon.png", True)
    draw_switch("doof.png", False)
    draw_lamp("dion.png", True)
    draw_lamp("dioff.png", False)
    draw_port_icon("conn.png", True)
    draw_port_icon("disconn.png", False)


if __name__ == "__main__":
    main()
