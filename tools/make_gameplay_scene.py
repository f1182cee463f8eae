#!/usr/bin/env python3
"""Writes content/scenes/GamePlay.json: the gameplay scene with its manager, vehicles, cameras,
in-level canvas, overlay, result panels and the eight level roots. The level content itself
(zones, loads, trucks) is placeholder objects here; the missions fill it in. Run it again after
changing it: `python3 tools/make_gameplay_scene.py`."""
import json
import os

LEVEL_FIELDS = {
    1: ["truck1Level1", "truck2Level1"] + [f"pack{i}Level1" for i in range(1, 7)],
    2: ["truck1Level2", "truck2Level2"] + [f"pack{i}Level2" for i in range(1, 7)],
    3: ["pack1Level3"],
    4: ["truck1Level4", "truck2Level4"] + [f"pack{i}Level4" for i in range(1, 8)],
    5: ["pack1Level5", "pack2Level5"],
    6: ["pack1Level6", "pack2Level6", "pack3Level6"],
    7: ["truck1Level7", "truck2Level7"] + [f"pack{i}Level7" for i in range(1, 8)],
    8: ["truck1Level8", "truck2Level8"] + [f"pack{i}Level8" for i in range(1, 10)],
}
# Where each level's vehicle starts: forklift levels on their yard, truck levels on the road.
STARTS = {1: (0, 0.6, 0, 0), 2: (0, 0.9, -20, 0), 3: (5, 0.6, 0, 90), 4: (0, 0.9, -25, 0),
          5: (-5, 0.6, 5, 180), 6: (0, 0.6, 10, 270), 7: (8, 0.6, -8, 45), 8: (-8, 0.6, 8, 135)}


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


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return comp("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), anchoredPosition=list(pos),
                sizeDelta=list(size), pivot=list(pivot))


def label(name, text, anchor, pos, size, font=28, **extra):
    extra.setdefault("alignment", "MiddleCenter")
    return {"name": name, "components": [rect(anchor, anchor, pos, size), comp("Text", text=text, fontSize=font, **extra)]}


def button(name, anchor, pos, size, on_click, text=None, color=(0.95, 0.75, 0.1, 1), sprite=None, active=True):
    image = {"color": list(color)}
    if sprite:
        image["sprite"] = sprite
    o = {"name": name, "active": active,
         "components": [rect(anchor, anchor, pos, size), comp("Image", **image), comp("Button", onClick=on_click)]}
    if text:
        o["children"] = [{"name": "label", "components": [rect((0, 0), (1, 1)), comp("Text", text=text, fontSize=24, bold=True, alignment="MiddleCenter")]}]
    return o


def hold(name, anchor, pos, size, control, text):
    return {"name": name, "components": [rect(anchor, anchor, pos, size), comp("Image", color=[1, 1, 1, 0.6]),
                                         comp("HoldButton", control=control)],
            "children": [{"name": "label", "components": [rect((0, 0), (1, 1)), comp("Text", text=text, fontSize=22, alignment="MiddleCenter")]}]}


def panel(name, title, buttons, extra_children=(), box=None):
    area = rect((0.5, 0.5), (0.5, 0.5), (0, 0), box) if box else rect((0, 0), (1, 1))
    return {"name": name, "active": False,
            "components": [area, comp("Image", color=[0.05, 0.08, 0.15, 0.95] if box else [0, 0, 0, 0.72])],
            "children": [label("title", title, (0.5, 0.5) if not box else (0.5, 1), (0, 200) if not box else (0, -60), (900, 80), font=48, bold=True)] + list(extra_children) + buttons}


GPM = "gpm"


def gpm_button(name, pos, op, text, arg=None, anchor=(0.5, 0.5), size=(300, 80)):
    return button(name, anchor, pos, size, [bind(GPM, "GamePlayManager", op, arg)], text=text)


def in_level_canvas():
    top_right = (1, 1)
    return {"name": "mainCanvas", "components": [comp("Canvas", sortOrder=0)], "children": [
        button("pauseBtn", top_right, (-60, -60), (90, 90), [bind(GPM, "GamePlayManager", "pauseGame")], text="II"),
        button("changeCameraBtn", top_right, (-160, -60), (90, 90), [bind(GPM, "GamePlayManager", "changeCam")], text="CAM"),
        button("changeControlsBtn", top_right, (-260, -60), (90, 90), [bind(GPM, "GamePlayManager", "changeControls")],
               sprite="textures/steering_buttons.png"),
        button("sirenBtn", top_right, (-360, -60), (90, 90), [bind(GPM, "GamePlayManager", "toggleSiren")], text="SIREN"),
        {"name": "forkLifterSlider", "components": [rect((1, 0.5), (1, 0.5), (-80, 0), (100, 220)),
                                                    comp("Image", color=[1, 1, 1, 0.5]), comp("HoldButton", control="lift")],
         "children": [{"name": "label", "components": [rect((0, 0), (1, 1)), comp("Text", text="LIFT", fontSize=22, alignment="MiddleCenter")]}]},
        {"name": "raceControls", "components": [rect((0, 0), (1, 1)), comp("ControlsByMode", raceControls="mainCanvas/raceControls",
                                                                           joystickControls="mainCanvas/joystick")],
         "children": [
             hold("gasPedal", (1, 0), (-110, 110), (140, 160), "gas", "GAS"),
             hold("brakePedal", (1, 0), (-270, 90), (140, 120), "brake", "BRAKE"),
             hold("steerLeft", (0, 0), (110, 100), (150, 150), "steerLeft", "<"),
             hold("steerRight", (0, 0), (280, 100), (150, 150), "steerRight", ">"),
             hold("handbrakeBtn", (1, 0), (-430, 80), (120, 100), "handbrake", "HAND"),
         ]},
        {"name": "joystick", "active": False,
         "components": [rect((0, 0), (0, 0), (190, 190), (260, 260)), comp("Image", color=[1, 1, 1, 0.25]),
                        comp("Joystick", horizontalAxis="Horizontal", verticalAxis="Vertical")]},
    ]}


def overlay_canvas():
    hearts = [{"name": f"health{i}", "components": [rect((0, 1), (0, 1), (40 + 50 * i, -40), (44, 44)),
                                                     comp("Image", color=[0.9, 0.15, 0.15, 1], sprite="textures/heart.png")]}
              for i in range(1, 6)]
    return {"name": "overlay", "components": [comp("Canvas", sortOrder=1)], "children": [
        {"name": "time", "components": [rect((0.5, 1), (0.5, 1), (0, -50), (220, 70)),
                                        comp("Text", text="0:00", fontSize=44, bold=True, alignment="MiddleCenter"),
                                        comp("Timer", text="overlay/time")]},
        {"name": "health", "components": [comp("UserHealth", gpm=GPM, **{f"health{i}": f"overlay/health/health{i}" for i in range(1, 6)})],
         "children": hearts},
        label("arrowDistance", "", (0.5, 1), (0, -110), (400, 40), font=26),
        {"name": "dialogScript", "active": False,
         "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (1200, 300)), comp("Image", color=[0.05, 0.1, 0.2, 0.85]),
                        comp("DialogScript", dialogText="overlay/dialogScript/dialogText", gpm=GPM)],
         "children": [
             {"name": "dialogText", "components": [rect((0, 0.3), (1, 1), (0, 0), (-40, 0)), comp("Text", text="", fontSize=22, alignment="MiddleCenter")]},
             {"name": "box", "components": [comp("Animator")]},
             button("okBtn", (0.5, 0), (0, 60), (220, 70), [bind("overlay/dialogScript", "DialogScript", "hideObjBox")], text="OK"),
         ]},
        # The overlay darkens while the animator's "start" is set and clears on "resume".
        {"name": "screenFader", "components": [comp("MyScreenFader", transitionTime=2.5), comp("Animator")],
         "children": [{"name": "fade", "active": False,
                       "components": [rect((0, 0), (1, 1)), comp("Image", color=[0, 0, 0, 0]),
                                      comp("ParameterFade", animator="overlay/screenFader", graphic="overlay/screenFader/fade",
                                           seconds=1.0)]}]},
    ]}


def panels_canvas():
    def g(name, pos, op, text, arg=None):
        return gpm_button(name, pos, op, text, arg)
    return {"name": "panels", "components": [comp("Canvas", sortOrder=2)], "children": [
        panel("pausePanel", "PAUSED", [g("resumeBtn", (0, 40), "resumeGame", "RESUME"), g("restartBtn", (0, -60), "restartGame", "RESTART"),
                                       g("menuBtn", (0, -160), "toMainMenu", "MAIN MENU")]),
        panel("levelFailPanel", "LEVEL FAILED", [g("restartBtn", (-330, -120), "restartGame", "RESTART"),
                                                 g("menuBtn", (0, -120), "toggleConfirmPanel", "MAIN MENU", True),
                                                 g("skipBtn", (330, -120), "showSkipRewardedAd", "SKIP LEVEL")],
              [label("rewardText", "Watch a video to skip this level", (0.5, 0.5), (0, 60), (1000, 60))]),
        panel("levelCompletePanel", "LEVEL COMPLETE", [g("nextBtn", (330, -120), "gotoLevelSelection", "NEXT"),
                                                       g("restartBtn", (0, -120), "restartGame", "REPLAY"),
                                                       g("menuBtn", (-330, -120), "toMainMenu", "MAIN MENU")]),
        panel("confirmPanel", "LEAVE THE LEVEL?", [g("yesBtn", (-170, -60), "toMainMenu", "YES"),
                                                   g("noBtn", (170, -60), "toggleConfirmPanel", "NO", False)]),
        panel("rateUsPanel", "ENJOYING THE GAME?", [g("rateBtn", (-170, -60), "RateUs", "RATE US"),
                                                    g("laterBtn", (170, -60), "toggleRatePanel", "LATER", False)],
              box=(800, 420)),
        panel("unlockPanel", "LEVEL LOCKED", [g("closeBtn", (0, -60), "toggleUnlockPanel", "OK", False)]),
        {"name": "loading", "active": False, "components": [rect((0, 0), (1, 1)), comp("Image", color=[0.1, 0.1, 0.1, 1])],
         "children": [label("loadingText", "Loading...", (0.5, 0.5), (0, 40), (600, 80), font=44),
                      {"name": "loadingBar", "components": [rect((0.5, 0.5), (0.5, 0.5), (0, -60), (700, 30)), comp("Slider", value=0.5)]}]},
        {"name": "radialProgressBar", "active": False, "components": [rect((0.5, 0.5), (0.5, 0.5), (0, 0), (120, 120)),
                                                                        comp("Image", color=[1, 1, 1, 1], fillMethod="Radial", fillAmount=0.0)]},
    ]}


def camera(name, pos, rot, active, listener=None, extra=()):
    comps = [comp("Camera", fieldOfView=60, depth=0)] + list(extra)
    o = {"name": name, "active": active, "position": list(pos), "rotation": list(rot), "components": comps}
    if listener:  # the ears ride with the camera
        o["children"] = [{"name": listener, "components": [comp("AudioListener")]}]
    return o


def level_root(n):
    x, y, z, yaw = STARTS[n]
    children = [
        {"name": "ground", "tag": "ground", "components": [comp("GroundCollider"),
                                                           comp("MeshRenderer", mesh="plane", color=[0.42, 0.44, 0.4, 1])],
         "scale": [200, 1, 200]},
        {"name": "startPoint", "position": [x, y, z], "rotation": [0, yaw, 0]},
    ]
    for i, f in enumerate(LEVEL_FIELDS[n]):
        is_truck = f.startswith("truck")
        px = -12 + (i % 5) * 6
        pz = 14 + (i // 5) * 6
        children.append({"name": f, "tag": "packages" if not is_truck else "Untagged", "active": False,
                         "position": [px, 0.5 if not is_truck else 1.2, pz],
                         "components": [comp("MeshRenderer", mesh="truck" if is_truck else "pallet")]})
    return {"name": f"level{n}", "active": False, "children": children}


def scene():
    lm_fields = {"gpm": GPM, "level": 1, "testMode": False,
                 "levels": [f"level{n}" for n in range(1, 9)],
                 "startingPoints": [f"level{n}/startPoint" for n in range(1, 9)]}
    for n, names in LEVEL_FIELDS.items():
        for f in names:
            lm_fields[f] = f"level{n}/{f}"
    gpm_fields = {
        "player": "player", "truck": "truck", "mainCam": "mainCam", "leftCam2": "player/leftCam2", "frontCam2": "player/frontCam2",
        "rightCam2": "player/rightCam2", "topCam2": "player/topCam2", "mainCanvas": "mainCanvas",
        "pausePanel": "panels/pausePanel", "levelFailPanel": "panels/levelFailPanel",
        "levelCompletePanel": "panels/levelCompletePanel", "confirmPanel": "panels/confirmPanel",
        "rateUsPanel": "panels/rateUsPanel", "unlockPanel": "panels/unlockPanel", "loading": "panels/loading",
        "lm": "lm", "time": "overlay/time", "screenFader": "overlay/screenFader", "dialogScript": "overlay/dialogScript",
        "rewardText": "panels/levelFailPanel/rewardText", "nextBtn": "panels/levelCompletePanel/nextBtn",
        "arrow": "arrow", "arrow2": "arrow2", "radialProgressBar": "panels/radialProgressBar",
        "loadingBar": "panels/loading/loadingBar", "siren": "player/siren", "changeControlsBtn": "mainCanvas/changeControlsBtn",
        "changeCameraBtn": "mainCanvas/changeCameraBtn", "forkLifterSlider": "mainCanvas/forkLifterSlider",
        "steeringBtn": "textures/steering_buttons.png", "ButtonBtn": "textures/steering_wheel.png",
        "BtnSound": "BtnSound", "crashSound": "crashSound", "listener": "mainCam/listener", "listener2": "player/leftCam2/listener2",
        "listener3": "player/topCam2/listener3", "waterSplash": "waterSplash", "skySpeed": 0.5,
    }
    objects = [
        {"name": "AdCalls", "survivesLoads": True, "components": [comp("AdCalls")]},
        # The music comes first: the manager turns it down when it is created.
        {"name": "Music", "tag": "Music", "components": [comp("AudioSource", clip="sounds/music_loop.wav", loop=True, playOnAwake=True, volume=1.0)]},
        {"name": GPM, "tag": "GameController", "components": [comp("GamePlayManager", **gpm_fields)]},
        {"name": "lm", "components": [comp("LevelManager", **lm_fields)]},
        {"name": "BtnSound", "components": [comp("AudioSource", clip="sounds/click.wav")]},
        {"name": "crashSound", "components": [comp("AudioSource", clip="sounds/explosion.wav")]},
        {"name": "waterSplash", "components": [comp("AudioSource", clip="sounds/explosion.wav", volume=0.5)]},
        {"name": "Sky", "components": [comp("Sky")]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [comp("Light", intensity=1.1, shadows=True)]},
        {"name": "VehicleSettings", "components": [comp("VehicleSettings")]},
        {"prefab": "forklift", "name": "player", "active": False, "position": [0, 0.6, 0],
         "overrides": {"": {"components": {"MeshRenderer": {"mesh": "forklift", "color": [0.95, 0.7, 0.1, 1]}}}},
         # The siren lights ride on the forklift's roof.
         "children": [{"name": "siren", "position": [0, 2.35, -0.4], "scale": [0.25, 0.12, 0.25],
                       "components": [comp("MeshRenderer", mesh="sphere", color=[1, 0.1, 0.1, 1])]},
                      # The other views ride with the forklift, so they keep it in sight.
                      camera("leftCam2", (-7, 3.5, 0), (20, 90, 0), False, listener="listener2"),
                      camera("topCam2", (0, 18, -2), (80, 0, 0), False, listener="listener3"),
                      camera("frontCam2", (0, 3, 9), (12, 180, 0), False),
                      camera("rightCam2", (7, 3.5, 0), (20, 270, 0), False)]},
        {"prefab": "truck", "name": "truck", "active": False, "position": [0, 0.9, -20],
         "overrides": {"": {"components": {"MeshRenderer": {"mesh": "truck", "color": [0.2, 0.35, 0.8, 1]}}}}},
        camera("mainCam", (0, 2.6, -3), (10, 0, 0), True, listener="listener",
               extra=[comp("VehicleCamera", target="player", height=2.0, distance=2.72)]),
        {"name": "arrow", "active": False, "position": [0, 3, 0],
         "components": [comp("MeshRenderer", mesh="capsule", color=[0.1, 0.9, 0.2, 1]),
                        comp("MyLookAt", distTxt="overlay/arrowDistance")]},
        {"name": "arrow2", "active": False, "position": [0, 3.5, 0],
         "components": [comp("MeshRenderer", mesh="capsule", color=[0.1, 0.6, 0.9, 1]),
                        comp("MyLookAt", distTxt="overlay/arrowDistance")]},
        in_level_canvas(),
        overlay_canvas(),
        panels_canvas(),
    ] + [level_root(n) for n in range(1, 9)]
    return {"name": "GamePlay", "objects": objects}


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "content", "scenes", "GamePlay.json")
    with open(out, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(out))
