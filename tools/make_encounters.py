#!/usr/bin/env python3
"""Writes the encounter test level (content/scenes/test/encounters.json): a track of five blocks
whose encounters hold every enemy kind, mixed, and hostages, one threatened by a shooter.

    tools/make_encounters.py [--author build/release/app/discrail-author] [--check]

The track comes from tools/make_track_levels.py; discrail-author lays out its nodes, triggers and
path, then the encounters are put below the triggers and the authoring tool checks every enemy. The scene is not in the
build list: `discrail --level-scene scenes/test/encounters.json` plays it. A shooter aimed at a
hostage takes the hostage of its encounter when it starts. Over its own output it
changes nothing.
"""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_track_levels  # noqa: E402

CONTENT = os.path.join(HERE, "..", "content")
OUT = os.path.join(CONTENT, "scenes", "test", "encounters.json")

BLOCKS = [(28, 0.0, 0.0), (30, 0.0, 0.0), (30, 0.5, 0.0), (30, 0.0, 0.0), (30, 0.0, 0.0)]

# Per block: (prefab, position relative to the block's start, yaw, overrides of the root's fields).
# The rider stops one unit into each block, looking down +z.
ENCOUNTERS = [
    [("Taunter", (-2.2, 0, 15), 180, None), ("Runner", (0.5, 0, 17), 180, None),
     ("Taunter", (2.4, 0, 14), 180, None)],
    [("Shooter", (1.8, 0, 20), 180, None), ("Hoverer", (-1.5, 1.2, 14), 180, None)],
    [("Hostage", (-1.6, 0, 12), 180, None), ("Shielded", (1.5, 0, 13), 180, None),
     ("Shooter", (-1.0, 0, 20), 180, {"shootTarget": "Victim", "shootableSpeed": 3})],
    [("Runner", (-1.8, 0, 19), 180, None), ("Runner", (1.8, 0, 21), 180, None),
     ("Hoverer", (0, 1.4, 15), 180, None), ("Hostage", (2.6, 0, 9), 200, None)],
    [("Taunter", (0, 0, 14), 180, None), ("Shielded", (-2.2, 0, 16), 180, None),
     ("Shooter", (2.2, 0, 19), 180, None)],
]


def author(tool, path, *commands):
    r = subprocess.run([tool, path, *commands], capture_output=True, text=True)
    if r.returncode not in (0, 1):
        sys.exit(f"discrail-author {' '.join(commands)}: {r.stderr.strip() or r.stdout.strip()}")


def enemy_node(prefab, pos, yaw, fields, index):
    node = {"prefab": f"prefabs/enemies/{prefab}.json", "name": f"{prefab} {index}",
            "transform": {"position": list(pos), "rotation": [0, yaw, 0]}}
    if fields:
        kind = "EnemyShooter" if prefab == "Shooter" else "Enemy"
        node["overrides"] = [{"target": {"path": "", "component": kind}, "fields": fields}]
    return node


def place_encounters(doc):
    track = next(o for o in doc["objects"] if o.get("name") == "Track")
    blocks = [b for b in track["children"] if b.get("name", "").startswith("Block")]
    for block, encounter in zip(blocks, ENCOUNTERS):
        trigger = next(c for c in block["children"] if c.get("name") == "Trigger")
        trigger["children"] = [enemy_node(*e, i + 1) for i, e in enumerate(encounter)]


def build(tool):
    doc = make_track_levels.level(BLOCKS)
    with tempfile.TemporaryDirectory(dir=os.path.join(CONTENT, "scenes")) as tmp:
        path = os.path.join(tmp, "encounters.json")
        with open(path, "w") as f:
            json.dump(doc, f, indent=2)
        author(tool, path, "default-setup", "generate-connectors", "create-path")
        with open(path) as f:
            doc = json.load(f)
        place_encounters(doc)
        with open(path, "w") as f:
            json.dump(doc, f, indent=2)
        author(tool, path, "enemy-check")
        with open(path) as f:
            return f.read()


def main():
    args = sys.argv[1:]
    check = "--check" in args
    tool = os.path.join(HERE, "..", "build", "release", "app", "discrail-author")
    if "--author" in args:
        tool = args[args.index("--author") + 1]
    text = build(tool)
    old = open(OUT).read() if os.path.exists(OUT) else None
    if check:
        if old != text:
            print(f"{OUT} would change")
            return 1
        return 0
    if old != text:
        os.makedirs(os.path.dirname(OUT), exist_ok=True)
        with open(OUT, "w") as f:
            f.write(text)
        print("wrote", os.path.relpath(OUT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
