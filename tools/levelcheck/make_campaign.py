#!/usr/bin/env python3
"""Writes assets/Levels/Campaign/Level01.json ... Level40.json: the campaign, and the hazard test
course assets/Levels/Test/Hazards.json.

The first levels teach the controls on wide, gentle roads: a straight road first, then bumps,
curves, slopes, narrow stretches and gaps. Then the hazards come one kind at a time (sweeping
blades, blades rising and falling across the road, cannon pillars in gaps, rains of obstacles,
narrow ridges over gaps, blades spinning at shin height) and mix towards the end, on narrower,
rougher roads with faster blades, where rains also come down onto blades that slice the spheres and
the finale brings every kind together. Every course is a chain of control points; a hazard sits on a
control point between two straight stretches so that it lies square to the road, and the last
points are flat and straight so that the finish pad lies on the road. Each chapter of levels has a
look of its own: the ground's colour, the sky's and fog's colour and density, the sun's height,
bearing and tint, and the roughness of the road. The pendulums and rising bars are timed to a man
walking the road, each level's timing moved by its tuned shift (SHIFTS).
Run from the repository root.
"""
import json
import math
import os

OUT = os.path.join("assets", "Levels", "Campaign")
TEST_OUT = os.path.join("assets", "Levels", "Test")
TABLES = os.path.join("assets", "LevelTables")

# Road defaults: a shallow trough (60 degree arc) that gently turns a drifting man back inwards.
ROAD = {"sectorAngle": 60, "width": 12, "tangentGridSize": 0.5, "bumpFactor": 0.06, "meshUpOffset": 0}
# Every stretch longer than a step is stretched by this: the autopilot walks about two units a second,
# so the first level takes some 20 seconds and the longest about a minute, inside the 90 seconds a
# level may last (tools/levelcheck/check_campaign.py plays them and tells).
SCALE = 2.0


def course(steps, start=(0.0, 0.0, 0.0), heading=0.0, base=None):
    """Control points from (length, turn in degrees over it, climb in degrees, settings) steps.
    Settings with "_raw" keep their length unscaled (gaps and the stretches between pillars); every
    point remembers the heading of the stretch that ends at it as "_heading"."""
    road = dict(ROAD, **(base or {}))
    x, y, z = start
    points = [dict(road, position=[x, y, z], _heading=heading)]
    for length, turn, climb, settings in steps:
        if length > 1 and not settings.get("_raw"):
            length *= SCALE
        heading += turn
        h = math.radians(heading)
        run = length * math.cos(math.radians(climb))
        x += run * math.sin(h)
        z += run * math.cos(h)
        y += length * math.sin(math.radians(climb))
        p = dict(road)
        p.update({k: v for k, v in settings.items() if k != "_raw"})
        p["position"] = [round(x, 3), round(y, 3), round(z, 3)]
        p["_heading"] = heading
        points.append(p)
    return points


def level(name, points, fog=0.03, goal_back=5.0, start=4.0, angle=0.0, color=(0.56, 0.52, 0.44), hazards=(),
          relief=1.0, sky=None, sun=None, sun_color=None):
    last, before = points[-1]["position"], points[-2]["position"]
    dx, dz = last[0] - before[0], last[2] - before[2]
    d = math.hypot(dx, dz)
    gx, gz = last[0] - dx / d * goal_back, last[2] - dz / d * goal_back
    yaw = math.degrees(math.atan2(dx, dz))
    pad = [6.0, 0.4, 3.0]
    children = [{
        "name": "Terrain",
        "components": [
            {"type": "RouteTerrain", "meshRenderer": "", "collider": "", "persistence": 0.5, "octaves": 5,
             "tableResolution": 16, "tableWorldSize": 64, "xMeshGridCount": 32, "yScale": relief, "uvScale": 0.5,
             "noiseSeed": sum(map(ord, name)), "color": list(color) + [1]},
            {"type": "MeshRenderer"},
            {"type": "TriangleMeshCollider"},
            {"type": "Ground"},
        ],
        "children": [
            {"name": "P%02d" % i, "position": p["position"],
             "components": [dict({k: v for k, v in p.items() if k != "position" and not k.startswith("_")},
                                 type="RouteTerrainPoint")]}
            for i, p in enumerate(points)
        ],
    }, {
        "name": "Player",
        "position": [points[0]["position"][0], points[0]["position"][1] + 1.3, points[0]["position"][2] + start],
        "components": [{"type": "Player"}],
    }, {
        # The finish pad: ground the man walks onto and the goal that his feet touch; it lights up.
        "name": "Goal",
        "position": [round(gx, 3), round(last[1] - pad[1] / 2 + 0.08, 3), round(gz, 3)],
        "rotation": [0, round(yaw, 3), 0],
        "components": [
            {"type": "Goal", "renderer": "", "markerSize": pad, "markerColor": [1.0, 0.78, 0.18, 1]},
            {"type": "MeshRenderer", "castShadows": False},
            {"type": "BoxCollider", "size": pad},
            {"type": "Ground"},
        ],
    }]
    look = {"type": "Level", "startZOffset": start, "startYOffset": 1.25, "fogDensity": fog}
    # The fog's colour is the sky's too; the sun is turned by Euler angles (its height, then where
    # it stands round the course) and tinted. Without them a level keeps the plain pale sky and sun.
    if sky:
        look["fogColor"] = list(sky) + [1]
    if sun_color:
        look["lightColor"] = list(sun_color) + [1]
    if sun:
        look["lightRotation"] = list(sun)
    look.update({"cameraAngleXOffset": angle, "noEnemy": False, "terrain": "Terrain"})
    tpl = {"name": name, "components": [look], "children": children}
    # Component references by path: "" names the node itself.
    tpl["children"][0]["components"][0]["meshRenderer"] = "Terrain"
    tpl["children"][0]["components"][0]["collider"] = "Terrain"
    tpl["children"][2]["components"][0]["renderer"] = "Goal"
    tpl["children"].extend(hazards)
    return tpl


# --- hazards (placed directly under the level root; references are paths from it) ---
BLADE_COLOR = [0.75, 0.78, 0.82, 1]


def blade_arm(name, pivot, length, yaw, motion, hanging=False):
    """A kinematic pivot moved by a BladeMotion, carrying a flat blade bar. The bar reaches `length`
    along the pivot's x axis and the motion turns or slides it about the pivot's up axis; a hanging
    bar reaches down from the pivot instead and swings about the pivot's forward axis, across the
    road, like a pendulum. The bar's edge (its up axis) lies along the bar and its thin side leads,
    so it cuts across what it meets."""
    length = round(length, 3)
    size = [0.05, length, 0.25]
    edge = ({"position": [0, -length / 2, 0]} if hanging else
            {"position": [length / 2, 0, 0], "rotation": [0, 0, -90]})
    return {
        "name": name, "position": [round(v, 3) for v in pivot], "rotation": [0, round(yaw, 3), 0],
        "components": [{"type": "RigidBody", "isKinematic": True, "useGravity": False},
                       dict(motion, type="BladeMotion", axis=[0, 0, 1] if hanging else [0, 1, 0])],
        "children": [dict(edge, name="Edge", components=[
            {"type": "Blade"},
            {"type": "BoxCollider", "size": size},
            {"type": "MeshRenderer"},
            {"type": "BoxVisual", "renderer": name + "/Edge", "size": size, "color": BLADE_COLOR,
             "metallic": 0.9, "materialName": "Blade"},
        ])],
    }


def sweeping_blade(name, pivot, length, yaw, amplitude, speed, phase=0.0):
    return blade_arm(name, pivot, length, yaw, {"mode": 0, "amplitude": amplitude, "speed": speed, "phase": phase})


def pendulum_blade(name, pivot, length, yaw, amplitude, speed, phase=0.0):
    """A bar hanging from above the road that swings across it: pass while it is out to a side."""
    return blade_arm(name, pivot, length, yaw, {"mode": 0, "amplitude": amplitude, "speed": speed, "phase": phase},
                     hanging=True)


def spinning_blade(name, pivot, length, degrees_per_second):
    return blade_arm(name, pivot, length, 0, {"mode": 1, "speed": degrees_per_second})


def rising_blade(name, pivot, length, yaw, amplitude, speed, phase=0.0):
    """A bar across the road that slides up and down: pass under it while it is up."""
    motion = {"mode": 2, "amplitude": amplitude, "speed": speed, "phase": phase}
    return blade_arm(name, pivot, length, yaw, motion)


def cannon_pillar(name, top, size, goal_y, on_duration=1.5, yaw=0.0, color=(0.55, 0.3, 0.25)):
    """A piston in a gap of the road, its top flush with the road at `top`. Anything that comes
    within two units above its middle fires it: it shoots up by goal_y and sinks back after on_duration."""
    w, h, d = size
    return {
        "name": name, "position": [round(v, 3) for v in top], "rotation": [0, round(yaw, 3), 0],
        "components": [{"type": "CannonPillar", "goalY": goal_y, "onDuration": on_duration, "body": name + "/Body",
                        "root": name + "/Root", "pid": {"kp": 120, "ki": 0, "kd": 22},
                        "triggerReporters": [name + "/Zone"]}],
        "children": [
            {"name": "Root", "position": [0, -h / 2, 0]},
            {"name": "Body", "position": [0, -h / 2, 0],
             "components": [
                 {"type": "RigidBody", "mass": 100, "useGravity": False, "angularDrag": 1},
                 {"type": "BoxCollider", "size": list(size)},
                 {"type": "MeshRenderer"},
                 {"type": "BoxVisual", "renderer": name + "/Body", "size": list(size),
                  "color": list(color) + [1], "metallic": 0.3, "materialName": "Pillar"},
                 {"type": "Ground"},
             ]},
            {"name": "Zone", "position": [0, 1.3, 0],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [w, 2, d * 0.6]},
                            {"type": "TriggerReporter"}]},
        ],
    }


def obstacle_rain(name, position, capacity=6, interval=0.8, radius=2.5, delay=0.0):
    return {
        "name": name, "position": [round(v, 3) for v in position],
        "components": [{"type": "DynamicObstacleGenerator", "obstaclePrefab": "Levels/Test/Obstacle",
                        "capacity": capacity, "interval": interval, "initialTimer": round(delay, 2) if delay else 0,
                        "emitRadius": round(radius, 3), "emitRotation": 4}],
    }


def gap_at(points, i, length):
    """Makes the stretch from point i to point i + 1 a hole of the given length."""
    points[i]["isGap"] = True
    points[i]["tangentGridSize"] = points[i + 1]["tangentGridSize"] = length


def hazard_course(name, road_width=8):
    """A straight road of about 50 units: a blade sweeping across it at thigh height, three cannon
    pillars in gaps, then a rain of obstacles over a blade spinning at shin height by the right edge."""
    flat = dict(ROAD, width=road_width, bumpFactor=0.02)
    zs = [0, 16, 17.2, 21, 22.2, 26, 27.2, 54]
    points = [dict(flat, position=[0.0, 0.0, float(z)]) for z in zs]
    for i in (1, 3, 5):
        gap_at(points, i, 1.2)
    hazards = [sweeping_blade("Sweeper", (-road_width / 2 - 1, 0.75, 10), road_width + 1.5, -40, 40, 0.3)]
    for k, i in enumerate((1, 3, 5)):
        z = (zs[i] + zs[i + 1]) / 2
        hazards.append(cannon_pillar("Pillar%d" % k, (0, 0.0, z), (road_width - 0.4, 2.0, 1.0), 1.6))
    hazards.append(obstacle_rain("Rain", (0, 8, 38)))
    hazards.append(spinning_blade("Spinner", (road_width / 2 - 1.2, 0.4, 38), 2.4, 120))
    return level(name, points, hazards=hazards)


# Length of a gap along the road. Its two points space the mesh rows by the same, so that the hole is
# one row strip of this length: wide enough to see and to trip a careless walker, narrow enough that
# a man walking straight on steps over it.
GAP = 0.35

FLAT, WIDE, NARROW = {"bumpFactor": 0.02}, {"width": 14}, {"width": 5, "sectorAngle": 40}

# Looks: ground colour, fog density, the roughness of the road (the noise's scale), the colour of
# the cannon pillars, chosen to stand out from the ground, and the light: the sky and fog colour,
# the sun's height and bearing in degrees, and its tint. A low sun gives long shadows and warm light.
THEMES = {
    # Noon on a green meadow under a clear blue sky.
    "meadow": {"color": (0.46, 0.6, 0.32), "fog": 0.02, "relief": 1.0, "accent": (0.85, 0.25, 0.2),
               "sky": (0.62, 0.8, 0.96), "sun": (55, -30, 0), "sun_color": (1.0, 0.97, 0.9)},
    # A hot yellow haze over sand.
    "sand": {"color": (0.8, 0.68, 0.45), "fog": 0.025, "relief": 0.8, "accent": (0.2, 0.35, 0.75),
             "sky": (0.96, 0.87, 0.64), "sun": (62, 25, 0), "sun_color": (1.0, 0.94, 0.78)},
    # Dusk: an orange sky and a low sun.
    "clay": {"color": (0.66, 0.4, 0.27), "fog": 0.03, "relief": 1.1, "accent": (0.15, 0.5, 0.6),
             "sky": (0.98, 0.62, 0.36), "sun": (16, -55, 0), "sun_color": (1.0, 0.7, 0.42)},
    # A pink evening.
    "rose": {"color": (0.74, 0.5, 0.56), "fog": 0.03, "relief": 0.9, "accent": (0.2, 0.45, 0.3),
             "sky": (0.94, 0.7, 0.8), "sun": (32, 40, 0), "sun_color": (1.0, 0.86, 0.86)},
    # Overcast grey-blue over stone.
    "slate": {"color": (0.42, 0.46, 0.52), "fog": 0.035, "relief": 1.2, "accent": (0.9, 0.55, 0.1),
              "sky": (0.56, 0.62, 0.7), "sun": (68, -10, 0), "sun_color": (0.86, 0.9, 1.0)},
    # Cold blue light on snow.
    "snow": {"color": (0.9, 0.92, 0.96), "fog": 0.045, "relief": 1.0, "accent": (0.8, 0.15, 0.15),
             "sky": (0.55, 0.7, 0.92), "sun": (28, 60, 0), "sun_color": (0.8, 0.88, 1.0)},
    # A green mist in a mossy wood.
    "moss": {"color": (0.28, 0.42, 0.3), "fog": 0.05, "relief": 1.3, "accent": (0.9, 0.7, 0.2),
             "sky": (0.58, 0.72, 0.55), "sun": (45, -45, 0), "sun_color": (0.95, 1.0, 0.82)},
    # Violet twilight over ash.
    "ash": {"color": (0.3, 0.27, 0.28), "fog": 0.06, "relief": 1.4, "accent": (0.95, 0.45, 0.1),
            "sky": (0.42, 0.36, 0.5), "sun": (24, 30, 0), "sun_color": (0.9, 0.8, 1.0)},
    # A red sunset over embers.
    "ember": {"color": (0.55, 0.22, 0.16), "fog": 0.04, "relief": 1.2, "accent": (0.95, 0.85, 0.55),
              "sky": (0.8, 0.36, 0.22), "sun": (12, -40, 0), "sun_color": (1.0, 0.6, 0.4)},
}

# The teaching levels: courses of (length, turn, climb, settings) steps and the gaps in them.
TEACHING = [
    # 1: a short straight road: hold to walk.
    ("meadow", [(8, 0, 0, {"bumpFactor": 0.05}), (8, 0, 0, FLAT), (6, 0, 0, FLAT)], []),
    # 2: longer, with bumps underfoot.
    ("meadow", [(10, 0, 0, {"bumpFactor": 0.12}), (10, 0, 0, {"bumpFactor": 0.12}), (8, 0, 0, FLAT)], []),
    # 3: one gentle bend to the right.
    ("sand", [(8, 0, 0, {}), (8, 20, 0, {}), (8, 20, 0, {}), (8, 0, 0, FLAT)], []),
    # 4: an S-bend: lean one way, then the other.
    ("sand", [(8, 0, 0, {}), (8, -25, 0, {}), (8, 0, 0, {}), (8, 25, 0, {}), (8, 25, 0, FLAT), (6, 0, 0, FLAT)], []),
    # 5: a gentle slope up.
    ("clay", [(8, 0, 0, {}), (10, 0, 4, {}), (8, 0, 4, {}), (8, 0, 0, FLAT), (6, 0, 0, FLAT)], []),
    # 6: down into a dip and up again, with a bend.
    ("clay", [(8, 0, 0, {}), (8, 10, -4, {}), (8, 10, 0, {}), (8, 0, 4, {}), (8, -10, 0, FLAT), (6, -10, 0, FLAT)],
     []),
    # 7: the road narrows.
    ("rose", [(8, 0, 0, WIDE), (8, 0, 0, {"width": 9}), (8, 0, 0, {"width": 6, "sectorAngle": 45}),
              (8, 0, 0, {"width": 6, "sectorAngle": 45}), (8, 0, 0, dict(FLAT, width=6, sectorAngle=45))], []),
    # 8: a narrow bend.
    ("rose", [(8, 0, 0, {"width": 8}), (8, 15, 0, NARROW), (8, 15, 0, NARROW), (8, 0, 0, NARROW),
              (8, -15, 0, NARROW), (6, 0, 0, dict(FLAT, width=7))], []),
    # 9: a first gap, a crack to step over.
    ("slate", [(8, 0, 0, {}), (8, 0, 0, FLAT), (GAP, 0, 0, FLAT), (8, 0, 0, FLAT), (8, 0, 0, FLAT)], [2]),
    # 10: everything so far: a bend, a slope, a narrow stretch and a gap.
    ("slate", [(8, 0, 0, {}), (8, 20, 0, {}), (8, 0, 3, {"width": 8}), (6, -20, 0, {"width": 7}),
               (GAP, 0, 0, dict(FLAT, width=7)), (8, 0, 0, dict(FLAT, width=7)), (6, 0, 0, dict(FLAT, width=8))],
     [4]),
    # 11: a long winding road.
    ("snow", [(8, 0, 0, {}), (8, 25, 0, {}), (8, -25, 0, {"width": 8}), (8, -25, 0, {"width": 7}),
              (8, 25, 0, {"width": 7}), (8, 0, 0, dict(FLAT, width=8))], []),
]

# The hazard levels: a theme, the road's width and a plan (their blades' timing is in SHIFTS below).
# A plan is a list of items:
#   ("road", length, turn, climb)      a stretch of road
#   ("blade", speed, side[, phase])    a blade hanging over the road that swings across it, `speed`
#                                      cycles a second, starting towards the left (side -1) or the
#                                      right (+1); `phase` shifts it by a fraction of a cycle
#   ("gate", speed[, phase])           a bar across the road rising and falling: pass under it
#   ("spin", degrees_per_second)       a blade spinning at shin height in the middle of the road
#   ("pillars", count, rise)           cannon pillars in gaps, one after another
#   ("rain", capacity, interval)       spheres raining on the road
#   ("spinrain", degrees_per_second, capacity, interval)
#                                      a spinning blade with spheres raining onto its reach, which
#                                      it cuts into halves and flings about
#   ("bladerain", speed, side, capacity, interval[, phase])
#                                      a pendulum with spheres raining into its swing, cut in the
#                                      air or where they come to rest under it
#   ("ridge", width, gaps, gap_length) a narrow ridge with holes in it
S, R = ("road", 6, 0, 0), ("road", 6, 20, 0)
S3, T3 = ("road", 3, 0, 0), ("road", 3, -20, 0)
HAZARD_LEVELS = [
    # Blades, one at a time, slow, on wide roads.
    ("meadow", 12, [S, ("blade", 0.2, -1), S, S]),
    ("meadow", 11, [S, ("blade", 0.22, -1), R, ("blade", 0.22, 1, 0.5), S]),
    ("sand", 10, [S, ("road", 6, -20, 3), ("blade", 0.25, 1), ("road", 6, 20, 0), ("gate", 0.3), S]),
    # Cannon pillars.
    ("sand", 11, [S, ("pillars", 2, 1.2), S, S]),
    ("clay", 10, [S, ("pillars", 3, 1.4), R, ("pillars", 2, 1.4), S]),
    ("clay", 9, [S, ("blade", 0.25, -1), ("road", 6, -20, 0), ("pillars", 3, 1.6), S]),
    # Rains of obstacles.
    ("rose", 11, [S, ("rain", 4, 1.2), S, S]),
    ("rose", 10, [S, ("road", 6, 15, 0), ("rain", 5, 1.1), ("road", 6, -15, 0), ("rain", 5, 1.1), S]),
    # Narrow ridges over gaps.
    ("slate", 9, [S, ("ridge", 4.5, 2, 0.4), S, S]),
    ("slate", 9, [S, ("ridge", 4, 3, 0.45), R, ("ridge", 4, 2, 0.45), S]),
    ("snow", 9, [S, ("spin", 90), S, ("blade", 0.28, 1), S]),
    # Mixes.
    ("snow", 9, [S, ("blade", 0.28, -1), ("road", 6, -15, 0), ("ridge", 4, 3, 0.45), S]),
    ("moss", 9, [S, ("rain", 6, 0.9), R, ("pillars", 3, 1.6), S]),
    ("moss", 9, [S, ("blade", 0.3, -1), ("blade", 0.3, 1, 0.5), ("road", 6, 20, 0), ("gate", 0.35), S]),
    ("ember", 8, [S, ("ridge", 3.5, 3, 0.5), ("road", 6, -20, 2), ("ridge", 3.5, 3, 0.5), S]),
    ("ember", 8, [S, ("gate", 0.35), S, ("spin", 100), S]),
    ("ash", 8, [S, ("pillars", 3, 1.4), ("road", 6, 15, 0), ("rain", 5, 1.0), S]),
    ("ash", 8, [S, ("blade", 0.3, 1), ("ridge", 4, 2, 0.5), ("road", 6, -15, 0), ("pillars", 2, 1.4), S]),
    ("meadow", 8, [S, ("bladerain", 0.32, -1, 8, 0.7), R, ("ridge", 3.5, 3, 0.5), S]),
    ("sand", 8, [S, ("blade", 0.32, -1), ("blade", 0.32, 1, 0.5), ("road", 6, -20, 0), ("spin", 110), S]),
    ("clay", 8, [S, ("pillars", 3, 1.8), ("gate", 0.38), ("road", 6, 20, 3), ("rain", 7, 0.7), S]),
    ("rose", 7, [S, ("ridge", 3, 3, 0.5), R, ("blade", 0.34, 1), ("ridge", 3, 2, 0.55), S]),
    ("slate", 7, [S, ("gate", 0.4), ("road", 6, -20, 0), ("pillars", 4, 1.6), ("blade", 0.34, -1), S]),
    ("snow", 7, [S, ("rain", 7, 0.7), ("ridge", 3, 3, 0.5), R, ("gate", 0.4), ("blade", 0.35, 1), S]),
    ("moss", 7, [S, ("blade", 0.36, -1), ("blade", 0.36, 1, 0.5), ("road", 6, 20, 2), ("pillars", 4, 2.0),
                 ("rain", 7, 0.7), S]),
    # The last levels: short runs up to the first hazard and hazards close together.
    ("ember", 7, [S3, ("ridge", 3, 3, 0.55), ("spinrain", 130, 8, 0.7), ("road", 6, -20, 0), ("blade", 0.38, 1),
                  ("gate", 0.45)]),
    ("ash", 6.5, [S3, ("pillars", 3, 2.0), ("ridge", 3, 2, 0.55), R, ("bladerain", 0.4, -1, 10, 0.5),
                  ("blade", 0.4, 1, 0.5)]),
    ("clay", 6.5, [S3, ("blade", 0.4, 1), ("ridge", 3, 3, 0.5), ("road", 6, -20, 2), ("pillars", 2, 1.4),
                   ("gate", 0.45), ("rain", 8, 0.6), ("blade", 0.4, -1)]),
    # The finale: blades cutting the rain among the pillars and the ridge.
    ("slate", 6.5, [S3, ("bladerain", 0.38, -1, 8, 0.6), ("pillars", 2, 1.8), ("ridge", 3, 2, 0.5), T3,
                    ("spinrain", 110, 8, 0.6), ("blade", 0.38, 1, 0.5)]),
]

# The pendulums hang from this height above the road, their tips passing a hand's breadth above it,
# and swing this many degrees to each side: out there the tip is above the man's head.
PENDULUM_TOP = 3.6
PENDULUM_SWING = 55


def hazard_plan(plan, width):
    """Course steps for a plan, with the hazards to place: (kind, point index, arguments) and the
    indices of the points that open a gap (with its length)."""
    steps, marks, gaps = [], [], []
    straight = {}

    def add(length, turn=0.0, climb=0.0, settings=None):
        steps.append((length, turn, climb, dict(settings or {})))
        return len(steps)  # index of the point that ends the new stretch

    for item in plan:
        kind, args = item[0], item[1:]
        if kind == "road":
            add(*args)
        elif kind in ("blade", "gate", "spin", "rain"):
            marks.append((kind, add(4, 0, 0, straight), args))
            add(4, 0, 0, straight)
        elif kind in ("spinrain", "bladerain"):
            # The blade and a rain over it on one point; the rain starts as the man comes near.
            blade_args, (capacity, interval) = (args[:1], args[1:3]) if kind == "spinrain" else \
                (args[:2] + args[4:], args[2:4])
            i = add(4, 0, 0, straight)
            marks.append((kind[:-4], i, blade_args))
            marks.append(("rain", i, (capacity, interval, kind[:-4])))
            add(4, 0, 0, straight)
        elif kind == "pillars":
            count, rise = args
            add(3, 0, 0, straight)
            for _ in range(count):
                start = add(1.2, 0, 0, dict(straight, _raw=True)) - 1
                gaps.append((start, 1.2))
                marks.append(("pillar", start, (rise,)))
                add(2.6, 0, 0, dict(straight, _raw=True))
            add(2, 0, 0, straight)
        elif kind == "ridge":
            ridge_width, count, gap = args
            ridge = {"width": ridge_width, "sectorAngle": 30, "bumpFactor": 0.03}
            add(3, 0, 0, ridge)
            for _ in range(count):
                gaps.append((add(gap, 0, 0, dict(ridge, _raw=True)) - 1, gap))
                add(3.2, 0, 0, dict(ridge, _raw=True))
            add(2, 0, 0, ridge)
        else:
            raise ValueError("unknown hazard " + kind)
    add(4, 0, 0, FLAT)
    add(3, 0, 0, FLAT)
    return steps, marks, gaps


# A player walks the road at about this many units a second from his start, pressing at about this
# moment: it tells when he reaches each blade.
WALK_SPEED = 1.8
FIRST_PRESS = 0.6


def arrival(points, i, start):
    """Seconds from the level's start until a man walking at WALK_SPEED from `start` along the road
    reaches point i."""
    along = sum(math.dist(points[k]["position"], points[k + 1]["position"]) for k in range(i))
    return FIRST_PRESS + max(0.0, along - start) / WALK_SPEED


def timed_phase(speed, t, shift):
    """The phase that has a blade of `speed` cycles a second at the top of its cycle (a pendulum out
    at a side, a bar raised) at t seconds, moved on by `shift` cycles: 0 meets a walker at the
    opening's middle, a quarter at its worst."""
    return round((0.25 - speed * t + shift) % 1.0, 4)


# Rains drop their spheres from this height above the road. A rain over a blade starts this many
# seconds before a walker reaches it and spreads its spheres this far round a pendulum's pivot line.
RAIN_HEIGHT = 8
RAIN_LEAD = 6.0
BLADE_RAIN_RADIUS = 1.0


def spin_reach(width):
    """The arm of a spinning blade on a road of this width."""
    return min(width / 2 - 1.3, 3.0)


def place_hazards(points, marks, accent, shift=0.0, start=4.0):
    """The hazards' nodes, placed on the marked points of the course and turned to the road; the
    pendulums and bars are timed to a walker (see timed_phase)."""
    hazards = []
    for n, (kind, i, args) in enumerate(marks):
        p, heading = points[i]["position"], points[i + 1]["_heading"]
        width = points[i]["width"]
        h = math.radians(heading)
        right = (math.cos(h), 0.0, -math.sin(h))

        def side(offset, up):
            return (p[0] + right[0] * offset, p[1] + up, p[2] + right[2] * offset)

        name = "%s%d" % (kind.capitalize(), n)
        if kind == "blade":
            speed, hand = args[0], args[1]
            phase = timed_phase(speed, arrival(points, i, start), (args[2] if len(args) > 2 else 0.0) + shift)
            length = PENDULUM_TOP - 0.3
            hazards.append(pendulum_blade(name, side(0, PENDULUM_TOP), length, heading, -hand * PENDULUM_SWING, speed,
                                          phase))
        elif kind == "gate":
            # Slides between just above the road and above the man's head.
            phase = timed_phase(args[0], arrival(points, i, start), (args[1] if len(args) > 1 else 0.0) + shift)
            hazards.append(rising_blade(name, side(-(width / 2 + 0.5), 1.6), width + 1, heading, 1.05, args[0], phase))
        elif kind == "spin":
            # Its reach leaves a lane along each edge to walk round it.
            hazards.append(spinning_blade(name, side(0, 0.4), spin_reach(width), args[0]))
        elif kind == "pillar":
            q = points[i + 1]["position"]
            top = ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2)
            hazards.append(cannon_pillar(name, top, (width - 0.4, 2.0, 1.0), args[0], yaw=heading, color=accent))
        elif kind == "rain":
            capacity, interval, *over = args
            if not over:
                radius, delay = min(width / 2 - 1, 2.5), 0.0
            else:
                # Over a blade the spheres come down within its reach (a spinner's circle, a
                # pendulum's swing, which is thin along the road), from RAIN_LEAD seconds before the
                # man gets there, so that he walks into the cutting.
                radius = spin_reach(width) if over[0] == "spin" else BLADE_RAIN_RADIUS
                delay = max(0.0, arrival(points, i, start) - RAIN_LEAD)
            hazards.append(obstacle_rain(name, side(0, RAIN_HEIGHT), capacity=capacity, interval=interval,
                                         radius=radius, delay=delay))
    return hazards


# Per level number, the shift of its pendulums' and bars' timing in cycles (see timed_phase), found
# by tools/levelcheck/tune_campaign.py: the autopilot clears the level within the tries its place in
# the campaign asks for, and a plainly held finger does not.
SHIFTS = {12: 0.04, 13: 0.08, 14: -0.04, 17: 0.08, 22: -0.12, 25: -0.25, 27: 0.04, 29: -0.04, 30: -0.3, 31: 0.3,
          32: 0.2, 33: 0.08, 34: -0.16, 35: -0.2, 36: -0.08, 38: -0.2, 39: 0.4, 40: -0.45}


def hazard_level(number, shift=None):
    """The template of a hazard level by its number in the campaign, with its tuned shift or the one
    given."""
    theme, width, plan = HAZARD_LEVELS[number - len(TEACHING) - 1]
    steps, marks, gaps = hazard_plan(plan, width)
    points = course(steps, base={"width": width})
    for i, length in gaps:
        gap_at(points, i, length)
    look = dict(THEMES[theme])
    hazards = place_hazards(points, marks, look.pop("accent"), SHIFTS.get(number, 0.0) if shift is None else shift)
    return level("Level%02d" % number, points, hazards=hazards, **look)


def campaign():
    """The level templates in play order."""
    levels = []
    for theme, steps, gaps in TEACHING:
        points = course(steps)
        for i in gaps:
            gap_at(points, i, GAP)
        # The teaching roads keep the plain roughness their play was measured on.
        look = dict(THEMES[theme], relief=1.0)
        del look["accent"]
        levels.append(level("Level%02d" % (len(levels) + 1), points, **look))
    for n in range(len(HAZARD_LEVELS)):
        levels.append(hazard_level(len(TEACHING) + 1 + n))
    return levels


def write(path, tpl):
    with open(path, "w") as f:
        json.dump(tpl, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    names = []
    for tpl in campaign():
        name = tpl["name"]
        write(os.path.join(OUT, name + ".json"), tpl)
        names.append(name)
    write(os.path.join(TEST_OUT, "Hazards.json"), hazard_course("Hazards"))
    # Every level table plays the whole campaign; their other keys are theirs.
    for table in sorted(os.listdir(TABLES)):
        path = os.path.join(TABLES, table)
        with open(path) as f:
            doc = json.load(f)
        if doc.get("rootPath") != "Campaign":
            continue
        doc["levelNames"] = names
        with open(path, "w") as f:
            json.dump(doc, f, indent=2, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
