#!/usr/bin/env python3
"""Rewrites the camera, light, ground and roadside objects of assets/scenes/main.json in place,
leaving every other object of the file exactly as it is (the file is re-read right before writing).

Usage: python3 tools/edit_main_scene.py
"""
import argparse
import json
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAIN = os.path.join(ROOT, "assets", "scenes", "main.json")

ROAD_START, ROAD_END = -60.0, 1400.0
LENGTH = ROAD_END - ROAD_START
MID = (ROAD_START + ROAD_END) / 2


def mesh(kind, size=None, color=(1, 1, 1, 1), **extra):
    m = {"type": "MeshRenderer", "mesh": kind}
    if size is not None:
        m["size"] = size
    m.update(extra)
    m["material"] = {"color": list(color) + ([1] if len(color) == 3 else [])}
    return m


def camera():
    return {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "position": [1.2, 6.4, -8.4],
            "rotation": [27, -7, 0],
            "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 400,
                            "backgroundColor": [0.62, 0.8, 0.96, 1], "solidBackground": True},
                           {"type": "CameraFollow", "offset": [1.2, 6.4, -8.4], "smooth": 0.85}]}


def light():
    return {"id": "sun", "name": "Directional Light", "rotation": [52, -28, 0],
            "components": [{"type": "Light", "intensity": 1.05, "color": [1.0, 0.97, 0.9], "shadows": True,
                            "shadowStrength": 0.6, "shadowDistance": 30}]}


ROAD_TILE = 20.0  # the road's collider is tiles of this length: Bullet's contacts of a round
                  # body (a drum) with one box over a kilometre long are centimetres off, and a drum
                  # on it sinks and creeps; on short tiles it lies still


def ground():
    # The colliders are off until the drive starts (the level flow arms them).
    tiles = int(round(LENGTH / ROAD_TILE))
    return {"id": "ground", "name": "Ground", "layer": "Ground", "position": [0, 0, 0],
            "components": [mesh("box", [16, 0.2, LENGTH], (0.33, 0.34, 0.37), offset=[0, -0.1, MID])] +
                          [{"type": "BoxCollider", "size": [120, 0.2, ROAD_TILE],
                            "center": [0, -0.1, ROAD_START + (k + 0.5) * ROAD_TILE], "enabled": False} for k in range(tiles)] +
                          [{"type": "GroundBehavior", "gameController": {"ref": "gameController"}}]}


def scenery():
    rnd = random.Random(7)
    kids = [
        {"name": "GrassL", "position": [-38, -0.12, MID], "components": [mesh("box", [60, 0.2, LENGTH], (0.42, 0.66, 0.33))]},
        {"name": "GrassR", "position": [38, -0.12, MID], "components": [mesh("box", [60, 0.2, LENGTH], (0.42, 0.66, 0.33))]},
        {"name": "CurbL", "position": [-8.1, 0.05, MID], "components": [mesh("box", [0.3, 0.12, LENGTH], (0.85, 0.85, 0.82))]},
        {"name": "CurbR", "position": [8.1, 0.05, MID], "components": [mesh("box", [0.3, 0.12, LENGTH], (0.85, 0.85, 0.82))]},
        {"name": "EdgeLineL", "position": [-3.2, 0.005, MID], "components": [mesh("box", [0.15, 0.01, LENGTH], (0.95, 0.95, 0.92))]},
        {"name": "EdgeLineR", "position": [3.2, 0.005, MID], "components": [mesh("box", [0.15, 0.01, LENGTH], (0.95, 0.95, 0.92))]},
    ]
    z = ROAD_START + 4
    i = 0
    while z < ROAD_END:
        kids.append({"name": "Dash%d" % i, "position": [-4.9, 0.006, z],
                     "components": [mesh("box", [0.16, 0.01, 2.2], (0.97, 0.85, 0.25))]})
        z += 14.0
        i += 1
    # trees and lamp posts along both sides
    z = ROAD_START + 6
    i = 0
    while z < ROAD_END:
        for side in (-1, 1):
            x = side * (10.5 + rnd.random() * 6)
            h = 1.6 + rnd.random() * 1.6
            green = (0.2 + rnd.random() * 0.12, 0.5 + rnd.random() * 0.15, 0.22)
            kids.append({"name": "Tree%d" % i, "position": [x, 0, z + rnd.random() * 6],
                         "components": [mesh("cylinder", None, (0.45, 0.3, 0.18), radius=0.18, height=h, offset=[0, h / 2, 0])],
                         "children": [{"name": "Crown", "position": [0, h + 0.9, 0],
                                       "components": [mesh("sphere", [2.2, 2.4, 2.2], green)]}]})
            i += 1
        z += 30 + rnd.random() * 12
    z = ROAD_START + 10
    i = 0
    while z < ROAD_END:
        kids.append({"name": "Lamp%d" % i, "position": [8.6, 0, z],
                     "components": [mesh("cylinder", None, (0.5, 0.52, 0.55), radius=0.07, height=4.2, offset=[0, 2.1, 0])],
                     "children": [{"name": "Arm", "position": [-0.6, 4.15, 0],
                                   "components": [mesh("box", [1.3, 0.08, 0.12], (0.5, 0.52, 0.55))]}]})
        z += 60
        i += 1
    return {"id": "scenery", "name": "Scenery", "position": [0, 0, 0], "children": kids}


def main():
    argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " ")).parse_args()
    with open(MAIN) as f:
        data = json.load(f)
    mine = {"Main Camera": camera(), "Directional Light": light(), "Ground": ground(), "Scenery": scenery()}
    out, seen = [], set()
    for o in data["objects"]:
        if o.get("name") in mine:
            out.append(mine[o["name"]])
            seen.add(o["name"])
        else:
            out.append(o)
    for name, o in mine.items():
        if name not in seen:
            out.insert(3, o)
    data["objects"] = out
    # The dragging system tells the level flow when the first clip is picked up; without this
    # reference the start button never appears.
    for o in out:
        if o.get("name") == "DraggingSystem":
            for c in o.get("components", []):
                if c.get("type") == "DraggingSystem" and "gameController" not in c:
                    c["gameController"] = {"ref": "gameController"}
    # The roadside objects are many and alike: one line each keeps the file readable.
    for o in out:
        if o.get("name") == "Scenery":
            kids = o.pop("children")
            o["children"] = ["@@KIDS@@"]
    text = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
    kid_lines = ",\n".join("     " + json.dumps(k, ensure_ascii=False, separators=(",", ":")) for k in kids)
    text = text.replace('"@@KIDS@@"', kid_lines.lstrip())
    json.loads(text)
    with open(MAIN, "w") as f:
        f.write(text)
    print("updated", MAIN)


if __name__ == "__main__":
    main()
