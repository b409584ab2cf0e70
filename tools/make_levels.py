#!/usr/bin/env python3
"""Writes the level scenes content/scenes/levels/N.json from the level records content/levels/N.json.

A record is the readable description of one level: its scene name, its number of platforms
(blocks), how many enemies of each kind and hostages it holds (`npc`), which level-object kinds it
uses (`features`), its palette, whether it shows the tap hint, and its blocks, each with the track
shape and the encounter placed on it: enemies, hostages and level objects with their positions.
Positions are in the block, in world units: the rider stops at z = 1 looking down +z, x runs to its
right. The counts and kinds are checked against the encounters here and, on the written scene,
by `discrail-author SCENE level-check:RECORD`, so a record and its level cannot drift apart.

    tools/make_levels.py [--author build/release/app/discrail-author] [--check] [N ...]

Each scene is built from the track of tools/make_track_levels.py (tiles, rider, camera rig, flow),
laid out by discrail-author (nodes, triggers, connectors, sampled path), filled with the
encounters, put on palette slots by tools/palette_levels.py with the level's own palette, given
clouds by tools/decorate_levels.py, and checked by discrail-author (enemy set-up, the record).
It also writes the build list (content/build.json) for the levels it finds, and the boot scene's
index of the main scene that follows them.
Rerun over its own output it changes nothing; --check writes nothing and exits 1 when a scene
would change.

Encounter entries:
    {"enemy": "Runner", "at": [x, y, z], "yaw": 180}    Taunter, Runner, Hoverer, Shielded, Shooter,
                                                        Hostage; yaw 180 (facing the rider) if left out
        "shoots": "Player" | "Hostage"                  a Shooter's target (Player if left out)
        "shotSpeed", "repeatAfter", "firstShotAfter"    a Shooter's shot speed and timing
        "moveSpeed"                                     a Runner's speed
        "shield": 3                                     a Shielded enemy's shield: the hits it takes
    {"object": "Barrel", "at": [x, y, z], "yaw": 0}     a prefab of prefabs/objects
        "showAfter": 1                                  a Wall: the first level it stands in
        "exit": [x, y, z], "exitYaw": -90               a PortalPair: its exit, from its entry
    {"object": "Key", "at": [x, y, z]}                  a key hanging there: a disc that hits it, or
                                                        the rider passing, takes it to the keys on top
    {"object": "LockedDoor", "at": [0, 0, z]}           a gate across the rail that holds the rider
                                                        until a key it brings, or three disc hits on
                                                        its lock, breaks the lock
    {"prefab": "prefabs/.../X.json", "at": [x, y, z]}   anything else (pickups, props)

A level's own numbers, merged over content/settings/GameConfig.json into
content/settings/levels/N.json, which the level scene names (LevelConfigs); a level without them
plays with the game's defaults:
    "settings": {"playerVariables": {"normalKillScore": 15}}

A block's coins, picked up by the rider as it rides on from the stop once the encounter is won:
    "coins": {"count": 5, "from": 4, "to": 10, "shape": "wave"}
        count coins from z = from to z = to on the rail, "line" along it, "wave" swaying across
        it, "left" or "right" bowing out to that side; laid out by discrail-author gems-generate.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import decorate_levels  # noqa: E402
import make_characters  # noqa: E402
import make_palettes  # noqa: E402
import make_track_levels  # noqa: E402
import palette_levels  # noqa: E402

CONTENT = os.path.join(HERE, "..", "content")
RECORDS = os.path.join(CONTENT, "levels")
SCENES = os.path.join(CONTENT, "scenes", "levels")
GAME_CONFIG = os.path.join(CONTENT, "settings", "GameConfig.json")
LEVEL_SETTINGS = os.path.join(CONTENT, "settings", "levels")

ENEMIES = ["Taunter", "Runner", "Hoverer", "Shielded", "Shooter", "Hostage"]
OBJECTS = ["GateTrigger", "GateSolid", "PortalPair", "Barrel", "RopeWeight", "Doors", "Wall", "Fence",
           "LockedDoor", "Key"]
NPC = ["staticEnemies", "movingEnemies", "shootingPlayerEnemies", "shootingVictimEnemies", "shieldEnemies",
       "jetpackEnemies", "victims"]
FEATURES = {"hasMultiplier": ("GateTrigger", "GateSolid"), "hasBarrel": ("Barrel",), "hasFence": ("Fence",),
            "hasRope": ("RopeWeight",), "hasPortal": ("PortalPair",)}
TRACK_WIDTH = 10  # wide enough for an encounter, and the pillars at the far end frame the view
MIN_ENCOUNTERS, MAX_ENCOUNTERS = 3, 6
COIN_SHAPES = {  # the sideways sway of a trail (keys of its curve) and how far it reaches
    "line": ([[0, 0, 0, 0], [1, 0, 0, 0]], 0.0),
    "wave": ([[0, 0, 0, 0], [0.25, 1, 0, 0], [0.75, -1, 0, 0], [1, 0, 0, 0]], 0.8),
    "left": ([[0, 0, 0, 0], [0.5, -1, 0, 0], [1, 0, 0, 0]], 1.0),
    "right": ([[0, 0, 0, 0], [0.5, 1, 0, 0], [1, 0, 0, 0]], 1.0),
}
COIN_PREFAB = "prefabs/pickups/Coin.json"
COIN_HEIGHT = 0.45  # where the rider's pick-up sensor meets them, below the view as they are taken
MIN_COINS, MAX_COINS = 2, 12
STOP_Z, END_PADDING = 1, 5  # the rider stops at z = 1 and leaves the block's rail 5 short of its end
# How far (CIE76 distance in Lab) an enemy's clothes must stand from the floor tiles it stands on.
MIN_FLOOR_DISTANCE = 25
SHIELD_IDS = 5000  # scene ids of the shield parts; the authoring tool numbers everything else above


class RecordError(Exception):
    pass


def npc_key(entry):
    kind = entry["enemy"]
    if kind == "Shooter":
        return "shootingVictimEnemies" if entry.get("shoots", "Player") == "Hostage" else "shootingPlayerEnemies"
    return {"Taunter": "staticEnemies", "Runner": "movingEnemies", "Hoverer": "jetpackEnemies",
            "Shielded": "shieldEnemies", "Hostage": "victims"}[kind]


def check_record(name, rec):
    """Raises RecordError naming the record and the field when the record does not hold together."""
    where = f"content/levels/{name}.json"

    def fail(pointer, what):
        raise RecordError(f"{where}: {pointer}: {what}")

    if rec.get("sceneName") != name:
        fail("/sceneName", f"expected \"{name}\", the file's own name")
    blocks = rec.get("blocks")
    if not isinstance(blocks, list) or not MIN_ENCOUNTERS <= len(blocks) <= MAX_ENCOUNTERS:
        fail("/blocks", f"expected {MIN_ENCOUNTERS} to {MAX_ENCOUNTERS} blocks, one encounter each")
    if rec.get("platforms") != len(blocks):
        fail("/platforms", f"expected {len(blocks)}, the number of blocks")
    if rec.get("palette") not in make_palettes.PALETTES:
        fail("/palette", "expected one of " + ", ".join(make_palettes.PALETTES))
    counts = dict.fromkeys(NPC, 0)
    used = set()
    for b, block in enumerate(blocks):
        encounter = block.get("encounter", [])
        if not encounter:
            fail(f"/blocks/{b}/encounter", "expected at least one enemy")
        for e, entry in enumerate(encounter):
            at = f"/blocks/{b}/encounter/{e}"
            if not (isinstance(entry.get("at"), list) and len(entry["at"]) == 3):
                fail(at + "/at", "expected a position [x, y, z]")
            if "enemy" in entry:
                if entry["enemy"] not in ENEMIES:
                    fail(at + "/enemy", "expected one of " + ", ".join(ENEMIES))
                if entry.get("shoots", "Player") not in ("Player", "Hostage"):
                    fail(at + "/shoots", "expected \"Player\" or \"Hostage\"")
                if entry.get("shoots") == "Hostage" and not any(x.get("enemy") == "Hostage" for x in encounter):
                    fail(at + "/shoots", "a shot at a hostage needs a hostage in the same encounter")
                counts[npc_key(entry)] += 1
            elif "object" in entry:
                if entry["object"] not in OBJECTS:
                    fail(at + "/object", "expected one of " + ", ".join(OBJECTS))
                used.add(entry["object"])
            elif "prefab" not in entry:
                fail(at, "expected an \"enemy\", an \"object\" or a \"prefab\"")
        if all(x.get("enemy") in (None, "Hostage") for x in encounter):
            fail(f"/blocks/{b}/encounter", "expected at least one enemy besides the hostages")
        if "coins" in block:
            check_coins(f"/blocks/{b}/coins", block, fail)
    # A locked door is opened by a key taken before it; without one it costs the player throws.
    keys = 0
    for b, block in enumerate(blocks):
        for e, entry in enumerate(block["encounter"]):
            if entry.get("object") == "LockedDoor":
                if keys == 0:
                    fail(f"/blocks/{b}/encounter/{e}", "expected a Key in an encounter before the LockedDoor")
                if abs(entry["at"][0]) > 0.01:
                    fail(f"/blocks/{b}/encounter/{e}/at", "expected x = 0: a LockedDoor stands across the rail")
                keys -= 1
        keys += sum(1 for entry in block["encounter"] if entry.get("object") == "Key")
    # An enemy whose clothes melt into the floor is hard to find on a phone.
    for kind in sorted({e["enemy"] for b in blocks for e in b["encounter"] if "enemy" in e}):
        if floor_distance(kind, rec["palette"]) < MIN_FLOOR_DISTANCE:
            fail("/palette", f"expected floor tiles that a {kind} stands off (colour distance "
                             f"{floor_distance(kind, rec['palette']):.0f}, at least {MIN_FLOOR_DISTANCE})")
    for key in NPC:
        if rec.get("npc", {}).get(key) != counts[key]:
            fail(f"/npc/{key}", f"expected {counts[key]}, as the encounters hold")
    for key, kinds in FEATURES.items():
        if rec.get("features", {}).get(key) is not any(k in used for k in kinds):
            fail(f"/features/{key}", f"expected {str(any(k in used for k in kinds)).lower()}, as the encounters hold")
    check_settings(rec, fail)


def check_settings(rec, fail):
    """A level's own numbers name only fields the game's GameConfig has, with values of their kind."""
    if "settings" not in rec:
        return
    own, defaults = rec["settings"], load(GAME_CONFIG)
    if not isinstance(own, dict) or not own:
        fail("/settings", "expected sections of GameConfig: " + ", ".join(defaults))
    for section, fields in own.items():
        if section not in defaults:
            fail(f"/settings/{section}", "expected one of " + ", ".join(defaults))
        if not isinstance(fields, dict) or not fields:
            fail(f"/settings/{section}", "expected fields of " + section)
        for key, value in fields.items():
            if key not in defaults[section]:
                fail(f"/settings/{section}/{key}", f"expected a field of {section}")
            kind = type(defaults[section][key])
            same = isinstance(value, bool) if kind is bool else \
                isinstance(value, (int, float)) and not isinstance(value, bool)
            if not same or (kind is int and not isinstance(value, int)):
                fail(f"/settings/{section}/{key}", f"expected {kind.__name__}, as in GameConfig")


def level_settings(name, rec):
    """The path and text of the level's own GameConfig, or None when it plays with the defaults."""
    if "settings" not in rec:
        return None
    doc = load(GAME_CONFIG)
    for section, fields in rec["settings"].items():
        doc[section].update(fields)
    return os.path.join(LEVEL_SETTINGS, name + ".json"), json.dumps(doc, indent=2) + "\n"


def lab(hex_colour):
    def lin(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in make_palettes.rgba(hex_colour)[:3])
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def floor_distance(kind, palette):
    """How far the clothes of `kind` stand from the nearer of the palette's two tile shades."""
    clothes = lab(make_characters.FIGURES[kind.lower()][1])
    tiles = make_palettes.PALETTES[palette][make_palettes.SLOTS.index("Ground"):][:2]
    return min(sum((a - b) ** 2 for a, b in zip(clothes, lab(t))) ** 0.5 for t in tiles)


def check_coins(at, block, fail):
    coins = block["coins"]
    if not isinstance(coins, dict):
        fail(at, "expected {\"count\", \"from\", \"to\", \"shape\"}")
    for key in coins:
        if key not in ("count", "from", "to", "shape"):
            fail(f"{at}/{key}", "expected one of count, from, to, shape")
    count = coins.get("count")
    if not isinstance(count, int) or isinstance(count, bool) or not MIN_COINS <= count <= MAX_COINS:
        fail(at + "/count", f"expected a whole number from {MIN_COINS} to {MAX_COINS}")
    if coins.get("shape", "line") not in COIN_SHAPES:
        fail(at + "/shape", "expected one of " + ", ".join(COIN_SHAPES))
    start, end = coins.get("from"), coins.get("to")
    last = block["length"] - END_PADDING
    for key, z in (("from", start), ("to", end)):
        if not isinstance(z, (int, float)) or isinstance(z, bool) or not STOP_Z < z <= last:
            fail(f"{at}/{key}", f"expected a z past the stop ({STOP_Z}) and on the rail (up to {last})")
    if end <= start:
        fail(at + "/to", f"expected more than \"from\" ({start})")
    # A coin inside a door or a wall across the rail would never be reached.
    for e, entry in enumerate(block["encounter"]):
        x, _, z = entry["at"]
        if "object" in entry and abs(x) < 2 and start - 1 <= z <= end + 1:
            fail(f"{at}", f"expected the trail clear of /encounter/{e} ({entry['object']}) on the rail")


def coin_trail(index, coins):
    """A GemGenerator whose trail discrail-author gems-generate fills with coins."""
    keys, sway = COIN_SHAPES[coins.get("shape", "line")]
    return {"name": f"Coins {index + 1}", "transform": {"position": [0, COIN_HEIGHT, coins["from"]]},
            "components": [{"type": "GemGenerator", "fields": {
                "numCurrency": coins["count"] - 1, "zSpread": coins["to"] - coins["from"], "xSpreadFactor": sway,
                "curve": {"keys": keys}, "currencyPrefab": {"prefab": COIN_PREFAB[:-len(".json")]}}}]}


def coins_as_prefabs(path):
    """gems-generate writes each coin out in full; the scene keeps them as instances of the coin
    prefab instead, so they look and behave as the prefab does (materials included) and the scene
    stays small. Ids and places are the ones the tool gave."""
    doc = palette_levels.load_json(path)

    def walk(obj):
        kids = obj.get("children", [])
        if any(c.get("type") == "GemGenerator" for c in obj.get("components", [])):
            for i, kid in enumerate(kids):
                if any(c.get("type") == "CurrencyTag" for c in kid.get("components", [])):
                    kids[i] = {"id": kid["id"], "name": kid["name"], "prefab": COIN_PREFAB,
                               "transform": {"position": kid["transform"]["position"]}}
        for kid in kids:
            walk(kid)
    for obj in doc["objects"]:
        walk(obj)
    palette_levels.write_json(path, doc)


def transform(entry, default_yaw):
    return {"position": list(entry["at"]), "rotation": [0, entry.get("yaw", default_yaw), 0]}


def override(component, fields):
    return {"target": {"path": "", "component": component}, "fields": fields}


def shield_label(obj_id, text_id, health):
    """The hits a shield has left, on a world-space canvas above its enemy, facing the camera."""
    return {"id": obj_id, "name": "Shield Health", "transform": {"position": [0, 2.6, 0]},
            "children": [{"name": "Canvas", "transform": {"scale": [0.01, 0.01, 0.01]},
                          "components": [{"type": "RectTransform", "fields": {"sizeDelta": [120, 100]}},
                                         {"type": "Canvas", "fields": {"renderMode": "WorldSpace",
                                                                       "faceCamera": True, "pixelsPerUnit": 2}}],
                          "children": [{"id": obj_id + 1, "name": "Text", "components": [
                              {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                   "sizeDelta": [0, 0]}},
                              {"type": "Text", "id": text_id, "fields": {
                                  "text": str(health), "fontSize": 80, "alignment": "MiddleCenter",
                                  "color": "#1B2A49"}}]}]}]}


def encounter_nodes(encounter, shields):
    """The scene nodes of one encounter; `shields` numbers the shields across the level."""
    nodes = []
    count = {}
    for entry in encounter:
        if "enemy" in entry:
            kind = entry["enemy"]
            count[kind] = count.get(kind, 0) + 1
            node = {"prefab": f"prefabs/enemies/{kind}.json", "name": f"{kind} {count[kind]}",
                    "transform": transform(entry, 180)}
            overrides = []
            if kind == "Shooter":
                fields = {}
                if entry.get("shoots") == "Hostage":
                    fields["shootTarget"] = "Victim"
                for key, field in (("shotSpeed", "shootableSpeed"), ("repeatAfter", "repeatAfter"),
                                   ("firstShotAfter", "shootAfterActivation")):
                    if key in entry:
                        fields[field] = entry[key]
                if fields:
                    overrides.append(override("EnemyShooter", fields))
            if kind == "Runner" and "moveSpeed" in entry:
                overrides.append(override("EnemyMover", {"moveSpeed": entry["moveSpeed"]}))
            if overrides:
                node["overrides"] = overrides
            nodes.append(node)
            if kind == "Shielded" and entry.get("shield"):
                # The shield stands beside its enemy in the encounter; the control carries it along.
                base = SHIELD_IDS + 20 * shields[0]
                shields[0] += 1
                node["id"] = base
                node["components"] = [{"type": "ShieldControl", "fields": {
                    "shieldHealth": entry["shield"], "shieldCollider": f"{base + 10}/10", "healthText": base + 3}}]
                node["children"] = [shield_label(base + 1, base + 3, entry["shield"])]
                nodes.append({"prefab": "prefabs/objects/Shield.json", "name": f"Shield {shields[0]}",
                              "id": base + 10, "transform": transform(entry, 0)})
        elif "object" in entry:
            kind = entry["object"]
            count[kind] = count.get(kind, 0) + 1
            node = {"prefab": f"prefabs/objects/{kind}.json", "name": f"{kind} {count[kind]}",
                    "transform": transform(entry, 0)}
            if kind == "Wall":
                node["overrides"] = [override("Wall", {"showAfter": entry.get("showAfter", 0)})]
            if kind == "PortalPair" and "exit" in entry:
                # The exit stands where the record says, turned: a disc leaves it turned the same way.
                node["overrides"] = [{"target": {"path": "Portal Out"}, "transform": {
                    "position": list(entry["exit"]), "rotation": [0, entry.get("exitYaw", 0), 0]}}]
            nodes.append(node)
        else:
            nodes.append({"prefab": entry["prefab"], "transform": transform(entry, 0)})
    return nodes


def tap_catcher(length):
    """An unseen surface at the far end of a block for the thrower's ray to land on. A tap finds
    its aim point where the ray first meets a collider, and the ray passes through enemies, shots
    and the sky; a tap on an enemy standing against the sky would otherwise throw nothing. It is a
    trigger with no tag, so discs, shots and pieces go through it untouched."""
    return {"name": "Tap Catcher", "transform": {"position": [0, 6, length + 0.5]},
            "components": [{"type": "BoxCollider", "fields": {"size": [60, 20, 0.2], "isTrigger": True}}]}


def author(tool, path, *commands):
    r = subprocess.run([tool, path, *commands], capture_output=True, text=True)
    if r.returncode not in (0, 1):
        sys.exit(f"discrail-author {' '.join(commands)}: {r.stderr.strip() or r.stdout.strip()}")


def load(path):
    with open(path) as f:
        return json.load(f)


def save(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)


def build(tool, name, rec, tmp):
    blocks = [(b["length"], b.get("rise", 0.0), b.get("shift", 0.0), b.get("roll", 0.0)) for b in rec["blocks"]]
    doc = make_track_levels.level(blocks, width=TRACK_WIDTH)
    if any(e.get("object") in ("Key", "LockedDoor") for b in rec["blocks"] for e in b["encounter"]):
        # The keys the rider holds show in a row at the top of the view.
        rig = next(o for o in doc["objects"] if o.get("name") == "Camera Rig")
        camera = next(c for c in rig["children"] if c.get("name") == "Main Camera")
        camera.setdefault("children", []).append({"prefab": "prefabs/objects/KeysHolder.json"})
    flow = next(o for o in doc["objects"] if o.get("name") == "Flow")
    if rec.get("tapHint"):
        flow["components"].append({"type": "TapHint"})
    if "settings" in rec:
        flow["components"].append({"type": "LevelConfigs", "fields": {"gameConfig": f"settings/levels/{name}"}})
    path = os.path.join(tmp, name + ".json")
    save(path, doc)
    author(tool, path, "default-setup", "generate-connectors", "create-path")

    doc = load(path)
    track = next(o for o in doc["objects"] if o.get("name") == "Track")
    scene_blocks = [b for b in track["children"] if b.get("name", "").startswith("Block")]
    shields = [0]
    for b, (block, spec) in enumerate(zip(scene_blocks, rec["blocks"])):
        trigger = next(c for c in block["children"] if c.get("name") == "Trigger")
        trigger["children"] = encounter_nodes(spec["encounter"], shields)
        block["children"].append(tap_catcher(spec["length"]))
        if "coins" in spec:
            # The encounter's own: its reward for the ride on, in its own colours.
            trigger["children"].append(coin_trail(b, spec["coins"]))
    save(path, doc)

    palette_levels.convert(path)
    doc = palette_levels.load_json(path)
    for obj in doc["objects"]:
        for c in obj.get("components", []):
            if c.get("type") == "RandomPalettePicker":
                c["fields"]["palettes"] = [f"palettes/{rec['palette']}"]
    palette_levels.write_json(path, doc)
    decorate_levels.decorate(path)
    if any("coins" in b for b in rec["blocks"]):
        author(tool, path, "gems-generate")
        coins_as_prefabs(path)
    author(tool, path, "generate-connectors", "create-path", "enemy-check",
           "level-check:" + os.path.join(RECORDS, name + ".json"))
    with open(path) as f:
        return f.read()


def build_list_files(count):
    """The build list (boot, the level scenes "1".."N" at indices 1..N, main, interface) and the boot
    scene's hand-over, which names the main scene by its index, as text."""
    scenes = (["scenes/Boot.json"] + [f"scenes/levels/{n}.json" for n in range(1, count + 1)] +
              ["scenes/Main.json", "scenes/UI.json"])
    files = {os.path.join(CONTENT, "build.json"): json.dumps({"scenes": scenes}, indent=2) + "\n"}
    boot = os.path.join(CONTENT, "scenes", "Boot.json")
    with open(boot) as f:
        text = f.read()
    files[boot] = re.sub(r'"_sceneToLoad": \d+', f'"_sceneToLoad": {scenes.index("scenes/Main.json")}', text)
    return files


def write_files(files, check, stale):
    """Writes each path's text (None: removes the file) where it differs, and names it in `stale`."""
    for path, text in files.items():
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(os.path.relpath(path, os.path.join(HERE, "..")))
        if check:
            continue
        if text is None:
            os.remove(path)
            print("removed", stale[-1])
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        print("wrote", stale[-1])


def main():
    args = sys.argv[1:]
    check = "--check" in args
    tool = os.path.join(HERE, "..", "build", "release", "app", "discrail-author")
    if "--author" in args:
        tool = args[args.index("--author") + 1]
        args.remove(tool)
    names = [a for a in args if not a.startswith("--")]
    if not names:
        names = sorted((f[:-5] for f in os.listdir(RECORDS) if f.endswith(".json")), key=int)
    stale = []
    # The levels' own settings first: the scenes name them, and the authoring tool checks that
    # what a scene names is there.
    files = {}
    all_names = sorted((f[:-5] for f in os.listdir(RECORDS) if f.endswith(".json")), key=int)
    for name in all_names:
        rec = load(os.path.join(RECORDS, name + ".json"))
        try:
            check_record(name, rec)
        except RecordError as e:
            sys.exit(str(e))
        own = level_settings(name, rec)
        path = own[0] if own else os.path.join(LEVEL_SETTINGS, name + ".json")
        files[path] = own[1] if own else None
    write_files(files, check, stale)
    files = {}
    # The palette script's own writes land in the temporary folder and are not reported.
    palette_levels.CHECK = False
    with tempfile.TemporaryDirectory(dir=os.path.join(CONTENT, "scenes")) as tmp:
        for name in names:
            rec = load(os.path.join(RECORDS, name + ".json"))
            try:
                check_record(name, rec)
            except RecordError as e:
                sys.exit(str(e))
            text = build(tool, name, rec, tmp)
            out = os.path.join(SCENES, name + ".json")
            old = open(out).read() if os.path.exists(out) else None
            if old == text:
                continue
            stale.append(os.path.relpath(out, os.path.join(HERE, "..")))
            if not check:
                with open(out, "w") as f:
                    f.write(text)
                print("wrote", stale[-1])
    all_names = sorted((f[:-5] for f in os.listdir(RECORDS) if f.endswith(".json")), key=int)
    if [int(n) for n in all_names] != list(range(1, len(all_names) + 1)):
        sys.exit("content/levels: expected records 1.json to N.json with no gap")
    files.update(build_list_files(len(all_names)))
    write_files(files, check, stale)
    if check and stale:
        for s in stale:
            print(f"{s} would change; run tools/make_levels.py")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
