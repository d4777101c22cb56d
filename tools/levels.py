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
snap-point height beside the deck, or D(x): a buckle on the deck at x, between two items.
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


def D(x, y=None):
    """A buckle on the deck at x, between two items: a strap fastened there holds only what lies
    between its anchor and the buckle. Its snap point is DECK_BUCKLE_Y high unless y says (on an
    open front, DECK_BUCKLE_OVER_STOP: on a post, above the stop bar that would hide it)."""
    return {"side": "L" if x < 0 else "R", "x": x, "y": DECK_BUCKLE_Y if y is None else y, "deck": True}


DECK_BUCKLE_Y = 1.25  # the deck's top is at 1.0; a clip on a deck buckle sits on the deck
DECK_BUCKLE_OVER_STOP = 1.5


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
        "title": "a buckle on the deck: the strap fastened there holds only what lies before it",
        "cab": (0.95, 0.45, 0.12),
        "cargo": [crate(-0.65, 0.9, 0.5, c=PINE), crate(0.85, 0.6, 0.9, c=TEAL)],
        "straps": [L(1.35), R(1.4)],
        "buckles": [D(0.25), L(2.8)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1)], [(2, 2)]],
    },
    5: {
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
    6: {
        "title": "three pieces, two deck buckles: each end needs its own strap, the locker a third",
        "cab": (0.15, 0.55, 0.6),
        "cargo": [crate(-0.95, 0.5, 0.5, c=RED), locker(0.0, 0.4, 1.5), box(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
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
        "title": "the deck buckle on the left holds the low crate; the right strap crosses over the rest",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [crate(-0.95, 0.5, 0.5, c=RED), crate(0.1, 0.6, 1.5, c=BLUE), box(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    10: {
        "title": "the trailer: a stack, a tall crate and a bale; the third strap comes from the right",
        "vehicle": "trailer",
        "cab": (0.25, 0.6, 0.35),
        "cargo": [crate(-0.95, 0.5, 0.3, c=PINE), box(-0.95, 0.4, 0.2, on=0.3, c=KRAFT), crate(0.0, 0.4, 1.5, c=TEAL), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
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
        "title": "the pickup: pipes, a locker and a box, a deck buckle each side of the locker",
        "vehicle": "pickup",
        "cab": (0.8, 0.15, 0.15),
        "cargo": [pipes(-0.95, 0.25, cols=2, rows=2), locker(0.0, 0.4, 1.5, c=PURPLE), box(0.95, 0.5, 0.5, c=KRAFT)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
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
        "title": "the pickup the other way round: the deck buckle on the right, the left strap over everything",
        "vehicle": "pickup",
        "cab": (0.95, 0.7, 0.1),
        "cargo": [bale(-0.95, 0.5, 0.5), crate(-0.1, 0.6, 1.5, c=TEAL), crate(0.95, 0.5, 0.5, c=WOOD)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    16: {
        "title": "a stack on the left, two crates high in the middle, a bale: three straps, two to the deck",
        "cab": (0.55, 0.3, 0.7),
        "cargo": [crate(-0.95, 0.5, 0.3, c=PINE), box(-0.95, 0.4, 0.2, on=0.3, c=KRAFT), crate(0.0, 0.4, 1.0, c=BLUE), crate(0.0, 0.4, 0.5, on=1.0, c=WOOD), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    17: {
        "title": "a crate, a tall stack and a box: the crate to the deck, the box held from its own side",
        "cab": (0.2, 0.5, 0.3),
        "cargo": [crate(-0.95, 0.5, 0.5, c=GREEN), crate(0.1, 0.6, 0.9, c=WOOD), box(0.1, 0.5, 0.6, on=0.9, c=KRAFT), box(0.95, 0.5, 0.5, c=KRAFT)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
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
        "title": "two deck buckles, and the third strap comes from the right",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [box(-0.95, 0.5, 0.5), crate(0.0, 0.4, 1.5, c=TEAL), crate(0.95, 0.5, 0.5, c=RED)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    20: {
        "title": "the trailer: the bale on the right goes to the deck buckle, the left strap over the rest",
        "vehicle": "trailer",
        "cab": (0.2, 0.4, 0.75),
        "cargo": [crate(-0.95, 0.5, 0.5, c=PINE), locker(-0.1, 0.6, 1.5, c=GREEN), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    21: {
        "title": "a tall locker between two low pieces: it tips unless a strap runs over its top",
        "cab": (0.35, 0.35, 0.4),
        "cargo": [crate(-0.9, 0.6, 0.7, c=RED), locker(0.0, 0.45, 1.7, c=TEAL), box(0.75, 0.9, 0.7)],
        "straps": [L(1.3), R(1.3), R(2.5)],
        "buckles": [R(3.0), L(2.9), R(2.2), L(2.1)],
        "solution": [(1, 1), (2, 2)],
        "decoys": [[(1, 1), (3, 4)], [(2, 2), (3, 4)]],
    },
    22: {
        "title": "the trailer: bales at both ends and a red locker between two deck buckles",
        "vehicle": "trailer",
        "cab": (0.85, 0.45, 0.15),
        "cargo": [bale(-0.95, 0.5, 0.5), locker(0.0, 0.4, 1.5, c=RED), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    23: {
        "title": "open front: pipes, a tall crate, a crate; braking throws the pipes unless their strap goes to the deck",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.9, 0.55, 0.2),
        "cargo": [pipes(-0.95, 0.25, cols=2, rows=2), crate(0.1, 0.6, 1.5, c=PINE), crate(0.95, 0.5, 0.5, c=GREEN)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45, DECK_BUCKLE_OVER_STOP), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    24: {
        "title": "the pickup: a crate, a stack of two crates, a box; the third strap from the right",
        "vehicle": "pickup",
        "cab": (0.2, 0.62, 0.45),
        "cargo": [crate(-0.95, 0.5, 0.5, c=GREEN), crate(0.0, 0.4, 1.0, c=BLUE), crate(0.0, 0.4, 0.5, on=1.0, c=WOOD), box(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    25: {
        "title": "a crate, a tall pine stack, a box that goes to the deck buckle",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [crate(-0.95, 0.5, 0.5, c=GREEN), crate(-0.1, 0.6, 0.9, c=PINE), box(-0.1, 0.5, 0.6, on=0.9, c=KRAFT), box(0.95, 0.5, 0.5)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    26: {
        "title": "a low buckle on the far side tempts the right strap, and the right end stays loose",
        "cab": (0.75, 0.12, 0.12),
        "cargo": [crate(-0.95, 0.5, 0.5, c=RED), crate(0.0, 0.4, 0.9, c=PINE), box(0.0, 0.4, 0.6, on=0.9, c=KRAFT), crate(0.95, 0.5, 0.5, c=BLUE)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5), L(1.4)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    27: {
        "title": "pipes on the right go to the deck buckle; the blue crate is held from its own side",
        "cab": (0.92, 0.92, 0.94),
        "cargo": [crate(-0.95, 0.5, 0.5, c=BLUE), crate(-0.1, 0.6, 1.5, c=TEAL), pipes(0.95, 0.25, cols=2, rows=2, c=ORANGE)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    28: {
        "title": "open front: pipes at both ends, a tall crate in the middle; braking throws whatever no strap holds",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.95, 0.62, 0.1),
        "cargo": [pipes(-0.95, 0.25, cols=2, rows=2), crate(0.0, 0.4, 1.5, c=PINE), pipes(0.95, 0.25, cols=2, rows=2, c=ORANGE)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45, DECK_BUCKLE_OVER_STOP), D(0.45, DECK_BUCKLE_OVER_STOP), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    29: {
        "title": "a bale, a locker and a box: the bale to the deck, the right strap over the top",
        "cab": (0.35, 0.35, 0.4),
        "cargo": [bale(-0.95, 0.5, 0.5), locker(0.1, 0.6, 1.5, c=ORANGE), box(0.95, 0.5, 0.5, c=KRAFT)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    30: {
        "title": "two deck buckles and two high ones each side: three straps",
        "cab": (0.2, 0.5, 0.3),
        "cargo": [box(-0.95, 0.5, 0.5), locker(0.0, 0.4, 1.5, c=PURPLE), crate(0.95, 0.5, 0.5, c=WOOD)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    31: {
        "title": "the pickup: a box, a tall crate, a crate that goes to the deck buckle",
        "vehicle": "pickup",
        "cab": (0.16, 0.5, 0.56),
        "cargo": [box(-0.95, 0.5, 0.5), crate(-0.1, 0.6, 1.5, c=TEAL), crate(0.95, 0.5, 0.5, c=BLUE)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    32: {
        "title": "the trailer: a crate, a blue stack, a box; a spare low buckle on the left",
        "vehicle": "trailer",
        "cab": (0.2, 0.45, 0.85),
        "cargo": [crate(-0.95, 0.5, 0.5, c=GREEN), crate(0.0, 0.4, 1.0, c=BLUE), crate(0.0, 0.4, 0.5, on=1.0, c=WOOD), box(0.95, 0.5, 0.5, c=KRAFT)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5), L(1.4)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    33: {
        "title": "a stack on the left goes to the deck buckle, a bale on the right is held from its side",
        "cab": (0.95, 0.8, 0.2),
        "cargo": [crate(-0.95, 0.5, 0.3, c=PINE), box(-0.95, 0.4, 0.2, on=0.3, c=KRAFT), crate(0.1, 0.6, 1.5, c=BLUE), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    34: {
        "title": "the pickup: bales at both ends, a locker between them",
        "vehicle": "pickup",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [bale(-0.95, 0.5, 0.5), locker(0.0, 0.4, 1.5), bale(0.95, 0.5, 0.5)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    35: {
        "title": "open front: a crate, a locker, pipes to the deck buckle; braking throws what no strap holds",
        "vehicle": "trailer", "openFront": True, "cabGap": 2.2, "deckBack": -2.0,
        "cab": (0.15, 0.5, 0.55),
        "cargo": [crate(-0.95, 0.5, 0.5, c=ORANGE), locker(-0.1, 0.6, 1.5, c=BLUE), pipes(0.95, 0.25, cols=2, rows=2, c=ORANGE)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45, DECK_BUCKLE_OVER_STOP), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    36: {
        "title": "a crate, a pine stack and pipes: three straps, two of them to the deck",
        "cab": (0.55, 0.3, 0.7),
        "cargo": [crate(-0.95, 0.5, 0.5, c=RED), crate(0.0, 0.4, 0.9, c=PINE), box(0.0, 0.4, 0.6, on=0.9, c=KRAFT), pipes(0.95, 0.25, cols=2, rows=2, c=ORANGE)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    37: {
        "title": "the trailer: a crate to the deck buckle, a tall stack, a blue crate",
        "vehicle": "trailer",
        "cab": (0.25, 0.6, 0.35),
        "cargo": [crate(-0.95, 0.5, 0.5, c=RED), crate(0.1, 0.6, 1.0, c=TEAL), box(0.1, 0.5, 0.5, on=1.0), crate(0.95, 0.5, 0.5, c=BLUE)],
        "straps": [L(1.95), R(1.35)],
        "buckles": [D(-0.45), R(2.6), L(2.6)],
        "solution": [(1, 1), (2, 3)],
        "decoys": [[(1, 1)], [(2, 3)]],
    },
    38: {
        "title": "two lockers' worth of height in the middle, low pieces at the ends, five buckles",
        "cab": (0.95, 0.5, 0.12),
        "cargo": [crate(-0.95, 0.5, 0.3, c=PINE), box(-0.95, 0.4, 0.2, on=0.3, c=KRAFT), locker(0.0, 0.4, 1.5, c=PURPLE), crate(0.95, 0.5, 0.5, c=WOOD)],
        "straps": [L(1.95), R(1.95), R(2.7)],
        "buckles": [D(-0.45), D(0.45), L(2.5), R(2.5), R(1.4)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    39: {
        "title": "the pickup: a bale held from its side, a locker, a box to the deck buckle",
        "vehicle": "pickup",
        "cab": (0.9, 0.9, 0.92),
        "cargo": [bale(-0.95, 0.5, 0.5), locker(-0.1, 0.6, 1.5, c=PURPLE), box(0.95, 0.5, 0.5, c=KRAFT)],
        "straps": [L(1.35), R(1.95)],
        "buckles": [D(0.45), R(2.6), L(2.6)],
        "solution": [(1, 2), (2, 1)],
        "decoys": [[(2, 1)], [(1, 2)]],
    },
    40: {
        "title": "the full flatbed: a stack, a tall stack, pipes, and five buckles",
        "cab": (0.75, 0.12, 0.12),
        "cargo": [crate(-0.95, 0.5, 0.3, c=PINE), box(-0.95, 0.4, 0.2, on=0.3, c=KRAFT), crate(0.0, 0.4, 1.0, c=BLUE), crate(0.0, 0.4, 0.5, on=1.0, c=WOOD), pipes(0.95, 0.25, cols=2, rows=2, c=ORANGE)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5), L(1.4)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
    41: {
        "title": "the last load on the trailer: six buckles, three straps",
        "vehicle": "trailer",
        "cab": (0.2, 0.45, 0.85),
        "cargo": [pipes(-0.95, 0.25, cols=2, rows=2), crate(0.0, 0.4, 0.9, c=PINE), box(0.0, 0.4, 0.6, on=0.9, c=KRAFT), crate(0.95, 0.5, 0.5, c=BLUE)],
        "straps": [L(1.95), R(1.95), L(2.7)],
        "buckles": [D(-0.45), D(0.45), R(2.5), L(2.5), L(1.4), R(3.6)],
        "solution": [(1, 1), (2, 2), (3, 3)],
        "decoys": [[(1, 1), (2, 2)], [(2, 2), (3, 3)], [(1, 1), (3, 3)]],
    },
}


if __name__ == "__main__":
    import argparse

    parser = argparse.ArgumentParser(
        description="The level descriptions (a module that tools/make_levels.py reads). Run on its own it "
        "lists each level's number, vehicle, straps, buckles and title.")
    parser.parse_args()
    for number in sorted(LEVELS):
        level = LEVELS[number]
        print("%2d  %-8s  %d straps, %d buckles  %s" % (number, level.get("vehicle", "flatbed"), len(level["straps"]),
                                                     len(level["buckles"]), level.get("title", "")))
