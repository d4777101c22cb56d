#!/usr/bin/env python3
"""Regenerates the levels from tools/levels.py into a temporary folder and fails when a shipped scene,
vehicle template or the build list differs from what the generator writes (someone edited a
generated file, or changed the description without running tools/make_levels.py), when the
generator warns about a plan, or when the build list does not have the shape the game's scene
numbers assume (splash, LEVEL_SCENES level scenes, main)."""
import filecmp
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_levels  # noqa: E402


def main():
    problems = []
    with tempfile.TemporaryDirectory(prefix="haul-levels-") as out:
        run = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_levels.py"), "--out", out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            problems.append("make_levels.py failed:\n" + run.stdout + run.stderr)
        problems += [l for l in run.stdout.splitlines() if l.startswith("warning:")]
        for sub in ("scenes", "templates"):
            for name in sorted(os.listdir(os.path.join(out, sub))):
                shipped = os.path.join(ROOT, "assets", sub, name)
                if not os.path.exists(shipped):
                    problems.append("assets/%s/%s is missing (run tools/make_levels.py)" % (sub, name))
                elif not filecmp.cmp(shipped, os.path.join(out, sub, name), shallow=False):
                    problems.append("assets/%s/%s differs from what tools/make_levels.py writes" % (sub, name))
        generated = set(os.listdir(os.path.join(out, "scenes")))
        for name in sorted(os.listdir(os.path.join(ROOT, "assets", "scenes"))):
            if name.startswith("level") and name not in generated:
                problems.append("assets/scenes/%s is not described in tools/levels.py" % name)
    scenes = json.load(open(os.path.join(ROOT, "assets", "scenes", "build.json")))["scenes"]
    count = make_levels.level_scene_count()
    if len(scenes) != count + 2 or scenes[0] != "splash.json" or scenes[-1] != "main.json":
        problems.append("build.json must list splash.json, %d level scenes and main.json" % count)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
