#!/usr/bin/env python3
"""Writes the skin catalogue: the two item types, one item file per skin, one visual prefab per
skin variant, the hand and disc skin holders the level's hand and disc carry, and the global
items object (catalogue and records). Run from anywhere; running it again writes the same bytes.

The preview sprites the item files name are rendered from the variant prefabs by
`build/release/app/discrail-previews` (run it after this script whenever a variant changes)."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
HAND_SOCKET = "Shoulder.R/UpperArm.R/LowerArm.R/Hand.R"
WRIST_SOCKET = "Shoulder.R/UpperArm.R/LowerArm.R"


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, indent=2) + "\n"
    with open(path, "w") as f:
        f.write(text)


def toon(color, shade=None, outline=0.02, highlight=None):
    m = {"shader": "Toon", "colors": {"_Color": color, "_OutlineColor": "#140F1A"}, "floats": {"_Outline": outline}}
    if shade:
        m["colors"]["_SColor"] = shade
    if highlight:
        m["colors"]["_HColor"] = highlight
    return m


def unlit(color):
    return {"shader": "Unlit", "colors": {"_Color": color}}


def part(name, kind, material, position=(0, 0, 0), rotation=(0, 0, 0), **dims):
    fields = {"kind": kind, "materials": [material]}
    fields.update(dims)
    return {"name": name,
            "transform": {"position": list(position), "rotation": list(rotation)},
            "components": [{"type": "PrimitiveMesh", "fields": fields}]}


# ----- discs: flat in the XZ plane, spinning round Y, 0.2 m across the blade -----

R = 0.2
H = 0.03


def blade(color, shade=None, radius=R, height=H, name="Blade"):
    return part(name, "Cylinder", toon(color, shade), radius=radius, height=height, segments=40)


def hub(color, radius=0.06, height=H + 0.016):
    return part("Hub", "Cylinder", toon(color), radius=radius, height=height, segments=24)


def rim(color, radius=R, minor=0.018, y=0.0, name="Rim"):
    return part(name, "Torus", toon(color), position=(0, y, 0), radius=radius, minorRadius=minor, segments=40, rings=10)


def ring_of(name, count, radius, kind, material, size=None, tilt=0.0, **dims):
    out = []
    for i in range(count):
        a = 360.0 * i / count
        x = round(radius * math.cos(math.radians(a)), 4)
        z = round(radius * math.sin(math.radians(a)), 4)
        p = part(f"{name}{i}", kind, material, position=(x, 0, z), rotation=(0, round(-a + tilt, 3), 0), **dims)
        if size:
            p["components"][0]["fields"]["size"] = list(size)
        out.append(p)
    return out


DISCS = [
    # The starting disc: the thrower's own ring, face and hub.
    ("Classic", [part("Ring", "Torus", toon("#2FE5FF", "#5A8CB0"), radius=0.2, minorRadius=0.031, segments=32, rings=10),
                 part("Face", "Cylinder", toon("#F2F4FF", "#9AA0C0", outline=0), radius=0.185, height=0.0205, segments=32),
                 part("Hub", "Cylinder", toon("#FF5A7A", "#A03A60", outline=0), position=(0, 0.0128, 0), radius=0.056,
                      height=0.031, segments=20)]),
    ("Ember", [blade("#FF7A1A", "#B8360F"), hub("#FFD23F"), rim("#FFD23F", minor=0.012)]),
    ("Ocean", [rim("#1E8BFF", radius=0.17, minor=0.04), hub("#BFE6FF", radius=0.05, height=0.02)]),
    ("Saw", [blade("#9AA5B1", "#5B6672", radius=0.17), hub("#E0B43A")]
     + ring_of("Tooth", 10, 0.175, "Box", toon("#D6DDE4", "#7D8893"), size=(0.05, H * 0.9, 0.05), tilt=45)),
    ("Mint", [blade("#3DDC97", "#1D8A5B"), rim("#FFFFFF", radius=0.12, minor=0.014, y=0.016, name="Inner"),
              hub("#1D8A5B", radius=0.04)]),
    ("Shuriken", [hub("#4A2C6F", radius=0.07)]
     + ring_of("Point", 4, 0.1, "Box", toon("#2A2038", "#120C1A"), size=(0.2, H * 0.8, 0.07), tilt=35)),
    ("Candy", [blade("#FF6FB5", "#C23C82"), rim("#FFFFFF", radius=0.15, minor=0.013, y=0.016, name="Stripe1"),
               rim("#FFFFFF", radius=0.08, minor=0.013, y=0.016, name="Stripe2"), hub("#FFE066", radius=0.035)]),
    ("Gold", [blade("#FFC93C", "#B07D12"), hub("#8C5E0A"), rim("#FFF1B8", radius=R + 0.006, minor=0.012)]),
    ("Frost", [blade("#BFF3FF", "#6BB8D6"), hub("#FFFFFF", radius=0.05)]
     + ring_of("Spike", 6, 0.2, "Box", toon("#FFFFFF", "#9FD8EA"), size=(0.07, H * 0.7, 0.035), tilt=0)),
    # Gift-box discs.
    ("Sun", [blade("#FFE14D", "#E09A12", radius=0.15), hub("#FF8A00", radius=0.07)]
     + ring_of("Ray", 12, 0.18, "Box", toon("#FFB020", "#C66A00"), size=(0.07, H * 0.8, 0.03), tilt=0)),
    ("Void", [rim("#3B1466", radius=0.16, minor=0.045),
              part("Core", "Cylinder", unlit("#C77DFF"), radius=0.09, height=0.02, segments=32)]),
    ("Rainbow", [rim("#FF3B3B", radius=0.19, minor=0.016, name="Red"), rim("#FF9F1C", radius=0.16, minor=0.016, name="Orange"),
                 rim("#FFE14D", radius=0.13, minor=0.016, name="Yellow"), rim("#3DDC97", radius=0.10, minor=0.016, name="Green"),
                 rim("#1E8BFF", radius=0.07, minor=0.016, name="Blue"), hub("#8E5CFF", radius=0.045)]),
]

# ----- hands: sleeve and skin materials of the first-person arm, plus shape pieces at the wrist -----


def band(color, name="Band", radius=0.062, minor=0.016, x=0.0):
    # The lower arm runs down the bone's local -Y to the wrist; a band round it sits in the XZ plane.
    return part(name, "Torus", toon(color), position=(0, -0.2 + x, 0), radius=radius, minorRadius=minor, segments=28, rings=8)


def studs(color, count, name="Stud", radius=0.058, y=-0.13, size=0.02):
    out = []
    for i in range(count):
        a = 360.0 * i / count
        x = round(radius * math.cos(math.radians(a)), 4)
        z = round(radius * math.sin(math.radians(a)), 4)
        out.append(part(f"{name}{i}", "Sphere", toon(color), position=(x, y, z), radius=size))
    return out


def spikes(color, count, y=-0.12, radius=0.058):
    out = []
    for i in range(count):
        a = 360.0 * i / count
        x = round(radius * math.cos(math.radians(a)), 4)
        z = round(radius * math.sin(math.radians(a)), 4)
        out.append(part(f"Spike{i}", "Box", toon(color), position=(x, y, z), rotation=(45, round(-a, 3), 45),
                        size=[0.03, 0.03, 0.03]))
    return out


HANDS = [
    ("Rookie", "#3C6AE8", "#D9A070", []),
    ("Crimson", "#D7263D", "#D9A070", [band("#FFFFFF")]),
    ("Forest", "#2E8B57", "#C68B59", [band("#7A4E2D", minor=0.02)]),
    ("Night", "#22222E", "#3A3A48", [band("#8C8CA0", minor=0.012)]),
    ("Royal", "#6A2BC2", "#E0AC7E", [band("#FFC93C", name="Band1"), band("#FFC93C", name="Band2", radius=0.06, x=0.045)]),
    ("Robot", "#8D99A6", "#B8C2CC", studs("#FFD23F", 6)),
    ("Zombie", "#6B7F3A", "#8DBF6A", [band("#4A3B2A", minor=0.02)]),
    ("Ice", "#9ADCF5", "#DDF6FF", [band("#FFFFFF", minor=0.022)]),
    ("Lava", "#2B1B17", "#FF6A1A", studs("#FFD23F", 5, size=0.016)),
    # Gift-box hands.
    ("Golden", "#FFC93C", "#FFE08A", spikes("#FFF1B8", 6)),
    ("Ghost", "#F2F6FF", "#B9F3FF", [band("#C77DFF", minor=0.02)]),
    ("Spiked", "#1A1A1A", "#D9A070", spikes("#C0C8D0", 8) + [band("#E8413C", minor=0.014)]),
]

SHOP_COUNT = 9


def main():
    write("items/types/Hand.json", {"typeId": 0, "typeName": "HANDS"})
    write("items/types/Disc.json", {"typeId": 1, "typeName": "DISCS"})
    catalogue = []
    for type_name, folder, entries in (("Hand", "hand", HANDS), ("Disc", "disc", DISCS)):
        holder_children = []
        for index, entry in enumerate(entries):
            name = entry[0]
            stem = f"{type_name}{index:02d}"
            item_path = f"items/{folder}/{stem}"
            model = f"prefabs/items/{folder}/{stem}"
            reward = index >= SHOP_COUNT
            item = {"kind": "RewardItem" if reward else "Item",
                    "itemType": f"items/types/{type_name}",
                    "itemIndex": index,
                    "displayName": name,
                    "model": model,
                    "previewBg": f"items/previews/{folder}_{index:02d}_bg.png",
                    "previewFg": f"items/previews/{folder}_{index:02d}_fg.png",
                    "itemCost": 100}
            write(item_path + ".json", item)
            catalogue.append(item_path)
            if type_name == "Hand":
                _, clothes, skin, pieces = entry
                variant = {"id": 1, "name": f"{stem} {name}",
                           "components": [
                               {"type": "ItemFigureSkin", "fields": {"clothes": toon(clothes, outline=0.02),
                                                                     "skin": toon(skin, outline=0.02)}},
                               {"type": "SocketAttachment", "fields": {"socket": WRIST_SOCKET}}],
                           "children": pieces}
            else:
                variant = {"id": 1, "name": f"{stem} {name}", "children": entry[1]}
            write(model + ".json", variant)
            # A disc shows its own default look until the activator applies a selection; the arm is
            # the starting hand already.
            holder_children.append({"prefab": model, "id": 100 + index, "active": type_name == "Hand" and index == 0,
                                    "components": [{"type": "ItemGameobject", "fields": {"item": item_path}}]})
        holder = {"id": 1, "name": f"{type_name}Skins", "children": holder_children}
        # A hand variant moves onto the arm's bone when it starts, so the activator of the hand sits
        # on the player's object above the arm (prefabs/player/Player.json), which stays above every
        # variant; a disc's variants stay where they are, so its holder carries its own.
        if type_name == "Disc":
            holder["components"] = [{"type": "ItemGameobjectActivator",
                                     "fields": {"itemType": f"items/types/{type_name}"}}]
        write(f"prefabs/items/{type_name}Skins.json", holder)
    write("prefabs/items/Items.json", {"id": 1, "name": "Items",
                                       "components": [{"type": "ItemsManager", "fields": {"items": catalogue}},
                                                      {"type": "ItemsStorage"}]})


if __name__ == "__main__":
    main()
