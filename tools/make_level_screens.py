#!/usr/bin/env python3
"""Writes the level's interface canvas, content/prefabs/ui/LevelCanvas.json: the HUD, popups,
messages, tutorial hint, pre-game screen, gesture hint, win, lose and settings screens and the
currency counter, at the 1080x1920 reference size, in one style (DejaVu Sans Bold, a gold accent,
dark rounded cards with a light rim, tinted icons from content/ui/game/Icons). The level manager
copies it into every level scene when the level starts. The coin icon that flies into the counter
is content/prefabs/ui/CoinIcon.json. Running it again writes the same bytes.

    python3 tools/make_level_screens.py [content folder]
    python3 tools/make_level_screens.py --check   (writes nothing; exit 1 when the shipped file is stale)
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from rerun_check import check_against_shipped  # noqa: E402

FONT = {"family": "DejaVu Sans", "style": "Bold"}
FONT_REGULAR = {"family": "DejaVu Sans"}
ICONS = "ui/game/Icons"

WHITE = [1, 1, 1, 1]
GOLD = [1.0, 0.80, 0.20, 1]
MUTED = [0.78, 0.82, 0.95, 1]
INK = [0.10, 0.11, 0.20, 1]
SHADOW = [0.05, 0.05, 0.12, 0.55]
CARD = [0.13, 0.14, 0.27, 0.97]
CARD_RIM = [0.45, 0.50, 0.80, 1]
DIM = [0.02, 0.03, 0.09, 0.62]
GREEN = [0.27, 0.78, 0.38, 1]
GREEN_LIP = [0.15, 0.50, 0.22, 1]
BLUE = [0.30, 0.55, 0.98, 1]
BLUE_LIP = [0.17, 0.32, 0.66, 1]
RED = [1.0, 0.36, 0.32, 1]
PILL = [0.06, 0.07, 0.16, 0.55]


class Ids:
    def __init__(self):
        self.next = 1
        self.names = {}

    def __call__(self, name=None):
        i = self.next
        self.next += 1
        if name:
            assert name not in self.names, name
            self.names[name] = i
        return i

    def __getitem__(self, name):
        return self.names[name]


ids = Ids()


def rect(pos=(0, 0), size=(100, 100), amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "fields": {
        "anchorMin": list(amin), "anchorMax": list(amax if amax else amin), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(margin=0):
    return rect((0, 0), (-2 * margin, -2 * margin), (0, 0), (1, 1))


def image(color=WHITE, shape=None, radius=None, sprite=None, ray=False, **extra):
    f = {"color": color, "raycastTarget": ray}
    if shape:
        f["shape"] = shape
    if radius is not None:
        f["cornerRadius"] = radius
    if sprite:
        f["sprite"] = {"atlas": ICONS, "sprite": sprite}
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(s, size, color=WHITE, align="MiddleCenter", font=FONT, **extra):
    f = {"text": s, "font": font, "fontSize": size, "alignment": align, "raycastTarget": False, "color": color,
         "wrap": False}
    f.update(extra)
    return {"type": "Text", "fields": f}


def comp(type_, cid=None, **fields):
    c = {"type": type_}
    if cid:
        c["id"] = cid
    if fields:
        c["fields"] = fields
    return c


def node(name, components, children=(), oid=None, active=True):
    n = {"name": name}
    if oid:
        n["id"] = oid
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = list(children)
    return n


def shadowed(name, r, txt, face_id=None, offset=(5, -6)):
    """A label and its drop shadow (a TextShadow copy drawn first), in a container at `r`."""
    face_id = face_id or ids()
    face_rect = stretch()
    return node(name, [r], [
        node("Shadow", [face_rect, text("", txt["fields"]["fontSize"], SHADOW),
                        comp("TextShadow", source=face_id, offset=list(offset), color=SHADOW)]),
        node("Face", [stretch(), txt], oid=face_id)])


def card(name, r, children, oid=None):
    """A rounded card: a light rim under a dark face."""
    return node(name, [r, image(CARD_RIM, "RoundedRectangle", 60)],
                [node("Face", [stretch(8), image(CARD, "RoundedRectangle", 54)])] + list(children), oid)


def button(name, r, color, lip, caption, icon=None, size=64, oid=None, idle=False):
    """A chunky pill button: a darker lip under the face gives it depth; the icon sits at the left."""
    comps = [r, image(lip, "RoundedRectangle", 70, ray=True), comp("Button", idleAnimation=idle)]
    kids = [node("Face", [rect((0, 8), (0, -8), (0, 0), (1, 1)), image(color, "RoundedRectangle", 66)])]
    if icon:
        kids.append(node("Icon", [rect((84, 10), (86, 86), (0, 0.5)), image(WHITE, sprite=icon)]))
    kids.append(node("Label", [rect((40 if icon else 0, 10), (0, 0), (0, 0), (1, 1)), text(caption, size)]))
    return node(name, comps, kids, oid)


def round_button(name, r, icon, color=PILL, oid=None):
    return node(name, [r, image(color, "Circle", ray=True), comp("Button")],
                [node("Icon", [rect((0, 0), (84, 84)), image(WHITE, sprite=icon)])], oid)


def text_button(name, r, caption, oid=None):
    return node(name, [r, image([1, 1, 1, 0], ray=True), comp("Button")],
                [node("Label", [stretch(), text(caption, 50, MUTED, font=FONT_REGULAR)])], oid)


def hud():
    level_text = {"cur": ids("hud.current"), "next": ids("hud.next")}
    fill = ids("hud.fill")
    bar = ids("hud.bar")
    score = ids("hud.score")
    view = ids("hud.view")
    restart = round_button("Restart", rect((-90, -360), (120, 120), (1, 1)), "retry")
    restart["components"].append(comp("RestartButton"))
    bar_node = node("Progress", [
        rect((0, -230), (600, 52), (0.5, 1)), image([0.05, 0.06, 0.14, 0.55], "RoundedRectangle", 26),
        comp("Progressor", bar, image=fill, duration=0.25)], [
        node("Fill", [stretch(8), image(GOLD, "RoundedRectangle", 20, fillMethod="Horizontal", fillAmount=0)],
             oid=fill)])
    def badge(name, x, fill_color, num_color, oid):
        return node(name, [rect((x, -230), (120, 120), (0.5, 1)), image(WHITE, "Circle")], [
            node("Inner", [stretch(8), image(fill_color, "Circle")]),
            node("Number", [stretch(), text("1", 56, num_color)], oid=oid)])
    return node("HUD", [stretch(), comp("View", view, startHidden=True,
                                        showAnimation={"slide": True, "slideFrom": "Top", "duration": 0.35,
                                                       "ease": "OutBack"}),
                        comp("GameUI", currentLevel=level_text["cur"], nextLevel=level_text["next"], progressor=bar,
                             gameView=view, scoreText=score)], [
        bar_node,
        badge("Current Level", -360, GOLD, INK, level_text["cur"]),
        badge("Next Level", 360, [0.20, 0.22, 0.38, 1], WHITE, level_text["next"]),
        node("Score", [rect((0, -360), (360, 100), (0.5, 1)), image(PILL, "RoundedRectangle", 50)], [
            node("Value", [stretch(), text("0", 66, WHITE)], oid=score)]),
        restart,
    ])


def popups(slots=6):
    texts, groups, kids = [], [], []
    for k in range(slots):
        t, g = ids(), ids()
        texts.append(t)
        groups.append(g)
        kids.append(node("Popup %d" % (k + 1), [stretch(), comp("CanvasGroup", g, blocksRaycasts=False)], [
            node("Shadow", [rect((540, 960), (900, 150), (0, 0)), text("", 96, SHADOW),
                            comp("TextShadow", source=t, offset=[5, -7], color=[0.08, 0.05, 0.15, 0.85])]),
            node("Text", [rect((540, 960), (900, 150), (0, 0)), text("", 96, WHITE)], oid=t)]))
    return node("Popups", [stretch(), comp("GamePopupUI", popupTexts=texts, popupCgs=groups, duration=1.2,
                                           defaultOffset=[0, 220, 0])], kids)


def message():
    """The status line under the HUD: every game message pops it again (CountdownUI) in its own
    colour and goes two seconds later (GameMessageUI); with messages switched off in the settings
    the line still shows and hides itself."""
    view, msg = ids(), ids()
    return node("Status Line", [rect((0, -490), (720, 130), (0.5, 1)),
                                comp("View", view, startHidden=True, autoHideAfterShow=True,
                                     autoHideAfterShowDelay=2,
                                     showAnimation={"scale": True, "duration": 0.3, "ease": "OutBack"}),
                                comp("CountdownUI", statusView=view, statusText=msg),
                                comp("GameMessageUI", view=view, message=msg)], [
        node("Back", [stretch(), image(PILL, "RoundedRectangle", 60)]),
        node("Text", [stretch(16), text("", 64, WHITE, bestFit=True, minSize=36, maxSize=64)], oid=msg)])


def stars(star_ids):
    """Three stars over the score, the middle one larger and raised; each fills radially."""
    kids = []
    for k, (x, y, size) in enumerate(((-200, -20, 150), (0, 0, 190), (200, -20, 150))):
        gap, fill = ids(), ids()
        kids.append(node("Star %d" % (k + 1), [rect((x, y), (size, size), (0.5, 1), pivot=(0.5, 1)),
                                               comp("Star", star_ids[k], starGap=gap, starFill=fill)], [
            node("Gap", [stretch(), image([0.42, 0.46, 0.72, 1], sprite="star")], oid=gap),
            node("Fill", [stretch(), image(GOLD, sprite="star", fillMethod="Radial", fillAmount=0)], oid=fill)]))
    return kids


def tutorial():
    view = ids()
    return node("Tutorial", [stretch(), comp("View", view), comp("TutorialUI", view=view)], [
        node("Hand", [rect((90, 520), (200, 200), (0.5, 0)), image(WHITE, sprite="hand_tap")]),
        node("Hint", [rect((0, 380), (1000, 110), (0.5, 0)), image(PILL, "RoundedRectangle", 55)], [
            node("Text", [stretch(), text("TAP TO THROW", 64, WHITE)])]),
    ])


def pregame():
    view, level = ids("pre.view"), ids("pre.level")
    return node("PreGame", [stretch(), comp("View", view, hideAnimation={"fade": True, "duration": 0.25}),
                            comp("PreGameUI", view=view, levelText=level)], [
        shadowed("Title", rect((0, -300), (1000, 180), (0.5, 1)), text("LEVEL 1", 140, WHITE), level, (6, -8)),
        node("Subtitle", [rect((0, -470), (620, 100), (0.5, 1)), image(PILL, "RoundedRectangle", 50)], [
            node("Text", [stretch(), text("Slice them all!", 58, GOLD)])]),
        round_button("Settings", rect((-100, -110), (140, 140), (1, 1)), "gear", oid=ids("pre.settings")),
    ])


def gesture():
    img = ids()
    sprite = lambda s: {"atlas": ICONS, "sprite": s}
    return node("Gesture", [stretch(), comp("GameGestureUI", cursorSprite=sprite("hand"), tapSprite=sprite("hand_tap"),
                                            dragSprite=sprite("hand"), swipeSprite=sprite("swipe"),
                                            spriteRenderer=img)], [
        node("Hint", [rect((540, 700), (220, 220), (0, 0)), image(WHITE)], oid=img)])


def win():
    view, title, panel, score_panel = ids("win.view"), ids(), ids(), ids()
    score, kills, spawn, offer, claim, skip = ids(), ids(), ids(), ids(), ids(), ids()
    row, star_ids = ids(), [ids(), ids(), ids()]
    return node("Win", [stretch(), image(DIM, ray=True),
                        comp("View", view, startHidden=True, showAnimation={"fade": True, "duration": 0.25}),
                        comp("WinUI", view=view, levelText=title, victoryPnl=panel, rewardedVideoButtonsUI=offer,
                             starManager=row)], [
        shadowed("Title", rect((0, -400), (1040, 150), (0.5, 1)), text("LEVEL 1 COMPLETE", 92, GOLD), title),
        node("Panel", [rect((0, -130), (900, 1060))], [
            card("Card", stretch(), [
                node("Stars", [rect((0, -36), (640, 200), (0.5, 1), pivot=(0.5, 1)), comp("StarManager", row)],
                     stars(star_ids)),
                node("Score Panel", [rect((0, -250), (820, 430), (0.5, 1), pivot=(0.5, 1)),
                                     comp("FinalScoreUI", scorePnlOpenDuration=0.6, spreadFactor=140,
                                          entityText=kills, scoreText=score, currencyTransform=spawn,
                                          finalCurrencyTransform=ids["cur.icon"],
                                          currencyPrefab={"prefab": "prefabs/ui/CoinIcon"})], [
                    node("Caption", [rect((0, -35), (700, 70), (0.5, 1)), text("SCORE", 54, MUTED)]),
                    node("Value", [rect((0, -170), (760, 190), (0.5, 1)), text("0", 170, WHITE)], oid=score),
                    node("Coin Spawn", [rect((0, -280), (10, 10), (0.5, 1))], oid=spawn),
                    node("Kills", [rect((0, -350), (420, 120), (0.5, 1)),
                                   image([0.08, 0.09, 0.19, 1], "RoundedRectangle", 60)], [
                        node("Icon", [rect((80, 0), (86, 86), (0, 0.5)), image(WHITE, sprite="skull")]),
                        node("Count", [rect((40, 0), (0, 0), (0, 0), (1, 1)), text("x0", 70, WHITE)], oid=kills)]),
                ]),
                node("Offer", [rect((0, -690), (0, 360), (0, 1), (1, 1), pivot=(0.5, 1)),
                               comp("RewardedVideoButtonsUI", offer, rewardedPlacementName="DoubleCoins",
                                    claimButton=claim, cancelButton=skip, hasCancel=True)], [
                    button("Claim", rect((0, -20), (680, 180), (0.5, 1), pivot=(0.5, 1)), GREEN, GREEN_LIP,
                           "CLAIM x2", icon="play", size=70, oid=claim, idle=True),
                    text_button("No Thanks", rect((0, 20), (420, 100), (0.5, 0), pivot=(0.5, 0)), "No, thanks",
                                oid=skip),
                ]),
            ]),
        ], oid=panel),
    ])


def lose():
    view, title, panel, offer, claim, skip = ids(), ids(), ids(), ids(), ids(), ids()
    return node("Lose", [stretch(), image(DIM, ray=True),
                         comp("View", view, startHidden=True, showAnimation={"fade": True, "duration": 0.25}),
                         comp("LoseUI", view=view, levelCompleteText=title, losePnl=panel,
                              rewardedVideoButtonsUI=offer)], [
        shadowed("Title", rect((0, -400), (1040, 150), (0.5, 1)), text("LEVEL 1 FAIL", 100, RED), title),
        node("Panel", [rect((0, -80), (900, 820))], [
            card("Card", stretch(), [
                node("Skull", [rect((0, -60), (220, 220), (0.5, 1), pivot=(0.5, 1)), image(RED, sprite="skull")]),
                node("Caption", [rect((0, -320), (800, 90), (0.5, 1)), text("So close!", 72, WHITE)]),
                node("Offer", [rect((0, 50), (0, 400), (0, 0), (1, 0), pivot=(0.5, 0)),
                               comp("RewardedVideoButtonsUI", offer, rewardedPlacementName="SkipLevel",
                                    claimButton=claim, cancelButton=skip, hasCancel=True)], [
                    button("Skip Level", rect((0, -20), (680, 180), (0.5, 1), pivot=(0.5, 1)), GREEN, GREEN_LIP,
                           "SKIP LEVEL", icon="skip", size=66, oid=claim, idle=True),
                    button("Retry", rect((0, 20), (520, 150), (0.5, 0), pivot=(0.5, 0)), BLUE, BLUE_LIP,
                           "RETRY", icon="retry", size=60, oid=skip),
                ]),
            ]),
        ], oid=panel),
    ])


def settings():
    view, back, privacy, tracking, row, toggle, on = ids(), ids(), ids(), ids(), ids(), ids(), ids()
    return node("Settings", [stretch(), image(DIM, ray=True),
                             comp("View", view, startHidden=True,
                                  showAnimation={"scale": True, "duration": 0.3, "ease": "OutBack"}),
                             comp("SettingsViewUI", hapticsToggleObject=row, hapticsToggle=toggle,
                                  privacySettingsButton=privacy, dataSettingsButton=tracking,
                                  settingsButton=ids["pre.settings"], backButton=back, pregameView=ids["pre.view"],
                                  settingsView=view)], [
        card("Card", rect((0, 40), (900, 880)), [
            node("Title", [rect((0, -60), (700, 110), (0.5, 1), pivot=(0.5, 1)), text("SETTINGS", 80, GOLD)]),
            round_button("Close", rect((-40, -40), (120, 120), (1, 1), pivot=(1, 1)), "close",
                         color=[0.22, 0.24, 0.42, 1], oid=back),
            node("Haptics", [rect((0, -290), (760, 150), (0.5, 1)),
                             image([0.08, 0.09, 0.19, 1], "RoundedRectangle", 40)], [
                node("Icon", [rect((80, 0), (90, 90), (0, 0.5)), image(WHITE, sprite="vibrate")]),
                node("Label", [rect((150, 0), (330, 100), (0, 0.5), pivot=(0, 0.5)),
                               text("Vibration", 56, WHITE, align="MiddleLeft")]),
                node("Switch", [rect((-110, 0), (170, 90), (1, 0.5)), image([0.30, 0.32, 0.48, 1], "RoundedRectangle", 45,
                                                                          ray=True),
                                comp("Toggle", toggle, graphic=on, isOn=True)], [
                    node("Knob Off", [rect((45, 0), (70, 70), (0, 0.5)), image([0.75, 0.78, 0.9, 1], "Circle")]),
                    node("On", [stretch(), image(GREEN, "RoundedRectangle", 45)], [
                        node("Knob", [rect((-45, 0), (70, 70), (1, 0.5)), image(WHITE, "Circle")])], oid=on)]),
            ], oid=row),
            button("Privacy", rect((0, -500), (760, 150), (0.5, 1)), BLUE, BLUE_LIP, "Privacy settings", icon="shield",
                   size=52, oid=privacy),
            button("Tracking", rect((0, -680), (760, 150), (0.5, 1)), BLUE, BLUE_LIP, "Tracking choice", icon="eye",
                   size=52, oid=tracking),
        ]),
    ])


def currency():
    view, amount, icon = ids(), ids(), ids("cur.icon")
    return node("Currency", [stretch(), comp("View", view),
                             comp("CurrencyUI", currencyText=amount, currencyView=view,
                                  currencyPrefab={"prefab": "prefabs/ui/CoinIcon"}, finalCurrencyTransform=icon)], [
        node("Pill", [rect((40, -60), (330, 104), (0, 1), pivot=(0, 1)), image(PILL, "RoundedRectangle", 52)], [
            node("Amount", [rect((60, 0), (-110, 0), (0, 0), (1, 1)), text("0", 62, WHITE)], oid=amount)]),
        node("Coin", [rect((92, -112), (112, 112), (0, 1)), image(WHITE, sprite="coin")], oid=icon),
    ])


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
    out = os.path.join(root, "prefabs", "ui")
    os.makedirs(out, exist_ok=True)
    canvas_id, utils = ids(), ids()
    # The currency counter is built first (the win screen's coins fly to it, the pre-game screen
    # holds the settings button the settings screen opens from) but drawn last, over every screen.
    cur = currency()
    pre = pregame()
    doc = {"id": canvas_id, "name": "Level Canvas",
           "components": [rect((0, 0), (0, 0)), comp("Canvas", sortingOrder=10), comp("UIUtils", utils)],
           "children": [hud(), popups(), message(), tutorial(), pre, gesture(), win(), lose(), settings(), cur]}
    del doc["components"][0]
    write(os.path.join(out, "LevelCanvas.json"), doc)
    coin = {"name": "Coin Icon", "components": [rect((0, 0), (96, 96)), image(WHITE, sprite="coin")]}
    write(os.path.join(out, "CoinIcon.json"), coin)


def write(path, doc):
    text_ = json.dumps(doc, indent=1) + "\n"
    old = open(path).read() if os.path.exists(path) else None
    if old != text_:
        with open(path, "w") as f:
            f.write(text_)


def check():
    """--check: writes nothing; exits 1 when the shipped files differ from what this script makes."""
    check_against_shipped('prefabs/ui', ['LevelCanvas.json', 'CoinIcon.json'], main)


if __name__ == "__main__":
    check() if "--check" in sys.argv[1:] else main()
