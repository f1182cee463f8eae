#!/usr/bin/env python3
"""Writes the front-end scenes (Splash, MainMenu, ModeSelection, CharacterSelection,
VehicleSelection, LevelSelection) into content/scenes/, the yard backdrop they share into
content/prefabs/menu_yard.json, and the three more-games icons into content/textures/.
Run it again after changing it: `python3 tools/make_menu_scenes.py`."""
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")

# Level names as the content plan gives them.
LEVEL_NAMES = ["First Pallet", "Harbour Run", "Pipe Yard", "Warehouse Delivery", "Wrecked Car", "Busy Truck",
               "Construction Materials", "Big Move"]
YELLOW = [0.95, 0.75, 0.1, 1]
BLUE = [0.15, 0.35, 0.7, 1]
DARK = [0.05, 0.08, 0.15, 0.92]
PRIVACY_PAGE = "https://www.yardshift-games.com/privacy"


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def bind(target, component, op, arg=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), anchoredPosition=list(pos),
                sizeDelta=list(size))


def label(name, text, anchor, pos, size, font=28, **extra):
    extra.setdefault("alignment", "MiddleCenter")
    return {"name": name, "components": [rect(anchor, anchor, pos, size), comp("Text", text=text, fontSize=font, **extra)]}


def button(name, anchor, pos, size, on_click, text=None, color=YELLOW, sprite=None, font=26, active=True,
           children=(), interactable=True):
    image = {"color": list(color)}
    if sprite:
        image["sprite"] = sprite
    btn = {"onClick": on_click}
    if not interactable:
        btn["interactable"] = False
    o = {"name": name, "components": [rect(anchor, anchor, pos, size), comp("Image", **image), comp("Button", **btn)]}
    if not active:
        o["active"] = False
    kids = []
    if text:
        kids.append({"name": "label", "components": [rect((0, 0), (1, 1)), comp("Text", text=text, fontSize=font, bold=True,
                                                                                alignment="MiddleCenter")]})
    kids += list(children)
    if kids:
        o["children"] = kids
    return o


def panel(name, title, children, box=(820, 440), active=False, extra=()):
    o = {"name": name, "components": [rect((0, 0), (1, 1)), comp("Image", color=[0, 0, 0, 0.6])] + list(extra),
         "children": [{"name": "box", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), box), comp("Image", color=DARK)],
                       "children": [label("title", title, (0.5, 1), (0, -55), (box[0] - 40, 70), font=40, bold=True)]
                       + list(children)}]}
    if not active:
        o["active"] = False
    return o


def canvas(name, children, order=0):
    return {"name": name, "components": [comp("Canvas", sortOrder=order)], "children": children}


def services():
    """The objects that live for the whole run: the first scene that holds them makes them."""
    return [
        {"name": "AdCalls", "survivesLoads": True, "components": [comp("AdCalls")]},
        {"name": "Music", "tag": "Music", "components": [
            comp("AudioSource", clip="sounds/music_loop.wav", loop=True, playOnAwake=True, volume=0.5),
            comp("BgSoundController")]},
    ]


def yard(camera_distance=9.0):
    return {"prefab": "menu_yard", "name": "yard",
            "overrides": {"Main Camera": {"components": {"OrbitCam": {"distance": camera_distance}}}}}


def on_stage(name, mesh, color, scale=1.0, y=0.3, active=True, speed=20):
    o = {"name": name, "position": [0, y, 0], "scale": [scale, scale, scale],
         "components": [comp("MeshRenderer", mesh=mesh, color=color), comp("Turntable", degreesPerSecond=speed)]}
    if not active:
        o["active"] = False
    return o


FORKLIFT_COLOURS = [[0.95, 0.7, 0.1, 1], [0.85, 0.2, 0.15, 1], [0.2, 0.5, 0.85, 1]]


def chosen_forklift():
    """The forklift chosen on the forklift screen, turning on the stage."""
    return [on_stage(f"forklift{i + 1}", "forklift", FORKLIFT_COLOURS[i], active=i == 0) for i in range(3)] + [
        {"name": "chosenModel", "components": [comp("ChosenModel", models=[f"forklift{i + 1}" for i in range(3)])]}]


def back_button(target, component, op="toMainMenu"):
    return button("backBtn", (0, 1), (90, -60), (140, 70), [bind(target, component, op)], text="< BACK", font=24)


def back_key(target, component, op="toMainMenu"):
    return {"name": "backKey", "components": [comp("BackKey", onBack=[bind(target, component, op)])]}


def click_sound():
    return comp("AudioSource", clip="sounds/click.wav")


def menu_yard_prefab():
    """The yard behind every menu: warehouses, containers, a loading dock and the turntable."""
    def block(name, pos, scale, color, mesh="box", rot=(0, 0, 0)):
        return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
                "components": [comp("MeshRenderer", mesh=mesh, color=color)]}
    children = [
        {"name": "Sky", "components": [comp("Sky")]},
        {"name": "Sun", "rotation": [45, -35, 0], "components": [comp("Light", intensity=1.15, shadows=True)]},
        block("ground", (0, 0, 0), (120, 1, 120), [0.42, 0.44, 0.4, 1], mesh="plane"),
        block("apron", (0, 0.01, 0), (18, 1, 18), [0.3, 0.31, 0.3, 1], mesh="plane"),
        block("stage", (0, 0.15, 0), (7, 0.3, 7), [0.85, 0.65, 0.1, 1], mesh="cylinder"),
        block("warehouse1", (-16, 4, 18), (14, 8, 10), [0.55, 0.3, 0.22, 1]),
        block("roof1", (-16, 8.3, 18), (14.6, 0.6, 10.6), [0.3, 0.32, 0.35, 1]),
        block("door1", (-16, 2.5, 12.9), (5, 5, 0.2), [0.2, 0.22, 0.25, 1]),
        block("warehouse2", (6, 5, 24), (16, 10, 10), [0.6, 0.62, 0.6, 1]),
        block("roof2", (6, 10.3, 24), (16.6, 0.6, 10.6), [0.55, 0.15, 0.12, 1]),
        block("door2", (6, 3, 18.9), (6, 6, 0.2), [0.25, 0.25, 0.3, 1]),
        block("container1", (16, 1.3, 8), (2.5, 2.6, 6), [0.1, 0.4, 0.7, 1]),
        block("container2", (16, 3.9, 8), (2.5, 2.6, 6), [0.75, 0.2, 0.15, 1]),
        block("container3", (19, 1.3, 8), (2.5, 2.6, 6), [0.15, 0.55, 0.3, 1]),
        block("container4", (-20, 1.3, -4), (6, 2.6, 2.5), [0.85, 0.5, 0.1, 1], rot=(0, 20, 0)),
        block("pallet1", (-6, 0.1, 6), (1.2, 1, 1.2), [0.6, 0.45, 0.25, 1], mesh="pallet"),
        block("crate1", (-6, 0.7, 6), (1.0, 1.0, 1.0), [0.7, 0.55, 0.3, 1]),
        block("pallet2", (7, 0.1, 5), (1.2, 1, 1.2), [0.6, 0.45, 0.25, 1], mesh="pallet"),
        block("barrel1", (8.5, 0.6, 3.5), (1, 1, 1), [0.2, 0.35, 0.65, 1], mesh="barrel"),
        block("barrel2", (9.5, 0.6, 4.3), (1, 1, 1), [0.65, 0.2, 0.15, 1], mesh="barrel"),
        {"name": "target", "position": [0, 1.4, 0]},
        {"name": "Main Camera", "position": [0, 3.5, -9], "rotation": [12, 0, 0],
         "components": [comp("Camera", fieldOfView=55), comp("AudioListener"),
                        comp("OrbitCam", target="target", distance=9.0, rotationYAxis=200, rotationXAxis=14,
                             yMinLimit=5, yMaxLimit=40, distanceMin=5, distanceMax=14)]},
    ]
    return {"name": "yard", "children": children}


def splash():
    return {"name": "Splash", "objects": services() + [
        yard(11.0),
        on_stage("forklift", "forklift", [0.95, 0.7, 0.1, 1], y=0.3, speed=30),
        {"name": "splash", "components": [comp("SplashPanel")]},
        canvas("Canvas", [
            {"name": "shade", "components": [rect((0, 0), (1, 1)), comp("Image", color=[0, 0, 0, 0.35], raycastTarget=False)]},
            label("title", "YARD SHIFT", (0.5, 0.5), (0, 120), (1000, 140), font=110, bold=True),
            label("subtitle", "work vehicles of Port Ashby", (0.5, 0.5), (0, 30), (900, 60), font=34),
            label("loadingText", "Loading...", (0.5, 0), (0, 70), (600, 50), font=28),
        ]),
    ]}


def cp_entries():
    return [{"name": f"game {n + 1}", "TextUrl": f"cp/{n}/link.txt", "statusUrl": f"cp/{n}/status.txt",
             "ImageUrl": f"cp/{n}/image.png"} for n in range(3)]


def tile(n):
    """A cross-promotion tile: a frame with the downloaded picture; pressing opens the link."""
    path = f"Canvas/promo/tile{n}"
    return {"name": f"tile{n}", "components": [rect((0.5, 1), (0.5, 1), (0, -70 - 150 * n), (180, 130)),
                                               comp("Image", color=[1, 1, 1, 0.15], raycastTarget=False),
                                               comp("LoadCp", CpID=n, YourRawImage=f"{path}/YourRawImage")],
            "children": [
                label("placeholder", "AD", (0.5, 0.5), (0, 0), (160, 60), font=28),
                {"name": "YourRawImage", "components": [rect((0, 0), (1, 1), (0, 0), (-10, -10)), comp("RawImage"),
                                                        comp("Button", interactable=False,
                                                             onClick=[bind(path, "LoadCp", "OpenLink")])],
                 "children": [label("decoration", "PLAY", (0.5, 0), (0, 14), (170, 28), font=18, bold=True)
                              | {"active": False}]},
            ]}


# The proving ground's jobs on the main menu's "Extra jobs" panel: the pad, the level number its
# branches read, and what the button says.
EXTRA_JOBS = [("fire", 1, "FIRE\none fire"), ("fire", 5, "FIRE\ntwo fires"), ("garbage", 3, "GARBAGE\nto the truck"),
              ("garbage", 1, "GARBAGE\nto the junk yard"), ("race", 1, "RACE\ntwo laps"), ("rival", 2, "RIVAL\nits race"),
              ("goat", 1, "GOAT"), ("alert", 6, "ALERT\nthey run"), ("alert", 3, "ALERT\nthey set off"),
              ("cutter", 1, "CUTTER"), ("hammer", 1, "HAMMER"), ("excavator", 1, "EXCAVATOR"), ("basket", 1, "BASKET TRUCK")]


def extra_jobs_panel(ej):
    """The job picker: four columns of job buttons, each with its level number, and a close button."""
    def job_button(n, job, level, text):
        col, row = n % 4, n // 4
        return button(f"job{n}", (0.5, 0.5), (-405 + 270 * col, 150 - 105 * row), (250, 88),
                      [bind(ej, "ExtraJobs", "playJob", n)], text=None, color=[0.12, 0.2, 0.32, 0.95],
                      sprite="textures/button.png", children=[
                          label("job", text, (0.5, 0.5), (-22, 0), (200, 80), font=21, bold=True),
                          label("level", str(level), (1, 0.5), (-26, 0), (44, 60), font=34, bold=True, color=YELLOW)])
    return panel("extraJobs", "Extra jobs", [
        label("hint", "Park on the pad to start the job. The number is the level it is played at.", (0.5, 1), (0, -105),
              (1000, 36), font=20),
    ] + [job_button(n, *j) for n, j in enumerate(EXTRA_JOBS)] + [
        button("closeBtn", (1, 1), (-50, -50), (76, 76), [bind(ej, "ExtraJobs", "toggleJobs", False)],
               text="X", font=30, color=[0.3, 0.3, 0.35, 1]),
    ], box=(1160, 640))


def main_menu():
    mm = "mainMenu"
    pp = "privacyPolicy"
    ej = "extraJobs"

    def mm_btn(name, pos, op, text, size=(300, 78), anchor=(1, 0.5), **kw):
        return button(name, anchor, pos, size, [bind(mm, "MainMenu", op)], text=text, **kw)

    marketing_buttons = [button(f"game{i}", (0, 0), (70 + 110 * i, 0), (96, 96),
                                [bind("Canvas/moreGames", "Marketing", "marketingLink", i + 1)], color=[1, 1, 1, 1])
                         for i in range(3)]
    objects = services() + [
        {"name": "cpManager", "components": [comp("cpManager", _links=cp_entries())]},
        yard(9.0),
    ] + chosen_forklift() + [
        {"name": "analyticsObject", "active": False},
        {"name": mm, "components": [comp("MainMenu", btnSound=mm, exitPanel="panels/exitPanel", loading="panels/loading"),
                                    click_sound()]},
        {"name": ej, "components": [comp("ExtraJobs", btnSound=ej, jobsPanel="panels/extraJobs", loading="panels/loading",
                                         jobs=[j[0] for j in EXTRA_JOBS], levels=[j[1] for j in EXTRA_JOBS]),
                                    click_sound()]},
        {"name": pp, "components": [comp("PrivacyPolicy", privacyPanel="consent/privacyPanel", privacyLink=PRIVACY_PAGE,
                                         analyticsObject="analyticsObject")]},
        {"name": "crossPromotion", "components": [comp("CrossPromotion", AdsArray=["Canvas/moreGames"])]},
        canvas("Canvas", [
            label("title", "YARD SHIFT", (0.5, 1), (0, -70), (800, 100), font=76, bold=True),
            mm_btn("playBtn", (0, 90), "toLevelSelection", "PLAY", size=(360, 110), anchor=(0.5, 0), font=40),
            mm_btn("vehicleBtn", (-190, 120), "toVehicleSelection", "TRUCKS"),
            mm_btn("characterBtn", (-190, 20), "toCharacterSelection", "FORKLIFTS"),
            mm_btn("modeBtn", (-190, -80), "toModeSelection", "CONTROLS"),
            button("extraJobsBtn", (1, 0.5), (-190, 220), (300, 78), [bind(ej, "ExtraJobs", "toggleJobs", True)],
                   text="Extra jobs", color=[0.3, 0.6, 0.35, 1]),
            mm_btn("rateBtn", (-190, -180), "RateUs", "RATE US", color=BLUE),
            mm_btn("moreAppsBtn", (-190, -280), "MoreApps", "MORE APPS", color=BLUE),
            button("privacyBtn", (1, 1), (-110, -50), (190, 56), [bind(pp, "PrivacyPolicy", "togglePrivacyPanel", True)],
                   text="PRIVACY", font=20, color=[0.3, 0.3, 0.35, 0.9]),
            button("moreGamesBtn", (0, 0), (120, 60), (200, 64), [bind("crossPromotion", "CrossPromotion", "CallCrossPromoAd")],
                   text="MORE GAMES", font=20, color=BLUE),
            {"name": "moreGames", "active": False,
             "components": [rect((0, 0), (0, 0), (230, 150), (10, 10)),
                            comp("Marketing", buttons=[f"Canvas/moreGames/game{i}" for i in range(3)],
                                 icons=[f"textures/menu_game{i + 1}.png" for i in range(3)],
                                 links=["com.yardshift.cranes", "com.yardshift.harbour", "com.yardshift.dumper"])],
             "children": marketing_buttons},
            {"name": "promo", "components": [rect((0, 1), (0, 1), (120, -60), (200, 10))],
             "children": [label("heading", "OUR GAMES", (0.5, 1), (0, 0), (200, 30), font=20, bold=True)]
             + [tile(n) for n in range(3)]},
        ]),
        canvas("panels", [
            extra_jobs_panel(ej),
            panel("exitPanel", "EXIT GAME?", [
                button("yesBtn", (0.5, 0.5), (-150, -70), (240, 80), [bind(mm, "MainMenu", "YesExit")], text="YES"),
                button("noBtn", (0.5, 0.5), (150, -70), (240, 80), [bind(mm, "MainMenu", "NoResumePlay")], text="NO"),
            ], extra=[comp("MyTest")]),
            {"name": "loading", "active": False, "components": [rect((0, 0), (1, 1)), comp("Image", color=[0.08, 0.1, 0.14, 1])],
             "children": [label("loadingText", "Loading...", (0.5, 0.5), (0, 30), (600, 80), font=44)]},
        ], order=1),
        canvas("consent", [
            panel("privacyPanel", "YOUR PRIVACY", [
                label("text", "We use ads and anonymous play statistics to keep Yard Shift free.\n"
                              "Do you agree to personalised ads and statistics?", (0.5, 0.5), (0, 50), (900, 120), font=24),
                button("acceptBtn", (0.5, 0.5), (-160, -90), (280, 80), [bind(pp, "PrivacyPolicy", "acceptPolicy")], text="ACCEPT"),
                button("declineBtn", (0.5, 0.5), (160, -90), (280, 80), [bind(pp, "PrivacyPolicy", "declinePolicy")], text="DECLINE",
                       color=[0.5, 0.5, 0.55, 1]),
                button("websiteBtn", (0.5, 0), (0, 40), (360, 50), [bind(pp, "PrivacyPolicy", "visitWebsite")],
                       text="READ THE PRIVACY POLICY", font=18, color=[0, 0, 0, 0]),
                button("closeBtn", (1, 1), (-40, -40), (56, 56), [bind(pp, "PrivacyPolicy", "togglePrivacyPanel", False)],
                       text="X", font=26, color=[0.3, 0.3, 0.35, 1]),
            ], box=(1000, 460), active=True),
        ], order=2),
    ]
    return {"name": "MainMenu", "objects": objects}


def mode_selection():
    ms = "modeSelection"

    def ms_btn(name, pos, op, text, size=(340, 150), **kw):
        return button(name, (0.5, 0.5), pos, size, [bind(ms, "ModeSelection", op)], text=text, **kw)
    return {"name": "ModeSelection", "objects": services() + [
        yard(9.0),
    ] + chosen_forklift() + [
        {"name": ms, "components": [comp("ModeSelection", btnSound=ms), click_sound()]},
        back_key(ms, "ModeSelection"),
        canvas("Canvas", [
            label("title", "CHOOSE YOUR CONTROLS", (0.5, 1), (0, -60), (1000, 80), font=50, bold=True),
            ms_btn("raceBtn", (-220, 40), "raceMode", "RACE\npedals and steering", font=26),
            ms_btn("rampageBtn", (220, 40), "rampageMode", "RAMPAGE\njoystick", font=26, color=BLUE),
            ms_btn("playBtn", (0, -200), "toLevelSelection", "LEVELS", size=(320, 90), font=32),
            back_button(ms, "ModeSelection"),
        ]),
    ]}


def character_selection():
    cs = "characterSelection"
    colours = FORKLIFT_COLOURS

    def cs_btn(name, anchor, pos, size, op, text, arg=None, **kw):
        return button(name, anchor, pos, size, [bind(cs, "CharacterSelection", op, arg)], text=text, **kw)

    def lock_panel(name, toggle, text):
        return panel(name, "LOCKED", [
            label("text", text, (0.5, 0.5), (0, 20), (700, 80), font=24),
            cs_btn("okBtn", (0.5, 0.5), (-140, -100), (240, 70), "test", "UNLOCK"),
            cs_btn("closeBtn", (0.5, 0.5), (140, -100), (240, 70), toggle, "CLOSE", False, color=[0.5, 0.5, 0.55, 1]),
        ])
    return {"name": "CharacterSelection", "objects": services() + [
        yard(8.0),
    ] + [on_stage(f"forklift{i + 1}", "forklift", colours[i], active=i == 0) for i in range(3)] + [
        {"name": cs, "components": [comp("CharacterSelection", btnSound=cs, loading="panels/loading",
                                         characters=[f"forklift{i + 1}" for i in range(3)], lockImg="Canvas/lockImg",
                                         dialog="panels/dialog", dialogTxt="panels/dialog/box/text",
                                         selectBtn="Canvas/selectBtn", unlockBtn="Canvas/unlockBtn",
                                         confirmationPanel="panels/confirmationPanel", completionPanel="panels/completionPanel",
                                         completionPanel2="panels/completionPanel2"),
                                    click_sound()]},
        back_key(cs, "CharacterSelection"),
        canvas("Canvas", [
            label("title", "CHOOSE YOUR FORKLIFT", (0.5, 1), (0, -60), (1000, 80), font=50, bold=True),
            cs_btn("prevBtn", (0, 0.5), (110, 0), (110, 110), "prevCar", "<", font=44),
            cs_btn("nextBtn", (1, 0.5), (-110, 0), (110, 110), "nextCar", ">", font=44),
            cs_btn("selectBtn", (0.5, 0), (0, 80), (320, 90), "toLevelSelection", "SELECT", font=32),
            cs_btn("unlockBtn", (0.5, 0), (0, 80), (320, 90), "unlockCharacter", "UNLOCK", font=32, active=False),
            {"name": "lockImg", "active": False,
             "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 40), (120, 120)), comp("Image", sprite="textures/lock.png")]},
            back_button(cs, "CharacterSelection"),
        ]),
        canvas("panels", [
            lock_panel("confirmationPanel", "toggleConfirmationPanel", "This forklift is locked."),
            lock_panel("completionPanel", "toggleCompletionPanel", "Complete more levels to unlock it."),
            lock_panel("completionPanel2", "toggleCompletionPanel2", "Complete every level to unlock it."),
            panel("dialog", "", [label("text", "", (0.5, 0.5), (0, 0), (700, 80), font=24)]),
            {"name": "loading", "active": False, "components": [rect((0, 0), (1, 1)), comp("Image", color=[0.08, 0.1, 0.14, 1])]},
        ], order=1),
    ]}


def vehicle_selection():
    vs = "vehicleSelection"

    def vs_btn(name, anchor, pos, size, op, text, **kw):
        return button(name, anchor, pos, size, [bind(vs, "VehicleSelection", op)], text=text, **kw)
    return {"name": "VehicleSelection", "objects": services() + [
        yard(11.0),
        on_stage("largeCar", "truck", [0.2, 0.35, 0.8, 1], scale=1.0, y=0.3),
        on_stage("smallCar", "truck", [0.85, 0.25, 0.15, 1], scale=0.75, y=0.3, active=False),
        {"name": vs, "components": [comp("VehicleSelection", btnSound=vs, smallCar="smallCar", largeCar="largeCar",
                                         carName="Canvas/carName"), click_sound()]},
        back_key(vs, "VehicleSelection"),
        canvas("Canvas", [
            label("title", "CHOOSE YOUR TRUCK", (0.5, 1), (0, -60), (1000, 80), font=50, bold=True),
            label("carName", "", (0.5, 0), (0, 190), (700, 70), font=40, bold=True),
            vs_btn("prevBtn", (0, 0.5), (110, 0), (110, 110), "prevCar", "<", font=44),
            vs_btn("nextBtn", (1, 0.5), (-110, 0), (110, 110), "nextCar", ">", font=44),
            vs_btn("selectBtn", (0.5, 0), (0, 80), (320, 90), "toLevelSelection", "SELECT", font=32),
            back_button(vs, "VehicleSelection"),
        ]),
    ]}


def level_selection():
    ls = "levelSelection"

    def level_tile(n):
        col, row = (n - 1) % 4, (n - 1) // 4
        return button(f"level{n}", (0.5, 0.5), (-390 + 260 * col, 95 - 200 * row), (230, 170),
                      [bind(ls, "LevelSelection", "selectLevel", n)], color=[0.12, 0.2, 0.32, 0.95], sprite="textures/button.png",
                      interactable=False, children=[
                          label("number", str(n), (0.5, 1), (0, -45), (200, 70), font=56, bold=True),
                          label("levelName", LEVEL_NAMES[n - 1], (0.5, 0), (0, 32), (220, 50), font=20),
                          {"name": "lock", "components": [rect((1, 1), (1, 1), (-30, -30), (46, 46)),
                                                          comp("Image", sprite="textures/lock.png", raycastTarget=False)]},
                      ])

    def ls_btn(name, pos, op, text, size=(230, 70), **kw):
        return button(name, (0.5, 0), pos, size, [bind(ls, "LevelSelection", op)], text=text, font=22, **kw)
    return {"name": "LevelSelection", "objects": services() + [
        yard(12.0),
        on_stage("largeCar", "truck", [0.2, 0.35, 0.8, 1], scale=1.0),
        on_stage("smallCar", "truck", [0.85, 0.25, 0.15, 1], scale=0.75, active=False),
        {"name": "vehicle", "components": [comp("SelectVehicle", largeCar="largeCar", smallCar="smallCar")]},
        {"name": ls, "components": [comp("LevelSelection", btnSound=ls, loading="panels/loading",
                                         locks=[f"Canvas/levels/level{n}/lock" for n in range(1, 9)],
                                         selectionBtn="Canvas/levels", loadslider="panels/loading/loadslider"),
                                    click_sound()]},
        back_key(ls, "LevelSelection"),
        canvas("Canvas", [
            {"name": "shade", "components": [rect((0, 0), (1, 1)), comp("Image", color=[0, 0, 0, 0.3], raycastTarget=False)]},
            label("title", "CHOOSE A JOB", (0.5, 1), (0, -60), (1000, 80), font=50, bold=True),
            {"name": "levels", "components": [rect((0, 0), (1, 1))], "children": [level_tile(n) for n in range(1, 9)]},
            ls_btn("modeBtn", (-375, 60), "toModeSelection", "CONTROLS", color=BLUE),
            ls_btn("vehicleBtn", (-125, 60), "toVehicleSelection", "TRUCKS", color=BLUE),
            ls_btn("characterBtn", (125, 60), "toCharacterSelection", "FORKLIFTS", color=BLUE),
            ls_btn("continueBtn", (375, 60), "LoadScreen", "CONTINUE"),
            back_button(ls, "LevelSelection"),
        ]),
        canvas("panels", [
            {"name": "loading", "active": False, "components": [rect((0, 0), (1, 1)), comp("Image", color=[0.08, 0.1, 0.14, 1])],
             "children": [label("loadingText", "Loading...", (0.5, 0.5), (0, 40), (600, 80), font=44),
                          {"name": "loadslider", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -50), (700, 28)),
                                                                comp("Slider", value=0, interactable=False,
                                                                     fillColor=YELLOW, handleColor=[1, 1, 1, 0])]}]},
        ], order=1),
    ]}


def png(width, height, pixel):
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def game_icon(i):
    """A round icon per game: a coloured disc with a light band (crane, harbour, dumper)."""
    bg = [(230, 160, 20), (30, 110, 200), (200, 60, 40)][i]

    def pixel(x, y):
        dx, dy = x - 31.5, y - 31.5
        if dx * dx + dy * dy > 31 * 31:
            return (0, 0, 0, 0)
        band = [abs(x - y) < 6, 26 < y < 38, abs(x + y - 63) < 6][i]
        return (245, 245, 240, 255) if band else (*bg, 255)
    return png(64, 64, pixel)


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")
    print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    # --out DIR writes into DIR (laid out like content/) instead: a test compares that with content/.
    out = sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv else CONTENT
    for folder in ("prefabs", "scenes", "textures"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    write_json(os.path.join(out, "prefabs", "menu_yard.json"), menu_yard_prefab())
    for build in (splash, main_menu, mode_selection, character_selection, vehicle_selection, level_selection):
        scene = build()
        write_json(os.path.join(out, "scenes", scene["name"] + ".json"), scene)
    for i in range(3):
        with open(os.path.join(out, "textures", f"menu_game{i + 1}.png"), "wb") as f:
            f.write(game_icon(i))
