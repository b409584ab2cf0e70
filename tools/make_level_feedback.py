#!/usr/bin/env python3
"""Writes the game feel every level shares (content/prefabs/flow): the LevelFeedback prefab, which
the game puts under the camera of each level scene that carries no feedback of its own, with its
feedback manager (camera shakes, sounds, praise phrases), the win sparkles and the confetti; and
the one-shot particle bursts it spawns (content/prefabs/flow/effects).

    tools/make_level_feedback.py            # writes content/prefabs/flow
    tools/make_level_feedback.py --check    # writes nothing; exits 1 when a file would change

Running it again over its own output changes nothing.
"""
import json
import os
import sys

from rerun_check import check_against_shipped

SUB = os.path.join("prefabs", "flow")


def burst(name, colors, count, speed, lifetime, size, sound=None, gravity=0.0):
    """A one-shot burst of particles that removes itself once played, with an optional sound."""
    comps = [{"type": "ParticleSystem", "fields": {
        "duration": 1, "looping": False, "playOnAwake": True, "startLifetime": lifetime, "startSpeed": speed,
        "startSize": size, "startColor": colors[0], "startColor2": colors[1], "gravityModifier": gravity,
        "drag": 1.5, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}], "shape": "Sphere",
        "shapeRadius": 0.3, "simulationSpace": "World", "sizeOverLifetime": True, "sizeStart": 1, "sizeEnd": 0,
        "stopAction": "Destroy"}}]
    if sound:
        comps.append({"type": "AudioSource", "fields": {"clip": {"synth": sound}, "playOnAwake": True,
                                                         "spatialBlend": 0.5}})
    return {"id": 1, "name": name, "components": comps}


# Spawned where the game event happens; sounds only where the event's own object makes none.
EFFECTS = {
    "SliceBurst": burst("Slice Burst", ["#FF5A5A", "#FFD6D6"], 20, [3, 6], [0.3, 0.6], [0.12, 0.25]),
    "CoinBurst": burst("Coin Burst", ["#FFD54A", "#FFF3B0"], 14, [2, 4], [0.3, 0.5], [0.12, 0.22], "coin"),
    "BounceSpark": burst("Bounce Spark", ["#FFFFFF", "#9FE8FF"], 10, [2, 4], [0.2, 0.4], [0.08, 0.16]),
    "ShieldSpark": burst("Shield Spark", ["#5AB8FF", "#E0F4FF"], 18, [3, 5], [0.2, 0.45], [0.1, 0.2]),
    "ExplosionFlash": burst("Explosion Flash", ["#FF8A2A", "#FFE14D"], 36, [5, 10], [0.3, 0.6], [0.25, 0.5]),
}


def shake(duration, amount, vibrato=10):
    return [{"kind": "CameraShake", "duration": duration, "amount": amount, "vibrato": vibrato}]


def sound(preset, volume=1.0):
    return [{"kind": "Sound", "sound": {"synth": preset}, "volume": volume}]


# (field of the feedback manager, object name, steps)
SEQUENCES = [
    ("failFb", "Fail", shake(0.4, [0.35, 0.35, 0.15], 12)),
    ("enemySlicedFb", "Enemy Sliced", shake(0.15, [0.08, 0.08, 0.03])),
    ("enemyKilledFb", "Enemy Killed", shake(0.2, [0.1, 0.1, 0.04])),
    ("weaponBounceFb", "Disc Bounce", sound("tick", 0.5)),
    ("multiplyFb", "Multiply", sound("pop", 0.8)),
    ("explosionFb", "Explosion", shake(0.35, [0.4, 0.4, 0.15], 12)),
    ("portalFb", "Portal", sound("whoosh", 0.8)),
    ("crossedWinFb", "Crossed Win", sound("drumroll", 0.8)),
]

PRAISES = ["Great!", "Awesome!", "Amazing!", "Nice!", "Superb!", "Unstoppable!"]


def confetti(obj_id, comp_id, name, position, colors, count, tag=False):
    """A burst that waits to be played (the confetti, the win sparkles), in front of the camera."""
    comps = [{"type": "ParticleSystem", "id": comp_id, "fields": {
        "duration": 2, "looping": False, "playOnAwake": False, "startLifetime": [1.2, 2.0],
        "startSpeed": [3, 6], "startSize": [0.08, 0.16], "startColor": colors[0], "startColor2": colors[1],
        "gravityModifier": 0.4, "drag": 0.8, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
        "shape": "Sphere", "shapeRadius": 0.5, "simulationSpace": "World", "sizeOverLifetime": False}}]
    if tag:
        comps.append({"type": "ConfettiTag"})
    return {"id": obj_id, "name": name, "transform": {"position": position}, "components": comps}


def level_feedback():
    manager = {"praises": PRAISES,
               "enemySliceEffect": {"prefab": "prefabs/flow/effects/SliceBurst"},
               "currencyEffect": {"prefab": "prefabs/flow/effects/CoinBurst"},
               "weaponBounceEffect": {"prefab": "prefabs/flow/effects/BounceSpark"},
               "shieldHitEffect": {"prefab": "prefabs/flow/effects/ShieldSpark"},
               "explosionEffect": {"prefab": "prefabs/flow/effects/ExplosionFlash"}}
    children = []
    for i, (field, name, steps) in enumerate(SEQUENCES):
        obj_id, comp_id = 10 + 2 * i, 11 + 2 * i
        manager[field] = comp_id
        children.append({"id": obj_id, "name": name,
                         "components": [{"type": "FeedbackPlayer", "id": comp_id, "fields": {"steps": steps}}]})
    children.append(confetti(40, 41, "Confetti", [0, 1.2, 5], ["#FF5A8A", "#5AD1FF"], 80, tag=True))
    children.append(confetti(42, 43, "Win Sparkles", [0, 2.0, 7], ["#FFE14D", "#FFFFFF"], 40))
    return {"id": 1, "name": "Level Feedback",
            "components": [{"type": "FeedbackManager", "id": 2, "fields": manager},
                           {"type": "EffectsManager", "id": 3, "fields": {"winEffects": 43}}],
            "children": children}


def files():
    out = {"LevelFeedback.json": level_feedback()}
    for name, prefab in EFFECTS.items():
        out[os.path.join("effects", name + ".json")] = prefab
    return out


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                 "..", "content")
    for rel, doc in files().items():
        path = os.path.join(content, SUB, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(json.dumps(doc, indent=2) + "\n")


if __name__ == "__main__":
    if "--check" in sys.argv[1:]:
        check_against_shipped(SUB, list(files().keys()), main)
    main()
