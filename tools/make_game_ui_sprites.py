#!/usr/bin/env python3
"""Draws the level screens' icon atlas into content/ui/game/: coin, gem, skull, stars (filled and
empty), gear, close, check, retry, play, skip, vibration, shield, tracking eye and the tap and swipe
hands of the gesture hint, with the atlas file that names them. The drawing helpers are the
interface sample's (make_ui_sprites.py). Icons are white and greys so an Image's colour tints them,
except the coin and the gem, which carry their own colours. Running it again writes the same bytes.

    python3 tools/make_game_ui_sprites.py [content folder]
    python3 tools/make_game_ui_sprites.py --check   (writes nothing; exit 1 when the shipped files are stale)
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_sprites import Canvas, lerp, polygon_sd, rounded_rect_sd, star_sd, write_png  # noqa: E402
from rerun_check import check_against_shipped  # noqa: E402

SIZE = 128
WHITE = lambda x, y: (1, 1, 1, 1)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, half):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half


def capsule(ax, ay, bx, by, r):
    def sd(x, y):
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - r
    return sd


def union(*sds):
    return lambda x, y: min(sd(x, y) for sd in sds)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def hand(cx, cy, c, box, shade=WHITE):
    """A pointing hand seen from the back: a palm, a raised index finger and three folded ones."""
    palm = lambda x, y: rounded_rect_sd(x, y, cx + 4, cy + 22, 26, 22, 12)
    index = capsule(cx - 10, cy - 40, cx - 10, cy + 4, 9)
    folded = union(capsule(cx + 4, cy + 2, cx + 4, cy + 10, 8), capsule(cx + 18, cy + 4, cx + 18, cy + 12, 8),
                   capsule(cx + 30, cy + 8, cx + 30, cy + 16, 7))
    thumb = capsule(cx - 24, cy + 14, cx - 14, cy + 30, 8)
    shape = union(palm, index, folded, thumb)
    # A dark rim keeps the white hand readable over a bright sky.
    c.fill(lambda x, y: shape(x, y) - 4, lambda x, y: (0.12, 0.12, 0.2, 1), box)
    c.fill(shape, shade, box)


def draw(name, c, ox):
    box = (ox, 0, ox + SIZE, SIZE)
    cx, cy = ox + SIZE / 2, SIZE / 2
    if name == "coin":
        c.fill(circle(cx, cy, 56), lambda x, y: (0.78, 0.47, 0.05, 1), box)
        c.fill(circle(cx, cy - 2, 52), lambda x, y: (0.96, 0.66, 0.12, 1), box)
        c.fill(circle(cx, cy - 3, 42),
               lambda x, y: (1.0, lerp(0.90, 0.72, y / SIZE), lerp(0.40, 0.20, y / SIZE), 1), box)
        c.fill(lambda x, y: star_sd(x, y, cx, cy, 26, 11), lambda x, y: (0.86, 0.55, 0.08, 1), box)
        c.fill(capsule(cx - 26, cy - 30, cx - 12, cy - 38, 5), lambda x, y: (1, 1, 1, 0.6), box)
    elif name == "gem":
        outline = [(cx - 48, cy - 14), (cx - 26, cy - 40), (cx + 26, cy - 40), (cx + 48, cy - 14), (cx, cy + 50)]
        c.fill(lambda x, y: polygon_sd(x, y, outline), lambda x, y: (0.10, 0.55, 0.75, 1), box)
        top = [(cx - 40, cy - 14), (cx - 22, cy - 34), (cx + 22, cy - 34), (cx + 40, cy - 14)]
        c.fill(lambda x, y: polygon_sd(x, y, top), lambda x, y: (0.55, 0.92, 1.0, 1), box)
        low = [(cx - 40, cy - 10), (cx + 40, cy - 10), (cx, cy + 40)]
        c.fill(lambda x, y: polygon_sd(x, y, low), lambda x, y: (0.25, 0.78, 0.95, 1), box)
    elif name == "skull":
        head = union(circle(cx, cy - 8, 40), lambda x, y: rounded_rect_sd(x, y, cx, cy + 30, 24, 20, 8))
        holes = union(circle(cx - 16, cy - 6, 11), circle(cx + 16, cy - 6, 11),
                      lambda x, y: polygon_sd(x, y, [(cx, cy + 8), (cx - 6, cy + 18), (cx + 6, cy + 18)]))
        teeth = union(*[lambda x, y, k=k: rounded_rect_sd(x, y, cx + k, cy + 42, 1.5, 10, 1) for k in (-12, 0, 12)])
        c.fill(subtract(subtract(head, holes), teeth), WHITE, box)
    elif name == "star":
        c.fill(lambda x, y: star_sd(x, y, cx, cy + 4, 58, 25) - 3, WHITE, box)
    elif name == "star_empty":
        s = lambda x, y: star_sd(x, y, cx, cy + 4, 58, 25) - 3
        c.fill(lambda x, y: abs(s(x, y) + 5) - 5, WHITE, box)
    elif name == "gear":
        def gear(x, y):
            a = math.atan2(y - cy, x - cx)
            r = 40 + 9 * max(-1.0, min(1.0, 2.5 * math.cos(8 * a)))
            return math.hypot(x - cx, y - cy) - r
        c.fill(subtract(gear, circle(cx, cy, 15)), WHITE, box)
    elif name == "close":
        c.fill(union(capsule(cx - 34, cy - 34, cx + 34, cy + 34, 11), capsule(cx - 34, cy + 34, cx + 34, cy - 34, 11)),
               WHITE, box)
    elif name == "check":
        c.fill(union(capsule(cx - 40, cy + 2, cx - 12, cy + 30, 11), capsule(cx - 12, cy + 30, cx + 42, cy - 30, 11)),
               WHITE, box)
    elif name == "retry":
        def arc(x, y):
            d = abs(math.hypot(x - cx, y - cy) - 36) - 10
            ang = math.degrees(math.atan2(y - cy, x - cx))
            # Open over the upper right; the arrow head at the top points into the gap.
            return max(d, 1.0) if -80 < ang < -10 else d
        c.fill(arc, WHITE, box)
        head = [(cx - 10, cy - 58), (cx + 18, cy - 36), (cx - 10, cy - 14)]
        c.fill(lambda x, y: polygon_sd(x, y, head) - 2, WHITE, box)
    elif name == "play":
        tri = [(cx - 26, cy - 38), (cx + 40, cy), (cx - 26, cy + 38)]
        c.fill(lambda x, y: polygon_sd(x, y, tri) - 7, WHITE, box)
    elif name == "skip":
        for dx in (-30, 4):
            tri = [(cx + dx - 8, cy - 32), (cx + dx + 34, cy), (cx + dx - 8, cy + 32)]
            c.fill(lambda x, y, t=tri: polygon_sd(x, y, t) - 4, WHITE, box)
    elif name == "vibrate":
        c.fill(lambda x, y: rounded_rect_sd(x, y, cx, cy, 22, 40, 9), WHITE, box)
        c.fill(lambda x, y: rounded_rect_sd(x, y, cx, cy - 2, 14, 28, 3), lambda x, y: (0.35, 0.35, 0.4, 1), box)
        for side in (-1, 1):
            for k, r in enumerate((38, 52)):
                def wave(x, y, side=side, r=r):
                    d = abs(math.hypot(x - cx, y - cy) - r) - 4
                    ang = math.atan2(y - cy, (x - cx) * side)
                    return max(d, abs(ang) * 60 - 36)
                c.fill(wave, WHITE, box)
    elif name == "shield":
        outline = [(cx, cy - 52), (cx + 44, cy - 36), (cx + 40, cy + 10), (cx, cy + 54), (cx - 40, cy + 10),
                   (cx - 44, cy - 36)]
        c.fill(lambda x, y: polygon_sd(x, y, outline) - 2, WHITE, box)
        c.fill(union(capsule(cx - 18, cy + 2, cx - 4, cy + 16, 6), capsule(cx - 4, cy + 16, cx + 20, cy - 14, 6)),
               lambda x, y: (0.35, 0.35, 0.42, 1), box)
    elif name == "eye":
        lens = lambda x, y: max(math.hypot(x - cx, y - cy + 44) - 68, math.hypot(x - cx, y - cy - 44) - 68)
        c.fill(lens, WHITE, box)
        c.fill(circle(cx, cy, 19), lambda x, y: (0.35, 0.35, 0.42, 1), box)
        c.fill(circle(cx, cy, 8), WHITE, box)
    elif name == "hand_tap":
        c.fill(ring(cx - 10, cy - 42, 20, 3), lambda x, y: (1, 1, 1, 0.9), box)
        hand(cx, cy + 6, c, box)
    elif name == "hand":
        hand(cx, cy, c, box)
    elif name == "swipe":
        c.fill(capsule(cx - 30, cy + 48, cx - 30, cy - 44, 4), lambda x, y: (1, 1, 1, 0.7), box)
        head = [(cx - 44, cy - 34), (cx - 30, cy - 56), (cx - 16, cy - 34)]
        c.fill(lambda x, y: polygon_sd(x, y, head), lambda x, y: (1, 1, 1, 0.9), box)
        hand(cx + 12, cy + 8, c, box)


NAMES = ["coin", "gem", "skull", "star", "star_empty", "gear", "close", "check", "retry", "play", "skip",
         "vibrate", "shield", "eye", "hand_tap", "hand", "swipe"]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "ui", "game")
    os.makedirs(out, exist_ok=True)
    c = Canvas(SIZE * len(NAMES), SIZE)
    for k, name in enumerate(NAMES):
        draw(name, c, k * SIZE)
    write_png(os.path.join(out, "Icons.png"), c.w, c.h, c.px)
    atlas = {"texture": "ui/game/Icons.png",
             "sprites": {name: [k * SIZE, 0, SIZE, SIZE] for k, name in enumerate(NAMES)}}
    text = json.dumps(atlas, indent=2) + "\n"
    path = os.path.join(out, "Icons.json")
    old = open(path).read() if os.path.exists(path) else None
    if old != text:
        with open(path, "w") as f:
            f.write(text)


def check():
    """--check: writes nothing; exits 1 when the shipped files differ from what this script makes."""
    check_against_shipped('ui/game', ['Icons.png', 'Icons.json'], main)


if __name__ == "__main__":
    check() if "--check" in sys.argv[1:] else main()
