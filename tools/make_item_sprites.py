#!/usr/bin/env python3
"""Draws the shop's and the gift box's interface sprites into content/ui/items/: the slot face and
its frame, the gift marker, the "more coming" picture, the coin, and the gift box's body, lid and
glow. Shapes come from tools/make_ui_sprites.py (signed distances, one-pixel soft edge); faces meant
to be tinted are white and greys. Running it again writes the same bytes.

    python3 tools/make_item_sprites.py [content folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_sprites import Canvas, grey, lerp, panel, rounded_rect_sd, star_sd, write_png  # noqa: E402


def circle_sd(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def slot_frame(path, size, radius, thickness):
    c = Canvas(size, size)
    h = size / 2
    ring = lambda x, y: max(rounded_rect_sd(x, y, h, h, h - 1, h - 1, radius),
                            -rounded_rect_sd(x, y, h, h, h - 1 - thickness, h - 1 - thickness, radius - thickness))
    c.fill(ring, lambda x, y: grey(1.0))
    write_png(path, size, size, c.px)


def gift(path, size):
    """A wrapped present: purple box, yellow ribbon and bow."""
    c = Canvas(size, size)
    s = size / 128.0
    body = lambda x, y: rounded_rect_sd(x, y, 64 * s, 84 * s, 44 * s, 34 * s, 8 * s)
    c.fill(body, lambda x, y: (lerp(0.62, 0.45, y / size), 0.30, lerp(0.95, 0.78, y / size), 1))
    lid = lambda x, y: rounded_rect_sd(x, y, 64 * s, 48 * s, 52 * s, 12 * s, 6 * s)
    c.fill(lid, lambda x, y: (0.72, 0.40, 1.0, 1))
    band_v = lambda x, y: rounded_rect_sd(x, y, 64 * s, 82 * s, 9 * s, 46 * s, 2 * s)
    c.fill(band_v, lambda x, y: (1.0, 0.84, 0.25, 1))
    for side in (-1, 1):
        loop = lambda x, y, side=side: max(circle_sd(x, y, (64 + side * 20) * s, 26 * s, 17 * s),
                                           -circle_sd(x, y, (64 + side * 20) * s, 26 * s, 7 * s))
        c.fill(loop, lambda x, y: (1.0, 0.84, 0.25, 1))
    knot = lambda x, y: circle_sd(x, y, 64 * s, 34 * s, 9 * s)
    c.fill(knot, lambda x, y: (1.0, 0.72, 0.10, 1))
    write_png(path, size, size, c.px)


def coming_soon(path, size):
    """Three dots on a dashed-looking rounded square: more skins to come."""
    c = Canvas(size, size)
    h = size / 2
    for i in (-1, 0, 1):
        dot = lambda x, y, i=i: circle_sd(x, y, h + i * size * 0.2, h, size * 0.065)
        c.fill(dot, lambda x, y: grey(0.85))
    write_png(path, size, size, c.px)


def coin(path, size):
    c = Canvas(size, size)
    h = size / 2
    c.fill(lambda x, y: circle_sd(x, y, h, h, h - 1), lambda x, y: (0.85, 0.55, 0.08, 1))
    c.fill(lambda x, y: circle_sd(x, y, h, h - size * 0.03, h - size * 0.1),
           lambda x, y: (1.0, lerp(0.88, 0.72, y / size), 0.25, 1))
    c.fill(lambda x, y: star_sd(x, y, h, h, size * 0.27, size * 0.12), lambda x, y: (0.88, 0.55, 0.05, 1))
    write_png(path, size, size, c.px)


def box_bottom(path, w, h):
    """The gift box's body: tinted purple, ribbon band down the middle."""
    c = Canvas(w, h)
    body = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, 28)
    c.fill(body, lambda x, y: (lerp(0.66, 0.44, y / h), lerp(0.32, 0.20, y / h), lerp(0.98, 0.74, y / h), 1))
    shade = lambda x, y: rounded_rect_sd(x, y, w / 2, 18, w / 2 - 1, 18, 8)
    c.fill(shade, lambda x, y: (0.25, 0.10, 0.45, 0.35))
    band = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2, w * 0.09, h / 2 - 1, 4)
    c.fill(band, lambda x, y: (1.0, lerp(0.86, 0.70, y / h), 0.25, 1))
    write_png(path, w, h, c.px)


def box_top(path, w, h):
    """The lid with its bow."""
    c = Canvas(w, h)
    lid_y = h * 0.72
    lid = lambda x, y: rounded_rect_sd(x, y, w / 2, lid_y, w / 2 - 1, h * 0.26, 22)
    c.fill(lid, lambda x, y: (lerp(0.80, 0.62, (y - h * 0.46) / (h * 0.52)), 0.42, 1.0, 1))
    band = lambda x, y: rounded_rect_sd(x, y, w / 2, lid_y, w * 0.09, h * 0.26, 4)
    c.fill(band, lambda x, y: (1.0, 0.84, 0.25, 1))
    for side in (-1, 1):
        loop = lambda x, y, side=side: max(circle_sd(x, y, w / 2 + side * w * 0.16, h * 0.27, w * 0.14),
                                           -circle_sd(x, y, w / 2 + side * w * 0.16, h * 0.27, w * 0.06))
        c.fill(loop, lambda x, y: (1.0, 0.84, 0.25, 1))
    c.fill(lambda x, y: circle_sd(x, y, w / 2, h * 0.36, w * 0.07), lambda x, y: (1.0, 0.70, 0.10, 1))
    write_png(path, w, h, c.px)


def glow(path, size, rays):
    """Soft sun rays round a bright centre, white so the image colour tints them."""
    c = Canvas(size, size)
    h = size / 2

    def sd(x, y):
        a = math.atan2(y - h, x - h)
        r = math.hypot(x - h, y - h)
        wedge = abs(((a * rays / (2 * math.pi)) % 1.0) - 0.5) * 2  # 0 at a ray's middle, 1 between
        return max(r - (h - 2), (wedge - 0.45) * r * 0.6)

    c.fill(sd, lambda x, y: (1, 1, 1, clamp(1.0 - math.hypot(x - h, y - h) / h) * 0.8))
    c.fill(lambda x, y: circle_sd(x, y, h, h, size * 0.22),
           lambda x, y: (1, 1, 1, clamp(1.0 - math.hypot(x - h, y - h) / (size * 0.22)) * 0.9))
    write_png(path, size, size, c.px)


def clamp(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "ui", "items")
    os.makedirs(out, exist_ok=True)
    panel(os.path.join(out, "Slot.png"), 230, 230, 42, (1.0, 1.0, 1.0), (0.80, 0.80, 0.84), (0.62, 0.62, 0.70))
    slot_frame(os.path.join(out, "SlotFrame.png"), 250, 52, 11)
    gift(os.path.join(out, "Gift.png"), 128)
    coming_soon(os.path.join(out, "ComingSoon.png"), 200)
    coin(os.path.join(out, "Coin.png"), 96)
    box_bottom(os.path.join(out, "BoxBottom.png"), 420, 300)
    box_top(os.path.join(out, "BoxTop.png"), 480, 240)
    glow(os.path.join(out, "Glow.png"), 400, 14)
    panel(os.path.join(out, "Card.png"), 880, 1060, 64, (0.17, 0.19, 0.35), (0.10, 0.11, 0.22), (0.45, 0.50, 0.85))


if __name__ == "__main__":
    main()
