#!/usr/bin/env python3
"""Writes the level scenes (assets/scenes/levelNN.json) and the build list from the compact
descriptions in tools/levels.py.

Usage:
    python3 tools/make_levels.py            # rewrite every level, the vehicle templates and build.json
    python3 tools/make_levels.py 3 4        # rewrite only levels 3 and 4 (and the templates)
    python3 tools/make_levels.py --out DIR  # write into DIR/scenes and DIR/templates instead of assets/
    python3 tools/make_levels.py --report   # par, the plans that win at par and a first-time player's plan, per level

Each vehicle kind is one template (assets/templates/<kind>.json: the vehicle with empty "Straps",
"Cargo" and "Buckles"); a level instances it and lists as "overrides" only what differs from it (the
cab's colour, a longer deck) and the children it adds (straps, cargo, buckles, stakes, rope guides).
The number of level scenes comes from LEVEL_SCENES in game/core/SceneNumbers.h; level N is scene N,
and scenes no level describes (a gap in the numbering, or past the last one) replay earlier levels.
docs/levels.md shows how to add a level.

A level description (see tools/levels.py) names:
    vehicle: its kind ("flatbed", "pickup" or "trailer"), colours of the cab and a deck length
    cargo:   items with a shape (crate, box, barrel, tank, pipes, pipe, bale, locker), centre x,
             size (w, h, d), how far back from the cab they stand (row gap), what they sit on, colour and mass
    straps:  one per rope: the side its anchor is on ("L" or "R"), anchor height, rope length in bones
    buckles: one per buckle: the side, the height of the snap point
    solution: [(strap number, buckle number), ...] in fastening order
    decoys:   [[(strap number, buckle number), ...], ...] complete plans that look plausible but leave
              cargo free (tools/check_levels.py and the level tests play them and expect a loss)

Layout rules the generator keeps (how a strap holds is written above the cargo geometry below):
    * The truck stands at the origin and drives along +z. The deck top is at y = 1.0, the cab's back
      face at z = CAB_BACK. Every item's front face stands CARGO_FRONT_GAP behind the cab.
    * An anchor stands at x = -ANCHOR_X (left) or +ANCHOR_X (right); its clip hangs CLIP_REST away
      (further down where the clip above it on that side would rest closer than CLIP_ROOM).
      A buckle stands one unit further out than its snap point, its local x turned towards the
      anchor side, so a clip dropped on it snaps to x = +-SNAP_X.
    * Each rope is as long as the longest path over the load that any plan of the level asks of it.
    * Every plan is checked when the level is written: the solution must hold every item, and each
      decoy must leave an item loose with a gap the player can see.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SCENES = os.path.join(ROOT, "assets", "scenes")
TEMPLATES = os.path.join(ROOT, "assets", "templates")
SCENE_NUMBERS = os.path.join(ROOT, "game", "core", "SceneNumbers.h")
sys.path.insert(0, HERE)

DECK_TOP = 1.0
DECK_HALF_WIDTH = 1.2
CAB_BACK = 2.4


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


def cylinder_collider(radius, height, direction=2, center=None, friction=None):
    c = {"type": "CylinderCollider", "radius": round(radius, 4), "height": round(height, 4), "direction": direction}
    if center is not None:
        c["center"] = [round(v, 4) for v in center]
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
    z0 = CAB_BACK + t.get("cabGap", 0.0)
    z1 = z0 + 1.9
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
               [box_collider((2.4, 2.2, 1.9), (0, -0.1, 0), friction=0.0 if t["openFront"] else None),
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
    o = obj("Headboard", (0, 0.15 + h / 2, z), None,
            [box_collider((2.4, h, 0.08))], kids, layer="Vehicle")
    if t["openFront"]:
        o["active"] = False  # the part stays (levels find the vehicle's parts by name), neither drawn nor solid
    return o


PLANK = (0.55, 0.38, 0.22)
STEEL_PLANK = (0.36, 0.37, 0.4)


def planks_and_rails(t, plank):
    """The deck's floor planks in `plank`'s colour and its two side rails."""
    length = CAB_BACK - t["deckBack"]
    planks = [obj("Plank%d" % i, (-0.96 + i * 0.48, 0.131, 0), None,
                  [mesh("box", (0.44, 0.02, length - 0.06), plank)]) for i in range(5)]
    rails = [obj("Rail" + ("L" if s < 0 else "R"), (s * 1.19, 0.0, 0), None,
                 [mesh("box", (0.06, 0.3, length), (0.25, 0.25, 0.28))]) for s in (-1, 1)]
    return planks + rails


def body(t):
    return deck(t, [cab(t), headboard(t)] + planks_and_rails(t, PLANK))


def stakes(t):
    """The posts beside the deck that the anchors and buckles stand on."""
    out = []
    for side, top in t.get("stakes", []):
        h = top - 0.75
        out.append(obj("Stake" + ("L" if side < 0 else "R"), (side * 1.62, 0.75 + h / 2 - (DECK_TOP - 0.15), t["stakeZ"] - t["bodyZ"]), None,
                       [mesh("box", (0.08, h, 0.1), (0.3, 0.31, 0.34))]))
    return out


def deck(t, parts):
    """The vehicle's body: the deck's collider and mesh, its parts, the stakes and the rope guides."""
    length = CAB_BACK - t["deckBack"]
    return obj("Body", (0, DECK_TOP - 0.15, t["bodyZ"]), None,
               [box_collider((2 * DECK_HALF_WIDTH, 0.3, length), friction=0.6),
                mesh("roundedBox", (2 * DECK_HALF_WIDTH, 0.26, length), (0.85, 0.2, 0.2), cornerRadius=0.05)],
               parts + stakes(t) + t.get("guides", []), layer="Vehicle", oid="body")


# ---- the trailer: a tractor unit towing a long low deck -----------------------------------------
#
# The deck is where the flatbed's is (its top at DECK_TOP, its front at CAB_BACK, so every rule of the
# load and the straps holds unchanged); it is longer, steel, without a chassis under it, on three
# axles of small wheels at the back. Its bulkhead is the headboard. The tractor's cab stands cabGap
# ahead of the deck, over the coupling.

HAZARD = (0.95, 0.75, 0.1)
MARKER = mat((1.0, 0.55, 0.1), emission=[0.55, 0.28, 0.02])


def trailer_parts(t):
    """Tractor and trailer running gear: the tractor's chassis, coupling and axles, the trailer's three
    axles of small wheels, its landing legs, bumper and lights (drawn only, no colliders)."""
    back = t["deckBack"]
    front = CAB_BACK + t["cabGap"]
    parts = [obj("Chassis", (0, 0.55, (CAB_BACK - 0.6 + front + 1.9) / 2), None,
                 [mesh("box", (1.5, 0.3, front + 1.9 - CAB_BACK + 0.6 - 0.2), DARK)]),
             obj("FifthWheel", (0, 0.74, CAB_BACK + 0.3), None, [mesh("cylinder", None, DARK, radius=0.5, height=0.08)])]
    hw = 1.0
    parts += [wheel("WheelFL", -hw, front + 1.0), wheel("WheelFR", hw, front + 1.0)]
    parts += [wheel("WheelDL", -hw, CAB_BACK + 0.05), wheel("WheelDR", hw, CAB_BACK + 0.05)]
    for i, z in enumerate((back + 0.6, back + 1.45, back + 2.3)):
        parts += [wheel("WheelRL%d" % i, -hw, z, 0.4), wheel("WheelRR%d" % i, hw, z, 0.4)]
    for side in (-1, 1):
        s = "L" if side < 0 else "R"
        parts += [obj("Leg" + s, (side * 0.8, 0.42, CAB_BACK - 1.4), None, [mesh("box", (0.1, 0.7, 0.1), DARK)]),
                  obj("Foot" + s, (side * 0.8, 0.06, CAB_BACK - 1.4), None, [mesh("box", (0.26, 0.04, 0.26), DARK)])]
    parts += [obj("RearBumper", (0, 0.66, back - 0.05), None, [mesh("roundedBox", (2.3, 0.2, 0.14), DARK, cornerRadius=0.05)])]
    for k in range(6):  # hazard stripes on the bumper
        parts.append(obj("Stripe%d" % k, (-0.96 + k * 0.385, 0.66, back - 0.125), (0, 0, 30),
                         [mesh("box", (0.13, 0.2, 0.02), HAZARD)]))
    for side in (-1, 1):
        s = "L" if side < 0 else "R"
        parts += [obj("TailLight" + s, (side * 1.02, 0.84, back - 0.1), None,
                      [mesh("roundedBox", (0.22, 0.12, 0.04), mat((0.9, 0.12, 0.1), emission=[0.5, 0.05, 0.03]), cornerRadius=0.03)]),
                  obj("MudFlap" + s, (side * 1.0, 0.42, back + 0.15), None, [mesh("box", (0.45, 0.4, 0.04), DARK)])]
    return parts


def trailer_trim(t):
    """The trailer's deck trim: side markers along the rails and the gooseneck over the coupling."""
    back = t["deckBack"]
    length = CAB_BACK - back
    trim = [obj("Gooseneck", (0, 0.02, CAB_BACK + 0.28 - t["bodyZ"]), None,
                [mesh("roundedBox", (2.2, 0.28, 0.6), (0.3, 0.31, 0.34), cornerRadius=0.05)])]
    for side in (-1, 1):
        for k in range(4):
            z = back + 0.4 + k * (length - 0.8) / 3 - t["bodyZ"]
            trim.append(obj("Marker%s%d" % ("L" if side < 0 else "R", k), (side * 1.225, -0.02, z), None,
                            [mesh("box", (0.02, 0.08, 0.16), MARKER)]))
    return trim


def trailer_body(t):
    """The trailer's steel deck with the tractor's cab ahead of it; the bulkhead is the headboard."""
    return deck(t, [cab(t), headboard(t)] + planks_and_rails(t, STEEL_PLANK) + trailer_trim(t) + open_front_parts(t))


def open_front_parts(t):
    """What an open front adds (each a body of its own, for its own friction and tag: the vehicle's
    colliders share the deck's):
      * a smooth plate on the back of the tractor's cab, down to the road: a load thrown against it
        slides down into the gap instead of sticking to the cab, and stays there;
      * a stop bar across the deck right behind the load, tagged "Connector": the load slides back
        onto it as the truck speeds up and locks there, so it rides through the start and the cruise
        without a strap; at braking it is let loose like all cargo and only a strap over it holds it.
    """
    if not t["openFront"]:
        return []
    z = CAB_BACK + t.get("cabGap", 0.0) - 0.04 - t["bodyZ"]
    bar_z = t["stopZ"] - STOP_GAP - STOP_DEPTH / 2 - t["bodyZ"]
    bar_y = 0.15 + STOP_HEIGHT / 2
    # Down to the road: what lands in the gap stays there instead of sliding on under the tractor.
    plate_y = 0.9 + DECK_TOP - 0.15                                   # the plate's origin, world y
    bottom, top = 0.05, plate_y + 1.0
    return [obj("CabBackPlate", (0, 0.9, z), None,
                [{"type": "Rigidbody", "isKinematic": True},
                 box_collider((2.4, top - bottom, 0.08), (0, (top + bottom) / 2 - plate_y, 0), friction=0.0),
                 mesh("box", (2.3, top - bottom - 0.1, 0.04), (0.3, 0.31, 0.34), offset=[0, (top + bottom) / 2 - plate_y, 0])],
                layer="Vehicle"),
            obj("LoadStop", (0, bar_y, bar_z), None,
                [{"type": "Rigidbody", "isKinematic": True}, box_collider((2 * DECK_HALF_WIDTH, STOP_HEIGHT, STOP_DEPTH)),
                 mesh("roundedBox", (2 * DECK_HALF_WIDTH, STOP_HEIGHT, STOP_DEPTH), HAZARD, cornerRadius=0.03)],
                [obj("Stripe%d" % k, (-0.96 + k * 0.385, 0, -STOP_DEPTH / 2 - 0.006), (0, 0, 30),
                     [mesh("box", (0.11, STOP_HEIGHT, 0.01), DARK)]) for k in range(6)],
                tag="Connector", layer="Vehicle")]


STOP_GAP = 0.15      # the stop bar stands this far behind the load's near face
STOP_HEIGHT = 0.3
STOP_DEPTH = 0.12



# ---- the pickup ----------------------------------------------------------------------------------
#
# A short bed behind a two-door cab with a hood in front, one rear axle and the tailgate hanging open
# (nothing stops loose cargo at the back). Its parts carry the flatbed's names where the game or the
# levels look for them (Body with the bed and its Cab and Headboard, Wheels, FallDetector).

PICKUP_CAB_LENGTH = 1.5
PICKUP_HOOD_LENGTH = 1.2
BED_WALL_TOP = DECK_TOP + 0.3   # low bed walls: straps from anchors at 1.3 and up clear them
LINER = (0.2, 0.2, 0.22)
BED_FLOOR = (0.33, 0.34, 0.37)


def pickup_parts(t):
    """Wheels, chassis, bumper and lights of the pickup (drawn only, no colliders)."""
    back = t["deckBack"]
    front = CAB_BACK + PICKUP_CAB_LENGTH + PICKUP_HOOD_LENGTH
    parts = [obj("Chassis", (0, 0.5, (back + front) / 2), None,
                 [mesh("box", (1.5, 0.26, front - back - 0.3), DARK)])]
    hw = 1.0
    parts += [wheel("WheelFL", -hw, front - 0.75, 0.52), wheel("WheelFR", hw, front - 0.75, 0.52)]
    parts += [wheel("WheelRL0", -hw, back + 0.95), wheel("WheelRR0", hw, back + 0.95)]
    parts += [obj("RearBumper", (0, 0.5, back - 0.08), None, [mesh("roundedBox", (2.3, 0.2, 0.2), CHROME, cornerRadius=0.07)]),
              obj("Tailgate", (0, 0.5, back - 0.04), (-8, 0, 0), [mesh("roundedBox", (2.2, 0.5, 0.07), t["cab"], cornerRadius=0.03)]),
              obj("TailgateHandle", (0, 0.42, back - 0.09), None, [mesh("box", (0.36, 0.08, 0.02), DARK)])]
    for side in (-1, 1):
        parts += [obj("TailLight" + ("L" if side < 0 else "R"), (side * 1.2, 1.05, back - 0.02), None,
                      [mesh("roundedBox", (0.14, 0.4, 0.05), mat((0.9, 0.12, 0.1), emission=[0.5, 0.05, 0.03]), cornerRadius=0.03)])]
        parts += [obj("Fender" + ("L" if side < 0 else "R"), (side * 1.33, 0.82, back + 0.95), None,
                      [mesh("roundedBox", (0.08, 0.24, 1.25), DARK, cornerRadius=0.03)])]
    return parts


def pickup_cab(t):
    c = t["cab"]
    zc = CAB_BACK + PICKUP_CAB_LENGTH / 2
    hood_z = PICKUP_CAB_LENGTH / 2 + PICKUP_HOOD_LENGTH / 2   # from the cab's centre
    kids = [
        obj("CabTop", (0, 0.42, -0.1), None, [mesh("roundedBox", (2.1, 0.75, 1.15), c, cornerRadius=0.22)]),
        obj("RearWindow", (0, 0.5, -0.68), None, [mesh("roundedBox", (1.6, 0.42, 0.04), GLASS, cornerRadius=0.06)]),
        obj("Windshield", (0, 0.48, 0.47), (-20, 0, 0), [mesh("roundedBox", (1.8, 0.55, 0.05), GLASS, cornerRadius=0.05)]),
        obj("WindowL", (-1.06, 0.5, -0.1), None, [mesh("box", (0.02, 0.42, 0.8), GLASS)]),
        obj("WindowR", (1.06, 0.5, -0.1), None, [mesh("box", (0.02, 0.42, 0.8), GLASS)]),
        obj("Hood", (0, -0.55, hood_z), None, [mesh("roundedBox", (2.3, 0.95, PICKUP_HOOD_LENGTH), c, cornerRadius=0.18)]),
        obj("Grille", (0, -0.6, hood_z + PICKUP_HOOD_LENGTH / 2 + 0.01), None, [mesh("roundedBox", (1.3, 0.4, 0.06), DARK, cornerRadius=0.05)]),
        obj("HeadlightL", (-0.85, -0.45, hood_z + PICKUP_HOOD_LENGTH / 2 + 0.01), None, [mesh("roundedBox", (0.4, 0.18, 0.05), mat((1, 0.97, 0.8), emission=[0.6, 0.58, 0.45]), cornerRadius=0.05)]),
        obj("HeadlightR", (0.85, -0.45, hood_z + PICKUP_HOOD_LENGTH / 2 + 0.01), None, [mesh("roundedBox", (0.4, 0.18, 0.05), mat((1, 0.97, 0.8), emission=[0.6, 0.58, 0.45]), cornerRadius=0.05)]),
        obj("FrontBumper", (0, -1.05, hood_z + PICKUP_HOOD_LENGTH / 2 + 0.05), None, [mesh("roundedBox", (2.35, 0.22, 0.2), CHROME, cornerRadius=0.07)]),
        obj("LightBar", (0, 0.83, 0.1), None, [mesh("roundedBox", (1.3, 0.09, 0.14), mat((1, 0.6, 0.1), emission=[0.5, 0.3, 0.0]), cornerRadius=0.03)]),
        obj("Stripe", (0, -0.08, -0.76), None, [mesh("box", (2.32, 0.1, 0.02), (0.95, 0.95, 0.97))]),
    ]
    # The cab's local origin is 0.9 above the body's centre, like the flatbed's.
    return obj("Cab", (0, 0.9, zc - t["bodyZ"]), None,
               [box_collider((2.4, 2.0, PICKUP_CAB_LENGTH), (0, -0.2, 0)),
                mesh("roundedBox", (2.3, 1.2, PICKUP_CAB_LENGTH), c, cornerRadius=0.16, offset=[0, -0.55, 0])],
               kids, layer="Vehicle")


def pickup_body(t):
    """The bed: a steel-grey liner floor with ribs over the body (which takes the level's car
    material), low walls in the cab's colour."""
    back = t["deckBack"]
    length = CAB_BACK - back
    ribs = [obj("Rib%d" % i, (-0.9 + i * 0.45, 0.131, 0), None,
                [mesh("box", (0.1, 0.025, length - 0.1), LINER)]) for i in range(5)]
    wall_h = BED_WALL_TOP - (DECK_TOP - 0.28)
    walls = []
    for s in (-1, 1):
        name = "L" if s < 0 else "R"
        walls.append(obj("BedWall" + name, (s * 1.25, BED_WALL_TOP - wall_h / 2 - (DECK_TOP - 0.15), 0), None,
                         [mesh("roundedBox", (0.1, wall_h, length), t["cab"], cornerRadius=0.03)]))
        walls.append(obj("BedRail" + name, (s * 1.25, BED_WALL_TOP - (DECK_TOP - 0.15), 0), None,
                         [mesh("roundedBox", (0.14, 0.05, length + 0.02), DARK, cornerRadius=0.02)]))
    floor = [obj("BedFloor", (0, 0.133, 0), None, [mesh("box", (2 * DECK_HALF_WIDTH - 0.1, 0.01, length - 0.04), BED_FLOOR)])]
    return deck(t, [pickup_cab(t), headboard(t)] + ribs + walls + floor)

# ---- geometry of the load and the straps ---------------------------------------------------------
#
# Seen from the camera (behind the truck, above it), every strap lies in one plane z = STRAP_Z that
# runs through the load. SpringBoneSpawner draws its line ROPE_OFFSET (a fixed 1.0) towards -z of the
# bones, so the load's near (camera-side) faces all stand at NEAR_Z = STRAP_Z - ROPE_OFFSET: the drawn
# strap then lies on the near face, over the top of the item, and meets the clip, the anchor and the
# buckles, which stand in that near plane too. Items are CARGO_DEPTH deep (a level may set "depth"),
# their front faces CARGO_FRONT_GAP behind the cab.
#
# How a strap holds (the cargo rules: an item locks onto the truck the first time it touches a
# "Connector", which every rope bone is; it is let loose at the start, and only touches that begin
# after the start can lock it):
#   * While strapping the rope never touches the load: it rests on StrapGuide colliders (part of the
#     truck, they meet only rope) that stand GUIDE_GAP proud of each item in the strap plane.
#   * Every item carries a StrapCatch collider (layer StrapCatch, meets only rope): a thin rim along its
#     top, CATCH_GAP in front of the strap plane, CATCH_HEIGHT high. When the truck speeds up the loose
#     item slides back, its rim meets the rope that lies over it and the item locks at once.
#   * A rope that passes more than CATCH_HEIGHT above an item (a decoy buckle) never meets its rim:
#     the item slides off the back. The generator checks every plan of a level and says which items
#     each one holds (DECOY_CLEARANCE is the least visible gap a decoy must leave).
ROPE_OFFSET = 1.0
CARGO_DEPTH = 1.5
CARGO_FRONT_GAP = 0.14
BONE_RADIUS = 0.1
BONE_SPACING = 0.2          # the joints of the connector template meet 0.2 apart
GUIDE_GAP = 0.03
CATCH_GAP = 0.03
CATCH_HEIGHT = 0.3
CATCH_DEPTH = 0.12
DECOY_CLEARANCE = 0.45       # a decoy rope passes at least this far above the item it leaves loose
MIN_ROPE_LENGTH = 7          # the fewest bones a strap is given (what hangs calmly from an anchor)
ROPE_TIGHTEN = 1              # bones fewer than the longest path needs: the clip pulls the rope straight
DECOY_SLACK = 0.1            # and is pulled that tight (a slack rope sags onto what it should miss)
SOLUTION_CLEARANCE = 0.2     # and a solution rope at most this far above each item it holds
ANCHOR_X = 1.5              # anchors stand at x = -+ANCHOR_X, buckles snap clips to x = -+SNAP_X
SNAP_X = 1.5
CLIP_REST = (0.75, -0.35)   # a loose clip hangs this far out from its anchor and down
CLIP_SIZE = (0.46, 0.38, 0.16)  # the clip's body; it hangs turned a quarter: 0.38 across, 0.46 high
CLIP_SPACING = CLIP_SIZE[0] + 0.29  # anchors on one side stand this far apart: their clips never touch
CLIP_ROOM = 0.95            # clips on one side rest at least this far apart in height, so each keeps a
                            # whole fingertip of touch area on a tall phone: where two anchors stand
                            # closer, the lower one's clip hangs that much further down
BUCKLE_ROOM = 0.8           # buckles beside the deck on one side stand this far apart in height, for
                            # the same reason (they are wide, so only their height is shared)

DECK_BUCKLE_ROOM = 0.25     # a deck buckle's snap point stands this far from the items either side
DRAG_MARGIN = 0.3           # the drag surface leaves this much room around the load's outline
DRAG_FLOOR = DECK_TOP + 0.25  # and never reaches below this over the deck
DRAG_FLOOR_OUTSIDE = 0.35     # beside the truck
DRAG_TOP = 8.0
DRAG_HALF_WIDTH = 6.0


ROUND = ("barrel", "tank", "pipe")   # single round items: they roll, their catch is a disk
GUIDE_SIDES = 24            # a round guide's upper half as the rope model sees it: a polygon round it


def snap_point(b):
    """Where a buckle holds its clip in the strap plane: beside the deck at x = -+SNAP_X, or for a
    buckle on the deck, at its own x just above the deck."""
    if b.get("deck"):
        return (b["x"], b["y"])
    return ((-1 if b["side"] == "L" else 1) * SNAP_X, b["y"])


def near_z(L):
    return CAB_BACK - CARGO_FRONT_GAP - L.get("depth", CARGO_DEPTH)


def strap_z(L):
    return near_z(L) + ROPE_OFFSET


def item_box(item):
    """(left, right, bottom, top) of an item's outline in the strap plane."""
    w, h, _ = item["size"]
    bottom = DECK_TOP + item.get("on", 0.0)
    return item["x"] - w / 2, item["x"] + w / 2, bottom, bottom + h


def item_centre_y(item):
    return DECK_TOP + item.get("on", 0.0) + item["size"][1] / 2 + 0.002


def item_circles(item):
    """The round outline of a drum, a pipe or a bundle's pipes in the strap plane: [(cx, cy, r)],
    or None for a square item."""
    w, h, _ = item["size"]
    y = item_centre_y(item)
    if item["shape"] in ROUND:
        return [(item["x"], y, min(w, h) / 2)]
    if item["shape"] == "pipes":
        cols, rows = item.get("grid", (1, 1))
        r = min(w / cols, h / rows) / 2
        return [(item["x"] - w / 2 + (col + 0.5) * w / cols, y - h / 2 + (row + 0.5) * h / rows, r)
                for row in range(rows) for col in range(cols)]
    return None


def item_guides(item):
    """What the item's rope guide is made of, in the strap plane: ("box", left, right, top) and
    ("circle", cx, cy, radius), GUIDE_GAP proud of the item. A round item's box stops a bone's radius
    below the axes of its top row, so its corners lie on the circles widened by a bone."""
    g = GUIDE_GAP
    circles = item_circles(item)
    if not circles:
        left, right, _, top = item_box(item)
        return [("box", left - g, right + g, top + g)]
    top = max(cy for _, cy, _ in circles)
    left = min(cx - r for cx, _, r in circles) - g
    right = max(cx + r for cx, _, r in circles) + g
    out = [("box", left, right, max(DECK_TOP + 0.02, top - BONE_RADIUS))]
    return out + [("circle", cx, cy, r + g) for cx, cy, r in circles if abs(cy - top) < 1e-6]


def guide_corners(guide):
    """Where a taut rope's bone centres may bend over a guide: a box's top corners, a bone's radius
    out; round the upper half of a circle widened by a bone, the corners of a polygon round it
    (the same polygon the game lays its ropes over)."""
    if guide[0] == "box":
        _, left, right, top = guide
        return [(left - BONE_RADIUS, top + BONE_RADIUS), (right + BONE_RADIUS, top + BONE_RADIUS)]
    _, cx, cy, r = guide
    r += BONE_RADIUS
    outer = r / math.cos(math.pi / (2 * GUIDE_SIDES))
    pts = [(cx - r, cy), (cx + r, cy)]
    for k in range(GUIDE_SIDES):
        a = math.pi * (k + 0.5) / GUIDE_SIDES
        pts.append((cx + outer * math.cos(a), cy + outer * math.sin(a)))
    return pts


def load_top(L, k):
    """Top of item k with everything stacked on it: a strap over a stack holds every item in it, so the
    catch of an item reaches up through what stands on it."""
    left, right, _, top = item_box(L["cargo"][k])
    best = top
    for j, other in enumerate(L["cargo"]):
        ol, orr, ob, _ = item_box(other)
        if j != k and abs(ob - top) < 0.02 and ol < right and orr > left:
            best = max(best, load_top(L, j))
    return best


def cargo_item(i, item, L, body_pos):
    """One cargo item (all items share the near face NEAR_Z) and, returned beside it, its rope guide."""
    shape = item["shape"]
    w, h, _ = item["size"]
    d = L.get("depth", CARGO_DEPTH)
    nz, sz = near_z(L), strap_z(L)
    y = DECK_TOP + item.get("on", 0.0) + h / 2 + 0.002
    z = nz + d / 2
    c = item["color"]
    friction = item.get("friction", 0.5)
    if shape in ROUND:  # a drum or a pipe lying along the truck rolls on its round collider
        solid = cylinder_collider(min(w, h) / 2, d, friction=friction)
    elif shape == "pipes":  # a bundle's pipes are its colliders (on the Pipe children)
        solid = None
    else:
        solid = box_collider((w, h, d), friction=friction)
    comps = [{"type": "Rigidbody", "mass": item.get("mass", 1.0), "isKinematic": True}] + \
            ([solid] if solid else []) + [{"type": "StuffBehavior"}]
    kids = []
    if shape == "crate":
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.04))
        # slats on the near face so crates read as crates
        for k in range(3):
            yy = -h / 2 + h * (k + 0.5) / 3
            kids.append(obj("Slat%d" % k, (0, yy, -d / 2 - 0.012), None,
                            [mesh("box", (w * 0.92, h * 0.18, 0.025), [v * 0.78 for v in c[:3]])]))
    elif shape == "box":  # cardboard box with tape
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.02))
        kids.append(obj("Tape", (0, h / 2 + 0.004, 0), None, [mesh("box", (w * 0.22, 0.01, d * 1.002), (0.9, 0.86, 0.7))]))
        kids.append(obj("TapeBack", (0, h * 0.2, -d / 2 - 0.004), None, [mesh("box", (w * 0.22, h * 0.6, 0.01), (0.9, 0.86, 0.7))]))
    elif shape in ("barrel", "tank"):  # a drum lying along the truck
        kids.append(obj("Shell", (0, 0, 0), (90, 0, 0), [mesh("cylinder", None, c, radius=min(w, h) / 2, height=d)]))
        for k, zz in enumerate((-d * 0.3, d * 0.3)):
            kids.append(obj("Hoop%d" % k, (0, 0, zz), (90, 0, 0), [mesh("cylinder", None, (0.25, 0.25, 0.27), radius=min(w, h) / 2 + 0.015, height=0.06)]))
        kids.append(obj("Lid", (0, 0, -d / 2), (90, 0, 0), [mesh("cylinder", None, [v * 0.85 for v in c[:3]], radius=min(w, h) / 2 - 0.03, height=0.02)]))
    elif shape == "pipes":  # a bundle of pipes lying along the truck, seen end on: rows x columns
        cols, rows = item.get("grid", (1, 1))
        r = min(w / cols, h / rows) / 2
        for row in range(rows):
            for col in range(cols):
                px, py = -w / 2 + (col + 0.5) * w / cols, -h / 2 + (row + 0.5) * h / rows
                name = "Pipe%d" % (row * cols + col + 1)
                kids.append(obj(name, (px, py, 0), (90, 0, 0),
                                [cylinder_collider(r, d, direction=1, friction=friction),
                                 mesh("cylinder", None, c, radius=r - 0.01, height=d)], layer="Cargo"))
                kids.append(obj(name + "Bore", (px, py, -d / 2 - 0.006), (90, 0, 0),
                                [mesh("cylinder", None, (0.12, 0.12, 0.13), radius=r * 0.62, height=0.012)]))
    elif shape == "bale":
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.12))
        for k in (-1, 1):
            kids.append(obj("Twine%d" % (k + 1), (k * w * 0.25, 0, 0), None, [mesh("box", (0.03, h * 1.01, d * 1.01), (0.55, 0.4, 0.2))]))
    elif shape == "pipe":  # a length of pipe lying along the truck: the near end shows its bore
        kids.append(obj("Shell", (0, 0, 0), (90, 0, 0), [mesh("cylinder", None, c, radius=min(w, h) / 2, height=d)]))
        kids.append(obj("Bore", (0, 0, -d / 2 - 0.005), (90, 0, 0), [mesh("cylinder", None, DARK, radius=min(w, h) / 2 - 0.05, height=0.02)]))
    elif shape == "locker":  # a tall narrow cabinet standing up: a door seam and a handle on the near face
        comps.append(mesh("roundedBox", (w, h, d), c, cornerRadius=0.03))
        kids.append(obj("Seam", (0, 0, -d / 2 - 0.006), None, [mesh("box", (0.02, h * 0.94, 0.012), [v * 0.6 for v in c[:3]])]))
        kids.append(obj("Handle", (w * 0.18, h * 0.05, -d / 2 - 0.02), None, [mesh("roundedBox", (0.05, h * 0.16, 0.03), CHROME, cornerRadius=0.015)]))
        for k, yy in enumerate((h * 0.38, -h * 0.38)):
            kids.append(obj("Vent%d" % k, (0, yy, -d / 2 - 0.008), None, [mesh("box", (w * 0.6, 0.05, 0.012), [v * 0.6 for v in c[:3]])]))
    else:
        raise ValueError("unknown cargo shape " + shape)
    catch_z = sz + BONE_RADIUS + CATCH_GAP + CATCH_DEPTH / 2 - z
    if shape in ROUND:
        # A disk on the drum's axis: whichever way the drum has rolled, its edge stands CATCH_HEIGHT
        # beyond the top of the drum (and of what stands on it) all round.
        rk = load_top(L, i) - y + CATCH_HEIGHT
        kids.append(obj("StrapCatch", (0, 0, catch_z), None,
                        [cylinder_collider(rk, CATCH_DEPTH)], layer="StrapCatch"))
    else:
        catch_h = load_top(L, i) - (y + h / 2) + CATCH_HEIGHT + 0.05
        kids.append(obj("StrapCatch", (0, h / 2 + catch_h / 2 - 0.05, catch_z), None,
                        [box_collider((w, catch_h, CATCH_DEPTH))], layer="StrapCatch"))
    o = obj(item.get("name", "Cargo%d" % (i + 1)), (item["x"], y, z), None, comps, kids, tag="Stuff", layer="Cargo")
    return o, guide_of(i, item, L, body_pos)


def guide_of(i, item, L, body_pos):
    """The item's rope guide in the strap plane, part of the truck. It reaches down to the deck (a
    stack's guides are one solid block: a rope pulled hard over a small item on top cannot slip
    between them) and has no friction, so a rope slides over it into the shortest path from anchor
    to buckle. Round cargo's guide is round on top: a box up to the axes of its top row and a
    cylinder round each pipe of that row, so a strap wraps a drum instead of bridging its corners."""
    parts = item_guides(item)
    _, left, right, top = parts[0]
    if len(parts) == 1:
        top += 0.002  # a square item stands that far above what it sits on
    at = ((left + right) / 2, (DECK_TOP + top) / 2)
    comps = [box_collider((right - left, top - DECK_TOP, 0.4), friction=0.0)]
    comps += [cylinder_collider(r, 0.4, center=(cx - at[0], cy - at[1], 0), friction=0.0) for _, cx, cy, r in parts[1:]]
    return obj("Guide%d" % (i + 1), (at[0] - body_pos[0], at[1] - body_pos[1], strap_z(L) - body_pos[2]), None,
               comps, layer="StrapGuide")


# ---- the path of a strap ------------------------------------------------------------------------

def rope_path(L, strap_, buckle_):
    """Bone centres' path from anchor to snap point over the load: the upper hull of the ends and of
    the guides' top corners between them. Returns the list of (x, y) points."""
    ax = (-1 if strap_["side"] == "L" else 1) * ANCHOR_X
    a, s = (ax, strap_["y"]), snap_point(buckle_)
    sx = s[0]
    lo, hi = min(ax, sx), max(ax, sx)
    pts = [a, s]
    for it in L["cargo"]:
        for guide in item_guides(it):
            pts += [p for p in guide_corners(guide) if lo < p[0] < hi]
    pts.sort()
    hull = []
    for p in pts:
        while len(hull) >= 2 and ((hull[-1][0] - hull[-2][0]) * (p[1] - hull[-2][1]) -
                                  (hull[-1][1] - hull[-2][1]) * (p[0] - hull[-2][0])) >= 0:
            hull.pop()
        hull.append(p)
    if hull[0] != a:
        hull.reverse()
    return hull


def path_length(path):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(path, path[1:]))


def path_height(path, x):
    for a, b in zip(path, path[1:]):
        x0, x1 = sorted((a[0], b[0]))
        if x0 <= x <= x1:
            if x1 - x0 < 1e-9:
                return max(a[1], b[1])
            t = (x - a[0]) / (b[0] - a[0])
            return a[1] + t * (b[1] - a[1])
    return None


def segment_distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    span = dx * dx + dy * dy
    t = 0.0 if span < 1e-12 else max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / span))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def clearance(L, path, k):
    """Least gap between the rope's underside and the top of item k's stack over the item's width
    (None: the rope does not pass over it). A round item's gap is measured from its axis, as its
    disk catch reaches: out to the top of its stack, the same all round."""
    it = L["cargo"][k]
    top = load_top(L, k)
    if it["shape"] in ROUND:
        centre = (it["x"], item_centre_y(it))
        near = min(segment_distance(centre, a, b) for a, b in zip(path, path[1:]))
        return near - BONE_RADIUS - (top - centre[1])
    left, right, _, _ = item_box(it)
    hs = [path_height(path, left + (right - left) * k / 20) for k in range(21)]
    hs = [h for h in hs if h is not None]
    if not hs:
        return None
    return min(hs) - BONE_RADIUS - top


def held_items(L, plan):
    held = set()
    for s_, b_ in plan:
        path = rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1])
        for k in range(len(L["cargo"])):
            c = clearance(L, path, k)
            if c is not None and c < CATCH_HEIGHT:
                held.add(k)
    return held


def every_plan(L):
    """Each strap onto a different buckle or left free (as tools/check_levels.py --exhaustive plays
    them), as lists of (strap, buckle)."""
    import itertools
    n_b = len(L["buckles"])
    for choice in itertools.product([None] + list(range(1, n_b + 1)), repeat=len(L["straps"])):
        used = [b for b in choice if b]
        if len(used) == len(set(used)):
            yield [(s_ + 1, b_) for s_, b_ in enumerate(choice) if b_]


def wins(L, plan):
    return held_items(L, plan) == set(range(len(L["cargo"])))


def par_of(L):
    """The fewest straps of any winning plan (None when nothing wins)."""
    counts = [len(p) for p in every_plan(L) if wins(L, p)]
    return min(counts) if counts else None


def buckle_side(b):
    """-1 or +1: which side of the vehicle's middle a buckle's snap point is on."""
    x = snap_point(b)[0]
    return -1 if x < 0 else 1


def naive_plan(L):
    """How a first-time player straps: each strap, the highest anchor first, onto the free buckle
    on the other side of the vehicle's middle nearest in height to its anchor."""
    order = sorted(range(len(L["straps"])), key=lambda k: -L["straps"][k]["y"])
    free = list(range(len(L["buckles"])))
    plan = []
    for k in order:
        s = L["straps"][k]
        side = -1 if s["side"] == "L" else 1
        across = [b for b in free if buckle_side(L["buckles"][b]) != side]
        if not across:
            continue
        b = min(across, key=lambda j: abs(L["buckles"][j]["y"] - s["y"]))
        free.remove(b)
        plan.append((k + 1, b + 1))
    return plan


MAX_PLANS_AT_PAR = 4    # the fewest straps that win do so in only a few ways
FIRST_TRY_LEVELS = 5    # the teaching levels: the plan a first-time player tries wins them


ROAD = (0.33, 0.34, 0.37)   # the road's colour in assets/scenes/main.json
MIN_CONTRAST = 3.0          # a buckle's face against what is seen behind it


def luminance(c):
    lin = [v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4 for v in c[:3]]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def check_layout(n, L):
    """Clips that would touch in the lobby, deck buckles without room beside the items, buckles that
    do not stand out from the road or the deck behind them."""
    problems = []
    for name, behind in (("the road", ROAD), ("the deck", PLANK), ("the trailer's deck", STEEL_PLANK), ("the pickup's bed", BED_FLOOR)):
        if contrast(BUCKLE_FACE, behind) < MIN_CONTRAST:
            problems.append("level %d: buckles have only %.1f:1 contrast against %s" % (n, contrast(BUCKLE_FACE, behind), name))
    for side in ("L", "R"):
        ys = sorted(s["y"] for s in L["straps"] if s["side"] == side)
        for a, b in zip(ys, ys[1:]):
            if b - a < CLIP_SPACING - 1e-6:
                problems.append("level %d: anchors %.2f and %.2f on side %s are closer than %.2f: their clips touch" % (n, a, b, side, CLIP_SPACING))
    for side in ("L", "R"):
        ys = sorted(b["y"] for b in L["buckles"] if not b.get("deck") and b["side"] == side)
        for a, b in zip(ys, ys[1:]):
            if b - a < BUCKLE_ROOM - 1e-6:
                problems.append("level %d: buckles at %.2f and %.2f on side %s are closer than %.2f: a fingertip "
                                "cannot tell them apart on a tall phone" % (n, a, b, side, BUCKLE_ROOM))
    for k, b in enumerate(L["buckles"]):
        if not b.get("deck"):
            continue
        x = b["x"]
        if abs(x) > DECK_HALF_WIDTH - 0.2:
            problems.append("level %d: deck buckle %d at x = %.2f is off the deck" % (n, k + 1, x))
        for j, it in enumerate(L["cargo"]):
            left, right, _, _ = item_box(it)
            if left - DECK_BUCKLE_ROOM + 1e-6 < x < right + DECK_BUCKLE_ROOM - 1e-6:
                problems.append("level %d: deck buckle %d at x = %.2f is within %.2f of item %d" % (n, k + 1, x, DECK_BUCKLE_ROOM, j + 1))
    return problems


def check_plans(n, L):
    """Says what each plan holds; returns problems (a solution that leaves an item free, a decoy that
    holds everything or misses an item by less than DECOY_CLEARANCE)."""
    problems = []
    everything = set(range(len(L["cargo"])))
    if held_items(L, L["solution"]) != everything:
        problems.append("level %d: the solution leaves items %s free" % (n, sorted(everything - held_items(L, L["solution"]))))
    for k in everything:
        gaps = [clearance(L, rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1]), k) for s_, b_ in L["solution"]]
        gaps = [g for g in gaps if g is not None]
        if gaps and SOLUTION_CLEARANCE < min(gaps) < CATCH_HEIGHT:
            problems.append("level %d: the solution holds item %d only narrowly (%.2f)" % (n, k + 1, min(gaps)))
    problems += check_layout(n, L)
    # Every pass of every strap over every item reads on screen: either it lies on the item (and
    # holds it) or it leaves daylight the player can see (and holds nothing there).
    for si, s_ in enumerate(L["straps"]):
        for bi, b_ in enumerate(L["buckles"]):
            path = rope_path(L, s_, b_)
            for k in everything:
                c = clearance(L, path, k)
                if c is not None and SOLUTION_CLEARANCE < c < DECOY_CLEARANCE:
                    problems.append("level %d: strap %d to buckle %d passes %.2f over item %d: neither on it nor clear of it"
                                    % (n, si + 1, bi + 1, c, k + 1))
    par = par_of(L)
    if par is not None and len(L["solution"]) != par:
        problems.append("level %d: the solution takes %d straps, %d are enough" % (n, len(L["solution"]), par))
    at_par = [p for p in every_plan(L) if len(p) == par and wins(L, p)]
    if len(at_par) > MAX_PLANS_AT_PAR:
        problems.append("level %d: %d plans of %d straps win: too many to be a puzzle" % (n, len(at_par), par))
    if n <= FIRST_TRY_LEVELS and not wins(L, naive_plan(L)):
        problems.append("level %d: a first-time player's plan %s loses a teaching level" % (n, naive_plan(L)))
    lengths = rope_lengths(L)
    for d, plan in enumerate(L.get("decoys", [])):
        for s_, b_ in plan:
            # A rope longer than its path sags by about sqrt(3 span slack / 8): onto what it should miss.
            slack = BONE_SPACING * (lengths[s_ - 1] + 2) - path_length(rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1]))
            path = rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1])
            misses = [k for k in range(len(L["cargo"])) if (clearance(L, path, k) or 0.0) >= CATCH_HEIGHT]
            if slack > DECOY_SLACK and misses:
                problems.append("level %d: decoy %d: strap %d to buckle %d hangs %.2f slack" % (n, d + 1, s_, b_, slack))
        held = held_items(L, plan)
        if held == everything:
            problems.append("level %d: decoy %d holds everything" % (n, d + 1))
        for k in everything - held:
            # the closest pass of any of the plan's ropes over the item it leaves free
            gaps = [clearance(L, rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1]), k) for s_, b_ in plan]
            gaps = [g for g in gaps if g is not None]
            if gaps and min(gaps) < DECOY_CLEARANCE:
                problems.append("level %d: decoy %d misses item %d by only %.2f" % (n, d + 1, k + 1, min(gaps)))
    return problems


def rope_lengths(L):
    """Bones minus one for every strap: long enough for the longest path any plan asks of it."""
    need = {}
    for plan in [L["solution"]] + L.get("decoys", []):
        for s_, b_ in plan:
            p = path_length(rope_path(L, L["straps"][s_ - 1], L["buckles"][b_ - 1]))
            need[s_] = max(need.get(s_, 0.0), p)
    out = []
    for k, s in enumerate(L["straps"]):
        span = need.get(k + 1, 2.0)
        # Anchor centre to clip centre is BONE_SPACING x (bones + 1). Rounded down: a rope a little
        # short is pulled straight by its clip (the joints give a centimetre or so each), where a
        # rope a little long sags onto what it should pass over.
        bones = max(1, int(math.floor(span / BONE_SPACING + 1e-6)) - 1 - ROPE_TIGHTEN)
        # A short strap (to a deck buckle beside its anchor) still needs the bones to hang in an arc
        # to its clip's rest while it is loose: a chain shorter than that hangs taut and shivers.
        out.append(s.get("length", max(MIN_ROPE_LENGTH, bones - 1)))
    return out


# ---- straps and buckles -------------------------------------------------------------------------

STRAP_COLORS = [(0.98, 0.55, 0.08), (0.15, 0.55, 0.95), (0.2, 0.75, 0.3), (0.9, 0.25, 0.6), (0.95, 0.85, 0.15)]


def clip_drops(L):
    """How far below its anchor each strap's clip rests: CLIP_REST's drop, or more where the clip
    above on the same side would otherwise rest less than CLIP_ROOM higher."""
    drops = [-CLIP_REST[1]] * len(L["straps"])
    for side in ("L", "R"):
        order = sorted((k for k, s in enumerate(L["straps"]) if s["side"] == side), key=lambda k: -L["straps"][k]["y"])
        above = None
        for k in order:
            rest = L["straps"][k]["y"] + CLIP_REST[1]
            if above is not None and above - rest < CLIP_ROOM - 1e-6:
                rest = above - CLIP_ROOM
            drops[k] = round(L["straps"][k]["y"] - rest, 4)
            above = rest
    return drops


def strap(i, s, length, L):
    side = -1 if s["side"] == "L" else 1
    ax = side * ANCHOR_X
    y = s["y"]
    c = STRAP_COLORS[i % len(STRAP_COLORS)]
    back = -ROPE_OFFSET  # the near plane, seen from the strap object
    anchor = obj("Anchor", (0, 0, 0), None,
                 [{"type": "Rigidbody", "isKinematic": True},
                  mesh("roundedBox", (0.22, 0.3, 0.22), (0.2, 0.2, 0.22), cornerRadius=0.04, offset=[0, 0, back])],
                 [obj("Ratchet", (side * 0.02, 0, back - 0.12), None, [mesh("roundedBox", (0.16, 0.16, 0.04), c, cornerRadius=0.02)])],
                 layer="Rope")
    # The clip is the rope's pivot. It lives in the near plane (where the player sees and drags it);
    # its joint reaches ROPE_OFFSET forward to the last bone in the strap plane.
    clip = obj("Clip", (side * CLIP_REST[0], -clip_drops(L)[i], back), (0, 0, 90),
               [{"type": "Rigidbody", "isKinematic": True},
                box_collider((0.5, 0.5, 0.5)),
                {"type": "CharacterJoint", "anchor": [-0.1, 0, ROPE_OFFSET], "connectedAnchor": [0.1, 0, 0],
                 "autoConfigureConnectedAnchor": False, "lowTwistLimit": -90, "highTwistLimit": 90,
                 "swing1Limit": 120, "swing2Limit": 120},
                {"type": "ClipProperties"},
                mesh("roundedBox", CLIP_SIZE, (0.95, 0.82, 0.15), cornerRadius=0.06)],
               [obj("Hook", (CLIP_SIZE[0] / 2 + 0.04, 0, 0), None, [mesh("box", (0.1, 0.22, 0.1), (0.55, 0.56, 0.6))]),
                obj("Tab", (-0.02, 0, -0.09), None, [mesh("roundedBox", (0.28, 0.18, 0.02), c, cornerRadius=0.02)]),
                # the end of the webbing, from the clip back to its last bone, where the drawn strap ends
                obj("Webbing", (-0.26, 0, 0), None, [mesh("box", (0.2, 0.13, 0.03), c)])],
               tag="Clip", layer="Clip")
    return obj("Strap%d" % (i + 1), (ax, y, strap_z(L)), None,
               [{"type": "SpringBoneSpawner", "connector": "connector", "length": length},
                {"type": "LineRenderer", "startWidth": 0.13, "endWidth": 0.13, "color": color(c)},
                {"type": "MyLineRenderer"}],
               [anchor, clip])


BUCKLE_FACE = (0.96, 0.95, 0.88)   # a light face on a near-black frame: it stands out from the road,
BUCKLE_FRAME = (0.07, 0.07, 0.08)  # the deck and the cargo alike
BUCKLE_SLOT = (0.16, 0.16, 0.18)


def buckle(i, b, L):
    side = -1 if b["side"] == "L" else 1
    sx, sy = snap_point(b)
    marker = mat((0.2, 0.9, 0.3), emission=[0.05, 0.3, 0.08])
    if b.get("deck"):
        # An eye plate bolted to the deck between two items: a flat plate with a loop standing up
        # from it; the clip snaps onto the loop. Like every buckle's, the snap point is one unit along
        # the buckle's local x, and the buckle object stands on the snap point's side of the middle
        # (turned about y on the right, so its near side stays towards the camera).
        floor = DECK_TOP - sy
        f = 1 if sx < 0 else -1   # the local x (and z) seen from the world

        def part(name, y, z, m):
            return obj(name, (1.0, y, z * f), None, [m])
        return obj("Buckle%d" % (i + 1), (sx - f * 1.0, sy, near_z(L)), None if f > 0 else (0, 180, 0),
                   [box_collider((0.8, 0.7, 0.6), (1.0, 0, 0), trigger=True),
                    {"type": "BuckleBehavior"}],
                   [part("Frame", floor + 0.04, 0.04, mesh("roundedBox", (0.52, 0.08, 0.46), BUCKLE_FRAME, cornerRadius=0.03)),
                    part("Plate", floor + 0.07, 0.0, mesh("roundedBox", (0.44, 0.08, 0.42), BUCKLE_FACE, cornerRadius=0.03)),
                    # a post up to the loop when the snap point stands high (over an open front's stop bar)
                    part("Post", floor / 2, -0.12, mesh("box", (0.1, -floor, 0.08), BUCKLE_FRAME)),
                    part("Loop", 0.03, -0.12, mesh("roundedBox", (0.44, 0.4, 0.08), BUCKLE_FACE, cornerRadius=0.04)),
                    part("Slot", 0.05, -0.165, mesh("roundedBox", (0.24, 0.14, 0.02), BUCKLE_SLOT, cornerRadius=0.02)),
                    part("Marker", 0.3, -0.12, mesh("sphere", None, marker, radius=0.05))],
                   layer="Buckle")
    # The buckle's local x points back towards the truck; the snap point is one unit along it.
    bx = side * (SNAP_X + 1.0)
    rot = (0, 0, 180) if side > 0 else None
    return obj("Buckle%d" % (i + 1), (bx, sy, near_z(L)), rot,
               [box_collider((2.0, 0.55, 0.6), (0.55, 0, 0), trigger=True),
                {"type": "BuckleBehavior"}],
               [obj("Frame", (0.8, 0, 0.05), None, [mesh("roundedBox", (0.46, 0.52, 0.26), BUCKLE_FRAME, cornerRadius=0.04)]),
                obj("Plate", (0.8, 0, 0.02), None, [mesh("roundedBox", (0.38, 0.44, 0.3), BUCKLE_FACE, cornerRadius=0.04)]),
                obj("Slot", (0.72, 0, -0.02), None, [mesh("roundedBox", (0.12, 0.24, 0.3), BUCKLE_SLOT, cornerRadius=0.03)]),
                obj("Marker", (0.8, 0.28, 0.02), None, [mesh("sphere", None, marker, radius=0.05)])],
               layer="Buckle")


def drag_surface(L):
    """The drag surface in the near plane: everywhere the player may hold a clip, which is above the
    deck and around the load's outline (a clip can be lifted over the load, never into it)."""
    blocks = [(-DECK_HALF_WIDTH - DRAG_MARGIN, DECK_HALF_WIDTH + DRAG_MARGIN, DRAG_FLOOR)]
    for it in L["cargo"]:
        left, right, _, top = item_box(it)
        blocks.append((left - DRAG_MARGIN, right + DRAG_MARGIN, top + DRAG_MARGIN))
    # Down to each deck buckle between two items, a notch as wide as the clip: the clip follows the
    # finger onto the buckle instead of hovering over the load.
    notches = [(snap_point(b)[0] - CLIP_SIZE[1] / 2, snap_point(b)[0] + CLIP_SIZE[1] / 2, snap_point(b)[1])
               for b in L["buckles"] if b.get("deck")]
    xs = sorted({-DRAG_HALF_WIDTH, DRAG_HALF_WIDTH} | {round(v, 4) for b in blocks + notches for v in b[:2]
                                                        if -DRAG_HALF_WIDTH < v < DRAG_HALF_WIDTH})
    strips = []
    for x0, x1 in zip(xs, xs[1:]):
        mid = (x0 + x1) / 2
        floor = max([DRAG_FLOOR_OUTSIDE] + [b[2] for b in blocks if b[0] <= mid <= b[1]])
        floor = min([floor] + [n[2] for n in notches if n[0] <= mid <= n[1]])
        if strips and abs(strips[-1][2] - floor) < 1e-6:
            strips[-1] = (strips[-1][0], x1, floor)
        else:
            strips.append((x0, x1, floor))
    z = near_z(L) + 0.01
    cols = [box_collider((x1 - x0, DRAG_TOP - f, 0.02), ((x0 + x1) / 2, (DRAG_TOP + f) / 2, 0)) for x0, x1, f in strips]
    return obj("DragSurface", (0, 0, z), None, cols, layer="RaycastCollider")


# ---- vehicle kinds -------------------------------------------------------------------------------

# What a level may change of its vehicle kind (the level's own key of the same name wins). An open
# front has no headboard and a cab whose back a load slides down: what braking throws forward goes
# off the front of the deck (on the trailer, into the gap before the tractor, "cabGap" wide).
VEHICLES = {
    "flatbed": {"cab": (0.85, 0.2, 0.2), "deckBack": -1.0, "headboard": 2.2, "openFront": False},
    "pickup": {"cab": (0.16, 0.5, 0.56), "deckBack": 0.35, "headboard": 1.55, "openFront": False},
    "trailer": {"cab": (0.95, 0.62, 0.1), "deckBack": -3.0, "headboard": 2.2, "cabGap": 0.7, "openFront": False},
}

# How each kind is built: (wheels and trim, body with its cab).
BUILDERS = {
    "flatbed": (truck_parts, body),
    "pickup": (pickup_parts, pickup_body),
    "trailer": (trailer_parts, trailer_body),
}


def vehicle_shape(L):
    kind = VEHICLES[L.get("vehicle", "flatbed")]
    t = {k: L.get(k, v) for k, v in kind.items()}
    t["kind"] = L.get("vehicle", "flatbed")
    t["bodyZ"] = (CAB_BACK + t["deckBack"]) / 2
    return t


def vehicle(t, straps=(), cargo=(), buckles=()):
    back = t["deckBack"]
    parts_of, body_of = BUILDERS[t["kind"]]
    controller = {"type": "CarController"}
    if t["openFront"]:
        controller["holdStrappedAtBraking"] = True
    return obj("Car", (0, 0, 0), None,
               [{"type": "Rigidbody", "isKinematic": True}, controller],
               [obj("Straps", children=list(straps)),
                obj("Wheels", children=parts_of(t)),
                body_of(t),
                obj("FallDetector", (0, 1.5, back - 2.2), None,
                    [box_collider((6, 3, 3.8), trigger=True), {"type": "FallingObjectDetector"}], layer="Detector"),
                obj("Cargo", children=list(cargo)),
                obj("Buckles", children=list(buckles))],
               tag="Car", layer="Vehicle", oid="car")


def vehicle_template(kind):
    t = vehicle_shape({"vehicle": kind})
    car = vehicle(t)
    car.pop("id")
    return {"_": "The %s vehicle kind (written by tools/make_levels.py; edit that, not this file). Levels "
                 "instance it and add their straps, cargo and buckles through overrides." % kind,
            "objects": [car]}


HEADER_KEYS = ("tag", "layer", "active", "position", "rotation", "scale")


def overrides_of(base, full, path="", out=None):
    """What a template instance must override so that the template `base` builds the tree `full`:
    changed placement and component fields, and children `full` has past those of `base`."""
    out = {} if out is None else out
    change = {}
    if base.get("name") != full.get("name"):
        raise ValueError("%s: the template part is named %r, the level's %r" % (path, base.get("name"), full.get("name")))
    for k in HEADER_KEYS:
        if k in base and k not in full:
            raise ValueError("%s: an override cannot remove %r" % (path, k))
        if k in full and full[k] != base.get(k):
            change[k] = full[k]
    bc, fc = base.get("components", []), full.get("components", [])
    if [c["type"] for c in bc] != [c["type"] for c in fc]:
        raise ValueError("%s: the level's components differ from the template's" % path)
    for b, f in zip(bc, fc):
        fields = {k: v for k, v in f.items() if k != "type" and b.get(k) != v}
        if set(b) - set(f):
            raise ValueError("%s: an override cannot remove fields of %s" % (path, b["type"]))
        if fields:
            if [c["type"] for c in bc].count(b["type"]) > 1:
                raise ValueError("%s: two %s components, an override cannot tell them apart" % (path, b["type"]))
            change.setdefault("components", {})[b["type"]] = fields
    bk, fk = base.get("children", []), full.get("children", [])
    if len(fk) < len(bk):
        raise ValueError("%s: the level drops parts of the template" % path)
    if fk[len(bk):]:
        change["children"] = fk[len(bk):]
    if change:
        out[path] = change
    for b, f in zip(bk, fk):
        overrides_of(b, f, (path + "/" if path else "") + b["name"], out)
    return out


def instance(kind, car):
    """The level's vehicle as an instance of its kind's template."""
    base = vehicle_template(kind)["objects"][0]
    full = dict(car)
    oid = full.pop("id")
    o = {"name": car["name"], "id": oid, "template": kind}
    ov = overrides_of(base, full)
    if ov:
        o["overrides"] = ov
    return o


# ---- level --------------------------------------------------------------------------------------

def build_level(n, L):
    for problem in check_plans(n, L):
        print("warning: " + problem)
    t = vehicle_shape(L)
    back = t["deckBack"]
    body_pos = (0.0, DECK_TOP - 0.15, t["bodyZ"])
    objs_cargo, guides = [], []
    for i, it in enumerate(L["cargo"]):
        o, g = cargo_item(i, it, L, body_pos)
        objs_cargo.append(o)
        guides.append(g)
    # Under the load the deck's width is one guide reaching far down: a strap hanging beside the
    # truck that is pulled across can only slide up and over the load, never under it.
    guides.append(obj("DeckGuide", (0, DECK_TOP - 2.0 - body_pos[1], strap_z(L) - body_pos[2]), None,
                      [box_collider((2 * DECK_HALF_WIDTH + 0.1, 4.0, 0.4), friction=0.0)], layer="StrapGuide"))
    t["guides"] = guides
    t["stakeZ"] = near_z(L) + 0.15
    t["stopZ"] = near_z(L)
    straps = [strap(i, s, length, L) for i, (s, length) in enumerate(zip(L["straps"], rope_lengths(L)))]
    buckles = [buckle(i, b, L) for i, b in enumerate(L["buckles"])]
    for side in (-1, 1):
        ys = [s["y"] for s in L["straps"] if (s["side"] == "L") == (side < 0)] + \
             [b["y"] for b in L["buckles"] if (b["side"] == "L") == (side < 0)]
        if ys:
            t["stakes"] = t.get("stakes", []) + [(side, max(ys) + 0.25)]
    car = vehicle(t, straps, objs_cargo, buckles)
    scene = {"_": "Level %d: %s (written by tools/make_levels.py from tools/levels.py; edit those, not this file)" % (n, L["title"]),
             "objects": [instance(L.get("vehicle", "flatbed"), car), drag_surface(L)],
             "solution": [{"clip": "Strap%d/Clip" % s, "buckle": "Buckle%d" % b} for s, b in L["solution"]]}
    scene["par"] = par_of(L)
    if L.get("decoys"):
        scene["decoys"] = [[{"clip": "Strap%d/Clip" % s, "buckle": "Buckle%d" % b} for s, b in plan] for plan in L["decoys"]]
    return scene


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def level_scene_count():
    """LEVEL_SCENES of game/core/SceneNumbers.h: how many level scenes the build list holds."""
    import re
    m = re.search(r"LEVEL_SCENES\s*=\s*(\d+);", open(SCENE_NUMBERS).read())
    if not m:
        raise SystemExit(SCENE_NUMBERS + ": no LEVEL_SCENES")
    return int(m.group(1))


def build_list(described):
    """Splash, one scene per level in order, main. Level N is scene N; a scene no level describes
    (a gap in the numbering, or past the last description) replays an earlier level, in a shuffled
    but fixed order away from the tutorial."""
    described = sorted(described)
    count = level_scene_count()
    levels = []
    k = 0  # how many scenes replay so far
    for scene in range(1, count + 1):
        if scene in described:
            levels.append(scene)
            continue
        order = [n for n in described if n < scene]
        r = order[(k * 3 + 1) % len(order)] if k % len(order) else order[(k // len(order) + 4) % len(order)]
        levels.append(r if r != 1 else 5)
        k += 1
    return {"scenes": ["splash.json"] + ["level%02d.json" % i for i in levels] + ["main.json"]}


def report(levels_):
    """Per level: par, the plans that win at par, and the plan a first-time player tries."""
    def text(plan):
        return " ".join("S%d>B%d" % step for step in plan) or "(none)"
    print("| level | par | plans winning at par | first try | first try holds all |")
    print("|---|---|---|---|---|")
    for n, L in sorted(levels_.items()):
        par = par_of(L)
        at_par = [p for p in every_plan(L) if len(p) == par and wins(L, p)]
        first = naive_plan(L)
        print("| %d | %s | %s | %s | %s |" % (n, par, ", ".join(text(p) for p in at_par), text(first),
                                              "yes" if wins(L, first) else "no"))


def main(argv):
    import levels
    if argv[:1] in (["--help"], ["-h"]):
        print(__doc__.split("\n\n")[0] + "\n\n" + __doc__.split("\n\n")[1])
        return
    if argv[:1] == ["--report"]:
        report(levels.LEVELS)
        return
    scenes_dir, templates_dir = SCENES, TEMPLATES
    if argv[:1] == ["--out"]:
        scenes_dir, templates_dir = os.path.join(argv[1], "scenes"), os.path.join(argv[1], "templates")
        argv = argv[2:]
        os.makedirs(scenes_dir, exist_ok=True)
        os.makedirs(templates_dir, exist_ok=True)
    bad = [a for a in argv if not a.isdigit() or int(a) not in levels.LEVELS]
    if bad:
        raise SystemExit("make_levels.py: %s: not a level of tools/levels.py (try --help)" % ", ".join(bad))
    wanted = [int(a) for a in argv] or sorted(levels.LEVELS)
    for kind in VEHICLES:
        write_json(os.path.join(templates_dir, kind + ".json"), vehicle_template(kind))
    for n in wanted:
        write_json(os.path.join(scenes_dir, "level%02d.json" % n), build_level(n, levels.LEVELS[n]))
        print("wrote level%02d.json" % n)
    if not argv:
        write_json(os.path.join(scenes_dir, "build.json"), build_list(sorted(levels.LEVELS)))
        print("wrote build.json")


if __name__ == "__main__":
    main(sys.argv[1:])
