#!/usr/bin/env python3
"""Renders the lobby view of every distinct level of the build list in a phone-sized portrait window
under its own Xvfb, and tiles them six to a picture into docs/levels/ (levels-01-06.png, ...), so a
level designer can see at a glance whether every level reads: the load, the clips, the buckles, and
nothing under the on-screen controls.

Usage: python3 tools/contact_sheet.py BUILD_DIR [--out DIR] [--at SECONDS] [LEVEL ...]
    --out DIR      where the sheets go (default docs/levels)
    --at SECONDS   when the lobby is taken, in game seconds (default 1.0: the level is ready)
Needs Xvfb and the Python Imaging Library (Debian: xvfb, python3-pil).
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_levels import ROOT, level_files  # noqa: E402
import xvfb  # noqa: E402

try:
    from PIL import Image, ImageDraw
except ImportError:
    Image = ImageDraw = None

PER_SHEET = 6
COLUMNS = 3
TILE = (270, 480)     # half the window: 540 x 960, the portrait phone shape
LABEL = 22            # pixels of caption under each tile


def lobby(exe, display, level, at, folder):
    """A screenshot of level `level` at game second `at`, or None."""
    png = os.path.join(folder, "level%02d.png" % level)
    data = os.path.join(folder, "data%02d" % level)
    env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="x11")
    args = [exe, "--data-dir", data, "--level", str(level), "--levels-played", "1", "--screenshot", png,
            "--screenshot-at", str(at), "--seconds", str(at + 0.2), "--quality", "low"]
    subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    return png if os.path.exists(png) else None


def sheet(tiles, path):
    rows = (len(tiles) + COLUMNS - 1) // COLUMNS
    img = Image.new("RGB", (COLUMNS * TILE[0], rows * (TILE[1] + LABEL)), (24, 24, 28))
    draw = ImageDraw.Draw(img)
    for i, (level, png, title) in enumerate(tiles):
        x, y = (i % COLUMNS) * TILE[0], (i // COLUMNS) * (TILE[1] + LABEL)
        if png:
            with Image.open(png) as shot:
                img.paste(shot.convert("RGB").resize(TILE, Image.LANCZOS), (x, y))
        else:
            draw.text((x + 10, y + TILE[1] // 2), "no picture", fill=(255, 90, 90))
        draw.text((x + 6, y + TILE[1] + 5), ("%d  %s" % (level, title))[:44], fill=(235, 235, 235))
    img = img.quantize(colors=128, method=Image.MEDIANCUT)
    img.save(path, optimize=True)


def title_of(scene_file):
    import json
    text = json.load(open(os.path.join(ROOT, "assets", "scenes", scene_file))).get("_", "")
    # "Level 3: two drums ... (written by ...)"
    return text.split(": ", 1)[-1].split(" (written by")[0]


def main(argv):
    parser = argparse.ArgumentParser(prog="contact_sheet.py", description=__doc__.split("\n\n")[0].replace("\n", " "),
                                     epilog="Needs Xvfb and the Python Imaging Library (Debian: xvfb, python3-pil).")
    parser.add_argument("build", metavar="BUILD_DIR", help="the build folder that holds haulstrap")
    parser.add_argument("levels", metavar="LEVEL", type=int, nargs="*", help="only these levels (default: all)")
    parser.add_argument("--out", metavar="DIR", default=os.path.join(ROOT, "docs", "levels"),
                        help="where the sheets go (default docs/levels)")
    parser.add_argument("--at", metavar="SECONDS", type=float, default=1.0,
                        help="when the lobby is taken, in game seconds (default 1.0: the level is ready)")
    args = parser.parse_intermixed_args(argv)
    if Image is None:
        sys.exit("contact_sheet.py needs the Python Imaging Library (Debian: python3-pil; try /usr/bin/python3)")
    exe = os.path.join(args.build, "haulstrap")
    out, at, wanted = args.out, args.at, args.levels
    levels = [(n, f) for n, f in level_files() if not wanted or n in wanted]
    os.makedirs(out, exist_ok=True)
    with xvfb.display() as display:
        if not display:
            sys.exit("Xvfb did not start")
        with tempfile.TemporaryDirectory(prefix="haul-sheet-") as folder:
            tiles = [(n, lobby(exe, display, n, at, folder), title_of(f)) for n, f in levels]
            for k in range(0, len(tiles), PER_SHEET):
                group = tiles[k:k + PER_SHEET]
                path = os.path.join(out, "levels-%02d-%02d.png" % (group[0][0], group[-1][0]))
                sheet(group, path)
                missing = [n for n, png, _ in group if not png]
                print("wrote %s%s" % (os.path.relpath(path, ROOT), "  (no picture of %s)" % missing if missing else ""))


if __name__ == "__main__":
    main(sys.argv[1:])
