#!/usr/bin/env python3
"""Writes assets/Men/Default.json: the free starting man, ten capsule parts on an articulation.

Run from the repository root after changing the body; the gains in "settings" are the tuner's
winners and are kept from the existing file when it exists (pass --reset-settings to drop them).
To try a body variant without touching the game's man: --out FILE writes elsewhere (the settings
still come from the game's man) and --body NAME=VALUE changes one of the BODY numbers below, e.g.
    make_default_man.py --out /tmp/man.json --body shinMass=4.5 --body legInertia=6
then tools/gaittuner --man /tmp/man.json.

The other men of the shop are written the same way, each to its own file with its own body, skin
colour, controller (--controller ManDefault, ManDefaultCtrl11 or ManDefaultCtrl25) and equipment
(--blade: a sword in the right hand). The shop's men as they are:
    make_default_man.py --out assets/Men/Robot.json --name Robot --controller ManDefaultCtrl11 \
        --color 0.35,0.55,0.75 --body hipsMass=18 --body hipHeight=0.93 --body kneeHeight=0.5
    make_default_man.py --out assets/Men/Samurai.json --name Samurai --controller ManDefaultCtrl11 \
        --color 0.6,0.12,0.1 --body hipHeight=1.0 --body kneeHeight=0.54 --body hipsMass=13 --blade
    make_default_man.py --out assets/Men/Knight.json --name Knight --controller ManDefaultCtrl7 \
        --color 0.55,0.58,0.62 --equip helmet --equip shield --body hipsMass=18
Equipment (--equip ITEM) is drawn only (a box on a part, no collider), so it leaves the walk alone.
A man's settings are kept from his own file when it exists and holds the same controller; a new
man starts from the game's man's settings (or a controller's starting set below), and is tuned with
random_search.py --controller NAME --man FILE and gaittuner --man FILE --set NAME=VALUE --write.
--name NAME names the template, --skin R,G,B,METALLIC gives the default body material another
colour and metal, --settings-from FILE takes the gains from another template; the Giant and the
Golden man are made this way:
    make_default_man.py --out assets/Men/Giant.json --name Giant --body hipHeight=1.2 ...
    make_default_man.py --out assets/Men/Golden.json --name Golden --skin 1,0.76,0.3,0.95
(GIANT and GOLDEN below hold their arguments; --shop writes Default, Giant and Golden.)
"""
import json
import os
import sys

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Men", "Default.json")

# Gains and gait settings, found by the gait tuner (tools/gaittuner --search N --scenarios --gait-weight 3)
# on flat ground, a 10° slope, drags up, a third and half of the screen sideways, a release, a first
# touch after half a second limp, a touch again after a moment's release and a touch after lying on
# the ground, scored for distance, landed-foot slip, assist share, flight, step rate and crouching,
# and checked on unseen starts (--seed-base). The climb started from random restarts over the gains
# and the gait (random_search.py --gains): well-damped hip and knee drives (their kd about four times
# the old ones') and a phase gap of 0.3 before the feet are pushed apart (G = 2.3: the swing foot no
# longer races round the loop at 5.75 times the base speed) make him walk upright on a slightly bent
# stance knee, his hips never below 0.9 of their standing height on flat ground, where the old set
# bounded along, both knees folding together and dropping him to 0.6 of it every few strides. Strong
# hip drives (thigh kp 3670) let him gather himself from a crouch and get up from the ground when
# touched. A slower fade of the force (relaxSpeed 0.72) lets him sink when let go instead of dropping,
# so that fewer releases end propped up and toppling late. Tuned with the joints' friction faded out
# while he is tense (ManDefault), as the game runs him.
SETTINGS = {
    "hipsPid": {"kp": 2989.2754, "ki": 0.0, "kd": 47.298553},
    "thighPid": {"kp": 3666.239, "ki": 1.66, "kd": 209.8602},
    "shinPid": {"kp": 2156.1196, "ki": 4.35, "kd": 98.9085},
    "headPid": {"kp": 1.5896442, "ki": 0.0, "kd": 1.04},
    "assistThrustPid": {"kp": 523.93005, "ki": 0.0, "kd": 0.0},
    "forearmPid": {"kp": 14.522222, "ki": 0.0, "kd": 1.5},
    "effortDistance": 0.1,
    "tiltX": 6.9274106,
    "baseTiltXAngle": 12.488984,
    "tiltZ": 11.817907,
    "strideRadiusRatioMin": 0.1113672,
    "strideRadiusRatioMax": 0.1915489,
    "effectiveLegLengthRatio": 0.98077345,
    "tiltCycleSpeedFactor": 1.6530024,
    "baseCycleSpeed": 2.1369224,
    "cycleDelay": 0.3032,
    "landFactorDecay": 1.4686586,
    "relaxSpeed": 0.72,
    "tenseSpeed": 4.0,
    "driveFactor": 9.816756,
    "cycleSpeedUpdate": 3.3288517,
    "assistThrustTargetSpeed": 1.2525799,
    "assistThrustAdaptation": 2.0,
    "forearmOffset": {"x": 0.4, "y": 0.4, "z": 0.4},
}

# Starting sets of the pivot-gait controllers, for a man written with --controller the first time.
# Their leg gains are scaled by the lean share every step (about a half at the base lean), so they
# start at three times the default walker's.
def vec(x, y, z):
    return {"x": x, "y": y, "z": z}


PIVOT_COMMON = {
    "autoControl": False,
    "hipsPid": {"kp": 2989.2754, "ki": 0.0, "kd": 47.298553},
    "thighPid": {"kp": 11000.0, "ki": 1.66, "kd": 209.8602},
    "shinPid": {"kp": 6500.0, "ki": 4.35, "kd": 98.9085},
    "headPid": {"kp": 1.5896442, "ki": 0.0, "kd": 1.04},
    "forearmPid": {"kp": 14.522222, "ki": 0.0, "kd": 1.5},
    "effortDistance": 0.1, "inputSensitivityX": 30, "inputSensitivityY": 10,
    "effectiveLegLengthRatio": 0.95, "maxLegLengthRatio": 0.95, "landFactorDecay": 8,
    "relaxSpeed": 0.72, "tenseSpeed": 4, "liftRatio": 0.8, "landFactorThreshold": 0.999, "kick": 1.5,
}
CONTROLLER_SETTINGS = {
    "ManDefaultCtrl11": dict(PIVOT_COMMON, baseTiltXAngle=7.5, tiltXAngleMin=0, tiltXAngleMax=15,
                             tangentTiltControl=False, minLegLengthRatio=0.5, forearmOffset=vec(0.5, 0.4, -0.1),
                             forearmOffsetYDrag=vec(0.5, 0.4, -0.1), footGoalUpdateSpeed=16, pivotSwitchThreshold=0.3,
                             liftZOffset=0.1, maxDyInStride=0.1, maxDyInStrideTimeFactor=0, backMovePrevention=0,
                             lampFullScale=0.2),
    # Tuned on the Samurai's body (random_search.py --controller ManDefaultCtrl25 --gains, then gaittuner
    # --search with and without --scenarios): 33.8 units in 20 s on flat ground and 27.9 on the slope,
    # no falls under any drag, at rest within 3.5 s of letting go; a drag up does not speed him up as
    # it does on ManDefaultCtrl11 (31 units against 52). He still walks on that one:
    # this walker's push does not weaken with the lean, so as a rival ahead of the player (tilt
    # multiplier below 1) he neither falls back behind him, where his sword reaches the player, nor
    # keeps his legs (at half the lean they soften into a squat).
    # The pivot score weighs the feet's speed lightly: with a weight near 1 the speed that the new
    # goals give the feet handed the pivot over on every step and he bounded along on chattering legs.
    # The standing leg's depth goal follows its own depth, so the suspension and a strong time raise
    # hold him up; a land threshold of 0.8 keeps a standing foot standing through one missed contact
    # report instead of sending its goal forward under him. He swings his foot low (liftRatio 0.94),
    # and his side lean only turns him (tiltZAxisBlend 1: a roll threw him over when dragged left).
    "ManDefaultCtrl25": dict(PIVOT_COMMON, sitOnRelease=False, kneeAsAncle=False, baseTiltXAngle=5.4514,
                             tiltXAngleMin=0, tiltXAngleMax=23.514, tiltZSmoothing=3.4028234663852886e38,
                             hipsPid={"kp": 2182.8, "ki": 0.0, "kd": 49.94},
                             thighPid={"kp": 4650.8, "ki": 1.66, "kd": 81.038},
                             shinPid={"kp": 10738.0, "ki": 4.35, "kd": 31.643},
                             effectiveLegLengthRatio=0.87128, minLegLengthRatio=0.4, relaxSpeed=0.91912,
                             liftRatio=0.94202, landFactorThreshold=0.7985, forearmOffset=vec(0.5, -0.1, 0.2),
                             forearmOffsetYDrag=vec(0.4, 0.7, 0.1), kick=20.0, downhillAdjust=False,
                             suspension=1.441, suspensionVelocityDecay=2.4566, suspensionVelocityFactor=-5.9323,
                             pivotScoreVelocityFactor=0.006792, liftZ=0.1081, emergencyHipsAngle=165,
                             timeRaiseFactor=0.20149, tiltZAxisBlend=1.0, landAngleBlend=0.34196,
                             switchScoreThreshold=0.015887, footCenterEstimation=False, justDownYOffset=0,
                             justDownPidBoost=0, justDownFactorDecay=4),
}

# The body: masses (kg), how much heavier the limbs swing than their shapes (the joint drives run at
# 50 Hz, and limbs with their true inertia shake against them), the joints' heights when he stands
# (units) and the lower legs' friction. The torso and arms are placed relative to the hip joints.
# The lower legs are the feet: with the ground's friction of 1 the contact's friction is footFriction.
# Measured: 2 against 1 cut the landed-foot slip by a sixth (0.62 to 0.52 units/s on flat ground,
# 0.80 to 0.63 on the slope) and let a released man settle sooner, at the same level results.
BODY = {
    "hipsMass": 14, "headMass": 5, "thighMass": 7, "shinMass": 3.5, "upperArmMass": 5, "forearmMass": 2.5,
    "legInertia": 8, "armInertia": 8, "hipHeight": 0.975, "kneeHeight": 0.525, "footFriction": 2.0,
}

SKIN = {"name": "Man", "shader": "Lit", "colors": {"_BaseColor": [0.85, 0.85, 0.88, 1]}, "floats": {"_Metallic": 0.2}}
CUT = {"name": "ManCut", "shader": "Lit", "colors": {"_BaseColor": [0.9, 0.2, 0.2, 1]}, "floats": {"_Metallic": 0}}
# The arms are light: a full-strength limit kicks a forearm pinned under the falling torso.
ARM_LIMIT_IMPULSE = 100
# Joint damping of a limp body, so that a collapsed man settles instead of twitching on the ground.
JOINT_DAMPING = float(os.environ.get("TW_JOINT_DAMPING", "3"))
# Dry joint friction (N·m). The limbs carry eight times their inertia for the joint drives' sake, so
# a limp limb left near balance (a shin raised on a bent knee, a body on its side, an arm propped up)
# toppled or crept for seconds, and more damping only slowed it down: 3 s after the force ran out,
# 25 of 64 starts still moved above 0.05 J. Friction holds such a limb where it lies: at 10, 5 of 128
# starts; less holds too little (6: 8 of 64), more holds a half-collapsed man up until he topples
# late (25: 17 of 64). The walk keeps its figures: the drives' torques run to hundreds of N·m.
JOINT_FRICTION = float(os.environ.get("TW_JOINT_FRICTION", "10"))
DOWN = [0.70710678, 0, 0, 0.70710678]  # joint frame (90° about x) with z along a bone that hangs down (node -y)
UP = [-0.70710678, 0, 0, 0.70710678]  # joint frame (-90° about x) with z along a bone that points up (node +y)


# Drawn-only equipment: (part, box size, position on the part's node, colour, metallic).
EQUIPMENT = {
    "helmet": ("head", [0.27, 0.16, 0.27], [0, 0.07, 0], [0.75, 0.76, 0.8, 1], 0.8),
    "visor": ("head", [0.22, 0.04, 0.05], [0, 0.0, 0.125], [0.15, 0.15, 0.18, 1], 0.6),
    "shield": ("forearmL", [0.04, 0.34, 0.26], [-0.06, -0.16, 0], [0.6, 0.12, 0.1, 1], 0.4),
    "headband": ("head", [0.255, 0.045, 0.255], [0, 0.04, 0], [0.85, 0.1, 0.1, 1], 0.0),
    "sash": ("hips", [0.33, 0.06, 0.25], [0, -0.2, 0], [0.85, 0.1, 0.1, 1], 0.0),
    "stripe": ("hips", [0.33, 0.08, 0.25], [0, 0.05, 0], [1.0, 0.85, 0.1, 1], 0.0),
}
# The ground-score walkers start from the settings already in their own file.
GROUND_SCORE_CONTROLLERS = ("ManDefaultCtrl2", "ManDefaultCtrl5", "ManDefaultCtrl7")


def limit(lo, hi):
    return {"limited": True, "lower": lo, "upper": hi}


def skin(rgb):
    return dict(SKIN, colors={"_BaseColor": [*rgb, 1]})


# A sword held in the right hand, its edge pointing forwards from the fist: a Blade with a thin box.
# The box is a collider of the forearm's body, so the sword swings with the arm and cuts what it hits.
BLADE_SIZE = [0.03, 0.8, 0.08]


def blade(hand_y, renderer):
    return {"name": "blade", "position": [0, hand_y, BLADE_SIZE[1] / 2], "rotation": [90, 0, 0],
            "components": [{"type": "Blade"}, {"type": "BoxCollider", "size": BLADE_SIZE}, {"type": "MeshRenderer"},
                           {"type": "BoxVisual", "renderer": renderer, "size": BLADE_SIZE, "color": [0.75, 0.78, 0.82, 1],
                            "metallic": 0.9, "materialName": "Blade"}]}


def part(name, position, mass, radius, length, mesh_center, joint, children=(), inertia_scale=1.0,
         anchor=(0, 0, 0), rounding=0.2, horizontal=8, rounding_div=2, extra=None, limit_impulse=1000,
         friction=None, material=SKIN):
    """A body part: node at its joint (or centre, for the root), a mesh child scaled to the capsule."""
    body = {"type": "ArticulationBody", "mass": mass, "centerOfMass": [0, mesh_center, 0],
            "inertiaScale": inertia_scale, "anchorPosition": list(anchor),
            "maxAngularVelocity": 62.831856, "limitImpulse": limit_impulse,
            "jointDamping": JOINT_DAMPING, "jointFriction": JOINT_FRICTION}
    body.update(joint)
    mesh_path = name + "Mesh"
    part_fields = {"type": "ManPart", "body": "", "collider": mesh_path, "meshRenderer": mesh_path,
                   "horizontalDivision": horizontal, "roundingDivision": rounding_div,
                   "roundingHeightRatio": rounding, "cutDamageThreshold": 60, "materials": [material], "cutFaceMaterial": [CUT]}
    if extra:
        part_fields.update(extra)
    collider = {"type": "ConvexMeshCollider"}
    if friction is not None:
        collider["friction"] = friction
    mesh = {"name": mesh_path, "position": [0, mesh_center, 0], "scale": [2 * radius, length, 2 * radius],
            "components": [{"type": "MeshRenderer"}, collider]}
    return {"name": name, "position": list(position), "components": [body, part_fields], "children": [mesh, *children]}


# The face: two eyes and a nose on the front of the head (+z), with a band of hair round the back so
# that the head reads as one from behind too. Drawn boxes without colliders, children of the head, so
# they follow it and never touch anything. Their materials carry "Blade" in their names: colouring a
# man leaves such materials as they are, and the face keeps its own colours on a coloured man.
FACE = [
    ("eyeL", [-0.045, 0.03, 0.1], [0.035, 0.05, 0.04], [0.06, 0.06, 0.08, 1], "BladeFaceEye"),
    ("eyeR", [0.045, 0.03, 0.1], [0.035, 0.05, 0.04], [0.06, 0.06, 0.08, 1], "BladeFaceEye"),
    ("nose", [0, -0.015, 0.115], [0.03, 0.05, 0.04], [0.85, 0.45, 0.3, 1], "BladeFaceNose"),
    ("hair", [0, 0.1, -0.01], [0.2, 0.06, 0.2], [0.2, 0.13, 0.08, 1], "BladeFaceHair"),
    ("hairBack", [0, 0.035, -0.1], [0.19, 0.1, 0.05], [0.2, 0.13, 0.08, 1], "BladeFaceHair"),
]


def face(head_path):
    return [{"name": name, "position": position,
             "components": [{"type": "MeshRenderer"},
                            {"type": "BoxVisual", "renderer": head_path + "/" + name, "size": size, "color": color,
                             "metallic": 0.1, "materialName": material}]}
            for name, position, size, color, material in FACE]


def rel(tree, prefix):
    """Makes the node paths inside a part's components relative to the template root."""
    for comp in tree["components"]:
        if comp["type"] == "ManPart":
            for key in ("body", "collider", "meshRenderer"):
                comp[key] = prefix + ("/" if comp[key] else "") + comp[key] if prefix else comp[key]
            comp["body"] = comp["body"].rstrip("/")
    for child in tree.get("children", []):
        if "components" in child and any(c["type"] == "ManPart" for c in child["components"]):
            rel(child, prefix + "/" + child["name"] if prefix else child["name"])


def equip(hips, item):
    """Adds a drawn-only box to the part that carries the item."""
    part_name, size, position, color, metallic = EQUIPMENT[item]

    def find(tree, path):
        if tree["name"] == part_name:
            return tree, path
        for child in tree.get("children", []):
            found = find(child, path + "/" + child["name"]) if "children" in child else None
            if found:
                return found
        return None

    node, path = find(hips, "hips")
    node["children"].append({"name": item, "position": position, "components": [
        {"type": "MeshRenderer", "castShadows": True},
        {"type": "BoxVisual", "renderer": path + "/" + item, "size": size, "color": color, "metallic": metallic,
         "materialName": item.capitalize()}]})


def build(body, name="Default", controller="ManDefault", rgb=None, armed=False, equipment=()):
    hip = body["hipHeight"]
    knee = body["kneeHeight"]
    hips_y = hip + 0.225
    shoulder = hips_y + 0.25
    elbow = shoulder - 0.3
    head_y = hips_y + 0.44
    leg_inertia, arm_inertia = body["legInertia"], body["armInertia"]
    material = skin(rgb) if rgb else SKIN

    def leg(side, sx):
        foot = {"name": "foot" + side, "position": [0, -knee, 0]}
        lower = part("lowerLeg" + side, [0, knee - hip, 0], body["shinMass"], 0.055, knee + 0.02, -(knee - 0.02) / 2,
                     {"jointType": 1, "anchorRotation": [0, 0, 0, 1], "xLimit": limit(0, 140)},
                     children=[foot], inertia_scale=leg_inertia, friction=body["footFriction"], material=material)
        thigh = round(hip - knee, 9)
        return part("thigh" + side, [sx, hip - hips_y, 0], body["thighMass"], 0.07, thigh + 0.06, -thigh / 2,
                    {"jointType": 2, "anchorRotation": DOWN, "xLimit": limit(-110, 30), "yLimit": limit(-30, 30),
                     "zLimit": limit(-20, 20)}, children=[lower], inertia_scale=leg_inertia, material=material)

    def arm(side, sx):
        sword = [blade(-0.3, "hips/upperArmR/forearmR/blade")] if armed and side == "R" else []
        fore = part("forearm" + side, [0, elbow - shoulder, 0], body["forearmMass"], 0.04, 0.32, -0.14,
                    {"jointType": 1, "anchorRotation": [0, 0, 0, 1], "xLimit": limit(-143, 0)},
                    children=sword, inertia_scale=arm_inertia, limit_impulse=ARM_LIMIT_IMPULSE, material=material)
        return part("upperArm" + side, [sx, shoulder - hips_y, 0], body["upperArmMass"], 0.045, 0.34, -0.15,
                    {"jointType": 2, "anchorRotation": DOWN, "xLimit": limit(-150, 50), "yLimit": limit(-80, 80),
                     "zLimit": limit(-45, 45)}, children=[fore], inertia_scale=arm_inertia,
                    limit_impulse=ARM_LIMIT_IMPULSE, material=material)

    head = part("head", [0, head_y - hips_y, 0], body["headMass"], 0.12, 0.24, 0,
                {"jointType": 2, "anchorRotation": UP, "xLimit": limit(-40, 40), "yLimit": limit(-30, 30),
                 "zLimit": limit(-40, 40)}, anchor=(0, -0.12, 0), rounding=0.5, rounding_div=3, material=material,
                children=face("hips/head"))
    hips = part("hips", [0, hips_y, 0], body["hipsMass"], 0.15, 0.62, 0,
                {"jointType": 0, "linearDamping": 0.04, "angularDamping": 0.04},
                children=[head, leg("L", -0.09), leg("R", 0.09), arm("L", -0.21), arm("R", 0.21)],
                rounding=0.3, horizontal=10, material=material)
    hips["children"][0]["scale"] = [0.32, 0.62, 0.24]
    rel(hips, "hips")
    for item in equipment:
        equip(hips, item)

    def path(*names):
        return "/".join(names)

    man = {"type": controller, "settings": CONTROLLER_SETTINGS.get(controller, SETTINGS),
           "hips": "hips", "head": path("hips", "head"),
           "thighL": path("hips", "thighL"), "thighR": path("hips", "thighR"),
           "lowerLegL": path("hips", "thighL", "lowerLegL"), "lowerLegR": path("hips", "thighR", "lowerLegR"),
           "upperArmL": path("hips", "upperArmL"), "upperArmR": path("hips", "upperArmR"),
           "forearmL": path("hips", "upperArmL", "forearmL"), "forearmR": path("hips", "upperArmR", "forearmR"),
           "footL": path("hips", "thighL", "lowerLegL", "footL"), "footR": path("hips", "thighR", "lowerLegR", "footR")}
    return {"name": name, "components": [man], "children": [hips]}


MEN = os.path.dirname(OUT)
# The Giant: longer legs and a heavier body, on gains of his own (the tuner's, kept in his file).
GIANT = ["--out", os.path.join(MEN, "Giant.json"), "--name", "Giant", "--settings-from", os.path.join(MEN, "Giant.json"),
         "--body", "hipHeight=1.2", "--body", "kneeHeight=0.64", "--body", "hipsMass=16", "--body", "headMass=5.5",
         "--body", "thighMass=8", "--body", "shinMass=4"]
# The Golden man: the default body in polished gold.
GOLDEN = ["--out", os.path.join(MEN, "Golden.json"), "--name", "Golden", "--skin", "1,0.76,0.3,0.95"]


def main(args):
    out = OUT
    body = dict(BODY)
    name, controller, rgb, equipment = "Default", "ManDefault", None, []
    settings_from = None
    for i, a in enumerate(args):
        if a == "--out":
            out = args[i + 1]
        elif a == "--name":
            name = args[i + 1]
        elif a == "--equip":
            if args[i + 1] not in EQUIPMENT:
                sys.exit("no equipment " + args[i + 1] + " (one of " + ", ".join(EQUIPMENT) + ")")
            equipment.append(args[i + 1])
        elif a == "--settings-from":
            settings_from = args[i + 1]
        elif a == "--body":
            key, value = args[i + 1].split("=")
            if key not in body:
                sys.exit("no body number " + key)
            body[key] = float(value)
        elif a == "--name":
            name = args[i + 1]
        elif a == "--controller":
            controller = args[i + 1]
            if controller not in ("ManDefault", *GROUND_SCORE_CONTROLLERS) and controller not in CONTROLLER_SETTINGS:
                sys.exit("no controller " + controller)
        elif a == "--color":
            rgb = [float(c) for c in args[i + 1].split(",")]
        elif a == "--settings-from":
            settings_from = args[i + 1]
        elif a == "--skin":
            r, g, b, metallic = map(float, args[i + 1].split(","))
            SKIN["colors"]["_BaseColor"] = [r, g, b, 1]
            SKIN["floats"]["_Metallic"] = metallic
    doc = build(body, name, controller, rgb, "--blade" in args, equipment)
    # Settings come from --settings-from, else the man's own file when it has this controller, else
    # from the game's man.
    sources = [settings_from] if settings_from else ([out, OUT] if controller == "ManDefault" else [out])
    for source in sources:
        if "--reset-settings" in args or not os.path.exists(source):
            continue
        with open(source) as f:
            old = json.load(f)
        found = [c["settings"] for c in old.get("components", []) if c.get("type") == controller and "settings" in c]
        if found:
            doc["components"][0]["settings"] = found[0]
            break
    with open(out, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    if "--shop" in sys.argv:
        # Golden last: --skin changes the material every later man would get.
        main([])
        main(GIANT)
        main(GOLDEN)
    else:
        main(sys.argv[1:])
