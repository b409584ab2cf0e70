#!/usr/bin/env python3
"""Writes one small level per family of level objects (content/scenes/test/<family>.json, not in
the build list): the level flow, one block whose encounter holds the objects and the enemies
they are meant to kill, a backdrop for the taps to land on, the rider carrying the player, and
the camera rig. The block's nodes and trigger are written here; discrail-author then lays out
the connectors and the sampled path:

    tools/make_object_test_scenes.py && for f in content/scenes/test/*.json; do \\
        build/release/app/discrail-author $f generate-connectors create-path; done

Play one with `discrail --level-scene scenes/test/ropes.json`.
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes", "test")
LENGTH = 30  # the block's tile, along +Z from the block's origin
WIDTH = 16


def toon(color):
    return [{"shader": "Toon", "colors": {"_Color": color, "_OutlineColor": [0.1, 0.1, 0.15, 1]},
             "floats": {"_Outline": 0.04}}]


def enemy(kind, position, rotation=(0, 180, 0), **extra):
    """An enemy prefab instance, turned to face the rider."""
    node = {"prefab": f"prefabs/enemies/{kind}.json", "transform": {"position": list(position),
                                                                     "rotation": list(rotation)}}
    node.update(extra)
    return node


def health_label(obj_id, text_id, position):
    """The hits a shield has left, on a world-space canvas facing the camera."""
    return {"id": obj_id, "name": "Shield Health", "transform": {"position": list(position)},
            "children": [{"name": "Canvas", "transform": {"scale": [0.01, 0.01, 0.01]},
                          "components": [{"type": "RectTransform", "fields": {"sizeDelta": [120, 100]}},
                                         {"type": "Canvas", "fields": {"renderMode": "WorldSpace",
                                                                       "faceCamera": True, "pixelsPerUnit": 2}}],
                          "children": [{"id": obj_id + 1, "name": "Text", "components": [
                              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                   "sizeDelta": [0, 0]}},
                              {"type": "Text", "id": text_id, "fields": {
                                  "text": "3", "fontSize": 80, "alignment": "MiddleCenter",
                                  "color": "#1B2A49"}}]}]}]}


def obj(prefab, position, rotation=(0, 0, 0), **extra):
    node = {"prefab": f"prefabs/objects/{prefab}.json", "transform": {"position": list(position),
                                                                       "rotation": list(rotation)}}
    node.update(extra)
    return node


def level(encounter):
    """A one-block level whose encounter holds `encounter` (nodes placed at the trigger's block)."""
    block = {
        "name": "Block 1", "components": [{"type": "Block"}, {"type": "LevelBlock"}],
        "children": [
            {"name": "Tile", "tag": "Floor", "layer": 10, "transform": {"position": [0, -0.2, LENGTH / 2]},
             "components": [
                 {"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [WIDTH, 0.4, LENGTH],
                                                      "materials": toon([0.95, 0.75, 0.35, 1])}},
                 {"type": "BoxCollider", "fields": {"size": [WIDTH, 0.4, LENGTH]}}]},
            # Taps that pass every object land here, so the thrower has a point to aim at; a tap
            # at the top of the screen passes over it and throws nothing.
            {"name": "Backdrop", "tag": "Floor", "transform": {"position": [0, 5.5, LENGTH + 2]},
             "components": [
                 {"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [3 * WIDTH, 11, 0.4],
                                                      "materials": toon([0.55, 0.8, 0.95, 1])}},
                 {"type": "BoxCollider", "fields": {"size": [3 * WIDTH, 11, 0.4]}}]},
            {"name": "NodeStart", "transform": {"position": [0, 0, 1]},
             "components": [{"type": "Node", "fields": {"isTrigger": True}}]},
            {"name": "NodeEnd", "transform": {"position": [0, 0, LENGTH - 5]}, "components": [{"type": "Node"}]},
            {"name": "Trigger", "components": [{"type": "EnemiesTrigger"}], "children": encounter},
        ]}
    return {"objects": [
        {"name": "Flow", "components": [{"type": "LevelManager", "fields": {"autoStart": False}}]},
        {"name": "Sky", "components": [{"type": "RenderSettingsSetter", "fields": {
            "sky": True, "skyColor": [0.35, 0.6, 0.98, 1], "horizonColor": [1.0, 0.86, 0.78, 1],
            "fog": True, "fogFromHorizon": True, "fogStartDistance": 35, "fogEndDistance": 120}}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
        {"id": 100, "name": "Track", "components": [
            {"type": "Path", "fields": {"resolution": 10, "transitionHeight": 3}},
            {"type": "LevelGenerator"}],
         "children": [block]},
        {"id": 200, "name": "Rider", "components": [
            {"type": "PathFollower", "fields": {"path": 100, "moveSpeed": 8}},
            {"type": "PlayerPathControl", "fields": {"_pathFollower": 200}}],
         "children": [{"id": 210, "prefab": "prefabs/player/Player.json"}]},
        {"id": 300, "name": "Camera Rig", "transform": {"position": [0, 1.85, -0.4]},
         "components": [
             {"type": "VirtualCamera", "id": 301, "fields": {"follow": 200, "followOffset": [0, 1.85, -0.4],
                                                             "fixedEulerAngles": [10, 0, 0]}},
             {"type": "CameraTarget", "fields": {"virtualCamera": 301}}],
         "children": [
             {"name": "Main Camera", "tag": "MainCamera",
              "components": [
                  {"type": "Camera", "fields": {"fieldOfView": 60}},
                  {"type": "Animator", "fields": {"controller": "anim/controllers/camera.json"}},
                  {"type": "CameraAnimator"},
                  {"type": "CustomCamera"}]}]},
    ]}


# Each family: what stands in its encounter. Positions are in the block (the rider stops at z = 1).
FAMILIES = {
    # A gate crossed once: the disc thrown at the middle enemy comes out with two copies at ±30
    # degrees, one for each enemy standing on those lines (the copies start where the disc meets
    # the gate, a little before its plane).
    "gates": [
        obj("GateTrigger", (0, 0, 8)),
        enemy("Taunter", (0, 0, 18)),
        enemy("Taunter", (-3.9, 0, 14)),
        enemy("Taunter", (3.9, 0, 14)),
    ],
    # The wall behind the entry stops a straight throw; through the pair the disc goes on from the
    # exit, five units to the right, into the enemy standing behind it.
    "portals": [
        obj("PortalPair", (0, 0, 8)),
        obj("Wall", (0, 0, 12), overrides=[{"target": {"path": "", "component": "Wall"}, "fields": {"showAfter": 0}}]),
        enemy("Taunter", (5, 0, 16)),
    ],
    # Three enemies within the barrel's five units go down as ragdolls; the one at 6.5 stands.
    "barrels": [
        obj("Barrel", (0, 0, 11)),
        enemy("Taunter", (-2, 0, 12)),
        enemy("Taunter", (2, 0, 12)),
        enemy("Taunter", (0, 0, 14.5)),
        enemy("Taunter", (6.5, 0, 11)),
    ],
    # A weight hangs over an enemy; a disc through the rope drops it.
    "ropes": [
        obj("RopeWeight", (0, 0, 20)),
        enemy("Taunter", (0, 0, 20)),
        enemy("Taunter", (4, 0, 22)),
    ],
    # A shielded enemy: its shield takes three hits (the count shows above it), the fourth disc
    # gets through. The shield's collider hangs outside the enemy; its control carries it along.
    "shields": [
        enemy("Shielded", (0, 0, 12), id=400,
              components=[{"type": "ShieldControl", "fields": {"shieldHealth": 3, "shieldCollider": "500/10",
                                                                "healthText": 412}}],
              children=[health_label(410, 412, (0, 2.6, 0))]),
        obj("Shield", (0, 0, 12), id=500),
    ],
    # Doors at the far end open once the enemy is down (the barrel beside it does that); the wall
    # stands only from level 5 on; a fence stands by.
    "doors": [
        enemy("Taunter", (0, 0, 12)),
        obj("Barrel", (1.6, 0, 11)),
        obj("Doors", (0, 0, 22)),
        obj("Wall", (-4, 0, 16)),
        obj("Fence", (4, 0, 9)),
    ],
}


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, encounter in FAMILIES.items():
        path = os.path.join(ROOT, name + ".json")
        with open(path, "w") as f:
            f.write(json.dumps(level(encounter), indent=2) + "\n")
        print("wrote", os.path.relpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
