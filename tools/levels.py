"""Compact descriptions of the levels; tools/make_levels.py turns them into scene files.

Cargo: shape crate|box|barrel|tank|pipes|pipe|bale|locker, x (centre), width and height (the depth
along the truck is the level's "depth", CARGO_DEPTH unless set: every item's near face stands in the
plane the straps are drawn in), optional "on" (height above the deck it stands on, for stacks),
colour, mass. Barrels, tanks and pipes lie along the truck and roll: `pipe` is one pipe, its near end
showing the bore, `pipes` a bundle of them (cols x rows) that moves as one item and does not roll. Lockers are tall narrow
cabinets standing up (they tip over when no strap runs over their top). "vehicle": "pickup" puts the
level on the pickup (a short bed behind a cab with a hood), "vehicle": "trailer" on the tractor with
its long low trailer, instead of the flatbed. Straps: side L|R of the anchor and its height y; the
rope length is fitted to the longest path any plan of the level asks of it. Buckles: side and
snap-point height.
Heights are world y; the deck top is at 1.0 and spans x = -1.2 .. 1.2, snap points and anchors are
at x = +-1.5. make_levels.py checks every plan when it writes a level: a rope holds an item when it
passes less than CATCH_HEIGHT over the top of the item's stack (for a drum or a pipe: less than
CATCH_HEIGHT beyond the circle round its axis through the top of its stack).
"""

WOOD = (0.72, 0.5, 0.28)
PINE = (0.84, 0.66, 0.4)
CARDBOARD = (0.78, 0.6, 0.4)
RED = (0.82, 0.2, 0.16)
BLUE = (0.2, 0.42, 0.78)
GREEN = (0.26, 0.62, 0.3)
YELLOW = (0.95, 0.75, 0.15)
TEAL = (0.15, 0.6, 0.62)
STEEL = (0.6, 0.63, 0.67)
PURPLE = (0.5, 0.32, 0.66)
STRAW = (0.9, 0.78, 0.4)
ORANGE = (0.95, 0.5, 0.12)
KRAFT = (0.66, 0.5, 0.33)


def crate(x, w, h, c=WOOD, on=0.0, mass=1.0, **k):
    return dict(shape="crate", x=x, size=(w, h, None), color=c, on=on, mass=mass, **k)


def box(x, w, h, c=CARDBOARD, on=0.0, mass=0.6, **k):
    return dict(shape="box", x=x, size=(w, h, None), color=c, on=on, mass=mass, **k)


def barrel(x, dia, c=BLUE, on=0.0, mass=1.2, **k):
    return dict(shape="barrel", x=x, size=(dia, dia, None), color=c, on=on, mass=mass, **k)


def tank(x, dia, c=STEEL, on=0.0, mass=1.5, **k):
    return dict(shape="tank", x=x, size=(dia, dia, None), color=c, on=on, mass=mass, **k)


def pipes(x, dia, cols=1, rows=1, c=STEEL, on=0.0, mass=1.4, **k):
    """A bundle of pipes lying along the truck, cols across and rows high."""
    return dict(shape="pipes", x=x, size=(dia * cols, dia * rows, None), grid=(cols, rows), color=c, on=on, mass=mass, **k)


def bale(x, w, h, c=STRAW, on=0.0, mass=0.8, **k):
    return dict(shape="bale", x=x, size=(w, h, None), color=c, on=on, mass=mass, **k)


def pipe(x, dia, c=STEEL, on=0.0, mass=0.9, **k):
    """One pipe lying along the truck, its bore showing at the near end."""
    return dict(shape="pipe", x=x, size=(dia, dia, None), color=c, on=on, mass=mass, **k)


def locker(x, w, h, c=TEAL, on=0.0, mass=1.1, **k):
    """A tall narrow cabinet standing up: it tips over unless a strap runs over its top."""
    return dict(shape="locker", x=x, size=(w, h, None), color=c, on=on, mass=mass, **k)


def L(y):
    return {"side": "L", "y": y}


def R(y):
    return {"side": "R", "y": y}


LEVELS = {
    1: {
        "title": "one crate, one strap (the tutorial)",
        "cab": (0.95, 0.95, 0.97),
        "cargo": [crate(0.0, 1.1, 1.0)],
        "straps": [L(1.5)],
        "buckles": [R(1.5)],
        "solution": [(1, 1)],
    },
    2: {
        "title": "a tall crate and a low box: one strap from each side",
        "cab": (0.2, 0.45, 0.85),
        "cargo": [crate(-0.8, 0.7, 0.9, c=PINE), box(0.6, 0.9, 0.5)],
        "straps": [L(1.4), R(1.35)],
        "buckles": [R(3.0), L(3.8)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    3: {
        "title": "two drums and the first buckle that holds only one of them",
        "cab": (0.95, 0.75, 0.15),
        "cargo": [barrel(-0.55, 1.0, c=BLUE), barrel(0.6, 0.6, c=RED)],
        "straps": [L(1.5)],
        "buckles": [R(3.1), R(1.5)],
        "solution": [(1, 2)],
        "decoys": [[(1, 1)]],
    },
    4: {
        "title": "open front: a low crate beside a tall stack, a box beyond it; the stop bar holds them all as the trailer sets off, braking throws what no strap holds",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.25, 0.6, 0.35),
        "cargo": [crate(-0.85, 0.6, 0.6, c=WOOD, mass=1.5), crate(0.05, 0.9, 0.9, c=PINE), box(0.05, 0.6, 0.6, on=0.9),
                  box(0.85, 0.6, 0.55, c=KRAFT)],
        "straps": [L(1.4), R(1.35)],
        "buckles": [R(2.9), L(2.9)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    5: {
        "title": "straps from both sides: a tank between a crate and a drum",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [crate(-0.9, 0.6, 0.5, c=GREEN), tank(0.0, 1.0), barrel(0.9, 0.5, c=YELLOW)],
        "straps": [R(1.3), dict(L(1.3), length=14)],
        "buckles": [L(2.3), R(2.3)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    6: {
        "title": "a stack and a drum",
        "cab": (0.15, 0.55, 0.6),
        "cargo": [box(-0.9, 0.5, 0.65, c=KRAFT), crate(-0.15, 0.8, 0.8, c=PINE), box(-0.15, 0.6, 0.5, on=0.8, c=CARDBOARD),
                  barrel(0.75, 0.6, c=GREEN)],
        "straps": [L(1.3), R(1.4)],
        "buckles": [R(3.0), L(3.0)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    7: {
        "title": "a tank with a drum and a bale on it",
        "cab": (0.55, 0.3, 0.7),
        "cargo": [crate(0.0, 2.0, 0.5, c=STEEL, mass=1.6), barrel(-0.6, 0.7, on=0.5, c=RED, mass=0.8),
                  bale(0.6, 0.8, 0.45, on=0.5)],
        "straps": [L(1.35), R(1.35)],
        "buckles": [R(3.3), L(3.8)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    8: {
        "title": "a low box beside two tall crates",
        "cab": (0.85, 0.45, 0.15),
        "cargo": [box(-0.85, 0.6, 0.6, c=KRAFT), crate(-0.1, 0.7, 1.5, c=TEAL), crate(0.75, 0.7, 1.0, c=PURPLE)],
        "straps": [L(1.3), R(1.3)],
        "buckles": [R(3.0), L(2.9), R(3.9)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 3)], [(2, 2)]],
    },
    9: {
        "title": "five pieces, three straps, five buckles: two straps are enough, the right two",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [crate(-0.8, 0.7, 0.6, c=RED), crate(0.0, 0.8, 0.75, c=BLUE),
                  barrel(0.8, 0.65, c=YELLOW), box(0.0, 0.6, 0.45, on=0.75),
                  box(0.0, 0.4, 0.3, on=1.2, c=KRAFT)],
        "straps": [L(1.35), R(1.35), L(2.5)],
        "buckles": [R(2.5), L(2.5), R(3.2), L(3.1), R(3.9)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 1), (2, 4)], [(1, 1), (3, 3)]],
    },
    10: {
        "title": "the full load: six pieces, four straps, six buckles; two straps hold it all",
        "cab": (0.75, 0.12, 0.12),
        "cargo": [crate(-0.8, 0.6, 0.4, c=PINE), crate(0.0, 0.8, 1.2, c=TEAL),
                  crate(0.8, 0.6, 0.4, c=WOOD), box(-0.8, 0.5, 0.3, on=0.4),
                  barrel(0.8, 0.45, on=0.4, c=ORANGE, mass=0.7), box(0.0, 0.5, 0.4, on=1.2, c=KRAFT)],
        "straps": [L(1.4), R(1.4), L(2.6), R(2.6)],
        "buckles": [R(2.6), L(2.6), R(3.3), L(3.2), R(4.2), L(2.3)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 1), (4, 2), (1, 3)], [(2, 4), (3, 1), (4, 2)]],
    },
    11: {
        "title": "open front: a tall crate between two low ones, each strap reaches down on one side only; braking throws the end no strap holds",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.3, 0.55, 0.9),
        "cargo": [crate(-0.85, 0.6, 0.45, c=RED), crate(0.0, 0.7, 1.0, c=TEAL), box(0.85, 0.6, 0.45)],
        "straps": [L(1.3), R(1.3)],
        "buckles": [R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    12: {
        "title": "open front: a low crate, a tall one and a bale; the high buckle on the right lets the bale go at braking",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.9, 0.55, 0.2),
        "cargo": [crate(-0.8, 0.8, 0.4, c=RED), crate(0.0, 0.5, 1.1, c=TEAL), bale(0.75, 0.8, 0.4)],
        "straps": [L(2.4), R(2.4)],
        "buckles": [R(1.4), L(1.2), R(3.2)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 3), (2, 2)], [(1, 1)]],
    },
    13: {
        "title": "two straps, three buckles, and one strap is all it takes: the low one from the right",
        "cab": (0.2, 0.62, 0.45),
        "cargo": [crate(-0.8, 0.6, 0.5, c=GREEN), crate(0.0, 0.7, 0.9, c=PINE), barrel(0.8, 0.6, c=RED)],
        "straps": [L(2.5), R(1.6)],
        "buckles": [R(3.3), L(1.3), R(2.2)],
        "solution": [(2, 2)],
        "decoys": [[(1, 1)]],
    },
    # ---- the pickup, things that roll, stacks ---------------------------------------------------------
    14: {
        "title": "the pickup: a crate and a drum, and the strap must come down low on the right",
        "vehicle": "pickup",
        "cargo": [crate(-0.45, 0.9, 0.9, c=PINE), barrel(0.65, 0.6, c=RED)],
        "straps": [L(1.6)],
        "buckles": [R(2.6), R(1.5)],
        "solution": [(1, 2)],
        "decoys": [[(1, 1)]],
    },
    15: {
        "title": "a drum and a box either side of a tall crate: one strap from each side",
        "vehicle": "pickup",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [barrel(-0.8, 0.6, c=YELLOW), crate(0.05, 0.8, 1.2, c=TEAL), box(0.85, 0.6, 0.55)],
        "straps": [L(1.5), R(1.45)],
        "buckles": [R(2.6), L(2.5)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    16: {
        "title": "high anchors, pipes and a drum: only the low buckles reach them",
        "vehicle": "pickup",
        "cab": (0.8, 0.15, 0.15),
        "cargo": [pipes(-0.75, 0.3, cols=2, rows=2), crate(0.2, 0.8, 1.2, c=PINE), barrel(0.9, 0.6, c=ORANGE)],
        "straps": [L(2.5), R(2.45)],
        "buckles": [R(2.05), L(1.55), R(1.5), L(2.1)],
        "solution": [(1, 3), (2, 2)],
        "decoys": [[(1, 1), (2, 2)], [(1, 3), (2, 4)]],
    },
    17: {
        "title": "a stack in the middle and a drum at each end: two straps, and the third is no help",
        "cab": (0.25, 0.3, 0.75),
        "cargo": [barrel(-0.9, 0.5, c=YELLOW), crate(0.0, 0.9, 0.7, c=WOOD), box(0.0, 0.6, 0.5, on=0.7),
                  barrel(0.85, 0.6, c=GREEN)],
        "straps": [L(1.45), R(1.55), L(2.6)],
        "buckles": [R(2.7), L(2.7), R(3.0)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 1), (2, 2)], [(1, 3), (3, 1)]],
    },
    18: {
        "title": "a drum on a pallet of pipes and a box: one strap over the top holds everything",
        "vehicle": "pickup",
        "cab": (0.3, 0.3, 0.33),
        "cargo": [pipes(-0.5, 0.3, cols=4, rows=2), barrel(-0.5, 0.7, on=0.6, c=RED), box(0.85, 0.5, 0.55)],
        "straps": [L(1.6), R(2.5)],
        "buckles": [R(2.6), R(1.5), L(2.2)],
        "solution": [(1, 2)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    19: {
        "title": "three drums, high anchors: each strap must reach the low buckle on the far side",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [barrel(-0.85, 0.5, c=YELLOW), barrel(-0.1, 1.0, c=BLUE), barrel(0.75, 0.65, c=RED)],
        "straps": [L(2.45), R(2.5)],
        "buckles": [R(1.45), L(1.35), R(2.2), L(2.0)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 3), (2, 2)], [(1, 1), (2, 4)]],
    },
    20: {
        "title": "pipes, a stacked crate and a drum on the pickup: a third strap that looks useful",
        "vehicle": "pickup",
        "cab": (0.95, 0.7, 0.1),
        "cargo": [pipes(-0.75, 0.25, cols=3, rows=2), crate(0.25, 0.7, 0.8, c=TEAL), box(0.25, 0.5, 0.45, on=0.8),
                  barrel(0.95, 0.5, c=RED)],
        "straps": [L(1.4), R(1.35), L(2.4)],
        "buckles": [R(2.7), L(2.6), R(3.1)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 1), (2, 2)], [(1, 3), (3, 1)]],
    },
    21: {
        "title": "two straps, three buckles, and one strap is enough if it is the right one",
        "cab": (0.15, 0.55, 0.6),
        "cargo": [crate(-0.7, 0.8, 0.8, c=PINE), barrel(0.1, 0.7, c=GREEN), box(0.85, 0.6, 0.5)],
        "straps": [L(1.45), R(1.45)],
        "buckles": [R(2.9), L(3.1), L(2.0)],
        "solution": [(2, 3)],
        "decoys": [[(1, 1)]],
    },
    22: {
        "title": "a stack of boxes, a tall crate, a drum: high anchors and buckles that look low enough",
        "vehicle": "pickup",
        "cab": (0.55, 0.3, 0.7),
        "cargo": [box(-0.8, 0.7, 0.45), box(-0.8, 0.5, 0.35, on=0.45, c=KRAFT), crate(0.15, 0.7, 1.3, c=RED),
                  barrel(0.85, 0.62, c=YELLOW)],
        "straps": [L(2.95), R(2.45), R(3.05)],
        "buckles": [R(1.4), L(1.55), R(2.0), L(2.5)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (2, 4)], [(3, 4), (1, 1)]],
    },
    23: {
        "title": "five pieces on the flatbed: the low ones at each end need their own strap",
        "cab": (0.85, 0.45, 0.15),
        "cargo": [barrel(-0.95, 0.45, c=RED), box(-0.45, 0.5, 0.85, c=KRAFT), crate(0.2, 0.7, 0.9, c=PINE),
                  box(0.2, 0.5, 0.5, on=0.9), pipes(0.9, 0.21, cols=3, rows=2, c=ORANGE)],
        "straps": [L(1.4), R(1.3), L(2.3)],
        "buckles": [R(2.9), L(2.8), R(2.2)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 1), (2, 2)], [(1, 3)]],
    },
    24: {
        "title": "a big drum between pipes and a crate: three high anchors, two low buckles",
        "vehicle": "pickup",
        "cab": (0.2, 0.62, 0.45),
        "cargo": [pipes(-0.82, 0.35, cols=2, rows=2), barrel(0.05, 1.0, c=BLUE), crate(0.87, 0.6, 0.6, c=WOOD)],
        "straps": [L(3.0), R(2.55), R(3.05)],
        "buckles": [R(1.5), L(1.6), R(2.1), L(2.35)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 3), (2, 2)], [(3, 4), (1, 1)], [(1, 1), (2, 4)]],
    },
    25: {
        "title": "a box on a tank between a crate and a drum: three high anchors, five buckles",
        "cab": (0.75, 0.12, 0.12),
        "cargo": [crate(-0.85, 0.6, 0.6, c=GREEN), tank(0.0, 1.0), box(0.0, 0.6, 0.4, on=1.0),
                  barrel(0.85, 0.62, c=YELLOW)],
        "straps": [L(2.55), R(2.45), R(3.25)],
        "buckles": [R(1.45), L(1.4), R(2.0), L(2.1), R(2.85)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 2)], [(1, 1)], [(2, 2)]],
    },
    26: {
        "title": "pipes on a crate on the pickup, a drum and a box: the right strap is the low one",
        "vehicle": "pickup",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [barrel(-0.9, 0.55, c=RED), crate(-0.1, 0.9, 0.8, c=PINE),
                  pipes(-0.1, 0.3, cols=2, rows=1, on=0.8), box(0.82, 0.66, 0.45)],
        "straps": [L(1.35), R(3.1), R(1.4)],
        "buckles": [R(2.7), L(2.65), R(2.25), L(2.2)],
        "solution": [(1, 1), (3, 2)],
        "decoys": [[(1, 1), (2, 2)], [(1, 3), (2, 4)], [(2, 4), (3, 2)]],
    },
    27: {
        "title": "the full load: six pieces, four straps, and two of them are enough",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [pipes(-0.95, 0.25, cols=2, rows=2), box(-0.45, 0.45, 0.88, c=KRAFT), crate(0.2, 0.7, 0.9, c=TEAL),
                  barrel(0.2, 0.5, on=0.9, c=RED), crate(0.9, 0.55, 0.45, c=WOOD), box(0.9, 0.4, 0.3, on=0.45)],
        "straps": [L(1.4), R(1.45), L(2.7), R(2.7)],
        "buckles": [R(3.1), L(3.1), R(2.25), L(2.25)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 3), (4, 2)], [(1, 1), (4, 2)], [(3, 3), (2, 2)]],
    },
    # ---- lockers that tip, the trailer, high anchors with low buckles, four straps ------------------
    28: {
        "title": "a tall locker between two low pieces: it tips unless a strap runs over its top",
        "cab": (0.35, 0.35, 0.4),
        "cargo": [crate(-0.9, 0.6, 0.7, c=RED), locker(0.0, 0.45, 1.7, c=TEAL), box(0.75, 0.9, 0.7)],
        "straps": [L(1.3), R(1.3), R(2.5)],
        "buckles": [R(3.0), L(2.9), R(2.35), L(2.3)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (3, 4)], [(2, 2), (3, 4)]],
    },
    29: {
        "title": "the trailer: a pipe laid off the top of a tank rolls off unless strapped, pipes low at both ends",
        "vehicle": "trailer",
        "depth": 2.0,
        "cargo": [pipe(-0.9, 0.6), tank(0.0, 1.0, c=YELLOW), pipe(0.06, 0.5, on=1.0, c=ORANGE), pipe(0.9, 0.6)],
        "straps": [L(1.3), R(1.3), L(2.7)],
        "buckles": [R(2.9), L(2.9), R(2.3)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (3, 3)], [(3, 3), (2, 2)]],
    },
    30: {
        "title": "high anchors, low buckles: each strap comes down over the stack on the far side",
        "cab": (0.2, 0.5, 0.3),
        "cargo": [crate(-0.85, 0.7, 0.5, c=PINE), box(-0.85, 0.5, 0.35, on=0.5), crate(0.05, 0.6, 1.5, c=BLUE),
                  barrel(0.85, 0.7, c=RED)],
        "straps": [L(3.1), R(2.8), L(2.6)],
        "buckles": [R(1.3), L(1.3), R(2.4)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (2, 2)], [(1, 1), (3, 3)]],
    },
    31: {
        "title": "two lockers on the trailer, four straps: only the two low ones reach under the high routes",
        "vehicle": "trailer",
        "cab": (0.2, 0.4, 0.75),
        "cargo": [crate(-0.9, 0.6, 0.7, c=WOOD), locker(-0.2, 0.5, 1.5, c=GREEN), locker(0.35, 0.45, 1.35, c=PURPLE),
                  bale(0.9, 0.6, 0.7)],
        "straps": [L(1.3), R(1.3), L(2.5), R(2.6)],
        "buckles": [R(3.2), L(3.1), R(2.4), L(2.4)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (4, 4)], [(1, 1), (4, 4)], [(3, 3), (2, 2)]],
    },
    32: {
        "title": "four straps, five buckles, one strap: the low one from the right to the low buckle",
        "cab": (0.95, 0.8, 0.2),
        "cargo": [barrel(-0.85, 0.7, c=GREEN), crate(-0.05, 0.7, 1.4, c=TEAL), box(0.7, 0.6, 0.8)],
        "straps": [L(2.9), R(1.3), L(2.4), R(2.7)],
        "buckles": [R(2.9), L(2.9), L(1.4), R(2.4), L(2.2)],
        "solution": [(2, 3)],
        "decoys": [[(1, 1), (3, 4)], [(4, 3), (1, 1)]],
    },
    33: {
        "title": "high anchors on the trailer: a bale stack, a crate, a drum perched on a tank that rolls off unless strapped",
        "vehicle": "trailer",
        "cab": (0.75, 0.15, 0.15),
        "cargo": [bale(-0.85, 0.7, 0.5), box(-0.85, 0.5, 0.35, on=0.5), tank(0.05, 0.9, c=STEEL), barrel(0.11, 0.55, on=0.9, c=RED),
                  crate(0.85, 0.6, 0.75, c=PINE)],
        "straps": [L(2.8), R(3.1), R(2.5)],
        "buckles": [R(1.3), L(1.3), L(2.6)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (3, 3)], [(2, 2)]],
    },
    34: {
        "title": "a locker between two stacks; the middle buckles look right and leave a stack loose",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [crate(-0.9, 0.6, 0.5, c=RED), box(-0.9, 0.45, 0.35, on=0.5), locker(-0.15, 0.45, 1.75, c=BLUE),
                  crate(0.85, 0.6, 0.6, c=WOOD), bale(0.85, 0.5, 0.35, on=0.6)],
        "straps": [L(1.3), R(1.3), R(2.6)],
        "buckles": [R(3.1), L(3.0), R(2.7), L(2.5), R(3.6)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (3, 4)], [(1, 3), (3, 2)]],
    },
    35: {
        "title": "two pipes and a big tank on the trailer, four straps and one that does it all",
        "vehicle": "trailer",
        "cab": (0.15, 0.5, 0.55),
        "depth": 2.0,
        "cargo": [pipe(-0.9, 0.55), tank(0.0, 1.1, c=TEAL), pipe(0.9, 0.55, c=ORANGE)],
        "straps": [L(2.7), R(1.3), L(2.4), R(2.6)],
        "buckles": [R(2.9), L(1.3), L(2.7), R(2.3)],
        "solution": [(2, 2)],
        "decoys": [[(1, 1), (3, 4)], [(3, 4), (4, 2)]],
    },
    36: {
        "title": "four high anchors, two low buckles and two in between that hold nothing at the ends",
        "cab": (0.55, 0.3, 0.7),
        "cargo": [bale(-0.85, 0.6, 0.6), crate(-0.2, 0.6, 1.3, c=TEAL), box(0.45, 0.5, 0.9), barrel(0.95, 0.5, c=YELLOW)],
        "straps": [L(2.6), R(2.7), L(3.2), R(3.3)],
        "buckles": [R(1.3), L(1.3), R(2.3), L(2.2)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (2, 2)], [(1, 1), (4, 4)]],
    },
    37: {
        "title": "the long trailer fully loaded: a stack, a locker, a tank and a bale, four straps",
        "vehicle": "trailer",
        "cab": (0.25, 0.6, 0.35),
        "cargo": [crate(-0.9, 0.6, 0.5, c=PINE), box(-0.9, 0.45, 0.35, on=0.5, c=KRAFT), locker(-0.3, 0.45, 1.55, c=RED),
                  crate(0.25, 0.5, 1.1, c=TEAL), tank(0.85, 0.7, c=STEEL)],
        "straps": [L(1.3), R(1.3), L(2.6), R(2.7)],
        "buckles": [R(3.2), L(3.1), R(2.7), L(2.6), R(3.7)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (4, 4)], [(1, 1), (4, 4)], [(3, 3), (2, 2)]],
    },
    38: {
        "title": "two lockers side by side, stacks at the ends, anchors high and five buckles",
        "cab": (0.95, 0.5, 0.12),
        "cargo": [crate(-0.9, 0.6, 0.45, c=GREEN), box(-0.9, 0.45, 0.4, on=0.45), locker(-0.3, 0.45, 1.4, c=PURPLE),
                  locker(0.2, 0.45, 1.5, c=TEAL), crate(0.85, 0.6, 0.55, c=WOOD), box(0.85, 0.4, 0.3, on=0.55, c=KRAFT)],
        "straps": [L(3.25), R(3.0), L(2.7)],
        "buckles": [R(1.3), L(1.3), R(2.5), L(2.6), R(3.4)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (2, 2)], [(1, 1), (3, 3)]],
    },
    39: {
        "title": "lockers on the trailer with low buckles: strap each end down from the other side",
        "vehicle": "trailer",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [barrel(-0.9, 0.6, c=GREEN), locker(-0.3, 0.45, 1.3, c=ORANGE), locker(0.2, 0.45, 1.45, c=BLUE),
                  box(0.85, 0.6, 0.55), box(0.85, 0.45, 0.3, on=0.55, c=KRAFT)],
        "straps": [L(2.8), R(3.1), L(3.4), R(2.6)],
        "buckles": [R(1.3), L(1.3), R(2.65), L(2.3)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (2, 2)], [(1, 1), (4, 4)]],
    },
    40: {
        "title": "the full flatbed: six pieces, four straps, five buckles, two straps hold it",
        "cab": (0.75, 0.12, 0.12),
        "cargo": [crate(-0.9, 0.6, 0.5, c=PINE), barrel(-0.9, 0.4, on=0.5, c=ORANGE), locker(-0.3, 0.4, 1.6, c=GREEN),
                  crate(0.25, 0.5, 1.2, c=TEAL), box(0.25, 0.4, 0.35, on=1.2, c=KRAFT), bale(0.9, 0.6, 0.7)],
        "straps": [L(1.3), R(1.3), L(2.5), R(2.6)],
        "buckles": [R(3.2), L(3.1), R(2.5), L(2.6), R(3.8)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (4, 4)], [(1, 1), (4, 4)], [(3, 3), (2, 2)]],
    },
    41: {
        "title": "the last load: six pieces on the trailer, four high anchors and six buckles",
        "vehicle": "trailer",
        "cab": (0.2, 0.45, 0.85),
        "cargo": [bale(-0.9, 0.6, 0.5), box(-0.9, 0.45, 0.35, on=0.5), locker(-0.35, 0.45, 1.55, c=RED),
                  tank(0.25, 0.7, c=YELLOW), barrel(0.25, 0.5, on=0.7, c=BLUE), crate(0.92, 0.55, 0.8, c=WOOD)],
        "straps": [L(2.8), R(3.1), L(3.4), R(2.6)],
        "buckles": [R(1.3), L(1.3), R(2.7), L(2.5), R(3.6), L(3.6)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(3, 3), (2, 2)], [(1, 1), (4, 4)], [(3, 5), (4, 6)]],
    },
}
