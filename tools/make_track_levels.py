#!/usr/bin/env python3
"""Writes the stand-in level scenes (content/scenes/levels/N.json): the level flow object, a track
of floor-tile blocks with empty encounters, the rider carrying the player (hand, disc thrower,
aim) and the camera rig. Only the authored parts are written here; discrail-author then lays out
each block's nodes and trigger, the connectors and the sampled path:

    tools/make_track_levels.py && tools/palette_levels.py && tools/decorate_levels.py && \
    for f in content/scenes/levels/*.json; do \
        build/release/app/discrail-author $f default-setup generate-connectors create-path; done

(tools/palette_levels.py puts the fixed colours written here on palette slots, and
tools/decorate_levels.py adds the clouds.)
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes", "levels")

TILE = [[0.95, 0.75, 0.35, 1], [0.55, 0.8, 0.95, 1], [0.75, 0.95, 0.6, 1], [0.95, 0.6, 0.8, 1]]
PILLAR = [0.95, 0.45, 0.45, 1]


def toon(color):
    return [{"shader": "Toon", "colors": {"_Color": color, "_OutlineColor": [0.1, 0.1, 0.15, 1]},
             "floats": {"_Outline": 0.04}}]


def block(index, z, y, length, turn, roll=0.0):
    pillars = []
    for side, x in (("L", -3.6), ("R", 3.6)):
        pillars.append({"name": f"Pillar {side}", "transform": {"position": [x, 1.2, length * 0.6]},
                        "components": [{"type": "PrimitiveMesh", "fields": {
                            "kind": "Cylinder", "radius": 0.35, "height": 2.4, "materials": toon(PILLAR)}}]})
    return {
        "name": f"Block {index + 1}",
        # A roll banks the block: its nodes take its up direction, so the rider leans with it.
        "transform": {"position": [turn, y, z], "rotation": [0, 0, roll]},
        "components": [{"type": "Block"}, {"type": "LevelBlock"}],
        "children": [
            {"name": "Tile", "transform": {"position": [0, -0.2, length / 2]},
             "components": [
                 {"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [6, 0.4, length],
                                                      "materials": toon(TILE[index % len(TILE)])}},
                 {"type": "BoxCollider", "fields": {"size": [6, 0.4, length]}}]},
        ] + pillars,
    }


def level(blocks):
    z = 0.0
    nodes = []
    for i, spec in enumerate(blocks):
        length, rise, shift = spec[:3]
        roll = spec[3] if len(spec) > 3 else 0.0
        nodes.append(block(i, z, rise, length, shift, roll))
        z += length + 6
    return {"objects": [
        {"name": "Flow", "components": [
            {"type": "LevelManager", "fields": {"autoStart": False,
                                                "masterCanvas": {"prefab": "prefabs/ui/LevelCanvas"}}},
            {"type": "LevelLoaderCreatives"},
            {"type": "LevelStatsTracker"}]},
        {"name": "Sky", "components": [{"type": "RenderSettingsSetter", "fields": {
            "sky": True, "skyColor": [0.35, 0.6, 0.98, 1], "horizonColor": [1.0, 0.86, 0.78, 1],
            "fog": True, "fogFromHorizon": True, "fogStartDistance": 25, "fogEndDistance": 90}}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]}, "components": [{"type": "Light"}]},
        {"id": 100, "name": "Track", "components": [
            {"type": "Path", "fields": {"resolution": 10, "transitionHeight": 3}},
            {"type": "LevelGenerator"}],
         "children": nodes},
        {"id": 200, "name": "Rider", "components": [
            {"type": "PathFollower", "fields": {"path": 100, "moveSpeed": 8}},
            {"type": "PlayerPathControl", "fields": {"_pathFollower": 200}}],
         # The player rides in first person: its throwing hand, disc thrower and aim.
         "children": [{"id": 210, "prefab": "prefabs/player/Player.json"}]},
        # The rig follows the rider; the camera below it plays the level's camera moves.
        {"id": 300, "name": "Camera Rig", "transform": {"position": [0, 1.85, -1.0]},
         "components": [
             # Rigidly behind the rider: the hand in view keeps its size whether the ride goes or stops.
             {"type": "VirtualCamera", "id": 301, "fields": {"follow": 200, "followOffset": [0, 1.85, -1.0],
                                                             "positionDamping": 0, "fixedEulerAngles": [10, 0, 0]}},
             {"type": "CameraTarget", "fields": {"virtualCamera": 301}}],
         "children": [
             {"name": "Main Camera", "tag": "MainCamera",
              "components": [
                  {"type": "Camera", "fields": {"fieldOfView": 60}},
                  {"type": "Animator", "fields": {"controller": "anim/controllers/camera.json"}},
                  {"type": "CameraAnimator"},
                  {"type": "CustomCamera"}]}]},
        # The skins shop, entered from the pre-game screen, and the gift box after a win.
        {"id": 900, "name": "Shop", "prefab": "prefabs/items/Shop.json"},
        {"id": 910, "name": "Gift Box", "prefab": "prefabs/items/GiftBox.json"},
    ]}


LEVELS = {
    "1": [(20, 0.0, 0.0), (24, 1.0, 0.0), (22, 0.0, 0.0)],
    "2": [(18, 0.0, 0.0), (22, 1.5, 1.0, -8.0), (20, 0.5, 2.0, 10.0), (24, 0.0, 1.0)],
    "3": [(24, 0.0, 0.0), (20, 2.0, -1.0), (26, 0.5, -2.0)],
}

if __name__ == "__main__":
    os.makedirs(ROOT, exist_ok=True)
    for name, blocks in LEVELS.items():
        path = os.path.join(ROOT, name + ".json")
        with open(path, "w") as f:
            f.write(json.dumps(level(blocks), indent=2) + "\n")
        print("wrote", os.path.relpath(path))
    sys.exit(0)
