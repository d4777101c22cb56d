#!/usr/bin/env python3
"""Copies the game's assets as the page packs them: JSON without its indentation (the same values),
PNGs recompressed by optipng when it is installed (the same pixels in fewer bytes), no Python files
and no icons (the page serves those itself), and the page's cut-down fonts.

  pack-assets.py ASSETS FONTS OUT STAMP

STAMP is touched only when something in OUT changed, so the program is linked again only then.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile


def smaller_png(data, cache):
    """The PNG as optipng packs it, kept in `cache` under the original's hash (optipng is slow)."""
    key = os.path.join(cache, hashlib.sha256(data).hexdigest() + ".png")
    try:
        with open(key, "rb") as f:
            return f.read()
    except OSError:
        pass
    if not shutil.which("optipng"):
        return data
    os.makedirs(cache, exist_ok=True)
    with tempfile.TemporaryDirectory(dir=cache) as scratch:
        source, target = os.path.join(scratch, "in.png"), os.path.join(scratch, "out.png")
        with open(source, "wb") as f:
            f.write(data)
        done = subprocess.run(["optipng", "-quiet", "-o5", "-strip", "all", "-out", target, source],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if done.returncode != 0 or not os.path.exists(target):
            return data  # the game reports a broken PNG; the page carries it as it is
        with open(target, "rb") as f:
            better = f.read()
    better = better if len(better) < len(data) else data
    with open(key, "wb") as f:
        f.write(better)
    return better


def packed(path, cache):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".png"):
        return smaller_png(data, cache)
    if path.endswith(".json"):
        try:
            value = json.loads(data)
        except ValueError:
            return data  # the game reports it; the page carries it as it is
        return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode("utf-8")
    return data


def main():
    assets, fonts, out, stamp = sys.argv[1:5]
    wanted = {}
    for folder, dirs, files in os.walk(assets):
        rel = os.path.relpath(folder, assets)
        dirs[:] = [d for d in dirs if not (rel == "." and d == "icons") and d != "__pycache__"]
        for name in files:
            if not name.endswith(".py"):
                wanted[os.path.normpath(os.path.join(rel, name))] = os.path.join(folder, name)
    for name in ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf"):
        wanted[os.path.join("fonts", name)] = os.path.join(fonts, name)
    changed = not os.path.exists(stamp)
    for rel, source in wanted.items():
        target = os.path.join(out, rel)
        data = packed(source, os.path.join(os.path.dirname(os.path.abspath(stamp)), "png-cache"))
        try:
            with open(target, "rb") as f:
                if f.read() == data:
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
        changed = True
    for folder, dirs, files in os.walk(out, topdown=False):
        for name in files:
            rel = os.path.normpath(os.path.relpath(os.path.join(folder, name), out))
            if rel not in wanted:
                os.remove(os.path.join(folder, name))
                changed = True
    if changed:
        with open(stamp, "w") as f:
            f.write("packed\n")


if __name__ == "__main__":
    main()
