#!/usr/bin/env python3
"""Writes the character content: figure files (proportions and colours), ragdoll files and the
character prefabs that put a figure, its ragdoll, its Animator controller and its slicer together.

    tools/make_characters.py            # writes content/figures, content/ragdolls, content/prefabs/characters

The controllers and clips come from tools/make_anim_clips.py (content/anim/controllers/<kind>.json).
Running it again over its own output changes nothing.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Colours: clothes per kind, a few skin tones.
SKIN = {"light": "#FFCCA6", "tan": "#D9A070", "dark": "#8C5A3C"}

FIGURES = {
    # kind: (overrides of the built-in proportions, clothes colour, skin)
    "runner": ({"name": "Runner", "legSpread": 0.1}, "#E84A3C", "light"),
    "taunter": ({"name": "Taunter", "chestRadius": 0.185, "waistRadius": 0.15, "upperArmRadius": 0.07},
                "#E8753C", "tan"),
    "hoverer": ({"name": "Hoverer", "height": 1.7}, "#8E4AE8", "light"),
    "shielded": ({"name": "Shielded", "height": 1.9, "chestRadius": 0.19, "hipsRadius": 0.17,
                  "upperArmRadius": 0.072, "upperLegRadius": 0.092}, "#3C6AE8", "dark"),
    "shooter": ({"name": "Shooter", "armSpread": 18}, "#2E9E5B", "tan"),
    "hostage": ({"name": "Hostage", "height": 1.65, "chestRadius": 0.16,
                 "skinBones": ["Neck", "Head", "Hand.L", "Hand.R", "LowerArm.L", "LowerArm.R"]},
                "#F2D23C", "light"),
}

# The throwing hand: the right arm alone, seen close up (finer surface).
ARM = ["Shoulder.R", "UpperArm.R", "LowerArm.R", "Hand.R"]
HANDS = {
    "hand_male": ({"name": "Hand Male", "upperArmRadius": 0.068, "lowerArmRadius": 0.058, "handRadius": 0.055},
                  "#3C6AE8", "tan"),
    "hand_female": ({"name": "Hand Female", "upperArmRadius": 0.056, "lowerArmRadius": 0.047, "handRadius": 0.045,
                     "handLength": 0.11}, "#E84A9E", "light"),
}


def capsule(bone, radius, mass, low, high, s1, s2, **extra):
    b = {"bone": bone, "shape": "Capsule", "radius": radius, "mass": mass,
         "lowTwist": low, "highTwist": high, "swing1": s1, "swing2": s2}
    b.update(extra)
    return b


def humanoid_ragdoll():
    bones = [
        {"bone": "Hips", "shape": "Box", "size": [0.32, 0.26, 0.22], "center": [0, 0.02, 0], "mass": 12},
        {"bone": "Chest", "shape": "Box", "size": [0.36, 0.3, 0.24], "center": [0, 0.1, 0], "mass": 12,
         "lowTwist": -15, "highTwist": 15, "swing1": 25, "swing2": 20},
        capsule("Head", 0.12, 4, -40, 40, 35, 35, height=0.3, center=[0, 0.12, 0.01]),
    ]
    for side in (".L", ".R"):
        bones += [
            capsule("UpperArm" + side, 0.06, 2.5, -60, 60, 80, 60),
            capsule("LowerArm" + side, 0.05, 1.8, -30, 30, 80, 10),
            capsule("UpperLeg" + side, 0.08, 7, -20, 20, 60, 30),
            capsule("LowerLeg" + side, 0.065, 4, -10, 10, 80, 5),
        ]
    return {"bones": bones, "headBone": "Head", "headVolumeRadius": 0.11, "headVolumeCenter": [0, 0.12, 0.01],
            "layer": 9, "tag": "Enemy", "drag": 0.3, "angularDrag": 0.3, "triggersWhileAnimated": True}


def hand_ragdoll():
    return {"bones": [capsule("UpperArm.R", 0.065, 2.5, -60, 60, 80, 60),
                      capsule("LowerArm.R", 0.055, 1.8, -30, 30, 80, 10)],
            "headBone": "", "layer": 0, "tag": "Player", "drag": 0.3, "angularDrag": 0.3,
            "triggersWhileAnimated": True}


def figure(overrides, clothes, skin):
    f = {"clothesColor": clothes, "skinColor": SKIN[skin], "cutColor": "#D92638"}
    f.update(overrides)
    return f


def prop(name, id_, shape, colour, position, rotation=None):
    transform = {"position": position}
    if rotation:
        transform["rotation"] = rotation
    fields = dict(shape)
    fields["materials"] = [{"shader": "Toon", "colors": {"_Color": colour}, "floats": {"_Outline": 0.015}}]
    return {"id": id_, "name": name, "transform": transform,
            "components": [{"type": "PrimitiveMesh", "fields": fields}]}


def character(kind, controller, ragdoll, children=()):
    return {
        "id": 1,
        "name": kind.replace("_", " ").title().replace(" ", ""),
        "tag": "Enemy" if ragdoll == "humanoid" else "Player",
        "components": [
            {"type": "Figure", "fields": {"figure": "figures/%s.json" % kind}},
            {"type": "Animator", "fields": {"controller": "anim/controllers/%s.json" % controller}},
            {"type": "Ragdoll", "fields": {"ragdoll": "ragdolls/%s.json" % ragdoll}},
            {"type": "FigureSlicer", "fields": {"asynchronously": True, "convertToRagdoll": True}},
            {"type": "RagdollSetter"},
        ],
        "children": list(children),
    }


def socketed(obj, socket):
    obj["components"].append({"type": "SocketAttachment", "fields": {"socket": socket}})
    return obj


HAND_R = "Hips/Spine/Chest/Shoulder.R/UpperArm.R/LowerArm.R/Hand.R"
HAND_L = "Hips/Spine/Chest/Shoulder.L/UpperArm.L/LowerArm.L/Hand.L"


def prefabs():
    out = {}
    out["runner"] = character("runner", "runner", "humanoid")
    out["taunter"] = character("taunter", "taunter", "humanoid")
    out["hoverer"] = character("hoverer", "hoverer", "humanoid", [
        prop("Board", 2, {"kind": "Cylinder", "radius": 0.45, "height": 0.06}, "#3CD2E8", [0, 0.03, 0])])
    out["shielded"] = character("shielded", "shielded", "humanoid", [
        socketed(prop("Shield", 2, {"kind": "Cylinder", "radius": 0.28, "height": 0.05}, "#B0B8C8", [0, -0.05, 0.08],
                      rotation=[90, 0, 0]), HAND_L)])
    out["shooter"] = character("shooter", "shooter", "humanoid", [
        socketed(prop("Weapon", 2, {"kind": "Box", "size": [0.06, 0.1, 0.32]}, "#30343C", [0, 0, 0.1]), HAND_R + "/HoldPoint")])
    out["hostage"] = character("hostage", "hostage", "humanoid")
    out["hand_male"] = character("hand_male", "hand", "hand")
    out["hand_female"] = character("hand_female", "hand", "hand")
    return out


def write(path, data):
    text = json.dumps(data, indent=2) + "\n"
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    old = None
    if os.path.exists(full):
        with open(full) as f:
            old = f.read()
    if old != text:
        with open(full, "w") as f:
            f.write(text)
        print("wrote", path)


def main():
    for kind, (overrides, clothes, skin) in FIGURES.items():
        write("figures/%s.json" % kind, figure(overrides, clothes, skin))
    for kind, (overrides, clothes, skin) in HANDS.items():
        f = figure(overrides, clothes, skin)
        f["bones"] = ARM
        f["cellSize"] = 0.03
        f["skinBones"] = ["Hand.R"]
        write("figures/%s.json" % kind, f)
    write("ragdolls/humanoid.json", humanoid_ragdoll())
    write("ragdolls/hand.json", hand_ragdoll())
    for kind, prefab in prefabs().items():
        write("prefabs/characters/%s.json" % kind, prefab)
    return 0


if __name__ == "__main__":
    sys.exit(main())
