#!/usr/bin/env python3
"""Copies the game's assets as the page packs them: JSON without its indentation (the same values),
no Python files and no icons (the page serves those itself), and the page's cut-down fonts.

  pack-assets.py ASSETS FONTS OUT STAMP

STAMP is touched only when something in OUT changed, so the program is linked again only then.
"""
import json
import os
import shutil
import sys


def packed(path):
    with open(path, "rb") as f:
        data = f.read()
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
        data = packed(source)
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
