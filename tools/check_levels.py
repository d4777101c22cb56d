#!/usr/bin/env python3
"""Plays every level headless and reports the outcome of the intended solution (--bot strap), of
no strapping (--bot idle) and of every decoy plan the level lists (a scripted drag per step).

Usage: python3 tools/check_levels.py BUILD_DIR [--fps N] [--window] [--jobs N] [LEVEL ...]
    --fps N    frames a second (headless: a fixed frame time of 1/N s; with --window: the cap)
    --window   play in a real window (offscreen through SDL, real time) instead of headless
Expected: strap Won, idle Lost, every decoy Lost, at any frame rate.
"""
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def outcome(trace, level):
    states = [json.loads(l) for l in open(trace) if '"level_state"' in l]
    ends = [s["state"] for s in states if s["level"] == level and s["state"] in ("Won", "Lost")]
    return ends[0] if ends else "none"


OPTIONS = {"fps": None, "window": False}


def run(exe, level, mode, plan=None):
    d = tempfile.mkdtemp(prefix="haul-check-")
    trace = os.path.join(d, "t.jsonl")
    args = [exe, "--data-dir", d, "--level", str(level), "--levels-played", "1", "--trace", trace, "--seconds", "40"]
    env = dict(os.environ)
    if OPTIONS["window"]:
        env["SDL_VIDEODRIVER"] = "offscreen"
        env["ALSOFT_DRIVERS"] = "null"
    else:
        args.append("--headless")
    if OPTIONS["fps"]:
        args += ["--fps", str(OPTIONS["fps"])]
    if plan is None:
        args += ["--bot", mode]
    else:
        script = os.path.join(d, "s.jsonl")
        with open(script, "w") as f:
            t = 1.2
            for step in plan:
                f.write(json.dumps({"t": t, "drag": step["clip"], "to": step["buckle"], "over": 0.5}) + "\n")
                t += 1.0
            f.write(json.dumps({"t": t + 0.3, "press": "startButton"}) + "\n")
        args += ["--script", script]
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, env=env)
    return outcome(trace, level)


def main():
    exe = os.path.join(sys.argv[1], "haulstrap")
    rest = sys.argv[2:]
    workers = 8
    levels = []
    while rest:
        a = rest.pop(0)
        if a == "--fps":
            OPTIONS["fps"] = int(rest.pop(0))
        elif a == "--window":
            OPTIONS["window"] = True
        elif a == "--jobs":
            workers = int(rest.pop(0))
        else:
            levels.append(int(a))
    levels = levels or list(range(1, 11))
    jobs = []
    for n in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", "level%02d.json" % n)))
        jobs.append((n, "strap", None))
        jobs.append((n, "idle", None))
        for i, plan in enumerate(scene.get("decoys", [])):
            jobs.append((n, "decoy%d" % (i + 1), plan))
    with ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda j: (j, run(exe, *j)), jobs))
    bad = 0
    for (n, mode, _), result in results:
        want = "Won" if mode == "strap" else "Lost"
        flag = "" if result == want else "   <-- expected " + want
        bad += bool(flag)
        print("level %2d %-7s %s%s" % (n, mode, result, flag))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
