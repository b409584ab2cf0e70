#!/usr/bin/env python3
"""Puts the level scenes (content/scenes/levels/*.json) on palette slots: the floor tiles, pillars,
rider body and any other toon primitive draw with shared level materials
(content/materials/level/<Slot>.json) whose colour and outline colour come from the active palette,
the sky's gradient and the fog take the palette's sky slots, and a RandomPalettePicker on the sky
object chooses one palette of content/palettes at each level start.

Run it after tools/make_track_levels.py (or after adding objects to a level), then discrail-author,
which numbers the new components:

    tools/palette_levels.py [--check] [scene.json ...]
    for f in content/scenes/levels/*.json; do \
        build/release/app/discrail-author $f default-setup generate-connectors create-path; done

It only adds what is missing and swaps fixed colours for slots, so running it again over its own
output changes nothing; --check writes nothing and exits 1 when a file would change.
"""
import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
sys.path.insert(0, HERE)
import make_palettes  # noqa: E402  (the slot list and the palette in use come from there)

OUTLINE_WIDTH = 0.04
MATERIAL_SLOTS = ["Ground", "GroundAlt", "Pillar", "Rider", "Prop", "Wall", "Cloud"]


def material_path(slot):
    return f"materials/level/{slot}"


class Number(float):
    """A number read from a file, written back exactly as it was spelled there."""

    def __new__(cls, text):
        n = super().__new__(cls, text)
        n.text = text
        return n


def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f, parse_float=Number)


def dumps(doc):
    def floatstr(o):
        return o.text if isinstance(o, Number) else float.__repr__(o)
    chunks = json.encoder._make_iterencode(
        {}, None, json.encoder.py_encode_basestring, "  ", floatstr, ": ", ",", False, False, False)
    return "".join(chunks(doc, 0)) + "\n"


CHECK = False
STALE = []


def write_json(path, doc):
    text = dumps(doc)
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old == text:
        return
    STALE.append(os.path.relpath(path, CONTENT))
    if not CHECK:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def write_materials():
    active = make_palettes.check(make_palettes.ACTIVE, make_palettes.PALETTES[make_palettes.ACTIVE])
    os.makedirs(os.path.join(CONTENT, "materials", "level"), exist_ok=True)
    for slot in MATERIAL_SLOTS:
        # The colours the palette in use gives, so the file alone already looks as the game does.
        colors = {"_Color": active[slot], "_OutlineColor": active["Outline"]}
        if slot == "Cloud":
            # Soft shapes far off: no outline, and a shadow side that stays light.
            colors["_SColor"] = [0.82, 0.84, 0.9, 1.0]
        write_json(os.path.join(CONTENT, material_path(slot) + ".json"), {
            "shader": "Toon",
            "colors": colors,
            "floats": {"_Outline": 0 if slot == "Cloud" else OUTLINE_WIDTH},
        })


def component(type_name, fields):
    return {"enabled": True, "fields": fields, "type": type_name}


def slot_setter(slot, prop, index=0):
    return component("RendererPaletteSetter", {
        "colorKey": {"index": make_palettes.SLOTS.index(slot), "value": slot},
        "materialIndex": index, "shaderProperty": prop})


def slot_for(obj, parents, block_index):
    name = obj.get("name", "")
    if name.startswith("Tile"):
        return "Ground" if block_index % 2 == 0 else "GroundAlt"
    if name.startswith("Pillar"):
        return "Pillar"
    if name == "Body" and parents and parents[-1].get("name") == "Rider":
        return "Rider"
    if name.startswith("Wall"):
        return "Wall"
    return "Prop"


def is_fixed_toon(materials):
    return (isinstance(materials, list) and len(materials) == 1 and isinstance(materials[0], dict)
            and materials[0].get("shader", "Toon") == "Toon")


def on_slots(obj, parents, block_index):
    comps = obj.get("components", [])
    types = [c.get("type") for c in comps]
    prim = next((c for c in comps if c.get("type") == "PrimitiveMesh"), None)
    if prim is not None and "RendererPaletteSetter" not in types:
        fields = prim.setdefault("fields", {})
        materials = fields.get("materials")
        if is_fixed_toon(materials):
            slot = slot_for(obj, parents, block_index)
            fields["materials"] = [material_path(slot)]
            comps.append(slot_setter(slot, "_Color"))
            comps.append(slot_setter("Outline", "_OutlineColor"))
    if any(c.get("type") == "RenderSettingsSetter" for c in comps) and "RandomPalettePicker" not in types:
        for slot, prop in (("SkyTop", "_SkyColor1"), ("SkyHorizon", "_Color2")):
            comps.append(component("SkyboxPaletteSetter", {
                "colorKey": {"index": make_palettes.SLOTS.index(slot), "value": slot}, "shaderProperty": prop}))
        comps.append(component("FogPaletteSetter", {
            "colorKey": {"index": make_palettes.SLOTS.index("SkyHorizon"), "value": "SkyHorizon"}}))
        comps.append(component("RandomPalettePicker", {
            "palettes": [f"palettes/{name}" for name in make_palettes.PALETTES]}))
    for child in obj.get("children", []):
        on_slots(child, parents + [obj], block_index)


def convert(path):
    doc = load_json(path)
    for obj in doc.get("objects", []):
        if obj.get("name") == "Track":
            blocks = [c for c in obj.get("children", [])
                      if any(k.get("type") == "Block" for k in c.get("components", []))]
            for i, child in enumerate(obj.get("children", [])):
                on_slots(child, [obj], blocks.index(child) if child in blocks else 0)
            on_slots({"components": obj.get("components", [])}, [], 0)
        else:
            on_slots(obj, [], 0)
    write_json(path, doc)


def main(argv):
    global CHECK
    CHECK = "--check" in argv
    argv = [a for a in argv if a != "--check"]
    write_materials()
    paths = argv or sorted(glob.glob(os.path.join(CONTENT, "scenes", "levels", "*.json")))
    for p in paths:
        convert(p)
    if CHECK and STALE:
        sys.exit("would change: " + ", ".join(STALE))


if __name__ == "__main__":
    main(sys.argv[1:])
