#!/usr/bin/env python3
"""Writes the enemy and hostage prefabs (content/prefabs/enemies/) from the character prefabs.

    tools/make_enemies.py            # writes content/prefabs/enemies/*.json
    tools/make_enemies.py --check    # writes nothing; exits 1 when a file would change

Each prefab is an enemy root (its kind, kill record, cut record, reaction and behaviour) over a
copy of the character prefab of the same kind (figure, controller, ragdoll, slicer), to which it
adds the character's logic, colours, faces, held weapon and a hat slot of random accessories.
Copies rather than prefab instances: the held weapons are children of the character prefab and
take components of their own. Rerun after tools/make_characters.py; over its own output it
changes nothing.
"""
import copy
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
OUT = os.path.join(ROOT, "prefabs", "enemies")

HEAD = "Hips/Spine/Chest/Neck/Head"
HOLD = "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R/HoldPoint"

SKIN_TONES = ["#FFCCA6", "#F0B98C", "#D9A070", "#B07850", "#8C5A3C"]
CUT_COLORS = ["#D92638", "#C41E3A", "#E0303F"]


def toon(color, outline=0.012):
    return [{"shader": "Toon", "colors": {"_Color": color}, "floats": {"_Outline": outline}}]


def mesh(kind, materials, **shape):
    fields = {"kind": kind, "materials": materials}
    fields.update(shape)
    return {"type": "PrimitiveMesh", "fields": fields}


class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


def renumber(node, ids, mapping):
    """Gives every object and component of a copied tree a fresh id (refs inside are remapped)."""
    if "id" in node:
        new = ids.take()
        mapping[node["id"]] = new
        node["id"] = new
    for c in node.get("components", []):
        if "id" in c:
            new = ids.take()
            mapping[c["id"]] = new
            c["id"] = new
    for ch in node.get("children", []):
        renumber(ch, ids, mapping)


def prop(ids, name, components, position=(0, 0, 0), rotation=None, scale=None, children=None, active=True):
    node = {"id": ids.take(), "name": name, "transform": {"position": list(position)}, "components": components}
    if rotation is not None:
        node["transform"]["rotation"] = list(rotation)
    if scale is not None:
        node["transform"]["scale"] = list(scale)
    if children:
        node["children"] = children
    if not active:
        node["active"] = False
    return node


def loose_body(size):
    """A held thing: kinematic and a trigger while held, solid when it flies off."""
    return [{"type": "Rigidbody", "fields": {"mass": 0.5, "isKinematic": True}},
            {"type": "BoxCollider", "fields": {"size": list(size), "isTrigger": True}}]


def accessories(ids, s):
    """The hat slot on the head: one of these is worn, by the level's accessory chance."""
    def item(name, parts, size, position):
        comps = [{"type": "AccessoryBase"}] + loose_body(size)
        return prop(ids, name, comps, position=position, children=parts, active=False)

    top = item("TopHat", [
        prop(ids, "Crown", [mesh("Cylinder", toon("#22242A"), radius=0.095 * s, height=0.17 * s)], (0, 0.085 * s, 0)),
        prop(ids, "Brim", [mesh("Cylinder", toon("#22242A"), radius=0.16 * s, height=0.015 * s)]),
        prop(ids, "Band", [mesh("Cylinder", toon("#C8323C", 0), radius=0.097 * s, height=0.03 * s)], (0, 0.025 * s, 0)),
    ], (0.32 * s, 0.2 * s, 0.32 * s), (0, 0.25 * s, 0))
    cap = item("Cap", [
        prop(ids, "Dome", [mesh("Sphere", toon("#2E6FE0"), radius=0.14 * s)], scale=(1, 0.55, 1)),
        prop(ids, "Visor", [mesh("Box", toon("#2E6FE0"), size=[0.2 * s, 0.015 * s, 0.12 * s])], (0, -0.01 * s, 0.15 * s)),
    ], (0.28 * s, 0.1 * s, 0.34 * s), (0, 0.21 * s, 0))
    helmet = item("Helmet", [
        prop(ids, "Shell", [mesh("Sphere", toon("#5C6B3A"), radius=0.155 * s)], scale=(1, 0.8, 1.05)),
        prop(ids, "Rim", [mesh("Cylinder", toon("#4A5830"), radius=0.165 * s, height=0.02 * s)], (0, -0.04 * s, 0)),
    ], (0.33 * s, 0.18 * s, 0.34 * s), (0, 0.17 * s, 0))
    glasses = item("Glasses", [
        prop(ids, "Left", [mesh("Torus", toon("#101010", 0), radius=0.032 * s, minorRadius=0.007 * s)],
             (-0.045 * s, 0, 0), rotation=(90, 0, 0)),
        prop(ids, "Right", [mesh("Torus", toon("#101010", 0), radius=0.032 * s, minorRadius=0.007 * s)],
             (0.045 * s, 0, 0), rotation=(90, 0, 0)),
        prop(ids, "Bridge", [mesh("Box", toon("#101010", 0), size=[0.03 * s, 0.008 * s, 0.008 * s])]),
    ], (0.16 * s, 0.06 * s, 0.04 * s), (0, 0.137 * s, 0.132 * s))
    bandana = item("Bandana", [
        prop(ids, "Band", [mesh("Cylinder", toon("#D8382E"), radius=0.137 * s, height=0.05 * s)]),
        prop(ids, "Knot", [mesh("Sphere", toon("#D8382E"), radius=0.03 * s)], (0, 0, -0.14 * s)),
    ], (0.28 * s, 0.06 * s, 0.3 * s), (0, 0.19 * s, 0))
    return prop(ids, "HatSlot", [{"type": "SocketAttachment", "fields": {"socket": HEAD}},
                                 {"type": "AccessoryPicker"}],
                children=[top, cap, helmet, glasses, bandana])


def melee(ids, name, parts, size):
    comps = [{"type": "SocketAttachment", "fields": {"socket": HOLD}}, {"type": "EnemyWeaponMelee"}] + loose_body(size)
    return prop(ids, name, comps, children=parts)


def character_logic(kind, hostage):
    comps = []
    if not hostage:
        # The shielded kind flinches its shield arm when the disc strikes the shield.
        comps.append({"type": "EnemyAnimationShielded" if kind == "shielded" else "EnemyAnimator"})
        comps.append({"type": "EnemyCharacter"})
    else:
        comps.append({"type": "VictimCharacter"})
    comps += [
        {"type": "EnemyColors", "fields": {"deadBodyColor": "#7F7F7F", "deadSectionColors": CUT_COLORS,
                                           "randomSkin": True, "skinColors": SKIN_TONES}},
        {"type": "EnemyReactionFace"},
        {"type": "DeadableRenderer", "fields": {"deadableIndices": [0, 1]}},
        {"type": "SkinRenderer", "fields": {"skinMatIndex": 1}},
        {"type": "RagdollHolder"},
    ]
    return comps


def figure_scale(kind):
    with open(os.path.join(ROOT, "figures", kind + ".json")) as f:
        return json.load(f).get("height", 1.8) / 1.8


def build(kind, root_name, root_components, hostage=False):
    ids = Ids()
    root = {"id": ids.take(), "name": root_name, "components": root_components, "children": []}
    with open(os.path.join(ROOT, "prefabs", "characters", kind + ".json")) as f:
        model = json.load(f)
    model = copy.deepcopy(model)
    renumber(model, ids, {})
    model["name"] = "Model"
    model["components"] += character_logic(kind, hostage)
    for c in model["components"]:
        # The game's character slicer: it gates repeated cuts and tells the character it was cut.
        if c["type"] == "FigureSlicer":
            c["type"] = "EnemySlicerFast"
            c["fields"] = {"asynchronously": True}
    s = figure_scale(kind)
    children = model.setdefault("children", [])
    for ch in children:
        if ch["name"] == "Weapon":  # the shooter's gun
            muzzle = prop(ids, "Muzzle", [], (0, 0, 0.22))
            ch.setdefault("children", []).append(muzzle)
            ch["components"] += [
                {"type": "EnemyWeaponRange",
                 "fields": {"shootablePrefab": {"prefab": "prefabs/enemies/Shot.json"},
                            "shootableOrigin": muzzle["id"]}}] + loose_body((0.06, 0.1, 0.32))
    if kind == "runner":
        children.append(melee(ids, "Club", [
            prop(ids, "Head", [mesh("Cylinder", toon("#8A5A2B"), radius=0.045, height=0.3)], (0, -0.2, 0.05),
                 rotation=(20, 0, 0)),
            prop(ids, "Grip", [mesh("Cylinder", toon("#4A3016"), radius=0.025, height=0.16)], (0, -0.03, 0)),
        ], (0.1, 0.45, 0.1)))
    if kind == "taunter":
        children.append(melee(ids, "Knife", [
            prop(ids, "Blade", [mesh("Box", toon("#C8CDD6"), size=[0.012, 0.22, 0.05])], (0, -0.15, 0.02)),
            prop(ids, "Grip", [mesh("Box", toon("#2A2A2A"), size=[0.03, 0.1, 0.035])], (0, -0.01, 0)),
        ], (0.05, 0.32, 0.06)))
    if not hostage:
        children.append(accessories(ids, s))
    root["children"].append(model)
    if hostage:
        root["children"].append(help_sign(ids, s))
        root["children"].append(happy_burst(ids, s))
        root["components"][0]["fields"]["helpText"] = root["children"][1]["id"]
        root["components"][0]["fields"]["happyParticle"] = root["children"][2]["components"][0]["id"]
    return root


def help_sign(ids, s):
    """The call for help over the hostage's head: a world-space sign that turns to the camera. The
    canvas sits on a child, since a canvas's own rectangle places it within its parent."""
    label = {"id": ids.take(), "name": "Label", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": "HELP!", "fontSize": 34, "alignment": "MiddleCenter",
                                    "color": "#FFFFFF"}}]}
    sign = {"id": ids.take(), "name": "Sign", "transform": {"scale": [0.01, 0.01, 0.01]},
            "components": [
                {"type": "RectTransform", "fields": {"sizeDelta": [110, 46]}},
                {"type": "Canvas", "fields": {"renderMode": "WorldSpace", "faceCamera": True, "pixelsPerUnit": 2}},
                {"type": "Image", "fields": {"color": "#E0303FE6", "shape": "RoundedRectangle"}}],
            "children": [label]}
    return {"id": ids.take(), "name": "HelpText", "transform": {"position": [0, 2.3 * s, 0]},
            "components": [], "children": [sign]}


def happy_burst(ids, s):
    return {"id": ids.take(), "name": "HappyBurst", "transform": {"position": [0, 1.9 * s, 0]},
            "components": [{"type": "ParticleSystem", "id": ids.take(), "fields": {
                "duration": 1.0, "looping": False, "playOnAwake": False, "startLifetime": 1.2,
                "startSpeed": 4.0, "startSize": 0.09, "startColor": "#FFD23C", "startColor2": "#3CC8FF",
                "gravityModifier": 0.8, "maxParticles": 60, "bursts": [{"time": 0, "count": 40}],
                "shape": "Cone", "shapeAngle": 35, "shapeRadius": 0.1}}]}


def shot():
    """The shooter's slow shot: cut by the disc like a prop, greyed and split when it is."""
    ids = Ids()
    root = ids.take()
    renderer = ids.take()
    return {"id": root, "name": "Shot", "tag": "Obstacle", "layer": 9,
            "components": [
                mesh("Sphere", [{"shader": "Toon", "colors": {"_Color": "#FF7A1A"}, "floats": {"_Outline": 0.02}}],
                     radius=0.22),
                {"type": "MeshRenderer", "id": renderer},
                {"type": "SphereCollider", "fields": {"radius": 0.22, "isTrigger": True}},
                {"type": "Rigidbody", "fields": {"mass": 0.2, "useGravity": False, "isKinematic": True}},
                {"type": "EnemyShootable", "fields": {"sizeIncreaseFactor": 1.5}},
                {"type": "KnifeSliceableAsync"},
                {"type": "DiscObjectSlicer", "fields": {"asynchronously": True}},
                {"type": "CreatedObjectSliced", "fields": {"meshRenderer": renderer, "deadColorMatIndex": 0}}],
            "children": [
                {"id": ids.take(), "name": "Glow", "components": [
                    mesh("Sphere", [{"shader": "Unlit", "colors": {"_Color": "#FFE08A"}}], radius=0.12)]},
                {"id": ids.take(), "name": "Blade", "components": [{"type": "SliceKnife"}]}]}


def enemy_root(kind_component, features):
    return [{"type": kind_component}, {"type": "EnemyStats"}, {"type": "EnemySlice"},
            {"type": "EnemyReaction"}] + features


PREFABS = {
    "Runner": lambda: build("runner", "Runner", enemy_root("EnemyDynamic", [
        {"type": "EnemyMover", "fields": {"moveSpeed": 3.5, "rotationSpeed": 10}}])),
    "Taunter": lambda: build("taunter", "Taunter", enemy_root("EnemyStatic", [])),
    "Hoverer": lambda: build("hoverer", "Hoverer", enemy_root("EnemyDynamic", [
        {"type": "EnemySaucerMover", "fields": {"moveSpeed": 3, "bounds": {"center": [0, 0.5, 0], "size": [7, 1, 2]}}}])),
    "Shielded": lambda: build("shielded", "Shielded", enemy_root("EnemyShielded", [])),
    "Shooter": lambda: build("shooter", "Shooter", enemy_root("EnemyShooter", [])),
    "Hostage": lambda: build("hostage", "Hostage", [
        {"type": "Victim", "fields": {"underThreat": True}}, {"type": "EnemySlice"}], hostage=True),
    "Shot": shot,
}


def main():
    check = "--check" in sys.argv[1:]
    os.makedirs(OUT, exist_ok=True)
    changed = 0
    for name, make in PREFABS.items():
        text = json.dumps(make(), indent=1) + "\n"
        path = os.path.join(OUT, name + ".json")
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            changed += 1
            if check:
                print(f"{path} would change")
                continue
            with open(path, "w") as f:
                f.write(text)
    if check:
        return 1 if changed else 0
    print(f"{changed} of {len(PREFABS)} enemy prefabs written")
    return 0


if __name__ == "__main__":
    sys.exit(main())
