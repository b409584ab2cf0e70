#!/usr/bin/env python3
"""Writes the colour palettes (content/palettes): the slot list every palette fills
(PaletteSettings.json), one file per palette, and the project's colour set-up
(ProjectColorSetup.json) that names the slot list and the palette in use before a level picks one.

Each palette is a sky gradient over bright, slightly warm floor tiles, an accent that stands off the
tiles, and a dark outline tinted towards the palette's own hue, so the toon shading's shadow side and
the depth outlines stay readable on a phone in daylight. The script checks that every tile colour
stands off its outline and that the two tile shades differ, and refuses to write a palette that
fails. Rerun, it writes the same bytes.

    tools/make_palettes.py            # writes content/palettes
    tools/make_palettes.py --check    # exits 1 when a file differs from what it would write
"""
import colorsys
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "palettes")

# The slot names, in the order the authoring tools number them.
SLOTS = ["SkyTop", "SkyHorizon", "Ground", "GroundAlt", "Pillar", "Rider", "Outline", "Accent",
         "Wall", "Prop", "UIPrimary", "UISecondary", "Cloud"]
# Slots whose colour follows from the others: clouds are white with a touch of the horizon.
DERIVED = {"Cloud": lambda c: [round(0.82 + 0.18 * v, 4) for v in c["SkyHorizon"][:3]] + [1.0]}

PALETTES = {
    "Sunny":    ["#4FA8F5", "#FFE3C4", "#F7C04A", "#FADA86", "#F26B6B", "#2F6FE0", "#2A2438", "#FF8A3D",
                 "#F4EDE4", "#6CC4A1", "#FFB22E", "#3B7BE8"],
    "Mint":     ["#35C2C8", "#E2FFF4", "#86E0B0", "#B8F0D0", "#FF7E8A", "#4C8AF7", "#173B3C", "#FFD23F",
                 "#F0FBF6", "#5AA9E6", "#2FC48D", "#FF7E8A"],
    "Candy":    ["#FF86C2", "#FFEAF5", "#B79BFF", "#D6C6FF", "#FFD35C", "#3A8DFF", "#3A1F4A", "#4FE0C0",
                 "#FFF4FA", "#FF9F7A", "#FF5FA8", "#8A6CFF"],
    "Sunset":   ["#6C5CE0", "#FFB48C", "#EBB3D6", "#F4C6E0", "#8E5BD8", "#2FB3C9", "#2A1838", "#FFE066",
                 "#FFE9DA", "#F2668B", "#FF7A45", "#6C5CE0"],
    "Ocean":    ["#2E86DE", "#CFF3FF", "#54C6EB", "#92DFF3", "#FFA94D", "#F0506E", "#0E2A47", "#FFE45C",
                 "#EAF9FF", "#3DD6A3", "#1FA2E0", "#FFA94D"],
    "Lavender": ["#9A8CFF", "#F3EEFF", "#F2B6DF", "#F8D6ED", "#6FD3BE", "#7A7AF5", "#2C2450", "#FFC857",
                 "#FBF6FF", "#8FB8FF", "#A77BFF", "#FF8FC8"],
    "Lime":     ["#52C3FF", "#F3FFD8", "#B4E256", "#D3F190", "#FF6F59", "#5B82FF", "#223214", "#FFB400",
                 "#F7FFE8", "#FF9FB2", "#7CCB2B", "#3D5AFE"],
    "Desert":   ["#FF9C78", "#FFF0D6", "#F2C28A", "#F8DBB2", "#3FB8AF", "#4285F0", "#3B2414", "#E84A5F",
                 "#FFF7EC", "#8CC265", "#F28F3B", "#3FB8AF"],
    "Coral":    ["#FF7F6E", "#FFE8DC", "#FFB39A", "#FFD3C2", "#3E9BD6", "#27AE8E", "#3A1A1E", "#FFD84D",
                 "#FFF3EE", "#7FC8A9", "#FF6F61", "#3E9BD6"],
    "Forest":   ["#3FA7D6", "#E9F7E1", "#9BD770", "#C2E8A3", "#E86A4F", "#F5B841", "#1E3318", "#FF7AA2",
                 "#F3FAEE", "#D9A066", "#4CAF50", "#E86A4F"],
    "Berry":    ["#C04CFD", "#FFE1F3", "#FF8FB8", "#FFC0D6", "#5BC0EB", "#FDE74C", "#3B1033", "#9BE564",
                 "#FFF0F7", "#7A9CFF", "#E84393", "#5BC0EB"],
    "Glacier":  ["#4A90E2", "#EEF8FF", "#A8D8F0", "#CDEAF7", "#FF8C69", "#7C5CFA", "#12263F", "#FFCF56",
                 "#F6FBFF", "#6ED3CF", "#4A90E2", "#FF8C69"],
    "Peach":    ["#FF9966", "#FFF1E0", "#FFC89A", "#FFE0C2", "#6C8EF5", "#E0457B", "#3D2418", "#62D2A2",
                 "#FFF8F0", "#C49BFF", "#FF8A4C", "#6C8EF5"],
    "Grape":    ["#7B5CD6", "#F0E6FF", "#C3A6FF", "#DCCBFF", "#FFB347", "#FF6B8B", "#24163F", "#7DE2D1",
                 "#F8F3FF", "#FFD166", "#8E6CF0", "#FFB347"],
    "Teal":     ["#1FA8A0", "#DDFBF5", "#7EDDC9", "#ACEBDD", "#FF8A5B", "#FFD23F", "#0F2E2C", "#F25F8E",
                 "#EEFDF9", "#9FA8FF", "#17B3A6", "#FF8A5B"],
    "Amber":    ["#F2A541", "#FFF4D6", "#FAD7A0", "#FCE4C4", "#D9534F", "#4A7BD9", "#3A2A0E", "#5CC2A8",
                 "#FFFAEB", "#B48CDE", "#F29F05", "#4A7BD9"],
    "Rose":     ["#E76F8E", "#FFEAF0", "#F7A8BD", "#FBCBD8", "#58B7A4", "#F6C445", "#3B1624", "#7B8CF0",
                 "#FFF5F8", "#9ED16B", "#E85D84", "#58B7A4"],
    "Skyline":  ["#5DADE2", "#FDF6E3", "#F5CBA7", "#FAE3CF", "#AF7AC5", "#48C9B0", "#1F2A3A", "#F4D03F",
                 "#FDFBF5", "#EB984E", "#3498DB", "#AF7AC5"],
    "Dusk":     ["#5B4B9A", "#FFC7A1", "#D9B3E6", "#EDD3F5", "#3FC1C9", "#FCE38A", "#22173A", "#F38181",
                 "#FFE8D9", "#95E1D3", "#F76E4A", "#3FC1C9"],
    "Meadow":   ["#6EC6FF", "#F4FFE4", "#C5E384", "#DDEFAE", "#FF9F43", "#EE5A99", "#263314", "#54A0FF",
                 "#FAFFF0", "#F8C291", "#78C850", "#FF9F43"],
}
ACTIVE = "Sunny"


def rgba(hex_colour):
    h = hex_colour.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 4) for i in (0, 2, 4)] + [1.0]


def luminance(c):
    def lin(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in c[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def check(name, colours):
    c = dict(zip(SLOTS, (rgba(h) for h in colours)))
    for slot, derive in DERIVED.items():
        c[slot] = derive(c)
    problems = []
    for slot in ("Ground", "GroundAlt", "Pillar", "Rider", "Wall", "Prop", "Accent"):
        # The outline must read against what it rings, shadow side included (about half as bright).
        shadow = [v * 0.55 for v in c[slot][:3]] + [1.0]
        if contrast(c[slot], c["Outline"]) < 3.0 or contrast(shadow, c["Outline"]) < 1.4:
            problems.append(f"{slot} against Outline")
    h1 = colorsys.rgb_to_hls(*c["Ground"][:3])
    h2 = colorsys.rgb_to_hls(*c["GroundAlt"][:3])
    if abs(h1[1] - h2[1]) < 0.05 and abs(h1[0] - h2[0]) < 0.02:
        problems.append("Ground and GroundAlt look the same")
    if luminance(c["SkyHorizon"]) < luminance(c["SkyTop"]):
        problems.append("SkyHorizon darker than SkyTop")
    if problems:
        sys.exit(f"palette {name}: " + "; ".join(problems))
    return c


CHECK = "--check" in sys.argv[1:]
STALE = []


def write(path, doc):
    text = json.dumps(doc, indent=2) + "\n"
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old == text:
        return
    STALE.append(os.path.relpath(path, ROOT))
    if not CHECK:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    if not CHECK:
        os.makedirs(ROOT, exist_ok=True)
    write(os.path.join(ROOT, "PaletteSettings.json"), {"colorIds": SLOTS})
    for name, colours in PALETTES.items():
        if len(colours) != len(SLOTS) - len(DERIVED):
            sys.exit(f"palette {name}: {len(colours)} colours for {len(SLOTS) - len(DERIVED)} slots")
        c = check(name, colours)
        write(os.path.join(ROOT, f"{name}.json"), {
            "settings": "palettes/PaletteSettings",
            "colorProperties": [{"colorId": slot, "color": c[slot]} for slot in SLOTS],
        })
    write(os.path.join(ROOT, "ProjectColorSetup.json"), {
        "paletteSettings": "palettes/PaletteSettings",
        "activePalette": f"palettes/{ACTIVE}",
        "checkContrast": True,
        "modifyProperties": False,
        "brightness": 1.0,
        "saturation": 1.0,
        "contrast": 1.0,
    })
    if CHECK and STALE:
        sys.exit("would change: " + ", ".join(STALE))


if __name__ == "__main__":
    main()
