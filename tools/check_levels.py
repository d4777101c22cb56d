#!/usr/bin/env python3
"""Plays every level headless and reports the outcome of the intended solution (--bot strap), of
no strapping (--bot idle) and of every decoy plan the level lists (a scripted drag per step).

Usage: python3 tools/check_levels.py BUILD_DIR [--fps N] [--window] [--jobs N] [--exhaustive | --robust] [LEVEL ...]
    --fps N        frames a second (headless: a fixed frame time of 1/N s; with --window: the cap)
    --window       play in a real window (offscreen through SDL, real time) instead of headless
    --exhaustive   play every plan instead: each clip to each free buckle or left free (no clip at
                   all is the idle run), and report per level the plans tried, the plans that win and
                   the cheapest winning plan (fewest straps); a level fails when a plan with fewer
                   straps than its solution wins, or when its solution loses
    --robust       replay the solution and every decoy under other seeds, with each clip let go a
                   few centimetres off its buckle's snap point and the drags begun a few frames
                   later (ROBUST_VARIANTS; the solution both by the bot and as a script): no
                   outcome may flip
    --jitter D     how far off the snap point --robust lets clips go (default DROP_JITTER)
Expected: strap Won, idle Lost, every decoy Lost, at any frame rate. A loss is shown with when the
first item touched the road (the trace's cargo_down): "Lost (braking, 6.27 s, Cargo1)" is the phase
of the drive (speed-up, cruise, braking), the seconds after the start press and the item.
The levels are the distinct level files of assets/scenes/build.json, each played as the level of
the first scene that uses it.
"""
import itertools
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


# The drive's phases, in seconds after the start press (the vehicle speeds up for 2 s, cruises for
# 3.5 s and brakes on the steps that begin after 5.5 s; the first is at about 5.52 s).
PHASES = ((2.0, "speed-up"), (5.5, "cruise"), (float("inf"), "braking"))


def when_lost(trace, level):
    """(phase, seconds after the start, item) of the first cargo touching the road in the level's
    drive, or None."""
    events = [json.loads(l) for l in open(trace) if '"level_state"' in l or '"cargo_down"' in l]
    start = next((e["t"] for e in events if e["event"] == "level_state" and e["level"] == level and e["state"] == "Driving"), None)
    down = next((e for e in events if e["event"] == "cargo_down" and start is not None and e["t"] >= start), None)
    if down is None:
        return None
    at = down["t"] - start
    return next(name for end, name in PHASES if at < end), at, down["item"]


def lost_text(loss):
    return "" if loss is None else " (%s, %.2f s, %s)" % loss


OPTIONS = {"fps": None, "window": False}

# (seed, drop offset x,y in DROP_JITTER, frames the first drag starts late) of each robustness
# replay: a hand lets a clip go a little off the snap point, the random draws differ, and the drags
# meet the physics steps at another phase (a 60 fps frame and a 0.02 s step line up every 0.1 s;
# in a long session a level starts at any of those phases).
DROP_JITTER = 0.05
ROBUST_VARIANTS = [(1, (1, 1), 1), (2, (-1, 1), 2), (3, (1, -1), 3), (4, (-1, -1), 4), (5, (0, 0), 5)]


# A scripted plan's drags: (seconds each drag takes, seconds from one drag's start to the next, seconds
# from the last drag's start to the start press). HASTY is a player who presses start while the
# ropes still move (the decoy runs of the level tests); CALM drags and waits as the bot does.
HASTY = (0.5, 1.0, 1.3)
CALM = (0.9, 1.2, 2.2)


def run(exe, level, mode, plan=None, extra=(), late=0, pace=HASTY):
    """The outcome of one play ("Won", "Lost" or "none")."""
    return play(exe, level, mode, plan, extra, late, pace)[0]


def play(exe, level, mode, plan=None, extra=(), late=0, pace=HASTY):
    """(outcome, when_lost()) of one play: the bot in `mode`, or `plan` as a scripted drag per step."""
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
    args += list(extra)
    if plan is None:
        args += ["--bot", mode]
    else:
        script = os.path.join(d, "s.jsonl")
        with open(script, "w") as f:
            over, gap, settle = pace
            t = 1.2 + late / 60.0
            for k, step in enumerate(plan):
                if k:
                    t += gap
                f.write(json.dumps({"t": round(t, 4), "drag": step["clip"], "to": step["buckle"], "over": over}) + "\n")
            f.write(json.dumps({"t": round(t + settle, 4), "press": "startButton"}) + "\n")
        args += ["--script", script]
    subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, env=env)
    return outcome(trace, level), when_lost(trace, level)


def level_files():
    """(level number, scene file) of every distinct level file in the build list, in order."""
    scenes = json.load(open(os.path.join(ROOT, "assets", "scenes", "build.json")))["scenes"]
    seen, out = set(), []
    for n, f in enumerate(scenes[1:-1], start=1):
        if f not in seen:
            seen.add(f)
            out.append((n, f))
    return out


def every_plan(scene):
    """Each clip to a different buckle or left free, clips fastened in their order."""
    clips = sorted({step["clip"] for plan in [scene["solution"]] + scene.get("decoys", []) for step in plan} |
                   {"Strap%d/Clip" % (i + 1) for i in range(strap_count(scene))})
    buckles = ["Buckle%d" % (i + 1) for i in range(buckle_count(scene))]
    for choice in itertools.product([None] + buckles, repeat=len(clips)):
        used = [b for b in choice if b]
        if len(used) != len(set(used)):
            continue
        yield [{"clip": c, "buckle": b} for c, b in zip(clips, choice) if b]


def parts(scene, container):
    """The children of the vehicle's part `container` ("Straps", "Buckles") in a level file."""
    car = scene["objects"][0]
    if "template" in car:
        return car.get("overrides", {}).get(container, {}).get("children", [])
    return next(c for c in car["children"] if c["name"] == container).get("children", [])


def strap_count(scene):
    return len(parts(scene, "Straps"))


def buckle_count(scene):
    return len(parts(scene, "Buckles"))


def plan_text(plan):
    if not plan:
        return "(none)"
    return " ".join("%s>%s" % (s["clip"].split("/")[0].replace("Strap", "S"), s["buckle"].replace("Buckle", "B")) for s in plan)


def exhaustive(exe, levels, workers):
    jobs = []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        for plan in every_plan(scene):
            jobs.append((n, scene, plan))
    with ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda j: (j, run(exe, j[0], "idle", j[2] or None)), jobs))
    bad = 0
    print("| level | plans tried | plans that win | cheapest winning plan | solution |")
    print("|---|---|---|---|---|")
    for n, f in levels:
        mine = [(plan, r) for (m, scene, plan), r in results if m == n]
        scene = next(s for (m, s, _), _r in results if m == n)
        wins = [plan for plan, r in mine if r == "Won"]
        cheapest = min(wins, key=len) if wins else None
        need = len(scene["solution"])
        solution_wins = any(sorted(map(json.dumps, p)) == sorted(map(json.dumps, scene["solution"])) for p in wins)
        flag = ""
        if not solution_wins:
            flag = "   <-- the solution loses"
        elif cheapest is not None and len(cheapest) < need:
            flag = "   <-- won with fewer straps than the solution"
        bad += bool(flag)
        print("| %d | %d | %d | %s | %s |%s" % (n, len(mine), len(wins), plan_text(cheapest) if cheapest is not None else "none",
                                              plan_text(scene["solution"]), flag))
    return bad


def robust(exe, levels, workers, jitter=DROP_JITTER):
    """Every level's solution and decoys under each of ROBUST_VARIANTS; returns the flipped runs."""
    jobs = []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        plans = [("strap", None), ("solution", scene["solution"])] + \
                [("decoy%d" % (i + 1), p) for i, p in enumerate(scene.get("decoys", []))]
        for seed, (dx, dy), late in ROBUST_VARIANTS:
            extra = ["--seed", str(seed), "--drop-offset", "%g,%g" % (dx * jitter, dy * jitter)]
            for mode, plan in plans:
                jobs.append((n, mode, plan, extra, late))
    with ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda j: (j, run(exe, j[0], "strap" if j[2] is None else "idle", j[2], j[3], j[4], CALM)), jobs))
    bad = 0
    for (n, mode, _, extra, late), result in results:
        want = "Won" if mode in ("strap", "solution") else "Lost"
        if result != want:
            bad += 1
            print("level %2d %-8s %s%s %s   <-- expected %s" % (n, mode, " ".join(extra), " late %d" % late if mode != "strap" else "",
                                                             result, want))
    print("%d replays (%d variants of %d plans), %d flipped" % (len(results), len(ROBUST_VARIANTS),
                                                               len(results) // len(ROBUST_VARIANTS), bad))
    return bad


def main():
    exe = os.path.join(sys.argv[1], "haulstrap")
    rest = sys.argv[2:]
    workers = 8
    exhaustive_mode = robust_mode = False
    jitter = DROP_JITTER
    levels = []
    while rest:
        a = rest.pop(0)
        if a == "--fps":
            OPTIONS["fps"] = int(rest.pop(0))
        elif a == "--window":
            OPTIONS["window"] = True
        elif a == "--exhaustive":
            exhaustive_mode = True
        elif a == "--robust":
            robust_mode = True
        elif a == "--jitter":
            jitter = float(rest.pop(0))
        elif a == "--jobs":
            workers = int(rest.pop(0))
        else:
            levels.append(int(a))
    files = level_files()
    levels = [(n, f) for n, f in files if not levels or n in levels]
    if exhaustive_mode:
        sys.exit(1 if exhaustive(exe, levels, workers) else 0)
    if robust_mode:
        sys.exit(1 if robust(exe, levels, workers, jitter) else 0)
    jobs = []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        jobs.append((n, "strap", None))
        jobs.append((n, "idle", None))
        for i, plan in enumerate(scene.get("decoys", [])):
            jobs.append((n, "decoy%d" % (i + 1), plan))
    with ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(lambda j: (j, play(exe, *j)), jobs))
    bad = 0
    for (n, mode, _), (result, loss) in results:
        want = "Won" if mode == "strap" else "Lost"
        flag = "" if result == want else "   <-- expected " + want
        bad += bool(flag)
        print("level %2d %-7s %s%s%s" % (n, mode, result, lost_text(loss) if result == "Lost" else "", flag))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
