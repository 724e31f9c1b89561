#!/usr/bin/env python3
"""Writes the men's templates: assets/Men/*.json (ten capsule parts on an articulation each) and the
rivals' looks assets/Enemies/*.json, all from the tables MEN and RIVALS below.

    make_default_man.py --all          every man of the shop and both rivals
    make_default_man.py --all --check  writes nothing, fails when a file is not what the table makes
    make_default_man.py --shop         every man of the shop
    make_default_man.py --man Knight   one man of the table (add --out FILE to write elsewhere)
    make_default_man.py                the free starting man, assets/Men/Default.json

A man's entry holds his controller, skin, body numbers, sword and looks (drawn-only boxes: the face,
head features that read from behind and from the side, equipment). Run from the repository root
after changing an entry. The "settings" in each file are the tuners' winners: a man of the table
keeps the controller and the settings his file already holds (pass --reset-settings to start from
the controller's starting set below), so the gains are tuned in the files and the looks here.
To try a body variant without touching the game's men: --out FILE writes elsewhere (the settings
still come from the man's own file) and --body NAME=VALUE changes one of the BODY numbers, e.g.
    make_default_man.py --man Default --out /tmp/man.json --body shinMass=4.5 --body legInertia=6
then tools/gaittuner --man /tmp/man.json. A man outside the table is made from flags:
--name NAME, --controller TYPE (ManDefault, the ground-score walkers ManDefaultCtrl2, 5 and 7 or the
pivot walkers ManDefaultCtrl11 and 25; an explicit --controller also moves a man of the table to
it), --color R,G,B (the skin), --skin R,G,B,METALLIC, --equip LOOK (any entry of LOOKS, repeated),
--blade (a sword in the right hand), --settings-from FILE (the gains of another template). A new
man is tuned with random_search.py --controller NAME --man FILE and gaittuner --man FILE --set
NAME=VALUE --write.
Looks are drawn only (a box on a part, no collider), so they leave the walk alone.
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
# The drag gains came later, from the drag trials (a full drag up and down for 20 s, a dodge): only
# they changed, so the plain walk is the same. A full drag up leans him 16° more and walks 25-28 %
# farther than a plain hold (6.9° walked 14 %); more lean walks no farther, his feet skid and the
# energy guard fires more often (at 16° about once in 80 s of full drag). A side lean of 16° a screen
# takes him about 0.9 units off his line in 2 s when dragged half the screen sideways (0.7 before). A slower cadence (3 steps a second instead of 4.2) needs a longer loop, its bottom at 0.95
# of the leg and a base cycle speed of 1.05: his hips then sink to 0.89 of their standing height and
# he falls on the slope in 4 starts of 8, so the loop stays as it was.
SETTINGS = {
    "hipsPid": {"kp": 2989.2754, "ki": 0.0, "kd": 47.298553},
    "thighPid": {"kp": 3666.239, "ki": 1.66, "kd": 209.8602},
    "shinPid": {"kp": 2156.1196, "ki": 4.35, "kd": 98.9085},
    "headPid": {"kp": 1.5896442, "ki": 0.0, "kd": 1.04},
    "assistThrustPid": {"kp": 523.93005, "ki": 0.0, "kd": 0.0},
    "forearmPid": {"kp": 14.522222, "ki": 0.0, "kd": 1.5},
    "effortDistance": 0.1,
    "tiltX": 16.0,
    "baseTiltXAngle": 12.488984,
    "tiltZ": 16.0,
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


# The ground-score walkers start from the settings already in their own file.
GROUND_SCORE_CONTROLLERS = ("ManDefaultCtrl2", "ManDefaultCtrl5", "ManDefaultCtrl7")


def limit(lo, hi):
    return {"limited": True, "lower": lo, "upper": hi}


def skin(rgb, metallic=0.2):
    return dict(SKIN, colors={"_BaseColor": [*rgb, 1]}, floats={"_Metallic": metallic})


# Looks: boxes drawn on a part's node (children of the part, so they follow it) with no collider, so
# they never touch anything and leave the walk alone. Colouring a man (the shop's colour, the rival's
# skin) leaves every material whose name holds "Blade" as it is, so each look's material is named
# "BladeFace..." (face and head features) or "BladeGear..." (equipment): a coloured man keeps his
# face, hair, helmet and shield in their own colours while his body takes the colour.
# A box: (node name, part, position on the part's node, size, colour, metallic, material[, Euler angles]).
HAIR = [0.2, 0.13, 0.08, 1]
BLACK_HAIR = [0.05, 0.05, 0.06, 1]
RED = [0.85, 0.1, 0.1, 1]
GOLD = [1.0, 0.9, 0.3, 1]
BLUE = [0.1, 0.3, 0.85, 1]
IRON = [0.3, 0.32, 0.35, 1]
EYE = [0.06, 0.06, 0.08, 1]
FUR = [0.4, 0.26, 0.14, 1]


def hair(color):
    # A cap of hair on top and a band round the back, so that the head reads as one from behind too.
    return [("hair", "head", [0, 0.1, -0.01], [0.2, 0.06, 0.2], color, 0.1, "BladeFaceHair"),
            ("hairBack", "head", [0, 0.035, -0.1], [0.19, 0.1, 0.05], color, 0.1, "BladeFaceHair")]


LOOKS = {
    # The face, on the front of the head (+z).
    "eyes": [("eyeL", "head", [-0.045, 0.03, 0.1], [0.035, 0.05, 0.04], EYE, 0.1, "BladeFaceEye"),
             ("eyeR", "head", [0.045, 0.03, 0.1], [0.035, 0.05, 0.04], EYE, 0.1, "BladeFaceEye")],
    "nose": [("nose", "head", [0, -0.015, 0.115], [0.03, 0.05, 0.04], [0.85, 0.45, 0.3, 1], 0.1, "BladeFaceNose")],
    "hair": hair(HAIR),
    "blackHair": hair(BLACK_HAIR),
    "hairBack": hair(HAIR)[1:],
    # Head features that read from behind and from the side, where the game's camera sees the man.
    "cap": [("capCrown", "head", [0, 0.09, -0.005], [0.245, 0.09, 0.245], BLUE, 0.1, "BladeFaceCap"),
            ("capBrim", "head", [0, 0.06, 0.155], [0.21, 0.022, 0.11], BLUE, 0.1, "BladeFaceCap")],
    "knot": [("knot", "head", [0, 0.04, -0.14], [0.07, 0.065, 0.05], RED, 0.0, "BladeFaceKnot"),
             ("knotTailL", "head", [-0.03, -0.045, -0.165], [0.04, 0.17, 0.015], RED, 0.0, "BladeFaceKnot", (25, 0, -15)),
             ("knotTailR", "head", [0.03, -0.045, -0.165], [0.04, 0.17, 0.015], RED, 0.0, "BladeFaceKnot", (25, 0, 15))],
    "plume": [("plume", "head", [0, 0.195, -0.02], [0.06, 0.1, 0.24], RED, 0.0, "BladeFacePlume"),
              ("plumeTail", "head", [0, 0.13, -0.16], [0.06, 0.14, 0.05], RED, 0.0, "BladeFacePlume")],
    "antenna": [("antenna", "head", [0, 0.17, 0], [0.02, 0.14, 0.02], IRON, 0.8, "BladeFaceAntenna"),
                ("antennaTip", "head", [0, 0.25, 0], [0.055, 0.055, 0.055], [1.0, 0.2, 0.1, 1], 0.2, "BladeFaceLamp"),
                ("earL", "head", [-0.125, 0.0, 0], [0.035, 0.08, 0.08], IRON, 0.8, "BladeFaceAntenna"),
                ("earR", "head", [0.125, 0.0, 0], [0.035, 0.08, 0.08], IRON, 0.8, "BladeFaceAntenna")],
    "topknot": [("topknot", "head", [0, 0.15, -0.02], [0.065, 0.06, 0.16], BLACK_HAIR, 0.1, "BladeFaceHair"),
                ("topknotTie", "head", [0, 0.15, -0.08], [0.075, 0.07, 0.025], [0.9, 0.9, 0.85, 1], 0.1, "BladeFaceTie")],
    "beard": [("beard", "head", [0, -0.075, 0.09], [0.2, 0.11, 0.08], HAIR, 0.1, "BladeFaceHair")],
    # Fur pads over the shoulders: the Giant is broad from behind too.
    "shoulders": [("padL", "upperArmL", [-0.015, -0.01, 0], [0.13, 0.09, 0.16], FUR, 0.0, "BladeFaceFur"),
                  ("padR", "upperArmR", [0.015, -0.01, 0], [0.13, 0.09, 0.16], FUR, 0.0, "BladeFaceFur")],
    "crown": [("crownBand", "head", [0, 0.1, 0], [0.245, 0.055, 0.245], GOLD, 0.5, "BladeFaceCrown"),
              *[("crownPoint" + n, "head", [x, 0.155, z], [0.05, 0.07, 0.05], GOLD, 0.5, "BladeFaceCrown")
                for n, x, z in (("FL", -0.09, 0.09), ("FR", 0.09, 0.09), ("BL", -0.09, -0.09), ("BR", 0.09, -0.09))],
              ("crownGemFront", "head", [0, 0.1, 0.125], [0.055, 0.04, 0.02], [0.8, 0.05, 0.15, 1], 0.3, "BladeFaceGem"),
              ("crownGemBack", "head", [0, 0.1, -0.125], [0.055, 0.04, 0.02], [0.1, 0.2, 0.85, 1], 0.3, "BladeFaceGem")],
    # Equipment.
    "helmet": [("helmet", "head", [0, 0.07, 0], [0.27, 0.16, 0.27], [0.75, 0.76, 0.8, 1], 0.8, "BladeGearHelmet")],
    "visor": [("visor", "head", [0, 0.0, 0.125], [0.22, 0.04, 0.05], [0.15, 0.15, 0.18, 1], 0.6, "BladeGearVisor")],
    "shield": [("shield", "forearmL", [-0.06, -0.16, 0], [0.04, 0.34, 0.26], [0.6, 0.12, 0.1, 1], 0.4, "BladeGearShield")],
    "headband": [("headband", "head", [0, 0.04, 0], [0.255, 0.045, 0.255], RED, 0.0, "BladeGearHeadband")],
    "sash": [("sash", "hips", [0, -0.2, 0], [0.33, 0.06, 0.25], RED, 0.0, "BladeGearSash")],
    "stripe": [("stripe", "hips", [0, 0.05, 0], [0.33, 0.08, 0.25], [1.0, 0.85, 0.1, 1], 0.0, "BladeGearStripe")],
}
FACE = ("eyes", "nose", "hair")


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


def find_part(tree, part_name, path):
    if tree["name"] == part_name:
        return tree, path
    for child in tree.get("children", []):
        found = find_part(child, part_name, path + "/" + child["name"]) if "children" in child else None
        if found:
            return found
    return None


def dress(hips, look):
    """Adds a look's drawn-only boxes to the parts that carry them."""
    for name, part_name, position, size, color, metallic, material, *rotation in LOOKS[look]:
        node, path = find_part(hips, part_name, "hips")
        renderer = {"type": "MeshRenderer"}
        if material.startswith("BladeGear"):
            renderer["castShadows"] = True
        box = {"name": name, "position": position}
        if rotation:
            box["rotation"] = list(rotation[0])
        box["components"] = [renderer, {"type": "BoxVisual", "renderer": path + "/" + name, "size": size, "color": color,
                                        "metallic": metallic, "materialName": material}]
        node["children"].append(box)


def build(body, name, controller, material, armed, looks):
    hip = body["hipHeight"]
    knee = body["kneeHeight"]
    hips_y = hip + 0.225
    shoulder = hips_y + 0.25
    elbow = shoulder - 0.3
    head_y = hips_y + 0.44
    leg_inertia, arm_inertia = body["legInertia"], body["armInertia"]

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
                 "zLimit": limit(-40, 40)}, anchor=(0, -0.12, 0), rounding=0.5, rounding_div=3, material=material)
    hips = part("hips", [0, hips_y, 0], body["hipsMass"], 0.15, 0.62, 0,
                {"jointType": 0, "linearDamping": 0.04, "angularDamping": 0.04},
                children=[head, leg("L", -0.09), leg("R", 0.09), arm("L", -0.21), arm("R", 0.21)],
                rounding=0.3, horizontal=10, material=material)
    hips["children"][0]["scale"] = [0.32, 0.62, 0.24]
    rel(hips, "hips")
    for look in looks:
        dress(hips, look)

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


MEN_DIR = os.path.dirname(OUT)
ENEMIES_DIR = os.path.join(MEN_DIR, "..", "Enemies")

# The men of the shop. Body numbers change BODY; "settings" and the controller of a man whose file
# exists come from that file (the tuners keep them there), "controller" makes a new one.
MEN = {
    "Default": dict(controller="ManDefault", looks=FACE),
    # A light, long-legged sprinter in orange with a cap and a yellow stripe round his waist.
    # The ground-score walkers' legs topped out near 2.7 units/s whatever their stride speed, so a
    # drag up, which quickens the stride, walked them no farther (Runner +3 %, Ninja -5 %, Knight -19 %
    # in 20 s). Searched again with the drag trials scored (gaittuner --scenarios --search, flat target
    # 25): each holds a slower stride that a full drag up multiplies (baseSpeed 4.4-5.4 for 7.4 and 11,
    # speedTiltFactor 1.7-2.3 for 1) on a slightly deeper stance (effectiveLegLengthRatio 0.88-0.89),
    # which raised the top, so that a full drag up walks a good quarter farther and a held finger as
    # far as before. A lean adds nothing to their pace (more lean walked slower): the drag leans them 2-3°.
    "Runner": dict(controller="ManDefaultCtrl2", skin=[1.0, 0.5, 0.08],
                   body=dict(hipsMass=12.0, thighMass=6.0, shinMass=3.0, hipHeight=1.02, kneeHeight=0.55),
                   looks=("eyes", "nose", "hairBack", "cap", "stripe")),
    # Short and light, in midnight blue, masked but for the eyes; a red headband knotted at the back
    # with two tails, and a red sash. Let go, he crouches to 0.75 of his leg (0.8 before): on the slower
    # stride the press from 0.8 threw his hips only to 0.88-1.06 of their standing height.
    "Ninja": dict(controller="ManDefaultCtrl5", skin=[0.13, 0.13, 0.2],
                  body=dict(hipsMass=12.0, hipHeight=0.94, kneeHeight=0.5, upperArmMass=4.0, forearmMass=2.0),
                  looks=("eyes", "headband", "knot", "sash")),
    # Heavy, in steel grey: a helmet with a visor and a red plume, a shield on the left arm.
    "Knight": dict(controller="ManDefaultCtrl7", skin=[0.55, 0.58, 0.64],
                   body=dict(hipsMass=17.0, thighMass=8.0, shinMass=4.0),
                   looks=("helmet", "visor", "plume", "shield")),
    # Blue, short-legged and heavy-hipped, with an antenna and bolts for ears.
    # The pivot walkers lean 3.8° per unit of drag up (10 before): leaning more than about 11° they
    # bound along and fall (at 4.2° one unseen start of 16 already stalled), and a full drag down
    # keeps a lean of about 2° (at 0° the lean share, and with it the legs' kp, is 0: they fold up).
    "Robot": dict(controller="ManDefaultCtrl11", skin=[0.35, 0.55, 0.75],
                  body=dict(hipsMass=18.0, hipHeight=0.93, kneeHeight=0.5), looks=("eyes", "antenna")),
    # Dark red with black hair tied in a topknot, and a sword in the right hand.
    "Samurai": dict(controller="ManDefaultCtrl11", skin=[0.6, 0.12, 0.1], blade=True,
                    body=dict(hipHeight=1.0, kneeHeight=0.54, hipsMass=13.0),
                    looks=("eyes", "nose", "blackHair", "topknot")),
    # Longer legs and a heavier body in moss green, a beard and fur on his shoulders.
    "Giant": dict(controller="ManDefault", skin=[0.42, 0.58, 0.36],
                  body=dict(hipHeight=1.2, kneeHeight=0.64, hipsMass=16.0, headMass=5.5, thighMass=8.0, shinMass=4.0),
                  looks=("eyes", "nose", "hair", "beard", "shoulders")),
    # The default body in gold, crowned. Half metal: the renderer's metals take their light from the
    # ambient sky alone, and a fuller metal drew him a dark olive.
    "Golden": dict(controller="ManDefault", skin=[1.0, 0.76, 0.3], metallic=0.6, looks=("eyes", "nose", "crown")),
}
# The rivals' looks: the skin that replaces the man's own "Man" material (a rival is one of the
# shop's men, so he keeps that man's face, head features and equipment).
RIVALS = {
    "Enemy11": dict(skin=[0.16, 0.16, 0.2], metallic=0.35),
    "Enemy12": dict(skin=[0.45, 0.1, 0.45], metallic=0.35),
}


def kept_settings(path, controller, keep_controller):
    """The controller and settings held by the template at path (when it has them and either the
    controller is the same or keep_controller is set), else None."""
    if not os.path.exists(path):
        return None
    with open(path) as f:
        old = json.load(f)
    for c in old.get("components", []):
        if "settings" in c and (keep_controller or c.get("type") == controller):
            return c["type"], c["settings"]
    return None


# With --check nothing is written: the files that the table would change are listed here instead.
CHECK = {"on": False, "stale": []}


def write(path, doc):
    text = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    if CHECK["on"]:
        old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
        if old != text:
            CHECK["stale"].append(os.path.relpath(path))
        return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_man(name, out=None, body_changes=(), reset=False, controller=None):
    """Writes a man of the table; an explicit controller moves him to it."""
    entry = MEN[name]
    out = out or os.path.join(MEN_DIR, name + ".json")
    body = dict(BODY, **entry.get("body", {}))
    body.update(body_changes)
    material = skin(entry.get("skin", SKIN["colors"]["_BaseColor"][:3]),
                    entry.get("metallic", SKIN["floats"]["_Metallic"]))
    wanted = controller or entry["controller"]
    doc = build(body, name, wanted, material, entry.get("blade", False), entry["looks"])
    if not reset:
        # The man's own file first (where the tuners keep his gains), then the game's man's.
        own = os.path.join(MEN_DIR, name + ".json")
        kept = kept_settings(own, wanted, keep_controller=controller is None)
        if not kept and wanted == "ManDefault":
            kept = kept_settings(OUT, wanted, keep_controller=False)
        if kept:
            if kept[0] != wanted:
                print(f"{name}: keeping the controller {kept[0]} of his file (the table says {wanted})")
            doc["components"][0]["type"], doc["components"][0]["settings"] = kept
    write(out, doc)


def write_rival(name):
    entry = RIVALS[name]
    write(os.path.join(ENEMIES_DIR, name + ".json"),
          {"name": name, "components": [{"type": "Enemy", "materials": [skin(entry["skin"], entry["metallic"])]}]})


def option_values(args, flag):
    return [args[i + 1] for i, a in enumerate(args) if a == flag and i + 1 < len(args)]


def main(args):
    body_changes = {}
    for change in option_values(args, "--body"):
        key, value = change.split("=")
        if key not in BODY:
            sys.exit("no body number " + key)
        body_changes[key] = float(value)
    controllers = option_values(args, "--controller")
    controller = controllers[-1] if controllers else None
    known = ("ManDefault", *GROUND_SCORE_CONTROLLERS, *CONTROLLER_SETTINGS)
    if controller and controller not in known:
        sys.exit("no controller " + controller)
    for look in option_values(args, "--equip"):
        if look not in LOOKS:
            sys.exit("no look " + look + " (one of " + ", ".join(LOOKS) + ")")
    reset = "--reset-settings" in args
    outs = option_values(args, "--out")
    out = outs[-1] if outs else None

    if "--all" in args or "--shop" in args:
        CHECK["on"] = "--check" in args
        for name in MEN:
            write_man(name, reset=reset)
        if "--all" in args:
            for name in RIVALS:
                write_rival(name)
        if CHECK["stale"]:
            sys.exit("not what the table makes (run make_default_man.py --all): " + ", ".join(CHECK["stale"]))
        return
    names = option_values(args, "--man")
    table_name = names[-1] if names else (None if option_values(args, "--name") else "Default")
    if table_name:
        if table_name not in MEN:
            sys.exit("no man " + table_name + " in the table (one of " + ", ".join(MEN) + ")")
        write_man(table_name, out, body_changes, reset, controller)
        return

    # A man made from flags alone.
    name = option_values(args, "--name")[-1]
    if not out:
        sys.exit("a man made from flags needs --out FILE")
    body = dict(BODY, **body_changes)
    colors = option_values(args, "--color")
    skins = option_values(args, "--skin")
    material = SKIN
    if colors:
        material = skin([float(c) for c in colors[-1].split(",")])
    if skins:
        r, g, b, metallic = map(float, skins[-1].split(","))
        material = skin([r, g, b], metallic)
    controller = controller or "ManDefault"
    doc = build(body, name, controller, material, "--blade" in args, (*FACE, *option_values(args, "--equip")))
    sources = option_values(args, "--settings-from") or ([out, OUT] if controller == "ManDefault" else [out])
    for source in sources:
        kept = None if reset else kept_settings(source, controller, keep_controller=False)
        if kept:
            doc["components"][0]["settings"] = kept[1]
            break
    write(out, doc)


if __name__ == "__main__":
    main(sys.argv[1:])
