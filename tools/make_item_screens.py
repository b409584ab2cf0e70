#!/usr/bin/env python3
"""Writes the shop and gift-box screens as prefabs (content/prefabs/items/Shop.json and
GiftBox.json) at the 1080 x 1920 reference layout, using the sprites of tools/make_item_sprites.py.
Running it again writes the same bytes."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
BOLD = {"family": "DejaVu Sans", "style": "Bold"}
BOOK = {"family": "DejaVu Sans"}

YELLOW = [1.0, 0.82, 0.25, 1]
NAVY = [0.16, 0.18, 0.33, 1]
PALE = [0.78, 0.82, 0.95, 1]
GREEN = [0.24, 0.86, 0.59, 1]
WHITE = [1, 1, 1, 1]


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    return {"type": "RectTransform", "fields": {"anchorMin": list(anchor_min),
                                                "anchorMax": list(anchor_max or anchor_min),
                                                "pivot": list(pivot), "anchoredPosition": list(pos),
                                                "sizeDelta": list(size)}}


def stretch(inset=0):
    return rect((0, 0), (1, 1), (0.5, 0.5), (0, 0), (-2 * inset, -2 * inset))


def image(color=WHITE, sprite=None, shape=None, radius=None, raycast=True, **extra):
    f = {"color": color}
    if sprite:
        f["sprite"] = sprite
    if shape:
        f["shape"] = shape
    if radius is not None:
        f["cornerRadius"] = radius
    if not raycast:
        f["raycastTarget"] = False
    f.update(extra)
    return {"type": "Image", "fields": f}


def text(value, size, color=WHITE, font=BOLD, align="MiddleCenter"):
    return {"type": "Text", "fields": {"text": value, "font": font, "fontSize": size, "alignment": align,
                                       "raycastTarget": False, "color": color, "wrap": False}}


def node(name, components, children=None, id=None, active=True):
    n = {"name": name}
    if id is not None:
        n["id"] = id
    if not active:
        n["active"] = False
    n["components"] = components
    if children:
        n["children"] = children
    return n


def label(name, value, size, color=WHITE, font=BOLD, pos=(0, 0), box=(0, 0), id=None):
    return node(name, [rect((0, 0), (1, 1), (0.5, 0.5), pos, box), text(value, size, color, font)], id=id)


# ----- shop -----

SLOT = 230
GAP = 26
ROWS = 4
TYPES = [("Hand", "items/types/Hand"), ("Disc", "items/types/Disc")]


def slot():
    """One slot of a page's grid (its own prefab, placed nine times per page)."""
    return node("Slot", [
        rect(size=(SLOT, SLOT)),
        {"type": "Button", "fields": {"transition": "Scale", "pressedScale": 0.92}},
        {"type": "ItemViewerUI", "fields": {"button": 1, "backgroundImg": 2, "previewImg": 3, "selectionImg": 4,
                                            "randomSelectionImg": 5, "rewardedItemUnlockImg": 6}},
    ], [
        node("Background", [stretch(), image([0.5, 0.5, 0.5, 1], "ui/items/Slot.png")], id=2),
        node("Preview", [stretch(14), image(WHITE, raycast=False)], id=3),
        node("Selected", [rect(size=(SLOT + 20, SLOT + 20)), image(GREEN, "ui/items/SlotFrame.png", raycast=False)],
             [node("Tick", [rect((1, 1), pivot=(0.5, 0.5), pos=(-18, -18), size=(64, 64)),
                            image(GREEN, shape="Circle", raycast=False)],
                   [label("Mark", "\u2713", 50)])], id=4, active=False),
        node("Roulette", [rect(size=(SLOT + 20, SLOT + 20)), image(YELLOW, "ui/items/SlotFrame.png", raycast=False)],
             [node("Flash", [stretch(14), image([1, 0.9, 0.4, 0.35], shape="RoundedRectangle", radius=36,
                                                raycast=False)])], id=5, active=False),
        node("Gift", [rect((1, 1), pivot=(0.5, 0.5), pos=(-22, -22), size=(80, 80)),
                      image(WHITE, "ui/items/Gift.png", raycast=False)],
             id=6, active=False),
    ], id=1)


def slot_at(sid, x, y, i):
    return {"prefab": "prefabs/items/Slot", "id": sid, "name": f"Slot {i}",
            "overrides": [{"target": {"path": "", "component": "RectTransform"},
                           "fields": {"anchoredPosition": [x, y]}}]}


def page(pid, index, type_path):
    slots = []
    for i in range(3 * ROWS):
        r, c = divmod(i, 3)
        sid = 1000 + index * 1000 + i * 10
        slots.append(slot_at(sid, (c - 1) * (SLOT + GAP), ((ROWS - 1) / 2 - r) * (SLOT + GAP), i))
    return node(f"{TYPES[index][0]} Page", [
        rect(size=(3 * SLOT + 2 * GAP, ROWS * SLOT + (ROWS - 1) * GAP)),
        {"type": "AudioSource", "fields": {"playOnAwake": False, "volume": 0.6}},
        {"type": "ItemLoaderUI", "fields": {
            "lockedColor": [0.36, 0.40, 0.62, 1], "unlockedColor": [0.42, 0.86, 0.98, 1],
            "comingSoonSprite": "ui/items/ComingSoon.png", "itemType": type_path, "audioSource": pid,
            "randomClip": {"synth": "tick"}, "itemViewerUis": [1000 + index * 1000 + i * 10 for i in range(3 * ROWS)]}},
    ], slots, id=pid, active=index == 0)


def buy_button(bid, index, type_path):
    return node(f"{TYPES[index][0]} Buy", [
        rect((0.5, 0), pivot=(0.5, 0), pos=(0, 170), size=(700, 190)),
        image([0.24, 0.78, 0.40, 1], "ui/sample/Button.png"),
        {"type": "Button", "fields": {"transition": "ColorTint"}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        # A type's first skin costs 240 coins, each next one 100 more: three won levels of the first
        # five (levels 1-3 hold 25 enemies, 250 coins at 10 a kill) buy the first, two do not
        # (130 coins, 160 with a perfect slice in four); later levels pay 110-350, so the rising
        # price keeps a skin every two or three levels. BalanceTest checks it against the levels.
        {"type": "ItemCostOverride", "fields": {"baseCost": 140, "increasePerUnlock": 100}},
        {"type": "BuyButton", "fields": {"buyButton": bid, "costText": bid + 2, "itemCostOverride": bid,
                                         "itemType": type_path, "audioSource": bid, "buyClip": {"synth": "coin"}}},
    ], [
        label("Title", "UNLOCK RANDOM", 40, [1, 1, 1, 0.9], pos=(0, 34), box=(0, -90)),
        node("Coin", [rect(pos=(-86, -28), size=(76, 76)), image(WHITE, "ui/items/Coin.png", raycast=False)]),
        node("Cost", [rect(pos=(90, -26), size=(260, 90)), text("240", 72, WHITE, BOLD, "MiddleLeft")], id=bid + 2),
    ], id=bid, active=index == 0)


def tab(tid, index, type_path):
    return node(f"{TYPES[index][0]} Tab", [
        rect(pos=((index - 0.5) * 440, 0), size=(420, 124)),
        image(NAVY, shape="RoundedRectangle", radius=62),
        {"type": "Button", "fields": {"transition": "Scale"}},
        {"type": "TabButtonUI", "fields": {"bgImg": tid, "tabButton": tid, "itemText": tid + 1, "itemType": type_path}},
    ], [label("Label", TYPES[index][0].upper() + "S", 52, YELLOW, id=tid + 1)], id=tid)


def shop():
    pages = [page(41 + i, i, t[1]) for i, t in enumerate(TYPES)]
    buys = [buy_button(510 + i * 10, i, t[1]) for i, t in enumerate(TYPES)]
    tabs = [tab(310 + i * 10, i, t[1]) for i, t in enumerate(TYPES)]
    return node("Shop", [
        {"type": "Canvas", "fields": {"sortingOrder": 40}},
        {"type": "ShopViewUI", "fields": {"tabButtonsParentUI": 30, "shopButton": 11, "backButton": 21,
                                          "pregameView": 10, "shopView": 20, "currencyText": 23}},
    ], [
        # The badge pulses on the SKINS button while the coins buy a skin (PreGameExtendedUI reads
        # the flag the shop keeps).
        node("Pregame Shop", [stretch(), {"type": "View"},
                              {"type": "PreGameExtendedUI", "fields": {"shopNotificationImg": 12, "view": 10,
                                                                       "shopView": 20}}], [
            node("Shop Button", [
                rect((0, 1), pivot=(0, 1), pos=(40, -570), size=(190, 190)),
                image([0.55, 0.3, 0.95, 1], shape="RoundedRectangle", radius=48),
                {"type": "Button", "fields": {"idleAnimation": True, "idleScale": 1.05}},
            ], [
                node("Icon", [rect(pos=(0, 18), size=(104, 104)), image(WHITE, "ui/items/Gift.png", raycast=False)]),
                node("Label", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 10), size=(190, 50)), text("SKINS", 36)]),
                node("Badge", [rect((1, 1), pivot=(0.5, 0.5), pos=(-14, -14), size=(76, 76)),
                               image([1, 1, 1, 1], shape="Circle", raycast=False)], [
                    node("Dot", [stretch(6), image([0.93, 0.22, 0.24, 1], shape="Circle", raycast=False)]),
                    label("Mark", "!", 50, WHITE, pos=(0, 2)),
                ], id=12),
            ], id=11),
        ], id=10),
        node("Shop View", [
            stretch(),
            {"type": "View", "fields": {"startHidden": True,
                                        "showAnimation": {"duration": 0.3, "fade": True, "scale": True, "hiddenScale": 0.92},
                                        "hideAnimation": {"duration": 0.2, "fade": True}}},
        ], [
            node("Background", [stretch(), image(WHITE, "ui/sample/Background.png")]),
            node("Back", [rect((0, 1), pivot=(0.5, 0.5), pos=(120, -150), size=(130, 130)),
                          image(NAVY, shape="Circle"), {"type": "Button"}],
                 [label("Arrow", "\u2190", 72, YELLOW, box=(0, 0), pos=(0, 4))], id=21),
            node("Title", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -150), size=(520, 130)), text("SKINS", 104, YELLOW)]),
            node("Coins", [rect((1, 1), pivot=(1, 0.5), pos=(-40, -150), size=(250, 96)),
                           image([0.06, 0.07, 0.16, 0.6], shape="RoundedRectangle", radius=48, raycast=False)], [
                node("Coin", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(48, 0), size=(80, 80)),
                              image(WHITE, "ui/items/Coin.png", raycast=False)]),
                node("Amount", [rect((0, 0), (1, 1), pos=(40, 0), size=(-100, 0)), text("0", 54, WHITE)], id=23),
            ]),
            node("Tabs", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -330), size=(880, 124)),
                          {"type": "TabButtonsParentUI", "fields": {"shopBodyUI": 40, "primary": YELLOW, "secondary": NAVY,
                                                                    "tabButtonUis": [310, 320]}}], tabs, id=30),
            node("Body", [stretch(),
                          {"type": "ShopBodyUI", "fields": {"itemLoaderUis": [41, 42], "randomBuyButtons": [510, 520]}}], [
                node("Card", [rect(pos=(0, 28), size=(880, 1060)), image(WHITE, "ui/items/Card.png", raycast=False)]),
                node("Pages", [rect(pos=(0, 28), size=(880, 1060))], pages),
                node("Hint", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 395), size=(1000, 60)),
                              text("Tap a skin you own to use it", 40, PALE, BOOK)]),
            ] + buys, id=40),
        ], id=20),
    ], id=1)


# ----- gift box -----

PURPLE = [0.55, 0.3, 0.95, 1]


def video_button(bid, name, caption, color, y):
    """A rewarded-video offer: the watch button and its "No, thanks" skip, which appears later."""
    return node(name, [
        rect((0.5, 0), pivot=(0.5, 0), pos=(0, y), size=(760, 360)),
        {"type": "RewardedVideoButtonsUI", "fields": {"claimButton": bid + 1, "cancelButton": bid + 2,
                                                       "hasCancel": True}},
    ], [
        node("Watch", [
            rect((0.5, 1), pivot=(0.5, 1), pos=(0, 0), size=(700, 180)),
            image(color, "ui/sample/Button.png"),
            {"type": "Button", "fields": {"idleAnimation": True}},
            {"type": "Shine", "fields": {"playOnEnable": False}},
        ], [
            node("Icon", [rect((0, 0.5), pivot=(0.5, 0.5), pos=(110, 6), size=(84, 84)),
                          image(WHITE, {"atlas": "ui/sample/Icons", "sprite": "play"}, raycast=False)]),
            label("Label", caption, 62, pos=(50, 6)),
        ], id=bid + 1),
        node("No Thanks", [rect((0.5, 0), pivot=(0.5, 0), pos=(0, 20), size=(420, 100)),
                           image([1, 1, 1, 0]), {"type": "Button"}],
             [label("Label", "No, thanks", 46, PALE, BOOK)], id=bid + 2, active=False),
    ], id=bid)


def gift_box():
    return node("Gift Box", [
        {"type": "Canvas", "fields": {"sortingOrder": 45}},
        {"type": "View", "fields": {"startHidden": True,
                                    "showAnimation": {"duration": 0.35, "fade": True, "scale": True, "hiddenScale": 0.9},
                                    "hideAnimation": {"duration": 0.2, "fade": True}}},
        {"type": "AudioSource", "fields": {"playOnAwake": False}},
        {"type": "GiftBoxUI", "fields": {"view": 1, "rewardedVideoButtonsBoostUI": 300,
                                         "rewardedVideoButtonsClaimUI": 400, "giftBoxAnimation": 1,
                                         "giftProgressPerLevel": 0.1, "giftProgressReward": 0.2}},
        {"type": "GiftBoxAnimation", "fields": {"fillBoxParent": 100, "giftBoxParent": 200, "glow": 201,
                                                "giftTop": 203, "giftBottom": 202, "item": 204, "audioSource": 1,
                                                "drumrollClip": {"synth": "drumroll"}, "popClip": {"synth": "pop"},
                                                "itemArriveClip": {"synth": "whoosh"}, "claimClip": {"synth": "coin"}}},
    ], [
        node("Background", [stretch(), image(WHITE, "ui/sample/Background.png")]),
        node("Title", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -230), size=(900, 140)), text("GIFT BOX", 110, YELLOW)]),
        node("Subtitle", [rect((0.5, 1), pivot=(0.5, 0.5), pos=(0, -350), size=(900, 70)),
                          text("Win levels to unlock a new skin", 44, PALE, BOOK)]),
        node("Fill Box", [
            rect(pos=(0, 180), size=(900, 900)),
            {"type": "GiftItemView", "fields": {"itemBgImage": 101, "itemFgImage": 102, "progressText": 103,
                                                "currencySlider": 104, "comingSoon": "ui/items/ComingSoon.png",
                                                "nextButton": 105}},
        ], [
            node("Halo", [rect(pos=(0, 60), size=(640, 640)), image([0.55, 0.3, 0.95, 0.35], shape="Circle", raycast=False)]),
            node("Locked", [rect(pos=(0, 60), size=(560, 560)), image(WHITE, raycast=False)], [
                node("Filled", [stretch(), image(WHITE, raycast=False, fillMethod="Vertical", fillOrigin=0,
                                                 fillAmount=0)], id=102),
            ], id=101),
            node("Percent", [rect(pos=(0, -290), size=(600, 130)), text("0%", 112, WHITE)], id=103),
            node("Bar", [
                rect(pos=(0, -400), size=(760, 60)),
                image(WHITE, "ui/sample/Track.png", raycast=False),
                {"type": "Slider", "fields": {"interactable": False, "transition": "None", "fillRect": 1041,
                                              "minValue": 0, "maxValue": 1, "value": 0}},
            ], [
                node("Fill Area", [stretch(8)], [
                    node("Fill", [stretch(), image([0.24, 0.86, 0.59, 1], shape="RoundedRectangle", radius=22,
                                                   raycast=False)], id=1041),
                ]),
            ], id=104),
            node("Next", [rect(pos=(0, -560), size=(560, 160)), image([0.24, 0.78, 0.40, 1], "ui/sample/Button.png"),
                          {"type": "Button", "fields": {"onClick": [{"target": 1, "component": "GiftBoxUI",
                                                                     "method": "MoveToNextLevel"}]}}],
                 [label("Label", "NEXT", 64)], id=105, active=False),
        ], id=100),
        node("Box", [rect(pos=(0, 120), size=(900, 900))], [
            node("Glow", [rect(pos=(0, 150), size=(1000, 1000)), image([1, 0.85, 0.35, 0.8], "ui/items/Glow.png",
                                                                        raycast=False)], id=201, active=False),
            node("Bottom", [rect(pos=(0, 0), size=(420, 300)), image(WHITE, "ui/items/BoxBottom.png", raycast=False)],
                 id=202),
            node("Top", [rect(pivot=(0.5, 0), pos=(0, 118), size=(480, 240)),
                         image(WHITE, "ui/items/BoxTop.png", raycast=False)], id=203),
            node("Item", [rect(pos=(0, 170), size=(520, 520)), image(WHITE, raycast=False)], id=204),
        ], id=200, active=False),
        video_button(300, "Boost Offer", "BOOST +20%", [0.24, 0.78, 0.40, 1], 150),
        video_button(400, "Claim Offer", "OPEN IT!", PURPLE, 150),
    ], id=1)


def dump(value, depth=0):
    """JSON with one key per line, but short arrays and objects of plain values on one line."""
    pad = "  " * (depth + 1)
    flat = json.dumps(value)
    if not isinstance(value, (dict, list)) or len(flat) + len(pad) <= 110:
        return flat
    if isinstance(value, dict):
        items = [pad + json.dumps(k) + ": " + dump(v, depth + 1) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + "  " * depth + "}"
    items = [pad + dump(v, depth + 1) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + "  " * depth + "]"


def main():
    for name, doc in (("Slot", slot()), ("Shop", shop()), ("GiftBox", gift_box())):
        with open(os.path.join(ROOT, "prefabs", "items", name + ".json"), "w") as f:
            f.write(dump(doc) + "\n")


if __name__ == "__main__":
    main()
