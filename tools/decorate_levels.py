#!/usr/bin/env python3
"""Adds the sky decoration to the level scenes (content/scenes/levels/*.json): a "Decor" object
holding a few clouds beside the track, each a cluster of toon spheres on the palette's "Cloud" slot
that drifts back and forth (MoveLoop) and breathes (AutoScale). The clouds are placed from the
track's blocks, alternating sides, and have no colliders, so play is unchanged.

    tools/decorate_levels.py [--check] [scene.json ...]

then run discrail-author over the scenes (it numbers the new objects). A scene that already has
its "Decor" object is left alone, so running it again changes nothing.
"""
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_palettes  # noqa: E402
import palette_levels as pl  # noqa: E402

PUFFS = [([0.0, 0.0, 0.0], 2.0), ([2.0, -0.4, 0.3], 1.45), ([-1.9, -0.5, -0.2], 1.2)]


def cloud(index, at, side):
    key = {"index": make_palettes.SLOTS.index("Cloud"), "value": "Cloud"}
    puffs = []
    for n, (offset, radius) in enumerate(PUFFS):
        comps = [{"type": "PrimitiveMesh", "enabled": True, "fields": {
            "kind": "Sphere", "radius": radius, "segments": 16, "rings": 10,
            "materials": [pl.material_path("Cloud")]}},
            {"type": "RendererPaletteSetter", "enabled": True, "fields": {
                "colorKey": key, "materialIndex": 0, "shaderProperty": "_Color"}}]
        if n == 0:
            comps.append({"type": "AutoScale", "enabled": True, "fields": {
                "useScaleFactor": True, "scaleFactor": 1.06, "duration": 2.5 + 0.4 * (index % 3),
                "scaleEase": "InOutSine"}})
        puffs.append({"name": f"Puff {n + 1}", "transform": {"position": offset, "scale": [1, 0.72, 1]},
                      "components": comps})
    return {"name": f"Cloud {index + 1}", "transform": {"position": at},
            "components": [{"type": "MoveLoop", "enabled": True, "fields": {
                "moveOffset": [-side * 2.5, 0.5, 0], "duration": 5.0 + 1.5 * (index % 3)}}],
            "children": puffs}


def blocks_of(doc):
    for obj in doc.get("objects", []):
        if obj.get("name") == "Track":
            for child in obj.get("children", []):
                if any(c.get("type") == "Block" for c in child.get("components", [])):
                    yield child


def tile_length(block):
    for child in block.get("children", []):
        if child.get("name") == "Tile":
            for c in child.get("components", []):
                if c.get("type") == "PrimitiveMesh":
                    return float(c["fields"].get("size", [6, 0.4, 20])[2])
    return 20.0


def decorate(path):
    doc = pl.load_json(path)
    objects = doc.setdefault("objects", [])
    if any(o.get("name") == "Decor" for o in objects):
        return
    clouds = []
    for i, block in enumerate(blocks_of(doc)):
        x, y, z = (float(v) for v in block.get("transform", {}).get("position", [0, 0, 0]))
        # One cloud each side of every block, staggered so they never pair up.
        for k, side in enumerate((1, -1) if i % 2 == 0 else (-1, 1)):
            n = len(clouds)
            at = [round(x + side * (8 + 2.5 * ((i + k) % 2)), 2), round(y + 4.5 + 1.2 * ((i + k) % 3), 2),
                  round(z + tile_length(block) * (0.35 + 0.45 * k), 2)]
            clouds.append(cloud(n, at, side))
    objects.append({"name": "Decor", "components": [], "children": clouds})
    pl.write_json(path, doc)


def main(argv):
    pl.CHECK = "--check" in argv
    argv = [a for a in argv if a != "--check"]
    paths = argv or sorted(glob.glob(os.path.join(pl.CONTENT, "scenes", "levels", "*.json")))
    for p in paths:
        decorate(p)
    if pl.CHECK and pl.STALE:
        sys.exit("would change: " + ", ".join(pl.STALE))


if __name__ == "__main__":
    main(sys.argv[1:])
