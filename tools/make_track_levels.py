#!/usr/bin/env python3
"""The track of a level scene: the level flow object, a track of floor-tile blocks with empty
encounters, the rider carrying the player (hand, disc thrower, aim) and the camera rig. The level
generator (tools/make_levels.py) and the test-scene scripts build on `level()`; discrail-author
then lays out each block's nodes and trigger, the connectors and the sampled path.

Run on its own it writes the test track content/scenes/test/track.json, whose encounters are all
empty, for the tests of the ride and the level flow (not in the build list):

    tools/make_track_levels.py [--author build/release/app/discrail-author] [--check]
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")
OUT = os.path.join(CONTENT, "scenes", "test", "track.json")

TILE = [[0.95, 0.75, 0.35, 1], [0.55, 0.8, 0.95, 1], [0.75, 0.95, 0.6, 1], [0.95, 0.6, 0.8, 1]]
PILLAR = [0.95, 0.45, 0.45, 1]


def toon(color):
    return [{"shader": "Toon", "colors": {"_Color": color, "_OutlineColor": [0.1, 0.1, 0.15, 1]},
             "floats": {"_Outline": 0.04}}]


def block(index, z, y, length, turn, roll=0.0, width=6):
    pillars = []
    for side, x in (("L", -(width / 2 + 0.6)), ("R", width / 2 + 0.6)):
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
                 {"type": "PrimitiveMesh", "fields": {"kind": "Box", "size": [width, 0.4, length],
                                                      "materials": toon(TILE[index % len(TILE)])}},
                 {"type": "BoxCollider", "fields": {"size": [width, 0.4, length]}}]},
        ] + pillars,
    }


def level(blocks, width=6, gap=6):
    """The level document over `blocks`, each (length, rise, shift[, roll]): the tile's length along
    +z, its height, its sideways offset and its bank in degrees. `gap` is the run between tiles."""
    z = 0.0
    nodes = []
    for i, spec in enumerate(blocks):
        length, rise, shift = spec[:3]
        roll = spec[3] if len(spec) > 3 else 0.0
        nodes.append(block(i, z, rise, length, shift, roll, width))
        z += length + gap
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


# The test track: every encounter empty, so a ride with one tap goes from the start to the end.
# It rises, shifts sideways and banks both ways, so the ride meets every kind of connector.
TRACK = [(18, 0.0, 0.0), (22, 1.5, 1.0, -8.0), (20, 0.5, 2.0, 10.0), (24, 0.0, 1.0)]


def author(tool, path, *commands):
    r = subprocess.run([tool, path, *commands], capture_output=True, text=True)
    if r.returncode not in (0, 1):
        sys.exit(f"discrail-author {' '.join(commands)}: {r.stderr.strip() or r.stdout.strip()}")


def main():
    args = sys.argv[1:]
    check = "--check" in args
    tool = os.path.join(HERE, "..", "build", "release", "app", "discrail-author")
    if "--author" in args:
        tool = args[args.index("--author") + 1]
    with tempfile.TemporaryDirectory(dir=os.path.join(CONTENT, "scenes")) as tmp:
        path = os.path.join(tmp, "track.json")
        with open(path, "w") as f:
            f.write(json.dumps(level(TRACK), indent=2) + "\n")
        author(tool, path, "default-setup", "generate-connectors", "create-path")
        with open(path) as f:
            text = f.read()
    old = open(OUT).read() if os.path.exists(OUT) else None
    if check:
        if old != text:
            print(f"{OUT} would change")
            return 1
        return 0
    if old != text:
        with open(OUT, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
