#!/usr/bin/env python3
"""Writes assets/Levels/Campaign/Level01.json ... Level12.json: the first campaign, and the hazard
test course assets/Levels/Test/Hazards.json.

Plain courses that teach the controls: a straight road first, then bumps, curves, slopes, narrow
stretches and gaps; the last level adds the hazards: a sweeping blade, cannon pillars in the road
and a rain of obstacles over a spinning blade. Each course is a chain of control points; the last
ones are flat and straight so that the finish pad lies on the road. Run from the repository root.
"""
import json
import math
import os

OUT = os.path.join("assets", "Levels", "Campaign")
TEST_OUT = os.path.join("assets", "Levels", "Test")

# Road defaults: a shallow trough (60 degree arc) that gently turns a drifting man back inwards.
ROAD = {"sectorAngle": 60, "width": 12, "tangentGridSize": 0.5, "bumpFactor": 0.06, "meshUpOffset": 0}
# Every stretch longer than a step is stretched by this: the autopilot walks about two units a second,
# so the first level takes some 20 seconds and the longest about a minute, inside the 90 seconds a
# level may last (tools/levelcheck/check_campaign.py plays them and tells).
SCALE = 2.0


def course(steps, start=(0.0, 0.0, 0.0), heading=0.0):
    """Control points from (length, turn in degrees over it, climb in degrees, settings) steps."""
    x, y, z = start
    points = [dict(ROAD, position=[x, y, z])]
    for length, turn, climb, settings in steps:
        if length > 1:
            length *= SCALE
        heading += turn
        h = math.radians(heading)
        run = length * math.cos(math.radians(climb))
        x += run * math.sin(h)
        z += run * math.cos(h)
        y += length * math.sin(math.radians(climb))
        p = dict(ROAD)
        p.update(settings)
        p["position"] = [round(x, 3), round(y, 3), round(z, 3)]
        points.append(p)
    return points


def level(name, points, fog=0.03, goal_back=5.0, start=4.0, angle=0.0, color=(0.56, 0.52, 0.44), hazards=()):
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
             "tableResolution": 16, "tableWorldSize": 64, "xMeshGridCount": 32, "yScale": 1, "uvScale": 0.5,
             "noiseSeed": sum(map(ord, name)), "color": list(color) + [1]},
            {"type": "MeshRenderer"},
            {"type": "TriangleMeshCollider"},
            {"type": "Ground"},
        ],
        "children": [
            {"name": "P%02d" % i, "position": p["position"],
             "components": [dict({k: v for k, v in p.items() if k != "position"}, type="RouteTerrainPoint")]}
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
    tpl = {
        "name": name,
        "components": [{"type": "Level", "startZOffset": start, "startYOffset": 1.25, "fogDensity": fog,
                        "cameraAngleXOffset": angle, "noEnemy": False, "terrain": "Terrain"}],
        "children": children,
    }
    # Component references by path: "" names the node itself.
    tpl["children"][0]["components"][0]["meshRenderer"] = "Terrain"
    tpl["children"][0]["components"][0]["collider"] = "Terrain"
    tpl["children"][2]["components"][0]["renderer"] = "Goal"
    tpl["children"].extend(hazards)
    return tpl


# --- hazards (placed directly under the level root; references are paths from it) ---
BLADE_COLOR = [0.75, 0.78, 0.82, 1]


def blade_arm(name, pivot, length, yaw, motion):
    """A kinematic pivot turned by a BladeMotion, carrying a flat blade bar that reaches `length` along
    the pivot's x axis; the bar's edge (its up axis) lies along the bar, so it cuts across what it meets."""
    size = [0.05, length, 0.25]
    return {
        "name": name, "position": [round(v, 3) for v in pivot], "rotation": [0, yaw, 0],
        "components": [{"type": "RigidBody", "isKinematic": True, "useGravity": False},
                       dict(motion, type="BladeMotion", axis=[0, 1, 0])],
        "children": [{
            "name": "Edge", "position": [length / 2, 0, 0], "rotation": [0, 0, -90],
            "components": [
                {"type": "Blade"},
                {"type": "BoxCollider", "size": size},
                {"type": "MeshRenderer"},
                {"type": "BoxVisual", "renderer": name + "/Edge", "size": size, "color": BLADE_COLOR,
                 "metallic": 0.9, "materialName": "Blade"},
            ],
        }],
    }


def sweeping_blade(name, pivot, length, yaw, amplitude, speed, phase=0.0):
    return blade_arm(name, pivot, length, yaw, {"mode": 0, "amplitude": amplitude, "speed": speed, "phase": phase})


def spinning_blade(name, pivot, length, degrees_per_second):
    return blade_arm(name, pivot, length, 0, {"mode": 1, "speed": degrees_per_second})


def cannon_pillar(name, top, size, goal_y, on_duration=1.5):
    """A piston in a gap of the road, its top flush with the road at `top`. Anything that comes
    within two units above its middle fires it: it shoots up by goal_y and sinks back after on_duration."""
    w, h, d = size
    return {
        "name": name, "position": [round(v, 3) for v in top],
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
                  "color": [0.55, 0.3, 0.25, 1], "metallic": 0.3, "materialName": "Pillar"},
                 {"type": "Ground"},
             ]},
            {"name": "Zone", "position": [0, 1.3, 0],
             "components": [{"type": "BoxCollider", "isTrigger": True, "size": [w, 2, d * 0.6]},
                            {"type": "TriggerReporter"}]},
        ],
    }


def obstacle_rain(name, position, capacity=6, interval=0.8, radius=2.5):
    return {
        "name": name, "position": [round(v, 3) for v in position],
        "components": [{"type": "DynamicObstacleGenerator", "obstaclePrefab": "Levels/Test/Obstacle",
                        "capacity": capacity, "interval": interval, "initialTimer": 0, "emitRadius": radius,
                        "emitRotation": 4}],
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


LEVELS = [
    # 1: a short straight road: hold to walk.
    ("Level01", course([(8, 0, 0, {"bumpFactor": 0.05}), (8, 0, 0, FLAT), (6, 0, 0, FLAT)]), {}),
    # 2: longer, with bumps underfoot.
    ("Level02", course([(10, 0, 0, {"bumpFactor": 0.12}), (10, 0, 0, {"bumpFactor": 0.12}), (8, 0, 0, FLAT)]), {}),
    # 3: one gentle bend to the right.
    ("Level03", course([(8, 0, 0, {}), (8, 20, 0, {}), (8, 20, 0, {}), (8, 0, 0, FLAT)]), {}),
    # 4: an S-bend: lean one way, then the other.
    ("Level04", course([(8, 0, 0, {}), (8, -25, 0, {}), (8, 0, 0, {}), (8, 25, 0, {}), (8, 25, 0, FLAT),
                        (6, 0, 0, FLAT)]), {}),
    # 5: a gentle slope up.
    ("Level05", course([(8, 0, 0, {}), (10, 0, 4, {}), (8, 0, 4, {}), (8, 0, 0, FLAT), (6, 0, 0, FLAT)]), {}),
    # 6: down into a dip and up again, with a bend.
    ("Level06", course([(8, 0, 0, {}), (8, 10, -4, {}), (8, 10, 0, {}), (8, 0, 4, {}), (8, -10, 0, FLAT),
                        (6, -10, 0, FLAT)]), {}),
    # 7: the road narrows.
    ("Level07", course([(8, 0, 0, WIDE), (8, 0, 0, {"width": 9}), (8, 0, 0, {"width": 6, "sectorAngle": 45}),
                        (8, 0, 0, {"width": 6, "sectorAngle": 45}), (8, 0, 0, dict(FLAT, width=6, sectorAngle=45))]),
     {}),
    # 8: a narrow bend.
    ("Level08", course([(8, 0, 0, {"width": 8}), (8, 15, 0, NARROW), (8, 15, 0, NARROW), (8, 0, 0, NARROW),
                        (8, -15, 0, NARROW), (6, 0, 0, dict(FLAT, width=7))]), {}),
    # 9: a first gap, a crack to step over.
    ("Level09", course([(8, 0, 0, {}), (8, 0, 0, FLAT), (GAP, 0, 0, FLAT), (8, 0, 0, FLAT), (8, 0, 0, FLAT)]),
     {"gaps": [2]}),
    # 10: everything so far: a bend, a slope, a narrow stretch and a gap.
    ("Level10", course([(8, 0, 0, {}), (8, 20, 0, {}), (8, 0, 3, {"width": 8}), (6, -20, 0, {"width": 7}),
                        (GAP, 0, 0, dict(FLAT, width=7)), (8, 0, 0, dict(FLAT, width=7)),
                        (6, 0, 0, dict(FLAT, width=8))]), {"gaps": [4]}),
    # 11: a long winding road.
    ("Level11", course([(8, 0, 0, {}), (8, 25, 0, {}), (8, -25, 0, {"width": 8}), (8, -25, 0, {"width": 7}),
                        (8, 25, 0, {"width": 7}), (8, 0, 0, dict(FLAT, width=8))]), {}),
    # 12: a climb with two gaps on the way, the second one at the top after a short level run-up.
    ("Level12", course([(8, 0, 0, FLAT), (GAP, 0, 0, FLAT), (8, 0, 3, {}), (8, 10, 3, {"width": 8}),
                        (4, 0, 0, dict(FLAT, width=8)), (GAP, 0, 0, dict(FLAT, width=8)),
                        (8, -10, 0, dict(FLAT, width=8)), (6, 0, 0, dict(FLAT, width=8))]),
     {"gaps": [1, 5], "hazards": lambda points: [
         # A blade sweeps the straight run-up to the first gap at thigh height: wait for it.
         sweeping_blade("Sweeper", (-7, points[0]["position"][1] + 0.75, 10), 13.5, -40, 40, 0.25),
         # Obstacles rain on the last straight before the finish.
         obstacle_rain("Rain", midpoint(points, 6, 7, 8)),
     ]}),
]


def midpoint(points, i, j, up=0.0):
    a, b = points[i]["position"], points[j]["position"]
    return ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + up, (a[2] + b[2]) / 2)


def write(path, tpl):
    with open(path, "w") as f:
        json.dump(tpl, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, points, extra in LEVELS:
        for i in extra.get("gaps", []):
            gap_at(points, i, GAP)
        hazards = extra["hazards"](points) if "hazards" in extra else ()
        write(os.path.join(OUT, name + ".json"), level(name, points, hazards=hazards))
    write(os.path.join(TEST_OUT, "Hazards.json"), hazard_course("Hazards"))


if __name__ == "__main__":
    main()
