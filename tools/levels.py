"""Compact descriptions of levels 1-10; tools/make_levels.py turns them into scene files.

Cargo: shape crate|box|barrel|tank|bale|sphere, x (centre), size (w, h, d), optional
"on" (height it stands on above the deck), "back" (distance of its front face behind the first
row), colour, mass. Straps: side L|R of the anchor, anchor height y, rope length in bones.
Buckles: side and snap-point height. Heights are world y; the deck top is at 1.0.
"""

WOOD = (0.72, 0.5, 0.28)
CARDBOARD = (0.78, 0.6, 0.4)

LEVELS = {
    1: {
        "title": "one crate, one strap (tutorial)",
        "cab": (0.95, 0.95, 0.97),
        "cargo": [{"shape": "crate", "x": 0.0, "size": (1.1, 1.0, 1.1), "color": WOOD, "mass": 1.0}],
        "straps": [{"side": "L", "y": 1.45, "length": 12}],
        "buckles": [{"side": "R", "y": 1.45}],
        "solution": [(1, 1)],
    },
}
