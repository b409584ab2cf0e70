#!/usr/bin/env python3
"""Draws the interface sample's sprites into content/ui/sample/: a background, rounded panels, a
button face and an icon atlas (with its atlas file). Plain Python (zlib and struct only); shapes are
signed-distance fields with a one-pixel soft edge. Faces and icons are drawn in white and greys so
an Image's colour tints them. Running it again writes the same bytes.

    python3 tools/make_ui_sprites.py [content folder]
"""
import json
import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixels):
    """pixels: a bytearray of RGBA rows, top row first."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw.extend(pixels[y * stride:(y + 1) * stride])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += chunk(b"IEND", b"")
    old = None
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
    if old != data:
        with open(path, "wb") as f:
            f.write(data)


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def coverage(d):
    """Signed distance (negative inside) to coverage with a one-pixel soft edge."""
    return clamp01(0.5 - d)


def rounded_rect_sd(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = bytearray(width * height * 4)

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0:
            return
        i = (y * self.w + x) * 4
        da = self.px[i + 3] / 255.0
        out_a = alpha + da * (1 - alpha)
        for c in range(3):
            dc = self.px[i + c] / 255.0
            v = (rgb[c] * alpha + dc * da * (1 - alpha)) / out_a if out_a > 0 else 0
            self.px[i + c] = int(round(clamp01(v) * 255))
        self.px[i + 3] = int(round(clamp01(out_a) * 255))

    def fill(self, sd, shade, box=None):
        """sd(x, y) -> signed distance; shade(x, y) -> (r, g, b, a) at pixel centres."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                px, py = x + 0.5, y + 0.5
                cov = coverage(sd(px, py))
                if cov <= 0:
                    continue
                r, g, b, a = shade(px, py)
                self.blend(x, y, (r, g, b), a * cov)


def lerp(a, b, t):
    return a + (b - a) * t


def grey(v, a=1.0):
    return (v, v, v, a)


def button_face(path, w, h):
    """A pill with a lit top, a soft darker base and a thin inner highlight: white-grey, tinted in use."""
    c = Canvas(w, h)
    r = h * 0.5
    base = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r - 1)
    # Base (the darker lower lip gives the press depth).
    c.fill(base, lambda x, y: grey(0.62))
    face = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2 - 6, w / 2 - 1, h / 2 - 7, r - 7)
    c.fill(face, lambda x, y: grey(lerp(1.0, 0.84, y / h)))
    # A glossy band over the upper half.
    gloss = lambda x, y: rounded_rect_sd(x, y, w / 2, h * 0.28, w / 2 - 22, h * 0.16, h * 0.16)
    c.fill(gloss, lambda x, y: (1, 1, 1, 0.35))
    write_png(path, w, h, c.px)


def panel(path, w, h, radius, top, bottom, border):
    """A rounded card with a vertical gradient and a lighter rim."""
    c = Canvas(w, h)
    outer = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, radius)
    c.fill(outer, lambda x, y: (*border, 1.0))
    inner = lambda x, y: rounded_rect_sd(x, y, w / 2, h / 2, w / 2 - 7, h / 2 - 7, radius - 6)
    c.fill(inner, lambda x, y: tuple(lerp(top[i], bottom[i], y / h) for i in range(3)) + (1.0,))
    write_png(path, w, h, c.px)


def background(path, w, h):
    """A deep blue-violet gradient with soft diagonal stripes and a glow behind the title."""
    c = Canvas(w, h)
    top, bottom = (0.20, 0.16, 0.42), (0.05, 0.09, 0.20)
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            rgb = [lerp(top[i], bottom[i], t) for i in range(3)]
            stripe = 0.5 + 0.5 * math.sin((x + y) * 0.09)
            rgb = [v + 0.025 * stripe for v in rgb]
            glow = math.exp(-(((x - w / 2) / (w * 0.45)) ** 2 + ((y - h * 0.16) / (h * 0.12)) ** 2))
            rgb = [rgb[0] + 0.30 * glow, rgb[1] + 0.20 * glow, rgb[2] + 0.10 * glow]
            i = (y * w + x) * 4
            c.px[i:i + 4] = bytes([int(round(clamp01(v) * 255)) for v in rgb] + [255])
    write_png(path, w, h, c.px)


def star_sd(x, y, cx, cy, r_outer, r_inner):
    """Distance to a five-pointed star (polygon of ten points), negative inside."""
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        r = r_outer if k % 2 == 0 else r_inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon_sd(x, y, pts)


def polygon_sd(x, y, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        wx, wy = x - ax, y - ay
        t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey))
        d = min(d, math.hypot(wx - ex * t, wy - ey * t))
        if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
            inside = not inside
    return -d if inside else d


def icons(path, atlas_path, texture_name):
    """Five 128-pixel icons side by side: play, bolt, reset, coin, star."""
    size = 128
    names = ["play", "bolt", "reset", "coin", "star"]
    c = Canvas(size * len(names), size)
    white = lambda x, y: (1, 1, 1, 1)
    for k, name in enumerate(names):
        ox = k * size
        box = (ox, 0, ox + size, size)
        cx, cy = ox + size / 2, size / 2
        if name == "play":
            tri = [(cx - 26, cy - 36), (cx + 38, cy), (cx - 26, cy + 36)]
            c.fill(lambda x, y: polygon_sd(x, y, tri) - 6, white, box)
        elif name == "bolt":
            bolt = [(cx + 8, cy - 50), (cx - 30, cy + 8), (cx - 2, cy + 8), (cx - 12, cy + 50), (cx + 30, cy - 10),
                    (cx + 2, cy - 10)]
            c.fill(lambda x, y: polygon_sd(x, y, bolt) - 2, white, box)
        elif name == "reset":
            def ring(x, y):
                d = abs(math.hypot(x - cx, y - cy) - 34) - 9
                ang = math.atan2(y - cy, x - cx)
                # Open the ring over the upper right, where the arrow head sits.
                gap = -math.pi / 2 < ang < -math.pi / 8
                return max(d, 6 - abs(ang + 0.9) * 40) if gap else d
            c.fill(ring, white, box)
            head = [(cx + 10, cy - 58), (cx + 36, cy - 34), (cx + 4, cy - 22)]
            c.fill(lambda x, y: polygon_sd(x, y, head) - 2, white, box)
        elif name == "coin":
            c.fill(lambda x, y: math.hypot(x - cx, y - cy) - 54, lambda x, y: (0.80, 0.52, 0.08, 1), box)
            c.fill(lambda x, y: math.hypot(x - cx, y - cy) - 44,
                   lambda x, y: (lerp(1.0, 0.95, (y % size) / size), lerp(0.86, 0.66, (y % size) / size), 0.25, 1),
                   box)
            c.fill(lambda x, y: star_sd(x, y, cx, cy + 2, 28, 12), lambda x, y: (0.85, 0.56, 0.10, 1), box)
        elif name == "star":
            c.fill(lambda x, y: star_sd(x, y, cx, cy + 4, 58, 25) - 2, white, box)
    write_png(path, c.w, c.h, c.px)
    atlas = {"texture": texture_name,
             "sprites": {name: [k * size, 0, size, size] for k, name in enumerate(names)}}
    text = json.dumps(atlas, indent=2) + "\n"
    old = open(atlas_path).read() if os.path.exists(atlas_path) else None
    if old != text:
        with open(atlas_path, "w") as f:
            f.write(text)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "ui", "sample")
    os.makedirs(out, exist_ok=True)
    background(os.path.join(out, "Background.png"), 270, 480)
    panel(os.path.join(out, "Card.png"), 900, 760, 56, (0.17, 0.19, 0.33), (0.11, 0.12, 0.22), (0.42, 0.46, 0.72))
    panel(os.path.join(out, "Pill.png"), 440, 110, 54, (0.10, 0.10, 0.20), (0.07, 0.07, 0.15), (0.95, 0.75, 0.25))
    panel(os.path.join(out, "Track.png"), 760, 64, 32, (0.07, 0.08, 0.15), (0.12, 0.13, 0.22), (0.30, 0.33, 0.52))
    button_face(os.path.join(out, "Button.png"), 560, 150)
    icons(os.path.join(out, "Icons.png"), os.path.join(out, "Icons.json"), "ui/sample/Icons.png")


if __name__ == "__main__":
    main()
