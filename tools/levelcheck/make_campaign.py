#!/usr/bin/env python3
"""Writes assets/Levels/Campaign/Level01.json ... Level12.json: the first campaign.

Plain courses without hazards that teach the controls: a straight road first, then bumps,
curves, slopes, narrow stretches and gaps. Each course is a chain of control points; the last ones
are flat and straight so that the finish pad lies on the road. Run from the repository root.
"""
import json
import math
import os

OUT = os.path.join("assets", "Levels", "Campaign")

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


def level(name, points, fog=0.03, goal_back=5.0, start=4.0, angle=0.0, color=(0.56, 0.52, 0.44)):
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
    return tpl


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
                        (8, -10, 0, dict(FLAT, width=8)), (6, 0, 0, dict(FLAT, width=8))]), {"gaps": [1, 5]}),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, points, extra in LEVELS:
        for i in extra.get("gaps", []):
            points[i]["isGap"] = True
            points[i]["tangentGridSize"] = points[i + 1]["tangentGridSize"] = GAP
        with open(os.path.join(OUT, name + ".json"), "w") as f:
            json.dump(level(name, points), f, indent=1, ensure_ascii=False)
            f.write("\n")


if __name__ == "__main__":
    main()
