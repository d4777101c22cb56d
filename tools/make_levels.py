#!/usr/bin/env python3
"""Writes the level scenes (assets/scenes/levelNN.json) and the build list from the compact
descriptions in tools/levels.py.

Usage:
    python3 tools/make_levels.py            # rewrite every level file and assets/scenes/build.json
    python3 tools/make_levels.py 3 4        # rewrite only levels 3 and 4

A level description (see tools/levels.py) names:
    truck:   colours of the cab and a deck length
    cargo:   items with a shape (crate, box, barrel, tank, bale, sphere), centre x, size (w, h, d),
             how far back from the cab they stand (row gap), what they sit on, colour and mass
    straps:  one per rope: the side its anchor is on ("L" or "R"), anchor height, rope length in bones
    buckles: one per buckle: the side, the height of the snap point
    solution: [(strap number, buckle number), ...] in fastening order
    decoys:   [[(strap number, buckle number), ...], ...] complete plans that look plausible but leave
              cargo free (tools/check_levels.py and the level tests play them and expect a loss)

Layout rules the generator keeps (they are how a strap holds):
    * The truck stands at the origin and drives along +z. The deck top is at y = 1.0, the cab's back
      face at z = CAB_BACK. Cargo in the first row stands 0.1 behind the cab.
    * All straps of a level lie in one plane z = strapZ, 0.2 behind the rearmost cargo face. The
      drag surface's near face lies in that plane. Rope bones keep to it (z frozen).
    * An anchor stands at x = -ANCHOR_X (left) or +ANCHOR_X (right); its clip rests 0.4 further out
      and a little lower. A buckle stands one unit further out than its snap point, its local x
      turned towards the anchor side, so a clip dropped on it snaps to x = +-SNAP_X.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCENES = os.path.join(ROOT, "assets", "scenes")
sys.path.insert(0, HERE)

DECK_TOP = 1.0
DECK_HALF_WIDTH = 1.2
CAB_BACK = 2.4
ANCHOR_X = 1.5
SNAP_X = 1.5
CLIP_REST = (-0.4, -0.15)  # outward, up from the anchor
BONE_SPACING = 0.2
ROPE_TIGHTEN = 1  # bones fewer than the span needs


def rope_length_for(span):
    """Bones minus one for the shortest rope that reaches `span` units from anchor to snap point."""
    return max(0, int(math.ceil((span - 0.2) / BONE_SPACING - 1e-6)) - 1)


def color(c):
    if isinstance(c, str):
        return c
    return [round(float(v), 3) for v in c] + ([1] if len(c) == 3 else [])


def mat(c, smooth=None, emission=None):
    m = {"color": color(c)}
    if smooth is not None:
        m["smoothness"] = smooth
    if emission is not None:
        m["emission"] = emission
    return m


def mesh(kind, size=None, c=(1, 1, 1), **extra):
    r = {"type": "MeshRenderer", "mesh": kind}
    if size is not None:
        r["size"] = [round(v, 4) for v in size]
    for k, v in extra.items():
        r[k] = v
    r["material"] = c if isinstance(c, dict) else mat(c)
    return r


def box_collider(size, center=None, trigger=False, friction=None):
    c = {"type": "BoxCollider", "size": [round(v, 4) for v in size]}
    if center is not None:
        c["center"] = [round(v, 4) for v in center]
    if trigger:
        c["isTrigger"] = True
    if friction is not None:
        c["friction"] = friction
    return c


def obj(name, pos=(0, 0, 0), rot=None, components=None, children=None, tag=None, layer=None, oid=None):
    o = {"name": name}
    if oid:
        o["id"] = oid
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    o["position"] = [round(v, 4) for v in pos]
    if rot:
        o["rotation"] = list(rot)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


# ---- the truck ---------------------------------------------------------------------------------

TIRE = (0.1, 0.1, 0.11)
RIM = (0.78, 0.78, 0.8)
CHROME = (0.85, 0.86, 0.9)
GLASS = {"color": [0.16, 0.24, 0.32, 1], "smoothness": 0.9}
DARK = (0.17, 0.17, 0.19)


def wheel(name, x, z, r=0.5):
    return obj(name, (x, r, z), (0, 0, 90), [mesh("wheel", None, TIRE, radius=r, height=0.38)], children=[
        obj("Rim", (0, -0.2 if x > 0 else 0.2, 0), None,
            [mesh("cylinder", None, RIM, radius=r * 0.55, height=0.02)])])


def truck_parts(t):
    """Wheels, chassis and trim: the vehicle's child 1 (drawn only, no colliders)."""
    back = t["deckBack"]
    parts = [obj("Chassis", (0, 0.55, (back + CAB_BACK + 1.9) / 2), None,
                 [mesh("box", (1.5, 0.3, CAB_BACK + 1.9 - back - 0.2), DARK)])]
    hw = 1.0
    parts += [wheel("WheelFL", -hw, CAB_BACK + 1.0), wheel("WheelFR", hw, CAB_BACK + 1.0)]
    for i, z in enumerate((back + 0.9, back + 2.1)):
        parts += [wheel("WheelRL%d" % i, -hw, z), wheel("WheelRR%d" % i, hw, z)]
    parts += [obj("RearBumper", (0, 0.62, back - 0.05), None, [mesh("roundedBox", (2.3, 0.22, 0.16), DARK, cornerRadius=0.06)])]
    for side in (-1, 1):
        parts += [obj("TailLight" + ("L" if side < 0 else "R"), (side * 0.95, 0.62, back - 0.14), None,
                      [mesh("roundedBox", (0.3, 0.14, 0.04), mat((0.9, 0.12, 0.1), emission=[0.5, 0.05, 0.03]), cornerRadius=0.03)])]
        parts += [obj("MudFlap" + ("L" if side < 0 else "R"), (side * 1.0, 0.45, back + 0.2), None,
                      [mesh("box", (0.45, 0.5, 0.04), DARK)])]
    return parts


def cab(t):
    c = t["cab"]
    z0, z1 = CAB_BACK, CAB_BACK + 1.9
    zc = (z0 + z1) / 2
    kids = [
        # Lower cab and the raised roof part
        obj("CabTop", (0, 0.55, -0.25), None, [mesh("roundedBox", (2.3, 0.9, 1.3), c, cornerRadius=0.18)]),
        obj("Windshield", (0, 0.55, 0.41), (-12, 0, 0), [mesh("roundedBox", (2.0, 0.62, 0.05), GLASS, cornerRadius=0.04)]),
        obj("WindowL", (-1.16, 0.55, -0.25), None, [mesh("box", (0.02, 0.45, 0.8), GLASS)]),
        obj("WindowR", (1.16, 0.55, -0.25), None, [mesh("box", (0.02, 0.45, 0.8), GLASS)]),
        obj("Grille", (0, -0.55, 0.96), None, [mesh("roundedBox", (1.5, 0.55, 0.06), CHROME, cornerRadius=0.05)]),
        obj("HeadlightL", (-0.88, -0.5, 0.97), None, [mesh("sphere", None, mat((1, 0.97, 0.8), emission=[0.6, 0.58, 0.45]), radius=0.12)]),
        obj("HeadlightR", (0.88, -0.5, 0.97), None, [mesh("sphere", None, mat((1, 0.97, 0.8), emission=[0.6, 0.58, 0.45]), radius=0.12)]),
        obj("FrontBumper", (0, -1.0, 1.0), None, [mesh("roundedBox", (2.4, 0.25, 0.2), DARK, cornerRadius=0.07)]),
        obj("Stack", (-1.05, 0.9, -0.75), None, [mesh("cylinder", None, CHROME, radius=0.08, height=1.3)]),
        obj("RoofLight", (0, 1.04, -0.45), None, [mesh("roundedBox", (0.9, 0.08, 0.16), mat((1, 0.6, 0.1), emission=[0.5, 0.3, 0.0]), cornerRadius=0.03)]),
    ]
    # The cab stands on the deck's front; its local origin is 1.0 above the body's centre.
    return obj("Cab", (0, 0.9, zc - t["bodyZ"]), None,
               [box_collider((2.4, 2.2, 1.9), (0, -0.1, 0)),
                mesh("roundedBox", (2.4, 1.3, 1.9), c, cornerRadius=0.16, offset=[0, -0.5, 0])],
               kids, layer="Vehicle")


def headboard(t):
    """A steel rack on the front of the deck: what braking cargo is stopped by."""
    h = t["headboard"]
    z = CAB_BACK - 0.04 - t["bodyZ"]
    kids = []
    for i, x in enumerate((-1.1, -0.37, 0.37, 1.1)):
        kids.append(obj("Post%d" % i, (x, 0, 0), None, [mesh("box", (0.08, h, 0.08), (0.3, 0.31, 0.34))]))
    for i, y in enumerate((h / 2 - 0.05, 0.0)):
        kids.append(obj("Bar%d" % i, (0, y, 0), None, [mesh("box", (2.3, 0.08, 0.08), (0.3, 0.31, 0.34))]))
    return obj("Headboard", (0, 0.15 + h / 2, z), None,
               [box_collider((2.4, h, 0.08))], kids, layer="Vehicle")


def body(t):
    back = t["deckBack"]
    length = CAB_BACK - back
    t["bodyZ"] = (CAB_BACK + back) / 2
    planks = [obj("Plank%d" % i, (-0.96 + i * 0.48, 0.131, 0), None,
                  [mesh("box", (0.44, 0.02, length - 0.06), (0.55, 0.38, 0.22))]) for i in range(5)]
    rails = [obj("Rail" + ("L" if s < 0 else "R"), (s * 1.19, 0.0, 0), None,
                 [mesh("box", (0.06, 0.3, length), (0.25, 0.25, 0.28))]) for s in (-1, 1)]
    stakes = []
    for side, top in t.get("stakes", []):
        h = top - 0.75
        stakes.append(obj("Stake" + ("L" if side < 0 else "R"), (side * 1.62, 0.75 + h / 2 - (DECK_TOP - 0.15), t["strapZ"] - t["bodyZ"]), None,
                          [mesh("box", (0.08, h, 0.1), (0.3, 0.31, 0.34))]))
    return obj("Body", (0, DECK_TOP - 0.15, t["bodyZ"]), None,
               [box_collider((2 * DECK_HALF_WIDTH, 0.3, length), friction=0.6),
                mesh("roundedBox", (2 * DECK_HALF_WIDTH, 0.26, length), (0.85, 0.2, 0.2), cornerRadius=0.05)],
               [cab(t), headboard(t)] + planks + rails + stakes, layer="Vehicle", oid="body")


# ---- cargo --------------------------------------------------------------------------------------

def cargo_item(i, item, z_front):
    """One cargo item; `z_front` is the world z of its front face."""
    shape = item["shape"]
    w, h, d = item["size"]
    y = DECK_TOP + item.get("on", 0.0) + h / 2 + 0.002
    z = z_front - d / 2
    c = item["color"]
    comps = [{"type": "Rigidbody", "mass": item.get("mass", 1.0), "isKinematic": True},
             box_collider((w, h, d), friction=item.get("friction", 0.5)),
             {"type": "StuffBehavior"}]
    kids = []
    if shape == "crate":
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.04))
        # slats on the back face so crates read as crates
        for k in range(3):
            yy = -h / 2 + h * (k + 0.5) / 3
            kids.append(obj("Slat%d" % k, (0, yy, -d / 2 - 0.012), None,
                            [mesh("box", (w * 0.92, h * 0.18, 0.025), [v * 0.78 for v in c[:3]])]))
    elif shape == "box":  # cardboard box with tape
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.02))
        kids.append(obj("Tape", (0, h / 2 + 0.004, 0), None, [mesh("box", (w * 0.22, 0.01, d * 1.002), (0.9, 0.86, 0.7))]))
        kids.append(obj("TapeBack", (0, h * 0.2, -d / 2 - 0.004), None, [mesh("box", (w * 0.22, h * 0.6, 0.01), (0.9, 0.86, 0.7))]))
    elif shape == "barrel":  # upright
        comps.append(mesh("cylinder", None, c, radius=w / 2, height=h))
        for k, yy in enumerate((-h * 0.3, h * 0.3)):
            kids.append(obj("Hoop%d" % k, (0, yy, 0), None, [mesh("cylinder", None, (0.25, 0.25, 0.27), radius=w / 2 + 0.015, height=0.06)]))
        kids.append(obj("Lid", (0, h / 2, 0), None, [mesh("cylinder", None, [v * 0.85 for v in c[:3]], radius=w / 2 - 0.03, height=0.02)]))
    elif shape == "tank":  # a lying cylinder along x, drawn on children (below)
        pass
    elif shape == "bale":
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.12))
        for k in (-1, 1):
            kids.append(obj("Twine%d" % (k + 1), (k * w * 0.25, 0, 0), None, [mesh("box", (0.03, h * 1.01, d * 1.01), (0.55, 0.4, 0.2))]))
    elif shape == "sphere":
        comps.append(mesh("sphere", (w, h, d), c))
    else:
        raise ValueError("unknown cargo shape " + shape)
    o = obj(item.get("name", "Cargo%d" % (i + 1)), (item["x"], y, z), None, comps, kids, tag="Stuff", layer="Cargo")
    if shape == "tank":
        # lying tank: turn the drawn cylinder onto the x axis on a child so the collider stays square
        o["children"] = [obj("Shell", (0, 0, 0), (0, 0, 90), [mesh("cylinder", None, c, radius=h / 2, height=w)]),
                         obj("BandL", (-w * 0.3, 0, 0), (0, 0, 90), [mesh("cylinder", None, (0.3, 0.3, 0.32), radius=h / 2 + 0.015, height=0.06)]),
                         obj("BandR", (w * 0.3, 0, 0), (0, 0, 90), [mesh("cylinder", None, (0.3, 0.3, 0.32), radius=h / 2 + 0.015, height=0.06)])]
    return o


# ---- straps and buckles -------------------------------------------------------------------------

STRAP_COLORS = [(0.98, 0.55, 0.08), (0.15, 0.55, 0.95), (0.2, 0.75, 0.3), (0.9, 0.25, 0.6), (0.95, 0.85, 0.15)]


def strap(i, s, strap_z):
    side = -1 if s["side"] == "L" else 1
    ax = side * ANCHOR_X
    y = s["y"]
    c = STRAP_COLORS[i % len(STRAP_COLORS)]
    length = s.get("length", 13)
    anchor = obj("Anchor", (0, 0, 0), None,
                 [{"type": "Rigidbody", "isKinematic": True},
                  mesh("roundedBox", (0.22, 0.3, 0.22), (0.2, 0.2, 0.22), cornerRadius=0.04)],
                 [obj("Ratchet", (side * 0.02, 0, -0.12), None, [mesh("roundedBox", (0.16, 0.16, 0.04), c, cornerRadius=0.02)])],
                 layer="Rope")
    clip = obj("Clip", (side * -CLIP_REST[0], CLIP_REST[1], 0), (0, 0, 90),
               [{"type": "Rigidbody", "isKinematic": True},
                box_collider((0.5, 0.5, 0.5)),
                {"type": "CharacterJoint", "anchor": [-0.1, 0, 0], "connectedAnchor": [0.1, 0, 0],
                 "autoConfigureConnectedAnchor": False, "lowTwistLimit": -90, "highTwistLimit": 90,
                 "swing1Limit": 120, "swing2Limit": 120},
                {"type": "ClipProperties"},
                mesh("roundedBox", (0.34, 0.24, 0.16), (0.95, 0.82, 0.15), cornerRadius=0.05)],
               [obj("Hook", (0.2, 0, 0), None, [mesh("box", (0.1, 0.18, 0.1), (0.55, 0.56, 0.6))]),
                obj("Tab", (-0.02, 0, -0.09), None, [mesh("roundedBox", (0.2, 0.12, 0.02), c, cornerRadius=0.02)])],
               tag="Clip", layer="Clip")
    return obj("Strap%d" % (i + 1), (ax, y, strap_z), None,
               [{"type": "SpringBoneSpawner", "connector": "connector", "length": length},
                {"type": "LineRenderer", "startWidth": 0.13, "endWidth": 0.13, "color": color(c)},
                {"type": "MyLineRenderer"}],
               [anchor, clip])


def buckle(i, b, strap_z):
    side = -1 if b["side"] == "L" else 1
    # The buckle's local x points back towards the truck; the snap point is one unit along it.
    bx = side * (SNAP_X + 1.0)
    rot = (0, 0, 180) if side > 0 else None
    return obj("Buckle%d" % (i + 1), (bx, b["y"], strap_z), rot,
               [box_collider((2.0, 0.55, 0.6), (0.55, 0, 0), trigger=True),
                {"type": "BuckleBehavior"}],
               [obj("Plate", (0.82, 0, 0.02), None, [mesh("roundedBox", (0.1, 0.34, 0.3), (0.32, 0.33, 0.37), cornerRadius=0.03)]),
                obj("Slot", (0.74, 0, 0.0), None, [mesh("roundedBox", (0.1, 0.2, 0.2), (0.7, 0.72, 0.76), cornerRadius=0.03)]),
                obj("Marker", (0.82, 0.22, 0.02), None, [mesh("sphere", None, mat((0.2, 0.9, 0.3), emission=[0.05, 0.3, 0.08]), radius=0.05)])],
               layer="Buckle")


# ---- level --------------------------------------------------------------------------------------

def build_level(n, L):
    t = {"cab": L.get("cab", (0.85, 0.2, 0.2)), "deckBack": L.get("deckBack", -1.0), "headboard": L.get("headboard", 2.2)}
    items = L["cargo"]
    objs_cargo = []
    rear = CAB_BACK
    for i, it in enumerate(items):
        z_front = CAB_BACK - 0.14 - it.get("back", 0.0)
        objs_cargo.append(cargo_item(i, it, z_front))
        rear = min(rear, z_front - it["size"][2])
    strap_z = round(L.get("strapZ", rear - 0.2), 3)
    # A rope is as long as the span to the buckle its solution step names (or the width of the deck).
    for s_, b_ in L["solution"]:
        st, bu = L["straps"][s_ - 1], L["buckles"][b_ - 1]
        if "length" not in st:
            ax = (-1 if st["side"] == "L" else 1) * ANCHOR_X
            sx = (-1 if bu["side"] == "L" else 1) * SNAP_X
            # one bone short: the joints give a little, and a rope pulled tight stays straight
            st["length"] = rope_length_for(math.hypot(sx - ax, bu["y"] - st["y"])) - ROPE_TIGHTEN
    straps = [strap(i, s, strap_z) for i, s in enumerate(L["straps"])]
    buckles = [buckle(i, b, strap_z) for i, b in enumerate(L["buckles"])]
    back = t["deckBack"]
    t["strapZ"] = strap_z
    for side in (-1, 1):
        ys = [s["y"] for s in L["straps"] if (s["side"] == "L") == (side < 0)] + \
             [b["y"] for b in L["buckles"] if (b["side"] == "L") == (side < 0)]
        if ys:
            t["stakes"] = t.get("stakes", []) + [(side, max(ys) + 0.25)]
    car = obj("Car", (0, 0, 0), None,
              [{"type": "Rigidbody", "isKinematic": True}, {"type": "CarController"}],
              [obj("Straps", children=straps),
               obj("Wheels", children=truck_parts(t)),
               body(t),
               obj("FallDetector", (0, 1.5, back - 2.2), None,
                   [box_collider((6, 3, 3.8), trigger=True), {"type": "FallingObjectDetector"}], layer="Detector"),
               obj("Cargo", children=objs_cargo),
               obj("Buckles", children=buckles)],
              tag="Car", layer="Vehicle", oid="car")
    drag = obj("DragSurface", (0, 2.5, strap_z + 0.01), None, [box_collider((14, 10, 0.02))], layer="RaycastCollider")
    scene = {"_": "Level %d: %s (written by tools/make_levels.py from tools/levels.py; edit those, not this file)" % (n, L["title"]),
             "objects": [car, drag],
             "solution": [{"clip": "Strap%d/Clip" % s, "buckle": "Buckle%d" % b} for s, b in L["solution"]]}
    if L.get("decoys"):
        scene["decoys"] = [[{"clip": "Strap%d/Clip" % s, "buckle": "Buckle%d" % b} for s, b in plan] for plan in L["decoys"]]
    return scene


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main(argv):
    import levels
    wanted = [int(a) for a in argv] or sorted(levels.LEVELS)
    for n in wanted:
        write_json(os.path.join(SCENES, "level%02d.json" % n), build_level(n, levels.LEVELS[n]))
        print("wrote level%02d.json" % n)
    if not argv:
        # 0 splash, 1-10 the levels, 11-41 the same levels again in a shuffled but fixed order, 42 main
        order = list(range(1, 11))
        replay = []
        k = 0
        while len(replay) < 31:
            replay.append(order[(k * 3 + 1) % 10] if k % 10 else order[(k // 10 + 4) % 10])
            k += 1
        # keep replays away from the tutorial level
        replay = [r if r != 1 else 5 for r in replay]
        scenes = ["splash.json"] + ["level%02d.json" % i for i in order] + ["level%02d.json" % r for r in replay] + ["main.json"]
        assert len(scenes) == 43
        write_json(os.path.join(SCENES, "build.json"), {"scenes": scenes})
        print("wrote build.json")


if __name__ == "__main__":
    main(sys.argv[1:])
