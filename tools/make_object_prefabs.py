#!/usr/bin/env python3
"""Writes the level objects' prefabs (content/prefabs/objects): multiplier gates, portal pairs,
explosive barrels and their debris, ropes with weights, shields, doors, walls, fences, keys and
locked doors, with their particles and sounds.

    tools/make_object_prefabs.py            # writes content/prefabs/objects
    tools/make_object_prefabs.py --check    # writes nothing; exits 1 when a file would change

Running it again over its own output changes nothing.
"""
import json
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "prefabs", "objects")


def toon(color, outline=0.02):
    return {"shader": "Toon", "colors": {"_Color": color, "_OutlineColor": "#1A1A1A"}, "floats": {"_Outline": outline}}


def mesh(kind, material, **dims):
    fields = {"kind": kind, "materials": [material]}
    fields.update(dims)
    return {"type": "PrimitiveMesh", "fields": fields}


def box_collider(size, trigger=False, center=None):
    fields = {"size": size}
    if trigger:
        fields["isTrigger"] = True
    if center:
        fields["center"] = center
    return {"type": "BoxCollider", "fields": fields}


def label(obj_id, text_id, text, position, size=(160, 100), font=90, color="#FFFFFF"):
    """A world-space label facing the camera, 0.01 units per canvas unit. The canvas lays out its
    own object, so it sits on a child of the placed holder."""
    return {"id": obj_id, "name": "Label", "transform": {"position": position},
            "children": [{"name": "Canvas", "transform": {"scale": [0.01, 0.01, 0.01]},
                          "components": [{"type": "RectTransform", "fields": {"sizeDelta": list(size)}},
                                         {"type": "Canvas", "fields": {"renderMode": "WorldSpace",
                                                                       "faceCamera": True, "pixelsPerUnit": 2}}],
                          "children": [{"name": "Text", "components": [
                              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                   "sizeDelta": [0, 0]}},
                              {"type": "Text", "id": text_id, "fields": {
                                  "text": text, "fontSize": font, "alignment": "MiddleCenter",
                                  "color": color}}]}]}]}


def burst(name, colors, count, speed, lifetime, size, sound=None, pitch=1.0, gravity=0.0, shape="Sphere"):
    """A one-shot particle burst that removes itself once played, with an optional sound."""
    comps = [{"type": "ParticleSystem", "fields": {
        "duration": 1, "looping": False, "playOnAwake": True, "startLifetime": lifetime, "startSpeed": speed,
        "startSize": size, "startColor": colors[0], "startColor2": colors[1], "gravityModifier": gravity,
        "drag": 1.5, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}], "shape": shape,
        "shapeRadius": 0.3, "simulationSpace": "World", "sizeOverLifetime": True, "sizeStart": 1, "sizeEnd": 0,
        "stopAction": "Destroy"}}]
    if sound:
        comps.append({"type": "AudioSource", "fields": {"clip": {"synth": sound}, "pitch": pitch,
                                                        "playOnAwake": True, "spatialBlend": 0.5}})
    return {"id": 1, "name": name, "components": comps}


def gate(tag, trigger):
    # The gate's plane is its XY plane; discs cross it along Z.
    frame = toon("#2E86DE")
    glow = {"shader": "Unlit", "colors": {"_Color": "#7FD3FF"}}
    return {
        "id": 1, "name": "Gate", "tag": tag,
        "components": [
            {"type": "DiscMultiplier", "id": 2, "fields": {
                "multiplier": 3, "multiplyText": 11, "collisionEffect": {"prefab": "prefabs/objects/GateBurst"}}},
            box_collider([2.4, 2.4, 0.3], trigger=trigger, center=[0, 1.2, 0])],
        "children": [
            {"name": "Pillar L", "transform": {"position": [-1.3, 1.25, 0]},
             "components": [mesh("Box", frame, size=[0.2, 2.5, 0.3])]},
            {"name": "Pillar R", "transform": {"position": [1.3, 1.25, 0]},
             "components": [mesh("Box", frame, size=[0.2, 2.5, 0.3])]},
            {"name": "Top", "transform": {"position": [0, 2.5, 0]},
             "components": [mesh("Box", frame, size=[2.8, 0.2, 0.3])]},
            {"name": "Sill", "transform": {"position": [0, 0.05, 0]},
             "components": [mesh("Box", glow, size=[2.4, 0.1, 0.3])]},
            label(10, 11, "X3", [0, 3.1, 0], font=80, color="#FFE14D"),
        ]}


def portal(obj_id, name, position, rotation, other_id, color):
    ring = {"shader": "Unlit", "colors": {"_Color": color}}
    inner = {"shader": "Unlit", "colors": {"_Color": "#1B0F2E"}}
    return {
        "id": obj_id, "name": name, "tag": "Misc",
        "transform": {"position": position, "rotation": rotation},
        "components": [{"type": "Portal", "id": obj_id + 1, "fields": {"otherPortal": other_id}},
                       box_collider([1.8, 1.8, 0.4], trigger=True, center=[0, 1.2, 0])],
        "children": [
            {"name": "Ring", "transform": {"position": [0, 1.2, 0], "rotation": [90, 0, 0]},
             "components": [mesh("Torus", ring, radius=1.0, minorRadius=0.12)]},
            {"name": "Inside", "transform": {"position": [0, 1.2, 0], "rotation": [90, 0, 0]},
             "components": [mesh("Cylinder", inner, radius=0.92, height=0.04)]},
            {"name": "Swirl", "transform": {"position": [0, 1.2, 0]},
             "components": [{"type": "ParticleSystem", "fields": {
                 "duration": 1, "looping": True, "playOnAwake": True, "startLifetime": 0.8, "startSpeed": 0.6,
                 "startSize": 0.15, "startColor": color, "startColor2": "#FFFFFF", "rateOverTime": 20,
                 "shape": "Sphere", "shapeRadius": 0.9, "sizeOverLifetime": True, "sizeStart": 1, "sizeEnd": 0}}]},
        ]}


def portal_pair():
    # Both face the same way: a disc leaves the exit going on the way it entered.
    return {"id": 1, "name": "Portals", "children": [
        portal(10, "Portal In", [0, 0, 0], [0, 0, 0], 21, "#B44CFF"),
        portal(20, "Portal Out", [5, 0, 0], [0, 0, 0], 11, "#FF8C2E")]}


def barrel():
    red = toon("#D83A2E", 0.025)
    band = toon("#F2C94C")
    return {
        "id": 1, "name": "Barrel", "tag": "Misc",
        "components": [
            {"type": "ExplosiveObject", "fields": {
                "explodingObject": {"prefab": "prefabs/objects/BarrelDebris"}, "radius": 5}},
            {"type": "CapsuleCollider", "fields": {"radius": 0.45, "height": 1.3, "center": [0, 0.65, 0]}}],
        "children": [
            {"name": "Body", "transform": {"position": [0, 0.65, 0]},
             "components": [mesh("Cylinder", red, radius=0.45, height=1.3)]},
            {"name": "Band", "transform": {"position": [0, 0.85, 0]},
             "components": [mesh("Cylinder", band, radius=0.47, height=0.12)]},
        ]}


def barrel_debris():
    # Eight staves round the barrel and a lid, each a loose body, with fire, smoke and a blast. The
    # pieces are light: the push they get is a one-step force of up to 10 along each axis.
    red = toon("#B8322A", 0.015)
    pieces, children = [], []
    for i in range(8):
        a = i * math.tau / 8
        pid = 10 + i
        pieces.append(pid)
        children.append({
            "id": pid, "name": f"Stave {i + 1}",
            "transform": {"position": [round(0.4 * math.sin(a), 4), 0.65, round(0.4 * math.cos(a), 4)],
                          "rotation": [0, round(math.degrees(a), 3), 0]},
            "components": [mesh("Box", red, size=[0.3, 1.2, 0.08]),
                           box_collider([0.3, 1.2, 0.08]),
                           {"type": "Rigidbody", "fields": {"mass": 0.05}}]})
    pieces.append(20)
    children.append({"id": 20, "name": "Lid", "transform": {"position": [0, 1.35, 0]},
                     "components": [mesh("Cylinder", toon("#F2C94C"), radius=0.42, height=0.08),
                                    box_collider([0.7, 0.08, 0.7]), {"type": "Rigidbody", "fields": {"mass": 0.05}}]})
    fire = burst("Fire", ["#FFD23F", "#FF5A1F"], 40, [4, 9], [0.4, 0.8], [0.4, 0.9], sound="blast")
    fire["id"] = 30
    fire["transform"] = {"position": [0, 0.7, 0]}
    smoke = burst("Smoke", ["#555555", "#999999"], 20, [1, 3], [0.8, 1.4], [0.8, 1.5], gravity=-0.1)
    smoke["id"] = 31
    smoke["transform"] = {"position": [0, 0.9, 0]}
    children += [fire, smoke]
    return {"id": 1, "name": "Barrel Debris",
            "components": [{"type": "ExplodingObject", "fields": {"brokenPieces": pieces}}],
            "children": children}


def rope_weight():
    wood = toon("#7A5230")
    iron = toon("#4A4F57", 0.03)
    return {
        "id": 1, "name": "Rope Weight", "components": [{"type": "RopeParent"}],
        "children": [
            {"id": 10, "name": "Hook", "transform": {"position": [0, 7, 0]},
             "components": [mesh("Box", wood, size=[0.6, 0.2, 0.6])]},
            {"id": 20, "name": "Ropes",
             "components": [{"type": "RopeSolver", "id": 21}, {"type": "RopeCollision", "fields": {"solver": 21}}],
             "children": [{"id": 30, "name": "Rope", "components": [
                 {"type": "Rope", "fields": {"startAnchor": 10, "endAnchor": 40, "resolution": 12, "mass": 1}},
                 {"type": "RopeConnector", "fields": {"ropeConnectedObject": 41}},
                 {"type": "RopeRenderer", "fields": {"width": 0.08, "color": "#6B4A2B"}}]}]},
            {"id": 40, "name": "Weight", "transform": {"position": [0, 4, 0]},
             "components": [
                 {"type": "Rigidbody", "fields": {"mass": 5, "useGravity": False, "constraints": 126}},
                 box_collider([0.9, 0.9, 0.9], center=[0, -0.45, 0]),
                 {"type": "RopeConnectedObject", "id": 41, "fields": {"finalMass": 500}}],
             "children": [
                 {"name": "Block", "transform": {"position": [0, -0.45, 0]},
                  "components": [mesh("Box", iron, size=[0.9, 0.9, 0.9])]},
                 {"name": "Crush Zone", "components": [box_collider([1.1, 1.2, 1.1], trigger=True,
                                                                    center=[0, -0.5, 0])]}]},
        ]}


def shield():
    plate = toon("#5DADE2", 0.02)
    rim = toon("#D5DBDB")
    return {
        "id": 1, "name": "Shield Holder",
        "children": [{"id": 10, "name": "Shield", "tag": "Floor", "transform": {"position": [0, 1.1, 0.55]},
                      "components": [{"type": "ShieldCollider"}, box_collider([1.1, 1.3, 0.12])],
                      "children": [
                          {"name": "Plate", "components": [mesh("Box", plate, size=[1.0, 1.2, 0.08])]},
                          {"name": "Rim", "transform": {"position": [0, 0.62, 0]},
                           "components": [mesh("Box", rim, size=[1.1, 0.1, 0.12])]}]}]}


def doors():
    wood = toon("#8E5B34")
    return {"id": 1, "name": "Doors",
            "components": [{"type": "DoorOpener", "fields": {"leftDoor": 10, "rightDoor": 20}}],
            "children": [
                {"id": 10, "name": "Left Door", "children": [
                    {"name": "Leaf", "transform": {"position": [-0.5, 1.25, 0]},
                     "components": [mesh("Box", wood, size=[1, 2.5, 0.15]), box_collider([1, 2.5, 0.15])]}]},
                {"id": 20, "name": "Right Door", "children": [
                    {"name": "Leaf", "transform": {"position": [0.5, 1.25, 0]},
                     "components": [mesh("Box", wood, size=[1, 2.5, 0.15]), box_collider([1, 2.5, 0.15])]}]}]}


def wall():
    return {"id": 1, "name": "Wall", "tag": "Floor", "transform": {},
            "components": [{"type": "Wall", "fields": {"showAfter": 5}},
                           mesh("Box", toon("#A6ACAF"), size=[4, 2, 0.3]),
                           box_collider([4, 2, 0.3])],
            "children": []}


def fence():
    post = toon("#C9A66B")
    kids = [{"name": f"Post {i + 1}", "transform": {"position": [-1.5 + i, 0.5, 0]},
             "components": [mesh("Box", post, size=[0.12, 1, 0.12])]} for i in range(4)]
    kids.append({"name": "Rail", "transform": {"position": [0, 0.75, 0]},
                 "components": [mesh("Box", post, size=[3.2, 0.1, 0.08])]})
    return {"id": 1, "name": "Fence", "tag": "Floor",
            "components": [{"type": "Fence"}, box_collider([3.2, 1, 0.2], center=[0, 0.5, 0])],
            "children": kids}


def key_model(gold):
    return [{"name": "Bow", "transform": {"rotation": [90, 0, 0]},
             "components": [mesh("Torus", gold, radius=0.12, minorRadius=0.03)]},
            {"name": "Shaft", "transform": {"position": [0.25, 0, 0]},
             "components": [mesh("Box", gold, size=[0.3, 0.04, 0.04])]},
            {"name": "Bit", "transform": {"position": [0.36, -0.05, 0]},
             "components": [mesh("Box", gold, size=[0.05, 0.1, 0.04])]}]


def key():
    """A key hanging along the ride, big enough to see from the stop, turning so it catches the eye.
    A disc through its sphere, or the rider's sensor, takes it; it then flies fast to the keys on
    top (layer 2: taps' rays pass through it, as through coins)."""
    gold = toon("#FFD23F", 0.02)
    return {"id": 1, "name": "Key", "layer": 2,
            "components": [{"type": "Key", "fields": {"moveSpeed": 40}},
                           {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.75}}],
            "children": [
                {"name": "Model", "transform": {"scale": [2.4, 2.4, 2.4]},
                 "components": [{"type": "AutoRotate", "fields": {"degreesPerSecond": [0, 120, 0]}}],
                 "children": [{"name": "Centre", "transform": {"position": [-0.18, 0, 0]},
                               "children": key_model(gold)}]}]}


def key_top():
    """A key in the row on top of the view, in front of the camera."""
    return {"id": 1, "name": "Key", "transform": {"scale": [0.35, 0.35, 0.35]},
            "components": [{"type": "Key", "fields": {"moveSpeed": 5}}],
            "children": [{"name": "Centre", "transform": {"position": [-0.18, 0, 0]},
                          "children": key_model(toon("#FFD23F", 0.01))}]}


def keys_holder():
    """Under the level's camera: the keys row sits high on the left of the view, below the level
    badge and clear of the score and the messages."""
    # The row centres itself on its holder (the keys root slides along x), so the holder is what
    # stands at the place.
    return {"id": 1, "name": "Keys Holder", "transform": {"position": [-0.34, 0.3, 1.6]},
            "components": [{"type": "KeysHolder", "fields": {
                "keysRoot": 10, "keyTopPrefab": {"prefab": "prefabs/objects/KeyTop"}, "keysSeparation": 0.22}}],
            "children": [{"id": 10, "name": "Keys Root"}]}


def broken_lock():
    return burst("Broken Lock", ["#F4C430", "#8A6D1F"], 14, [1.5, 3], [0.4, 0.7], [0.08, 0.15],
                 sound="tick", pitch=0.7, gravity=1.0)


def locked_door():
    """A gate across the rail: posts, a lintel and low walls out to the track's edges, and one door
    leaf hinged on the left post with a big padlock facing the rider. The lock is a "Misc" solid,
    so a disc that meets it counts a hit; the label over it shows the hits left once the rider
    waits there without a key."""
    wood = toon("#7A4A26")
    iron = toon("#3B3F46", 0.02)
    gold = toon("#FFD23F", 0.03)
    stone = toon("#B8B2A7")
    half = 1.3  # half the opening
    side = 5.0 - half - 0.15  # the low walls reach the track's edges (it is 10 wide)
    frame = [
        {"name": "Post L", "transform": {"position": [-half - 0.15, 1.5, 0]},
         "components": [mesh("Box", stone, size=[0.3, 3.0, 0.4]), box_collider([0.3, 3.0, 0.4])]},
        {"name": "Post R", "transform": {"position": [half + 0.15, 1.5, 0]},
         "components": [mesh("Box", stone, size=[0.3, 3.0, 0.4]), box_collider([0.3, 3.0, 0.4])]},
        {"name": "Lintel", "transform": {"position": [0, 3.15, 0]},
         "components": [mesh("Box", stone, size=[2 * half + 0.9, 0.3, 0.5])]},
        {"name": "Wall L", "transform": {"position": [-half - 0.3 - side / 2, 0.7, 0]},
         "components": [mesh("Box", stone, size=[side, 1.4, 0.3]), box_collider([side, 1.4, 0.3])]},
        {"name": "Wall R", "transform": {"position": [half + 0.3 + side / 2, 0.7, 0]},
         "components": [mesh("Box", stone, size=[side, 1.4, 0.3]), box_collider([side, 1.4, 0.3])]},
    ]
    leaf = [
        {"name": "Leaf", "transform": {"position": [half, 1.4, 0]},
         "components": [mesh("Box", wood, size=[2 * half, 2.8, 0.15]), box_collider([2 * half, 2.8, 0.15])]},
        {"name": "Band Top", "transform": {"position": [half, 2.3, -0.09]},
         "components": [mesh("Box", iron, size=[2 * half, 0.16, 0.04])]},
        {"name": "Band Bottom", "transform": {"position": [half, 0.5, -0.09]},
         "components": [mesh("Box", iron, size=[2 * half, 0.16, 0.04])]},
        {"id": 20, "name": "Lock", "tag": "Misc", "transform": {"position": [half, 1.35, -0.22]},
         "components": [{"type": "DoorLock"}, box_collider([0.8, 0.9, 0.3])],
         "children": [
             {"name": "Body", "components": [mesh("Box", gold, size=[0.55, 0.45, 0.2])]},
             {"name": "Shackle", "transform": {"position": [0, 0.25, 0], "rotation": [90, 0, 0]},
              "components": [mesh("Torus", iron, radius=0.17, minorRadius=0.045)]},
             {"name": "Keyhole", "transform": {"position": [0, -0.03, -0.105]},
              "components": [mesh("Box", iron, size=[0.07, 0.16, 0.02])]}]},
    ]
    return {"id": 1, "name": "Locked Door",
            "components": [{"type": "LockedDoor", "fields": {
                "door": 10, "lockMesh": 20, "brokenLockMesh": {"prefab": "prefabs/objects/BrokenLock"},
                "lockHits": 3, "hitsText": 32}}],
            "children": frame + [
                {"id": 10, "name": "Door", "transform": {"position": [-half, 0, 0]}, "children": leaf},
                label(30, 32, "3", [0, 2.6, -0.4], font=90, color="#FFFFFF")]}


PREFABS = {
    "GateSolid": gate("Floor", False),
    "GateTrigger": gate("Collectible", True),
    "GateBurst": burst("Gate Burst", ["#7FD3FF", "#FFE14D"], 24, [2, 5], [0.3, 0.6], [0.15, 0.3], sound="coin"),
    "PortalPair": portal_pair(),
    "Barrel": barrel(),
    "BarrelDebris": barrel_debris(),
    "RopeWeight": rope_weight(),
    "Shield": shield(),
    "Doors": doors(),
    "Wall": wall(),
    "Fence": fence(),
    "Key": key(),
    "KeyTop": key_top(),
    "KeysHolder": keys_holder(),
    "BrokenLock": broken_lock(),
    "LockedDoor": locked_door(),
}


def write(name, data, check):
    """Returns whether the file was (or, when checking, would be) changed."""
    path = os.path.join(ROOT, name + ".json")
    text = json.dumps(data, indent=2) + "\n"
    old = open(path).read() if os.path.exists(path) else None
    if old == text:
        return False
    if check:
        print("would change", os.path.relpath(path))
    else:
        with open(path, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(path))
    return True


def main():
    check = "--check" in sys.argv[1:]
    if not check:
        os.makedirs(ROOT, exist_ok=True)
    changed = [write(name, data, check) for name, data in PREFABS.items()]
    if check and any(changed):
        sys.exit(1)


if __name__ == "__main__":
    main()
