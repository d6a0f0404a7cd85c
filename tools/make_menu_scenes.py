#!/usr/bin/env python3
"""Writes the menu scenes: content/scenes/mainmenu_scene.json (the hop),
mainmenu_scene1.json (the menu) and AllCars.json (the showroom).

The menu has many look-alike buttons (twenty level buttons, five environments,
flags, avatars); laying them out here keeps their positions and their bindings
consistent. Run it by hand after a change and commit its output:

    tools/make_menu_scenes.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes")
# Colours and text sizes come from the UI's style sheet, as the faces do in
# the game: a change of style is one edit there.
with open(os.path.join(ROOT, "..", "ui", "style.json")) as _f:
    STYLE = json.load(_f)
C = STYLE["colors"]
S = STYLE["sizes"]
K = STYLE["panel"]
ART = "sprites/menu/"
MENU = "MenuManager"
LEVELS = 20
# In the order of the worlds the levels are played over (the sky and the land
# below of each): sea with islands, canyon at sunset, night city, snowy peaks,
# green valley.
ENVS = ["SUNNY ISLES", "SUNSET CANYON", "NIGHT CITY", "SNOW PEAKS", "GREEN VALLEY"]
ENV_ART = [4, 1, 2, 3, 0]
ENV_TINT = [[1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1]]
MODES = ["Career", "Gt Stunt", "Mega Ramp"]
# The lists dim the showroom behind them (the car keeps turning there).
LIST_BACKDROP = C["backdrop"]
AVATARS = 4
FLAGS = [("France", 0), ("Germany", 1), ("Japan", 2), ("Sweden", 3), ("Italy", 4), ("Brazil", 5)]


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def image(sprite=None, color=None, raycast=True):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = ART + sprite + ".png"
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(t, size=26, align="MiddleCenter", color=None, face=None):
    c = {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color or C["text"],
         "raycastTarget": False}
    if face:
        c["font"] = face
    return c


def call(method, arg=None, target=MENU, component=None, arg_object=None):
    b = {"target": target, "method": method}
    if arg is not None:
        b["arg"] = arg
    if arg_object is not None:
        b["argObject"] = arg_object
    if component:
        b["component"] = component
    return b


def click_sound():
    return call("ButtonSoundPlay")


def obj(name, comps=None, children=None, active=True, tag=None, **kw):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o.update(kw)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def label(name, t, pos=(0, 0), size=(300, 40), font=26, anchor=(0.5, 0.5), align="MiddleCenter", color=None,
          active=True, face=None):
    return obj(name, [rect(pos, size, anchor), text(t, font, align, color, face)], active=active)


def button(name, caption, clicks, pos, size=(260, 84), sprite="button_blue", anchor=(0.5, 0.5), font=30, extra=None,
           children=None, active=True, interactable=True):
    comps = [rect(pos, size, anchor), image(sprite), {"type": "Button", "onClick": clicks + [click_sound()]}]
    if not interactable:
        comps[2]["interactable"] = False
    if extra:
        comps += extra
    kids = []
    if caption is not None:
        # Captions in the display face, as the in-level panels have them.
        kids.append(obj("Caption", [rect(stretch=True), text(caption, round(font * S["button"] / 30), face="Display")]))
    kids += children or []
    return obj(name, comps, kids, active=active)


def icon_button(name, sprite, clicks, pos, size=64, anchor=(0.5, 0.5)):
    return obj(name, [rect(pos, (size, size), anchor), image(sprite),
                      {"type": "Button", "onClick": clicks + [click_sound()]}])


def canvas(name, order, children, active=True, extra=None):
    comps = [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortingOrder": order}]
    comps += extra or []
    return obj(name, comps, children, active=active)


def panel(name, children, active=False, backdrop=None):
    comps = [rect(stretch=True)]
    if backdrop:
        comps.append(image(color=backdrop))
    return obj(name, comps, children, active=active)


def title(t, y=-134):
    return label("Title", t, (0, y), (900, 64), S["title"], anchor=(0.5, 1), color=C["accent"], face="Display")


def fader():
    # Every scene change fades through black: the picture comes out of black
    # when the scene starts and goes back into it before the next one loads.
    return canvas("FadeCanvas", 100, [obj("Fade", [rect(stretch=True), image(color="#000000"),
                                                   {"type": "SceneFader", "img": "FadeCanvas/Fade",
                                                    "curve": [{"time": 0, "value": 0, "tangent": "linear"},
                                                              {"time": 1, "value": 1, "tangent": "linear"}]}])])


def heartbeat():
    return {"type": "SizeAnimation", "animationState": "HEARBEAT", "minSize": 1, "maxSize": 1.08, "speed": 0.002}


def popup():
    # Grows from nothing to full size in about a third of a second.
    return {"type": "SizeAnimation", "animationState": "POPUP", "maxSize": 1, "speed": 0.05}


def hint(name, action, caption, pos, anchor=(0, 0)):
    return obj(name, [rect(pos, (170, 30), anchor), text(caption, 20, "MiddleLeft", C["muted"]),
                      {"type": "ControlHint", "action": action, "caption": caption, "newLine": False}])


# ---- the menu --------------------------------------------------------------------------------

def top_bar():
    return obj("TopBar", [rect((0, -46), (1280, 92), (0.5, 1)), image(color=C["backdrop"], raycast=False),
                          {"type": "TopBarManager", "coinText": "MenuCanvas/TopBar/Coins/Amount",
                           "gemText": "MenuCanvas/TopBar/Gems/Amount"}], [
        icon_button("Back", "back", [call("Back", target="MenuCanvas/TopBar", component="TopBarManager")],
                    (52, 0), 64, (0, 0.5)),
        label("Brand", "SKYRAMP", (200, 0), (220, 50), S["brand"], anchor=(0, 0.5), color=C["accent"], face="Display"),
        obj("Coins", [rect((-560, 0), (210, 56), (1, 0.5)), image("panel", raycast=False)], [
            obj("Icon", [rect((28, 0), (44, 44), (0, 0.5)), image("coin", raycast=False)]),
            obj("Amount", [rect((16, 0), (140, 44)), text("0", S["figure"] + 6, "MiddleRight", face="Display")])]),
        obj("Gems", [rect((-380, 0), (150, 56), (1, 0.5)), image("panel", raycast=False)], [
            obj("Icon", [rect((28, 0), (44, 44), (0, 0.5)), image("gem", raycast=False)]),
            obj("Amount", [rect((16, 0), (80, 44)), text("0", S["figure"] + 6, "MiddleRight", face="Display")])]),
        icon_button("Settings", "settings", [call("SeetingClick", target="MenuCanvas/TopBar")], (-250, 0), 60, (1, 0.5)),
        icon_button("RateUs", "star", [call("RateUs", target="MenuCanvas/TopBar")], (-180, 0), 60, (1, 0.5)),
        icon_button("MoreApps", "more", [call("MoreApps", target="MenuCanvas/TopBar")], (-110, 0), 60, (1, 0.5)),
        icon_button("Privacy", "privacy", [call("PrivacyPolicy", target="MenuCanvas/TopBar")], (-40, 0), 60, (1, 0.5)),
    ])


def spec_row(i, name, unit):
    y = 70 - i * 56
    base = "MenuCanvas/MainMenu/Specs/" + name
    return obj(name, [rect((0, y), (330, 50))], [
        label("Label", name.upper(), (-110, 10), (110, 26), 18, align="MiddleLeft", color=C["muted"]),
        obj("Bar", [rect((20, -10), (220, 14)), image(color=C["barTrack"]),
                    {"type": "Slider", "value": 0.5, "fillRect": base + "/Bar/Fill", "interactable": False}], [
            obj("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                         image(color=C["bar"], raycast=False)])]),
        label("Value", "00", (110, 10), (120, 26), S["label"], align="MiddleRight"),
    ])


def main_menu():
    specs = [("Speed", "MPH"), ("Handling", "MS/2"), ("Brake", "WATT"), ("Grip", "WATT")]
    return panel("MainMenu", [
        obj("Profile", [rect((160, -150), (300, 100), (0, 1)), image("panel"),
                        {"type": "Button", "onClick": [call("ProfileInMianMenu_Button"), click_sound()]}], [
            obj("Avatar", [rect((50, 0), (80, 80), (0, 0.5)), image("avatar_0", raycast=False)]),
            label("Name", "NO NAME", (60, 14), (180, 34), 24, align="MiddleLeft"),
            obj("Flag", [rect((-40, -22), (48, 32), (0.5, 0.5)), image("flag_0", raycast=False)]),
            label("Edit", "EDIT PROFILE", (50, -22), (120, 24), 14, color=C["muted"])]),
        # Beside the stand, at its height: never over the car's nose or tail.
        icon_button("PrevCar", "arrow_left", [call("Prev")], (330, -175), 84, (0, 0.5)),
        icon_button("NextCar", "arrow_right", [call("Next")], (-330, -175), 84, (1, 0.5)),
        obj("Specs", [rect((-190, 10), (340, 260), (1, 0.5)), image("panel", raycast=False)],
            [label("Heading", "SPECIFICATIONS", (0, 108), (300, 30), 22, color=C["accent"])] +
            [spec_row(i, n, u) for i, (n, u) in enumerate(specs)]),
        button("Buy", None, [call("BuyBike")], (0, 70), (300, 90), "button_orange", (0.5, 0), active=False, children=[
            obj("Coin", [rect((50, 0), (48, 48), (0, 0.5)), image("coin", raycast=False)]),
            label("BuyLabel", "BUY", (-30, 0), (100, 50), 30),
            label("Price", "0", (60, 0), (120, 50), 30, color="#fff59d")]),
        button("Play", "PLAY", [call("OpenNextWindowsObject", arg_object="MenuCanvas/EnvironmentSelection")],
               (0, 70), (300, 90), "button_green", (0.5, 0), 36, extra=[heartbeat()]),
        # The prize wheel, one free spin a day; it stands clear of the key
        # hints along the bottom edge (up to 50 units high).
        button("Spin", "DAILY SPIN", [call("loadspin", target="MenuCanvas/MainMenu/Spin", component="spinloader")],
               (170, 100), (240, 76), "button_orange", (0, 0), 26, extra=[{"type": "spinloader"}]),
        label("Congrates", "CONGRATULATIONS! VEHICLE UNLOCKED", (0, 190), (900, 50), 34, anchor=(0.5, 0),
              color="#7cff6b", active=False),
        label("LowMoney", "NOT ENOUGH COINS", (0, 190), (900, 50), 34, anchor=(0.5, 0), color="#ff8a80",
              active=False),
    ], active=True)


def env_button(i):
    return obj("Env%d" % i, [rect((-480 + i * 240, -20), (220, 300)), image("button_grey"),
                             {"type": "Button", "interactable": False,
                              "onClick": [call("EnvSelection", i), click_sound()]},
                             {"type": "Animation", "clip": "animations/button_pulse.json", "playAutomatically": False}], [
        label("Label", ENVS[i], (0, -120), (210, 40), 22),
        obj("Thumb", [rect((0, 20), (196, 200)), image("bg_%d" % ENV_ART[i], ENV_TINT[i], raycast=False)]),
        obj("Highlight", [rect((0, 20), (204, 208)), image(color="#ffffff20", raycast=False)]),
        obj("Padlock", [rect((0, 20), (90, 90)), image("padlock", raycast=False)]),
    ])


def mode_button(i):
    return obj("Mode%d" % i, [rect((-340 + i * 340, -20), (300, 300)), image("button_grey"),
                              {"type": "Button", "interactable": False,
                               "onClick": [call("ModeSelection", i), click_sound()]},
                              {"type": "Animation", "clip": "animations/button_pulse.json", "playAutomatically": False}], [
        label("Label", MODES[i].upper(), (0, -110), (280, 44), 30),
        obj("Thumb", [rect((0, 30), (260, 190)), image("bg_%d" % i, raycast=False)]),
        obj("Highlight", [rect((0, 30), (268, 198)), image(color="#ffffff20", raycast=False)]),
        obj("Padlock", [rect((0, 30), (100, 100)), image("padlock", raycast=False)]),
    ])


CELL = (200, 170)
GAP = 20
COLS = (LEVELS + 1) // 2


def level_button(i):
    col, row = i // 2, i % 2
    x = GAP + col * (CELL[0] + GAP) + CELL[0] / 2
    y = -(GAP + row * (CELL[1] + GAP) + CELL[1] / 2)
    return obj("Level%02d" % (i + 1), [rect((x, y), CELL, (0, 1)), image("button_blue"),
                                       {"type": "Button", "interactable": False,
                                        "onClick": [call("levelSelection", i), click_sound()]},
                                       {"type": "Animation", "clip": "animations/button_pulse.json",
                                        "playAutomatically": False}], [
        obj("Top", [rect((0, 30), (180, 60))], [
            obj("Star", [rect((-70, 0), (34, 34)), image("star", raycast=False)]),
            obj("Caption", [rect((10, 0), (150, 50)), text("Level %02d" % (i + 1), 28)])]),
        obj("Lock", [rect(stretch=True), image(color="#00000090", raycast=False)], [
            obj("Video", [rect((0, -12), (64, 64)), image("video", raycast=False)], active=False),
            obj("Padlock", [rect((0, -12), (60, 60)), image("padlock", raycast=False)])]),
        obj("Mode", [rect((0, -50), (180, 34))], [obj("Text", [rect(stretch=True), text("Career", 20, color=C["muted"])])]),
    ])


def level_selection():
    width = GAP + COLS * (CELL[0] + GAP)
    return panel("LevelSelection", [
        title("SELECT LEVEL"),
        obj("Scroller", [rect((0, -30), (1060, 400)), image(color="#0d1b2a80"), {"type": "RectMask"},
                         {"type": "ScrollRect", "content": "MenuCanvas/LevelSelection/Scroller/Content",
                          "horizontal": True, "vertical": False, "inertia": True}], [
            obj("Content", [rect((0, 0), (width, 400), (0, 1), (0, 1)),
                            {"type": "LayoutGroup", "direction": "Grid", "constraint": "Rows", "count": 2,
                             "cellSize": list(CELL), "spacing": [GAP, GAP], "padding": [GAP, GAP, GAP, GAP],
                             "fitContent": True}],
                [level_button(i) for i in range(LEVELS)])]),
        obj("Ratings", [{"type": "LevelRatingStars"}]),  # the stars on each level button
        icon_button("ScrollLeft", "arrow_left", [call("ScrollDecButton")], (50, -30), 72, (0, 0.5)),
        icon_button("ScrollRight", "arrow_right", [call("ScrollIncButton")], (-50, -30), 72, (1, 0.5)),
    ], backdrop=LIST_BACKDROP)


def kit_card(size, pos=(0, 0)):
    """The card every panel stands on, in the game and in the menu."""
    return [rect(pos, size), {"type": "Image", "color": K["card"], "sprite": "ui/panel.json", "imageType": "Sliced"}]


def kit_button(name, caption, clicks, pos, size, primary=False, font=32):
    """A panel button: white with a navy caption, or the orange main action."""
    comps = [rect(pos, size), {"type": "Image", "color": K["primary"] if primary else K["button"],
                               "sprite": "ui/button.json", "imageType": "Sliced"},
             {"type": "Button", "onClick": clicks + [click_sound()]}]
    cap = text(caption, font, color=K["primaryText"] if primary else K["buttonText"], face="Display")
    return obj(name, comps, [obj("Caption", [rect(stretch=True), cap])])


def step_row(name, y, minus, plus, slider=None, text_name=None):
    base = "MenuCanvas/SettingPanel/Box/" + name
    kids = [label("Label", name.upper(), (-200, 0), (160, 40), 34, align="MiddleLeft", color=K["label"], face="Display"),
            kit_button("Minus", "-" if slider else "<", [minus], (-60, 0), (56, 56)),
            kit_button("Plus", "+" if slider else ">", [plus], (220, 0), (56, 56))]
    if slider:
        kids.append(obj("Slider", [rect((80, 0), (200, 22)), image(color=K["barTrack"]),
                                   {"type": "Slider", "value": 0.5, "fillRect": base + "/Slider/Fill",
                                    "interactable": False}], [
            obj("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]},
                         image(color=K["bar"], raycast=False)])]))
    if text_name:
        kids.append(label(text_name, "HIGH", (80, 0), (200, 44), 40, color=K["label"], face="Display"))
    return obj(name, [rect((0, y), (560, 70))], kids)


def settings_panel():
    s = "MenuCanvas/SettingPanel/Box"
    return panel("SettingPanel", [
        # The same kit as the pause panel's settings: one settings panel look.
        obj("Box", kit_card((640, 560), (0, -20)) + [
                    {"type": "Settings", "qualityPreButton": s + "/Quality/Minus", "qualityNextButton": s + "/Quality/Plus",
                     "qualityText": s + "/Quality/Value", "soundSlider": s + "/Sound/Slider",
                     "soundPlusButton": s + "/Sound/Plus", "soundNagtiveButton": s + "/Sound/Minus",
                     "musicSlider": s + "/Music/Slider", "musicPlusButton": s + "/Music/Plus",
                     "musicNagtiveButton": s + "/Music/Minus", "ghostText": s + "/Ghost/Value"}, popup()], [
            label("Heading", "SETTINGS", (0, 215), (400, 70), S["title"] + 8, color=C["accent"], face="Display"),
            step_row("Quality", 125, call("QualityNext", 0, target=s), call("QualityNext", 1, target=s), text_name="Value"),
            step_row("Sound", 45, call("SoundIncDec", 0, target=s), call("SoundIncDec", 1, target=s), slider=True),
            step_row("Music", -35, call("MusicIncDec", 0, target=s), call("MusicIncDec", 1, target=s), slider=True),
            step_row("Ghost", -115, call("GhostToggle", target=s), call("GhostToggle", target=s), text_name="Value"),
            kit_button("Controls", "CONTROLS", [call("Open", target="MenuCanvas/SettingPanel/Controls",
                                                      component="ControlsPanel")], (-130, -210), (240, 64)),
            kit_button("Done", "DONE", [call("Done_Button_Click", target=s)], (130, -210), (240, 64), primary=True,
                       font=38),
        ]),
        # The controls page covers the settings while it is open; it closes with them.
        obj("Controls", [rect((0, -20), (1180, 600)), image("panel"),
                         {"type": "ControlsPanel", "closeTarget": "MenuCanvas/SettingPanel/Controls"}], active=False),
    ], backdrop="#00000080")


def exit_panel():
    return panel("ExitPanel", [
        obj("Box", [rect((0, 0), (620, 320)), image("panel"), popup()], [
            label("Question", "LEAVE SKYRAMP?", (0, 80), (560, 60), 42, color=C["accent"]),
            label("Hint", "Your progress is saved.", (0, 20), (560, 40), 24, color=C["muted"]),
            button("Yes", "YES", [call("Exit")], (-130, -90), (220, 80), "button_orange"),
            button("No", "NO", [call("Back")], (130, -90), (220, 80), "button_green"),
        ])], backdrop="#000000a0")


def input_field(name, path, pos, size=(360, 60)):
    return obj(name, [rect(pos, size), image(color="#eceff1"),
                      {"type": "InputField", "characterLimit": 16, "textComponent": path + "/Text",
                       "placeholder": path + "/Placeholder"}], [
        obj("Text", [rect(stretch=True), text("", 28, "MiddleLeft", "#102030")]),
        obj("Placeholder", [rect(stretch=True), text("YOUR NAME", 28, "MiddleLeft", "#10203060")])])


def profile_canvas():
    pre = "ProfileCanvas/PreGameProfile/Box"
    post = "ProfileCanvas/PostGameProfile/Box"
    pre_panel = panel("PreGameProfile", [
        obj("Box", [rect((0, 0), (720, 560)), image("panel")], [
            label("Heading", "CREATE YOUR PROFILE", (0, 230), (640, 60), 40, color=C["accent"]),
            obj("Avatar", [rect((0, 110), (150, 150)), image("avatar_0", raycast=False)]),
            icon_button("Previous", "arrow_left", [call("PreGameAvatarPrevious", target="ProfileHandler")], (-150, 110), 72),
            icon_button("Next", "arrow_right", [call("PreGameAvatarNext", target="ProfileHandler")], (150, 110), 72),
            input_field("Name", pre + "/Name", (0, -10)),
            obj("Consent", [rect((-190, -90), (48, 48)), image("checkbox"),
                            {"type": "Toggle", "isOn": False, "graphic": pre + "/Consent/Check",
                             "onValueChanged": [call("ToogleValueChanged", target="ProfileHandler")]}], [
                obj("Check", [rect(stretch=True), image("checkmark", raycast=False)])]),
            label("ConsentText", "I accept the privacy policy", (30, -90), (360, 40), 22, align="MiddleLeft"),
            button("PrivacyLink", "READ", [call("Privacy")], (250, -90), (110, 48), "button_grey", font=20),
            button("Accept", "ACCEPT", [call("AccceptButton_Click", target="ProfileHandler")], (0, -200), (260, 80),
                   "button_green", interactable=False),
        ])], backdrop="#000000b0")
    flags = []
    for i, (country, art) in enumerate(FLAGS):
        col, row = i % 3, i // 3
        flags.append(obj("Flag%d" % i, [rect((-130 + col * 130, 10 - row * 100), (120, 90)), image(color="#00000000"),
                                        {"type": "Button", "onClick": [call("OnClick", target="%s/Flags/Flag%d" % (post, i)),
                                                                       click_sound()]},
                                        {"type": "CountryFlagScript", "index": i, "postGameProfile": True,
                                         "countryName": country, "flagSprite": ART + "flag_%d.png" % art,
                                         "flagImageRefrence": "%s/Flags/Flag%d/Picture" % (post, i),
                                         "countryNameText": "%s/Flags/Flag%d/Name" % (post, i),
                                         "gameMenuManager": MENU}], [
            obj("Border", [rect((0, 10), (112, 78)), image(color=C["accent"], raycast=False)], active=(i == 0)),
            obj("Picture", [rect((0, 10), (100, 66)), image(raycast=False)]),
            obj("Name", [rect((0, -38), (120, 22)), text(country, 16)])]))
    post_panel = panel("PostGameProfile", [
        obj("Box", [rect((0, -10), (1000, 600)), image("panel")], [
            label("Heading", "PROFILE", (0, 250), (600, 60), 42, color=C["accent"]),
            obj("Avatar", [rect((-330, 120), (150, 150)), image("avatar_0", raycast=False)]),
            input_field("Name", post + "/Name", (-330, -10), (300, 56)),
            obj("Avatars", [rect((-330, -120), (320, 80)),
                            {"type": "LayoutGroup", "direction": "Row", "spacing": [10, 0], "padding": [5, 0, 5, 0],
                             "cellSize": [70, 70]}], [
                obj("Avatar%d" % i, [rect((-120 + i * 80, 0), (70, 70)), image("avatar_%d" % i),
                                     {"type": "Button", "onClick": [call("PostGameProfileAvatar_Button", i,
                                                                         target="ProfileHandler"), click_sound()]}])
                for i in range(AVATARS)]),
            obj("Flag", [rect((170, 190), (90, 60)), image("flag_0", raycast=False)]),
            label("Country", "NO NAME", (330, 190), (220, 40), 26, align="MiddleLeft"),
            obj("Flags", [rect((200, 0), (420, 220)),
                          {"type": "LayoutGroup", "direction": "Grid", "constraint": "Columns", "count": 3,
                           "cellSize": [120, 90], "spacing": [15, 12], "padding": [12, 0, 8, 0]},
                          {"type": "FlagButtonListHandler",
                                                        "countryFlagScript": ["%s/Flags/Flag%d" % (post, i)
                                                                              for i in range(len(FLAGS))]}], flags),
            button("Accept", "SAVE", [call("PostGameAccept_Button", target="ProfileHandler")], (0, -230), (260, 80),
                   "button_green"),
        ])], backdrop="#000000b0")
    return canvas("ProfileCanvas", 5, [pre_panel, post_panel])


def menu_scene():
    windows = [("MainMenu", "MenuCanvas/MainMenu"), ("EnviornmentSelection", "MenuCanvas/EnvironmentSelection"),
               ("ModeSelection", "MenuCanvas/ModeSelection"), ("LevelSelection", "MenuCanvas/LevelSelection"),
               ("SettingPanel", "MenuCanvas/SettingPanel"), ("Exit", "MenuCanvas/ExitPanel")]
    manager = {
        "type": "GameMainMenuManager",
        "windows": [{"windowType": t, "panelObject": p} for t, p in windows],
        "Loading": "LoadingCanvas/MainLoading", "smartBanner": "BannerCanvas/SmartBanner",
        "settings": "MenuCanvas/SettingPanel/Box",
        "backgroundTransition": True, "bgImages": ["Backgrounds/Bg%d" % i for i in range(3)],
        "backgroundWaitTime": 8, "TransitionTime": 0.02, "bG_SequenceType": "Sequence",
        "envButtons": ["MenuCanvas/EnvironmentSelection/Env%d" % i for i in range(len(ENVS))],
        "modeButton": ["MenuCanvas/ModeSelection/Mode%d" % i for i in range(len(MODES))],
        "levelsButtons": ["MenuCanvas/LevelSelection/Scroller/Content/Level%02d" % (i + 1) for i in range(LEVELS)],
        "levelsScrollerReact": "MenuCanvas/LevelSelection/Scroller",
        "buttonBackSpriteSelectd": ART + "button_selected.png",
        "envImageMaterial": "materials/menu_highlight.json",
        "speedSlider": "MenuCanvas/MainMenu/Specs/Speed/Bar", "speedValueText": "MenuCanvas/MainMenu/Specs/Speed/Value",
        "handlingSlider": "MenuCanvas/MainMenu/Specs/Handling/Bar",
        "handlingValueText": "MenuCanvas/MainMenu/Specs/Handling/Value",
        "brakeSlider": "MenuCanvas/MainMenu/Specs/Brake/Bar", "brakeValueText": "MenuCanvas/MainMenu/Specs/Brake/Value",
        "gripSlider": "MenuCanvas/MainMenu/Specs/Grip/Bar", "gripValueText": "MenuCanvas/MainMenu/Specs/Grip/Value",
        "carChangeButtons": ["MenuCanvas/MainMenu/PrevCar", "MenuCanvas/MainMenu/NextCar"],
        "Buy": "MenuCanvas/MainMenu/Buy", "Play": "MenuCanvas/MainMenu/Play", "buyText": "MenuCanvas/MainMenu/Buy/Price",
        "congratesText": "MenuCanvas/MainMenu/Congrates", "lowMoneyText": "MenuCanvas/MainMenu/LowMoney",
        "avatarSprites": [ART + "avatar_%d.png" % i for i in range(AVATARS)],
        "flagSprites": [ART + "flag_%d.png" % a for _, a in FLAGS],
        "playerNameText": "MenuCanvas/MainMenu/Profile/Name", "playerAvtarImage": "MenuCanvas/MainMenu/Profile/Avatar",
        "playerFlagImage": "MenuCanvas/MainMenu/Profile/Flag", "profileHandler": "ProfileHandler",
    }
    pre = "ProfileCanvas/PreGameProfile/Box"
    post = "ProfileCanvas/PostGameProfile/Box"
    profile = {"type": "ProfileHandler", "preGameProfilePanel": "ProfileCanvas/PreGameProfile",
               "PlayerImage": pre + "/Avatar", "preGameNextButton": pre + "/Next",
               "preGamePreviousButton": pre + "/Previous", "preGameInputField": pre + "/Name",
               "AcceptButton": pre + "/Accept", "togglePrivacy": pre + "/Consent",
               "postGameProfilePanel": "ProfileCanvas/PostGameProfile", "postGamePlayerAvatarImage": post + "/Avatar",
               "postGameFlagImage": post + "/Flag", "postGameCountryNameText": post + "/Country",
               "postGameInputField": post + "/Name",
               "postGameAvatarButtons": [post + "/Avatars/Avatar%d" % i for i in range(AVATARS)],
               "menuManager": MENU}
    objects = [
        obj(MENU, [manager]),
        # Back at the native render size whatever a level lowered it to.
        obj("Quality", [{"type": "QualitySettingsAdjuster", "thisSceneType": "Mainmenu", "timerForFPS_Low": 5,
                                          "physicsStepLength": 0.02}]),
        obj("ProfileHandler", [profile]),
        obj("SoundManager", [{"type": "SoundManager", "buttonSoundClip": "sounds/button_click.wav",
                              "OtherSoundsClip": ["sounds/purchase.wav"],
                              "soundsClips": [{"audioClip": "sounds/coin.wav", "soundName": "coin"}],
                              "mainMenuAudioSource": "SoundManager/MenuMusic",
                              "gamePlayAudioSource": "SoundManager/GameMusic"}], [
            obj("MenuMusic", [{"type": "AudioSource", "clip": "sounds/music_menu.ogg", "loop": True,
                               "playOnAwake": False}]),
            obj("GameMusic", [{"type": "AudioSource", "clip": "sounds/music_env0.ogg", "loop": True,
                               "playOnAwake": False}])], tag="SoundManager"),
        canvas("Backgrounds", -10, [
            obj("Bg%d" % i, [rect(stretch=True), image("bg_%d" % i, [0.5176, 0.5176, 0.5176, 1], raycast=False)],
                active=(i == 0)) for i in range(3)],
            extra=[]),
        canvas("MenuCanvas", 0, [
            main_menu(),
            panel("EnvironmentSelection", [title("SELECT ENVIRONMENT")] + [env_button(i) for i in range(len(ENVS))],
                  backdrop=LIST_BACKDROP),
            panel("ModeSelection", [title("SELECT MODE")] + [mode_button(i) for i in range(len(MODES))],
                  backdrop=LIST_BACKDROP),
            level_selection(),
            settings_panel(),
            exit_panel(),
            top_bar(),
            obj("Hints", [rect((24, 20), (400, 30), (0, 0), (0, 0))], [
                hint("Select", "MenuAccept", "SELECT", (85, 15)),
                hint("Back", "MenuBack", "BACK", (275, 15))]),
        ]),
        profile_canvas(),
        # The lists' banner: the ad controller draws it along the bottom edge while this is active.
        canvas("BannerCanvas", 8, [obj("SmartBanner", [rect((0, 0), (728, 90), (0.5, 0), (0.5, 0)),
                                                       {"type": "PanelAd", "bannerType": "SmallBanner",
                                                        "adPosition": "Bottom"}], active=False)]),
        canvas("LoadingCanvas", 20, [
            # The main loading overlay: its bar fills in about 4 s and then
            # waits, full, for the menu to take the overlay away.
            obj("MainLoading", [rect(stretch=True), image(color=C["overlay"]),
                                {"type": "loadingscreen1", "loadingBar": "LoadingCanvas/MainLoading/Bar"}], [
                label("Text", "LOADING...", (0, 0), (600, 80), 54, color=C["accent"]),
                obj("Bar", [rect((0, -130), (600, 16)), image(color=C["barTrack"]),
                            {"type": "Slider", "value": 0, "fillRect": "LoadingCanvas/MainLoading/Bar/Fill",
                             "interactable": False}], [
                    obj("Fill", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                                  "sizeDelta": [0, 0]}, image(color=C["accent"], raycast=False)])]),
                label("Hint", "Tip: a kicker at full nitro clears the longest gaps.", (0, -70), (900, 40), 24,
                      color=C["muted"])], active=False)]),
        fader(),
    ]
    next(o for o in objects if o["name"] == "Backgrounds")["components"][0]["behindScene"] = True
    # Where a keyboard or pad player's focus starts in each window: one
    # press of Enter per window takes them from the menu into Level 01.
    for path in ["MenuCanvas/MainMenu/Play", "MenuCanvas/MainMenu/Buy", "MenuCanvas/EnvironmentSelection/Env0",
                 "MenuCanvas/ModeSelection/Mode0", "MenuCanvas/LevelSelection/Scroller/Content/Level01",
                 "MenuCanvas/SettingPanel/Box/Done", "MenuCanvas/ExitPanel/Box/No",
                 "ProfileCanvas/PreGameProfile/Box/Accept", "ProfileCanvas/PostGameProfile/Box/Accept"]:
        main_action(objects, path)
    return {"comment": "The main menu: window stack, play flow, showroom controls, profile, settings and exit. "
                       "Written by tools/make_menu_scenes.py.", "objects": objects}


def hop_scene():
    return {"comment": "A timed hop: shows the title for a moment, then loads the menu (build index 2). "
                       "Written by tools/make_menu_scenes.py.",
            "objects": [
                obj("Hop", [{"type": "WaitForNextScene"}]),
                canvas("Canvas", 0, [
                    obj("Back", [rect(stretch=True), image("bg_0", [0.5176, 0.5176, 0.5176, 1], raycast=False)]),
                    label("Title", "SKYRAMP", (0, 40), (800, 120), 96, color=C["accent"]),
                    label("Hint", "LOADING...", (0, -60), (600, 60), 36)]),
                fader()]}


# The showroom's vehicles, in the one order the spawner and the finish display
# models of GamePlay share (the stored vehicle index means the same car in all
# three). Prices rise along the list; the first car is free.
SHOWROOM_CARS = 8
# Fitted to the pay (1500 a win): winning every level once (60 wins, 90,000
# before coins) buys the whole garage with a third to spare, and the k-th car
# costs, with those before it, no more than about six wins per car.
SHOWROOM_PRICES = [0, 3000, 5000, 7000, 8000, 9000, 10000, 12000]
# The bars come from each car's own figures, by the rule the showroom itself
# applies when it starts (CarSelectionScene::SpecFromVehicle): the values
# written here are what a car whose file cannot be read falls back to.
FULL_SPEED_KMH, FULL_GRIP, FULL_BRAKE_MS2 = 400.0, 4.0, 20.0
REF_STEER_DEGREES, REF_MASS_KG, DOWN_FORCE_GRIP, GRAVITY = 34.0, 1200.0, 0.01, 9.81
VEHICLES = os.path.join(ROOT, "..", "vehicles")


def showroom_bars(name):
    """The four bars from the body, the controller and the wheels."""
    with open(os.path.join(VEHICLES, name + ".json")) as f:
        car = json.load(f)["object"]
    body = next(c for c in car["components"] if c["type"] == "Rigidbody")
    ctl = next(c for c in car["components"] if c["type"] in ("StuntVehicleController", "VehicleController"))
    grips = []

    def wheels(o):
        for c in o.get("components", []):
            if c["type"] == "WheelCollider":
                grips.append(c["frictionSlip"])
        for child in o.get("children", []):
            wheels(child)
    wheels(car)
    mass, grip = max(body["mass"], 1.0), sum(grips) / len(grips)
    brake = min(4 * ctl["brakeForce"], grip * mass * GRAVITY) / mass
    bars = {"speed": ctl["maxSpeed"] / FULL_SPEED_KMH,
            "handling": grip / FULL_GRIP * (ctl["maxSteerAngle"] / REF_STEER_DEGREES) ** 0.5 * (REF_MASS_KG / mass) ** 0.25,
            "brake": brake / FULL_BRAKE_MS2,
            "grip": (grip + DOWN_FORCE_GRIP * ctl["downForce"]) / FULL_GRIP}
    return {k: round(min(max(v, 0.0), 1.0), 3) for k, v in bars.items()}


def showroom_cars():
    assert len(SHOWROOM_PRICES) == SHOWROOM_CARS
    assert all(a < b for a, b in zip(SHOWROOM_PRICES, SHOWROOM_PRICES[1:])), "prices must rise"
    return [{"carRefrence": "vehicles/Car%d.json" % i, "carPrice": SHOWROOM_PRICES[i],
             "carSpeccificationValues": showroom_bars("Car%d" % i)} for i in range(SHOWROOM_CARS)]



def showroom_scene():
    return {"comment": "The showroom, loaded under the menu: a vehicle on its stand, an orbit camera, the change "
                       "effect. Written by tools/make_menu_scenes.py.",
            "objects": [
                obj("Sun", [{"type": "Light", "intensity": 1.15, "shadows": True}], rotation=[45, -35, 0]),
                # A turntable: a gold ring at the foot and a steel deck on it
                # that turns (its grain shows the turn), the car riding along.
                obj("StandRing", [{"type": "TrackPiece", "kind": "pillar", "radius": 2.9, "height": 0.22},
                                  {"type": "MeshRenderer", "material": "materials/finish_gold.json"}],
                    position=[0, -0.08, 0]),
                obj("CarStand", [{"type": "TrackPiece", "kind": "pillar", "radius": 2.7, "height": 0.3},
                                 {"type": "MeshRenderer", "material": "materials/showroom_stand.json"}],
                    position=[0, 0, 0], children=[
                        obj("Spot", position=[0, 0.45, 0], rotation=[0, 115, 0]),
                        obj("LookAt", position=[0, -0.2, 0]),
                        obj("EffectPoint", position=[0, 0.3, 0])]),
                obj("BackWall", [{"type": "TrackPiece", "kind": "wall", "length": 30, "height": 8, "thickness": 0.5}],
                    position=[0, 0, 14], layer=8),
                obj("ShowroomCamera", [{"type": "Camera", "clearColor": False, "clearSkybox": False, "fieldOfView": 40},
                                       {"type": "VehicleSelCameraHandler", "target": "CarStand/LookAt",
                                        "updatePosition": True, "cameraDistance": 11, "yMinLimit": 10,
                                        "yMaxLimit": 60, "lineOfSightMask": 256}],
                    tag="MainCamera", position=[4, 3, -7], rotation=[16, -30, 0]),
                obj("Showroom", [{"type": "CarSelectionScene",
                                  "carsAssets": showroom_cars(),
                                  "carInitposition": "CarStand/Spot",
                                  "carSelecctionParticals": "showroom/change_effect.json",
                                  "carParticalsPosition": "CarStand/EffectPoint",
                                  "carChangeSound": "Showroom", "Particels": "Sparkles",
                                  "turntable": "CarStand", "turntableSpeed": 12},
                                 {"type": "AudioSource", "clip": "sounds/checkpoint.wav", "playOnAwake": False}]),
                obj("Sparkles", [{"type": "ParticleSystem", "emissionRate": 12, "startLifetime": 2.5, "startSpeed": 0.6,
                                  "startSize": 0.08, "startColor": [1, 0.9, 0.5, 1], "endColor": [1, 0.8, 0.3, 0],
                                  "gravityModifier": -0.05, "spreadAngle": 80, "emitRadius": 3,
                                  "material": "materials/confetti.json"}], position=[0, 0.2, 0]),
            ]}


def main_action(objects, path):
    """Marks the control at `path` as its window's main action."""
    names = path.split("/")
    o = next(o for o in objects if o["name"] == names[0])
    for n in names[1:]:
        o = next(c for c in o["children"] if c["name"] == n)
    next(c for c in o["components"] if c["type"] in ("Button", "Toggle"))["mainAction"] = True


def write(name, data):
    with open(os.path.join(ROOT, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write("mainmenu_scene", hop_scene())
    write("mainmenu_scene1", menu_scene())
    write("AllCars", showroom_scene())
    print("make_menu_scenes: wrote mainmenu_scene, mainmenu_scene1, AllCars")
