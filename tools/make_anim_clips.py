#!/usr/bin/env python3
"""Writes the animation clips and controllers under content/anim/:

    characters/  idle, help, taunt1-3, walk, run, aim, attack, shield_idle, shield_hit, happy
                 over the shared skeleton (Hips > Spine > Chest > Neck > Head;
                 Chest > Shoulder.L/R > UpperArm > LowerArm > Hand; Hips > UpperLeg > LowerLeg > Foot)
    hand/        hand_idle, hand_throw over the throwing hand's rig (Shoulder.R > UpperArm.R >
                 LowerArm.R > Hand.R below the hand's root)
    camera/      normal, win, lose, crossed_win, hit: the camera object itself (path "")
    controllers/ runner, taunter, hoverer, shielded, shooter, hostage, hand, camera

Every curve is relative to the bone's rest pose, so the clips fit any figure built over the
skeleton with its limbs hanging down (-Y) and facing +Z. Angles are degrees: about X a positive
angle swings a hanging limb backwards (and leans the upright torso forwards), about Z it swings
a limb towards +X (the figure's right), about Y it turns towards +X.

Run it again and the files come out byte for byte the same:

    tools/make_anim_clips.py            # writes the files
    tools/make_anim_clips.py --check    # exits 1 when a file differs from what it would write
"""
import math
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "anim")

HIPS = "Hips"
SPINE = "Hips/Spine"
CHEST = "Hips/Spine/Chest"
NECK = CHEST + "/Neck"
HEAD = NECK + "/Head"


def arm(side, part):
    chain = ["Shoulder", "UpperArm", "LowerArm", "Hand"]
    return CHEST + "/" + "/".join(p + "." + side for p in chain[: chain.index(part) + 1])


def leg(side, part):
    chain = ["UpperLeg", "LowerLeg", "Foot"]
    return HIPS + "/" + "/".join(p + "." + side for p in chain[: chain.index(part) + 1])


# ---- writing ----

def num(x):
    s = f"{x:.4f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def vec(v):
    return "[" + ", ".join(num(c) for c in v) + "]"


def text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Clip:
    def __init__(self, name, length, loop):
        self.name, self.length, self.loop = name, length, loop
        self.tracks = {}  # path -> {"position"/"rotation": (interpolation, keys)}
        self.events = []

    def rot(self, path, keys, interpolation="Cubic"):
        self.tracks.setdefault(path, {})["rotation"] = (interpolation, keys)
        return self

    def pos(self, path, keys, interpolation="Cubic"):
        self.tracks.setdefault(path, {})["position"] = (interpolation, keys)
        return self

    def event(self, time, name):
        self.events.append((time, name))
        return self

    def cycle(self, path, channel, samples, f):
        """A looping channel from f(phase), phase 0..1 over the clip, keyed `samples` times."""
        keys = [(self.length * i / samples, f(i / samples)) for i in range(samples)]
        keys.append((self.length, keys[0][1]))
        return (self.rot if channel == "rotation" else self.pos)(path, keys)

    def dump(self):
        out = ["{", f'  "name": {text(self.name)},', f'  "length": {num(self.length)},',
               f'  "loop": {"true" if self.loop else "false"},']
        events = ", ".join(f'{{"time": {num(t)}, "name": {text(n)}}}' for t, n in self.events)
        out.append(f'  "events": [{events}],')
        out.append('  "tracks": [')
        tracks = []
        for path in sorted(self.tracks):
            channels = self.tracks[path]
            lines = ["    {", f'      "path": {text(path)},']
            parts = []
            for channel in ("position", "rotation"):
                if channel not in channels:
                    continue
                interpolation, keys = channels[channel]
                body = ",\n".join(f'        {{"t": {num(t)}, "v": {vec(v)}}}' for t, v in keys)
                parts.append(f'      "{channel}": {{"interpolation": "{interpolation}", "relative": true, '
                             f'"keys": [\n{body}\n      ]}}')
            lines.append(",\n".join(parts))
            lines.append("    }")
            tracks.append("\n".join(lines))
        out.append(",\n".join(tracks))
        out.append("  ]")
        out.append("}")
        return "\n".join(out) + "\n"


def sin(p, k=1.0):
    return math.sin(2 * math.pi * p * k)


def cos(p, k=1.0):
    return math.cos(2 * math.pi * p * k)


def hold(clip, path, v):
    return clip.rot(path, [(0, v), (clip.length, v)], "Linear")


# Arms hang a little away from the body in every pose below.
ARM_OUT = 8


def relaxed_arms(clip, bend=-10):
    hold(clip, arm("L", "UpperArm"), (0, 0, -ARM_OUT))
    hold(clip, arm("R", "UpperArm"), (0, 0, ARM_OUT))
    hold(clip, arm("L", "LowerArm"), (bend, 0, 0))
    hold(clip, arm("R", "LowerArm"), (bend, 0, 0))


# ---- character clips ----

def idle():
    c = Clip("idle", 2.4, True)
    c.cycle(CHEST, "rotation", 4, lambda p: (-1.5 * cos(p), 0, 0))
    c.cycle(HEAD, "rotation", 4, lambda p: (1.5 * cos(p), 4 * sin(p), 0))
    c.cycle(HIPS, "position", 4, lambda p: (0, -0.008 * (1 - cos(p)) / 2, 0))
    c.cycle(arm("L", "UpperArm"), "rotation", 4, lambda p: (1.5 * sin(p), 0, -ARM_OUT - 2 * (1 - cos(p)) / 2))
    c.cycle(arm("R", "UpperArm"), "rotation", 4, lambda p: (1.5 * sin(p), 0, ARM_OUT + 2 * (1 - cos(p)) / 2))
    hold(c, arm("L", "LowerArm"), (-12, 0, 0))
    hold(c, arm("R", "LowerArm"), (-12, 0, 0))
    return c


def help_wave():
    """A hostage calling for help: both arms up, waving over the head, weight shifting."""
    c = Clip("help", 1.2, True)
    c.cycle(arm("L", "UpperArm"), "rotation", 4, lambda p: (-15, 0, -140 - 18 * sin(p, 2)))
    c.cycle(arm("R", "UpperArm"), "rotation", 4, lambda p: (-15, 0, 140 - 18 * sin(p, 2)))
    c.cycle(arm("L", "LowerArm"), "rotation", 4, lambda p: (-20 - 15 * cos(p, 2), 0, 0))
    c.cycle(arm("R", "LowerArm"), "rotation", 4, lambda p: (-20 - 15 * cos(p, 2), 0, 0))
    c.cycle(SPINE, "rotation", 4, lambda p: (0, 0, 4 * sin(p)))
    c.cycle(HEAD, "rotation", 4, lambda p: (-8, 10 * sin(p), 0))
    c.cycle(HIPS, "position", 4, lambda p: (0.02 * sin(p), 0, 0))
    return c


def gait(name, length, stride, knee, arm_swing, elbow, bob, lean, foot):
    """A walk or run cycle: at phase 0 the left leg is forward and the left arm back."""
    c = Clip(name, length, True)
    n = 8
    c.cycle(leg("L", "UpperLeg"), "rotation", n, lambda p: (-stride * cos(p), 0, 0))
    c.cycle(leg("R", "UpperLeg"), "rotation", n, lambda p: (stride * cos(p), 0, 0))
    # The knee folds while the leg swings through (back to front) and stays nearly straight in stance.
    c.cycle(leg("L", "LowerLeg"), "rotation", n, lambda p: (knee * max(0.0, -sin(p)) + 5, 0, 0))
    c.cycle(leg("R", "LowerLeg"), "rotation", n, lambda p: (knee * max(0.0, sin(p)) + 5, 0, 0))
    c.cycle(leg("L", "Foot"), "rotation", n, lambda p: (foot * sin(p), 0, 0))
    c.cycle(leg("R", "Foot"), "rotation", n, lambda p: (-foot * sin(p), 0, 0))
    c.cycle(arm("L", "UpperArm"), "rotation", n, lambda p: (arm_swing * cos(p), 0, -ARM_OUT))
    c.cycle(arm("R", "UpperArm"), "rotation", n, lambda p: (-arm_swing * cos(p), 0, ARM_OUT))
    c.cycle(arm("L", "LowerArm"), "rotation", n, lambda p: (elbow - 0.3 * elbow * cos(p), 0, 0))
    c.cycle(arm("R", "LowerArm"), "rotation", n, lambda p: (elbow + 0.3 * elbow * cos(p), 0, 0))
    # Two bobs a stride, lowest as each foot lands; hips and shoulders turn against each other.
    c.cycle(HIPS, "position", n, lambda p: (0, -bob * (1 + cos(p, 2)) / 2, 0))
    c.cycle(HIPS, "rotation", n, lambda p: (0, -0.15 * stride * cos(p), 0))
    c.cycle(SPINE, "rotation", n, lambda p: (lean, 0.25 * stride * cos(p), 0))
    c.cycle(HEAD, "rotation", n, lambda p: (-lean * 0.6, 0, 0))
    return c


def walk():
    return gait("walk", 1.0, stride=24, knee=40, arm_swing=22, elbow=-15, bob=0.025, lean=3, foot=10)


def run():
    c = gait("run", 0.62, stride=42, knee=95, arm_swing=50, elbow=-85, bob=0.06, lean=12, foot=20)
    return c.event(0.0, "Footstep").event(0.31, "Footstep")


def aim():
    """Standing, right arm out straight towards the target, left hand steadying at the side."""
    c = Clip("aim", 1.6, True)
    c.cycle(arm("R", "UpperArm"), "rotation", 4, lambda p: (-86 + 1.5 * sin(p), -4, 6))
    hold(c, arm("R", "LowerArm"), (-6, 0, 0))
    hold(c, arm("R", "Hand"), (0, 0, 0))
    hold(c, arm("L", "UpperArm"), (-10, 0, -14))
    hold(c, arm("L", "LowerArm"), (-35, 0, 0))
    c.cycle(SPINE, "rotation", 4, lambda p: (2, 14, 0))
    c.cycle(CHEST, "rotation", 4, lambda p: (-1.2 * cos(p), 0, 0))
    c.cycle(HEAD, "rotation", 4, lambda p: (4, -12, 0))
    hold(c, leg("L", "UpperLeg"), (-8, 0, -3))
    hold(c, leg("R", "UpperLeg"), (6, 0, 3))
    return c


def attack():
    """A lunging right hook: wind up, strike at 0.4 s ("Hit"), hold the follow-through."""
    c = Clip("attack", 0.75, False)
    c.rot(arm("R", "UpperArm"), [(0, (-20, 0, ARM_OUT)), (0.25, (35, 0, 45)), (0.4, (-95, 10, 10)),
                                 (0.75, (-85, 5, 12))])
    c.rot(arm("R", "LowerArm"), [(0, (-40, 0, 0)), (0.25, (-110, 0, 0)), (0.4, (-10, 0, 0)), (0.75, (-20, 0, 0))])
    c.rot(arm("L", "UpperArm"), [(0, (-20, 0, -ARM_OUT)), (0.25, (-45, 0, -15)), (0.4, (30, 0, -12)),
                                 (0.75, (25, 0, -12))])
    c.rot(arm("L", "LowerArm"), [(0, (-40, 0, 0)), (0.25, (-90, 0, 0)), (0.4, (-60, 0, 0)), (0.75, (-60, 0, 0))])
    c.rot(SPINE, [(0, (5, 0, 0)), (0.25, (-6, 28, 0)), (0.4, (16, -30, 0)), (0.75, (12, -24, 0))])
    c.rot(HEAD, [(0, (0, 0, 0)), (0.25, (5, -20, 0)), (0.4, (-8, 20, 0)), (0.75, (-6, 16, 0))])
    c.pos(HIPS, [(0, (0, 0, 0)), (0.25, (0, -0.03, -0.05)), (0.4, (0, -0.08, 0.12)), (0.75, (0, -0.07, 0.1))])
    c.rot(leg("L", "UpperLeg"), [(0, (0, 0, 0)), (0.25, (-10, 0, 0)), (0.4, (-45, 0, 0)), (0.75, (-40, 0, 0))])
    c.rot(leg("L", "LowerLeg"), [(0, (0, 0, 0)), (0.25, (15, 0, 0)), (0.4, (45, 0, 0)), (0.75, (40, 0, 0))])
    c.rot(leg("R", "UpperLeg"), [(0, (0, 0, 0)), (0.25, (10, 0, 0)), (0.4, (25, 0, 0)), (0.75, (22, 0, 0))])
    c.rot(leg("R", "LowerLeg"), [(0, (0, 0, 0)), (0.25, (10, 0, 0)), (0.4, (20, 0, 0)), (0.75, (18, 0, 0))])
    return c.event(0.4, "Hit")


SHIELD_UPPER = (-55, 25, -20)
SHIELD_LOWER = (-80, 0, 0)


def shield_idle():
    """The left arm holds a shield up across the chest; the rest of the body idles."""
    c = idle()
    c.name = "shield_idle"
    hold(c, arm("L", "UpperArm"), SHIELD_UPPER)
    hold(c, arm("L", "LowerArm"), SHIELD_LOWER)
    hold(c, arm("L", "Hand"), (0, 0, 0))
    return c


def shield_hit():
    """The shield arm is knocked back and recovers; chest and head flinch with it."""
    c = Clip("shield_hit", 0.5, False)
    knocked_upper = (SHIELD_UPPER[0] + 40, SHIELD_UPPER[1] - 15, SHIELD_UPPER[2] - 10)
    c.rot(arm("L", "UpperArm"), [(0, SHIELD_UPPER), (0.07, knocked_upper), (0.5, SHIELD_UPPER)])
    c.rot(arm("L", "LowerArm"), [(0, SHIELD_LOWER), (0.07, (-105, 0, 0)), (0.5, SHIELD_LOWER)])
    c.rot(arm("L", "Hand"), [(0, (0, 0, 0)), (0.07, (20, 0, 0)), (0.5, (0, 0, 0))])
    c.rot(CHEST, [(0, (0, 0, 0)), (0.07, (-10, 8, 0)), (0.5, (0, 0, 0))])
    c.rot(HEAD, [(0, (0, 0, 0)), (0.07, (-14, 10, 0)), (0.5, (0, 0, 0))])
    return c


def taunt1():
    """"Come here": right arm out, the forearm beckoning twice a loop, head nodding with it."""
    c = Clip("taunt1", 1.2, True)
    hold(c, arm("R", "UpperArm"), (-70, -15, 12))
    c.cycle(arm("R", "LowerArm"), "rotation", 8, lambda p: (-65 - 45 * cos(p, 2), 0, 0))
    c.cycle(arm("R", "Hand"), "rotation", 8, lambda p: (-20 - 20 * cos(p, 2), 0, 0))
    # Left fist on the hip: elbow out, forearm folded back in.
    hold(c, arm("L", "UpperArm"), (10, 0, -42))
    hold(c, arm("L", "LowerArm"), (-25, 0, 95))
    c.cycle(HEAD, "rotation", 8, lambda p: (6 * sin(p, 2), -10, 0))
    c.cycle(SPINE, "rotation", 4, lambda p: (-4, -12 + 3 * sin(p), 0))
    c.cycle(HIPS, "position", 4, lambda p: (0, 0, 0.02 * sin(p)))
    return c


def taunt2():
    """Fists pumped over the head in turn, hopping on the spot."""
    c = Clip("taunt2", 0.9, True)
    c.cycle(arm("L", "UpperArm"), "rotation", 8, lambda p: (-150 + 25 * cos(p), 0, -20))
    c.cycle(arm("R", "UpperArm"), "rotation", 8, lambda p: (-150 - 25 * cos(p), 0, 20))
    c.cycle(arm("L", "LowerArm"), "rotation", 8, lambda p: (-40 - 25 * cos(p), 0, 0))
    c.cycle(arm("R", "LowerArm"), "rotation", 8, lambda p: (-40 + 25 * cos(p), 0, 0))
    # One hop a loop: crouched at 0, in the air at the middle.
    c.cycle(HIPS, "position", 8, lambda p: (0, -0.06 * cos(p) + 0.02, 0))
    for side in ("L", "R"):
        c.cycle(leg(side, "UpperLeg"), "rotation", 8, lambda p: (-18 * (1 + cos(p)) / 2, 0, 0))
        c.cycle(leg(side, "LowerLeg"), "rotation", 8, lambda p: (34 * (1 + cos(p)) / 2, 0, 0))
        c.cycle(leg(side, "Foot"), "rotation", 8, lambda p: (-14 * (1 + cos(p)) / 2, 0, 0))
    c.cycle(HEAD, "rotation", 8, lambda p: (-10, 0, 0))
    return c


def taunt3():
    """"Bring it": arms out with the forearms up, both hands beckoning, swaying side to side."""
    c = Clip("taunt3", 1.6, True)
    c.cycle(arm("L", "UpperArm"), "rotation", 8, lambda p: (-15, 0, -72 - 8 * sin(p, 2)))
    c.cycle(arm("R", "UpperArm"), "rotation", 8, lambda p: (-15, 0, 72 + 8 * sin(p, 2)))
    # The forearms curl in and out twice a sway: a two-handed "come on".
    c.cycle(arm("L", "LowerArm"), "rotation", 8, lambda p: (-25, 0, -60 - 25 * sin(p, 2)))
    c.cycle(arm("R", "LowerArm"), "rotation", 8, lambda p: (-25, 0, 60 + 25 * sin(p, 2)))
    c.cycle(arm("L", "Hand"), "rotation", 8, lambda p: (0, 0, -25 - 20 * sin(p, 2)))
    c.cycle(arm("R", "Hand"), "rotation", 8, lambda p: (0, 0, 25 + 20 * sin(p, 2)))
    c.cycle(HIPS, "position", 8, lambda p: (0.05 * sin(p), -0.01 * (1 - cos(p, 2)), 0))
    c.cycle(HIPS, "rotation", 8, lambda p: (0, 0, -5 * sin(p)))
    c.cycle(SPINE, "rotation", 8, lambda p: (-6, 0, 9 * sin(p)))
    c.cycle(HEAD, "rotation", 8, lambda p: (-12, 0, -8 * sin(p)))
    for side, s in (("L", -1), ("R", 1)):
        hold(c, leg(side, "UpperLeg"), (0, 0, 6 * s))
    return c


def happy():
    """Cheering: arms thrown up in a V, waving, jumping."""
    c = Clip("happy", 0.8, True)
    c.cycle(arm("L", "UpperArm"), "rotation", 8, lambda p: (-20, 0, -150 + 15 * sin(p, 2)))
    c.cycle(arm("R", "UpperArm"), "rotation", 8, lambda p: (-20, 0, 150 + 15 * sin(p, 2)))
    c.cycle(arm("L", "LowerArm"), "rotation", 8, lambda p: (-15 - 10 * cos(p, 2), 0, 0))
    c.cycle(arm("R", "LowerArm"), "rotation", 8, lambda p: (-15 - 10 * cos(p, 2), 0, 0))
    c.cycle(HIPS, "position", 8, lambda p: (0, 0.09 * max(0.0, -cos(p)) - 0.03 * max(0.0, cos(p)), 0))
    for side in ("L", "R"):
        c.cycle(leg(side, "UpperLeg"), "rotation", 8, lambda p: (-22 * max(0.0, cos(p)), 0, 0))
        c.cycle(leg(side, "LowerLeg"), "rotation", 8, lambda p: (40 * max(0.0, cos(p)), 0, 0))
    c.cycle(HEAD, "rotation", 8, lambda p: (-15, 0, 6 * sin(p)))
    return c


# ---- the throwing hand ----

HAND_UPPER, HAND_LOWER, HAND = "Shoulder.R/UpperArm.R", "Shoulder.R/UpperArm.R/LowerArm.R", \
    "Shoulder.R/UpperArm.R/LowerArm.R/Hand.R"


def hand_idle():
    """The arm held forward in view, the hand bobbing slightly with the ride."""
    c = Clip("hand_idle", 2.0, True)
    c.cycle(HAND_UPPER, "rotation", 4, lambda p: (-70 + 2 * sin(p), -6, 0))
    c.cycle(HAND_LOWER, "rotation", 4, lambda p: (-40 - 3 * sin(p), 0, 0))
    c.cycle(HAND, "rotation", 4, lambda p: (4 * cos(p), 0, 0))
    return c


def hand_throw():
    """A backhand disc throw: the arm winds across the body, snaps out and flicks the wrist.
    The disc leaves at 0.4 s ("Release"); at the hand's throw speed 2 that is 0.2 s in."""
    c = Clip("hand_throw", 0.8, False)
    c.rot(HAND_UPPER, [(0, (-70, -6, 0)), (0.25, (-62, -55, 10)), (0.4, (-86, 14, 0)), (0.55, (-80, 30, -5)),
                       (0.8, (-70, -6, 0))])
    c.rot(HAND_LOWER, [(0, (-40, 0, 0)), (0.25, (-115, 0, 0)), (0.4, (-12, 0, 0)), (0.55, (-16, 0, 0)),
                       (0.8, (-40, 0, 0))])
    c.rot(HAND, [(0, (0, 0, 0)), (0.25, (0, -35, -10)), (0.4, (0, 30, 5)), (0.55, (0, 22, 0)), (0.8, (0, 0, 0))])
    return c.event(0.4, "Release")


# ---- the camera (its own object, relative to where the rig puts it) ----

def cam_normal():
    c = Clip("normal", 4.0, True)
    c.cycle("", "position", 4, lambda p: (0, 0.03 * sin(p), 0))
    c.cycle("", "rotation", 4, lambda p: (0.3 * sin(p), 0, 0.2 * cos(p)))
    return c


def cam_win():
    """Rises and pulls back, tilting down on the rider at the finish."""
    c = Clip("win", 2.0, False)
    c.pos("", [(0, (0, 0, 0)), (2.0, (0, 1.6, -2.4))])
    c.rot("", [(0, (0, 0, 0)), (2.0, (9, 0, 0))])
    return c


def cam_lose():
    """Drifts back and sags, rolling a little, looking down at what went wrong."""
    c = Clip("lose", 1.6, False)
    c.pos("", [(0, (0, 0, 0)), (1.6, (0.3, 0.7, -1.4))])
    c.rot("", [(0, (0, 0, 0)), (1.6, (12, -3, 4))])
    return c


RIG_PITCH = 20  # the level cameras' rig looks down this many degrees


def quat(axis, degrees):
    h = math.radians(degrees) / 2
    return (math.cos(h), axis[0] * math.sin(h), axis[1] * math.sin(h), axis[2] * math.sin(h))


def qmul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)


def level_turn(yaw, pitch):
    """A turn about the world's vertical (not the pitched rig's), then extra pitch, as the camera's
    local rotation under the rig: [x, y, z, w], so the horizon stays level while the view swings."""
    x, y = (1, 0, 0), (0, 1, 0)
    rig, unrig = quat(x, RIG_PITCH), quat(x, -RIG_PITCH)
    w, qx, qy, qz = qmul(qmul(qmul(unrig, quat(y, yaw)), rig), quat(x, pitch))
    return (qx, qy, qz, w)


def cam_crossed_win():
    """Swings out to the side and turns back to the rider, keeping the horizon level."""
    c = Clip("crossed_win", 1.6, False)
    c.pos("", [(0, (0, 0, 0)), (0.8, (1.6, 0.5, 0.6)), (1.6, (2.6, 0.6, 1.4))])
    c.rot("", [(0, (0, 0, 0, 1)), (0.8, level_turn(-20, 3)), (1.6, level_turn(-34, 5))])
    return c


def cam_hit():
    """A short shake that dies out, ending where it began."""
    c = Clip("hit", 0.45, False)
    keys_p, keys_r = [], []
    steps = 9
    for i in range(steps + 1):
        t = 0.45 * i / steps
        decay = (1 - i / steps) ** 2
        s = 1 if i % 2 else -1
        keys_p.append((t, (0.12 * s * decay, 0.07 * -s * decay * (1 if i % 3 else 0.5), 0)))
        keys_r.append((t, (1.2 * -s * decay, 0, 2.5 * s * decay)))
    keys_p[0] = (0, (0, 0, 0))
    keys_r[0] = (0, (0, 0, 0))
    c.pos("", keys_p, "Linear")
    c.rot("", keys_r, "Linear")
    return c


# ---- controllers ----

def state(name, clip, **extra):
    s = {"name": name, "clip": clip}
    s.update(extra)
    return s


def enemy_states(move_clip, idle_clip="anim/characters/idle"):
    # The names the enemy animation driver plays: Idle, Taunt1-3, Walk (its move), Aim, Attack.
    return [state("Idle", idle_clip), state("Taunt1", "anim/characters/taunt1"),
            state("Taunt2", "anim/characters/taunt2"), state("Taunt3", "anim/characters/taunt3"),
            state("Walk", move_clip), state("Aim", "anim/characters/aim"),
            state("Attack", "anim/characters/attack")]


def controller(parameters, layers):
    return {"parameters": parameters, "layers": layers}


SHIELD_ARM = CHEST + "/Shoulder.L"


def controllers():
    out = {}
    out["runner"] = controller([], [{"name": "Base", "defaultState": "Idle",
                                     "states": enemy_states("anim/characters/run")}])
    out["taunter"] = controller([], [{"name": "Base", "defaultState": "Idle",
                                      "states": enemy_states("anim/characters/walk")}])
    # The hoverer stands on its saucer: moving keeps the idle stance.
    out["hoverer"] = controller([], [{"name": "Base", "defaultState": "Idle",
                                      "states": enemy_states("anim/characters/idle")}])
    out["shooter"] = controller([], [{"name": "Base", "defaultState": "Aim",
                                      "states": enemy_states("anim/characters/walk")}])
    out["shielded"] = controller(
        [{"name": "Hit", "type": "Trigger"}],
        [{"name": "Base", "defaultState": "Idle", "states": enemy_states("anim/characters/walk")},
         {"name": "Shield", "mask": [SHIELD_ARM], "defaultState": "Hold",
          "states": [state("Hold", "anim/characters/shield_idle"), state("Hit", "anim/characters/shield_hit")],
          "transitions": [
              {"from": "Any State", "to": "Hit", "duration": 0.05, "canTransitionToSelf": True,
               "conditions": [{"parameter": "Hit", "mode": "If"}]},
              {"from": "Hit", "to": "Hold", "hasExitTime": True, "exitTime": 1, "duration": 0.3}]}])
    out["hostage"] = controller([], [{"name": "Base", "defaultState": "Idle",
                                      "states": [state("Idle", "anim/characters/help"),
                                                 state("Happy", "anim/characters/happy")]}])
    out["hand"] = controller(
        [{"name": "Throw", "type": "Trigger"}],
        [{"name": "Base", "defaultState": "Idle",
          "states": [state("Idle", "anim/hand/hand_idle"), state("Throw", "anim/hand/hand_throw", speed=2)],
          "transitions": [
              {"from": "Any State", "to": "Throw", "duration": 0, "canTransitionToSelf": True,
               "conditions": [{"parameter": "Throw", "mode": "If"}]},
              {"from": "Throw", "to": "Idle", "hasExitTime": True, "exitTime": 1, "duration": 0.15}]}])
    # The game sets these bools and never clears them: every move holds its last frame, and the hit
    # shake leads nowhere by itself (a hit is followed by Lose, or by nothing).
    flags = ["Win", "Lose", "CrossedWin", "Hit"]
    out["camera"] = controller(
        [{"name": f, "type": "Bool"} for f in flags],
        [{"name": "Base", "defaultState": "Normal",
          "states": [state("Normal", "anim/camera/normal"), state("Win", "anim/camera/win"),
                     state("Lose", "anim/camera/lose"), state("CrossedWin", "anim/camera/crossed_win"),
                     state("Hit", "anim/camera/hit")],
          "transitions": [
              {"from": "Any State", "to": "Lose", "duration": 0.4, "conditions": [{"parameter": "Lose", "mode": "If"}]},
              {"from": "Any State", "to": "Win", "duration": 0.4, "conditions": [{"parameter": "Win", "mode": "If"}]},
              {"from": "Any State", "to": "CrossedWin", "duration": 0.4,
               "conditions": [{"parameter": "CrossedWin", "mode": "If"}]},
              {"from": "Normal", "to": "Hit", "duration": 0.05, "conditions": [{"parameter": "Hit", "mode": "If"}]}]}])
    return out


def dump_json(value, indent=0):
    """Readable and stable: short objects on one line, lists of objects one item a line."""
    pad = "  " * indent
    if isinstance(value, dict):
        inline = "{" + ", ".join(f"{text(k)}: {dump_json(v)}" for k, v in value.items()) + "}"
        nested = any(isinstance(v, list) and any(isinstance(x, dict) for x in v) for v in value.values())
        if len(inline) + len(pad) <= 100 and not nested:
            return inline
        items = [f"{pad}  {text(k)}: {dump_json(v, indent + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if not value:
            return "[]"
        if all(not isinstance(x, (dict, list)) for x in value):
            return "[" + ", ".join(dump_json(x) for x in value) + "]"
        return "[\n" + ",\n".join(f"{pad}  {dump_json(x, indent + 1)}" for x in value) + "\n" + pad + "]"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return num(value)
    return text(value)


def files():
    out = {}
    for make in (idle, help_wave, walk, run, aim, attack, shield_idle, shield_hit, taunt1, taunt2, taunt3, happy):
        c = make()
        out[f"characters/{c.name}.json"] = c.dump()
    for make in (hand_idle, hand_throw):
        c = make()
        out[f"hand/{c.name}.json"] = c.dump()
    for make in (cam_normal, cam_win, cam_lose, cam_crossed_win, cam_hit):
        c = make()
        out[f"camera/{c.name}.json"] = c.dump()
    for name, ctrl in controllers().items():
        out[f"controllers/{name}.json"] = dump_json(ctrl) + "\n"
    return out


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, body in sorted(files().items()):
        path = os.path.join(ROOT, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old == body:
            continue
        stale.append(rel)
        if not check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as f:
                f.write(body)
    if check and stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
