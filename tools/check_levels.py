#!/usr/bin/env python3
"""Plays every level headless and reports the outcome of the intended solution (--bot strap), of
no strapping (--bot idle) and of every decoy plan the level lists (a scripted drag per step).

Usage: python3 tools/check_levels.py BUILD_DIR [options] [LEVEL ...]   (--help lists the options)
Expected: strap Won, idle Lost, every decoy Lost, at any frame rate. A loss is shown with when the
first item touched the road (the trace's cargo_down): "Lost (braking, 6.27 s, Cargo1)" is the phase
of the drive (speed-up, cruise, braking), the seconds after the start press and the item.
The levels are the distinct level files of assets/scenes/build.json, each played as the level of
the first scene that uses it.
Headless, the scripted plans of a level are played by one game process each few dozen plans
(haulstrap --plans: the plans share the frames before they part, and each stops once its outcome is
certain); --fresh plays every plan in a process of its own instead (the results are the same).
--exhaustive also reports the longest any strap was drawn in a plan's drive, as a multiple of its
rope (a plan over LONGEST_DRAWN fails its level); with --whole-drives, a lost plan is played on until
its level ends, so that figure covers every frame of the drive and not only those until the loss is
certain.
"""
import argparse
import itertools
import json
import math
import os
import shutil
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


OPTIONS = {"fps": None, "window": False, "fresh": False, "whole": False}

# No strap may be drawn longer than this many times its rope in any frame of a drive.
LONGEST_DRAWN = 1.1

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
    # The trace beside the data folder: the game refuses an output file inside it.
    args = [exe, "--data-dir", os.path.join(d, "data"), "--level", str(level), "--levels-played", "1", "--trace", trace,
            "--seconds", "40"]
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
            for action in plan_actions(plan, late, pace):
                f.write(json.dumps(action) + "\n")
        args += ["--script", script]
    try:
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300, env=env)
        return outcome(trace, level), when_lost(trace, level)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def plan_actions(plan, late=0, pace=HASTY):
    """The script actions of `plan`: a drag per step, then the start press."""
    over, gap, settle = pace
    t = 1.2 + late / 60.0
    out = []
    for k, step in enumerate(plan):
        if k:
            t += gap
        out.append({"t": round(t, 4), "drag": step["clip"], "to": step["buckle"], "over": over})
    out.append({"t": round(t + settle, 4), "press": "startButton"})
    return out


def loss_of(driving, down, item):
    at = down - driving
    return next(name for end, name in PHASES if at < end), at, item


def play_many(exe, level, runs, extra=()):
    """(outcome, when_lost(), longest drawn strap / its rope or None) of each of `runs` [(plan, late,
    pace)], scripted plans of one level in one game process (haulstrap --plans)."""
    d = tempfile.mkdtemp(prefix="haul-check-")
    try:
        plans = os.path.join(d, "plans.jsonl")
        with open(plans, "w") as f:
            for plan, late, pace in runs:
                f.write(json.dumps(plan_actions(plan, late, pace)) + "\n")
        args = [exe, "--headless", "--data-dir", d, "--level", str(level), "--levels-played", "1", "--seconds", "40",
                "--plans", plans]
        if OPTIONS["fps"]:
            args += ["--fps", str(OPTIONS["fps"])]
        if OPTIONS["whole"]:
            args.append("--whole-drives")
        args += list(extra)
        out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300 + 20 * len(runs), text=True)
        got = {}
        for line in out.stdout.splitlines():
            if not line.startswith('{"'):
                continue
            r = json.loads(line)
            loss = loss_of(r["driving"], r["down"], r["item"]) if "down" in r and "driving" in r else None
            got[r["plan"]] = (r["outcome"], loss, r.get("stretch"))
        # A plan the runner did not report (a branch that crashed) counts as "none": it neither wins nor loses.
        return [got.get(i, ("none", None, None)) for i in range(len(runs))]
    finally:
        shutil.rmtree(d, ignore_errors=True)


def play_all(exe, jobs, workers):
    """The (outcome, when_lost(), longest drawn strap / its rope) of each job (level, mode, plan, extra,
    late, pace), in order (the strap figure None where not measured: a play of its own): the
    scripted plans of a level and variant a few dozen to a game process, bot runs and the empty
    plan (played by the idle bot) in a process each; every plan in its own process with --fresh or
    --window."""
    single = OPTIONS["fresh"] or OPTIONS["window"]
    tasks, batches = [], {}
    for k, (level, mode, plan, extra, late, pace) in enumerate(jobs):
        if single or not plan:
            tasks.append(([k], lambda j=jobs[k]: [play(exe, j[0], j[1], j[2] or None, j[3], j[4], j[5]) + (None,)]))
        else:
            batches.setdefault((level, tuple(extra)), []).append(k)
    # Big enough to share the frames before the plans part, small enough to keep every worker busy.
    scripted = sum(len(v) for v in batches.values())
    size = max(8, math.ceil(scripted / (4 * workers))) if scripted else 1
    for (level, extra), ks in batches.items():
        for at in range(0, len(ks), size):
            part = ks[at:at + size]
            tasks.append((part, lambda level=level, extra=extra, part=part:
                          play_many(exe, level, [(jobs[k][2], jobs[k][4], jobs[k][5]) for k in part], extra)))
    tasks.sort(key=lambda t: -len(t[0]))  # the big batches first
    results = [None] * len(jobs)
    with ThreadPoolExecutor(workers) as pool:
        for (ks, _), got in zip(tasks, pool.map(lambda t: t[1](), tasks)):
            for k, r in zip(ks, got):
                results[k] = r
    return results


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


def step_texts(plan):
    """["S1>B2", ...]: each step of a plan, strap and buckle by number."""
    return ["%s>%s" % (s["clip"].split("/")[0].replace("Strap", "S"), s["buckle"].replace("Buckle", "B")) for s in plan]


def plan_text(plan):
    return " ".join(step_texts(plan)) if plan else "(none)"


def same_plan(a, b):
    return sorted(map(json.dumps, a)) == sorted(map(json.dumps, b))


def exhaustive(exe, levels, workers, as_json=False):
    """Every plan of every level; prints a table (or a JSON object per level) and returns the
    number of levels that fail."""
    scenes, jobs = {}, []
    for n, f in levels:
        scenes[n] = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        for plan in every_plan(scenes[n]):
            jobs.append((n, "idle", plan, (), 0, HASTY))
    results = play_all(exe, jobs, workers)
    bad = 0
    if not as_json:
        print("| level | plans tried | plans that win | cheapest winning plan | solution | longest drawn strap |")
        print("|---|---|---|---|---|---|")
    for n, f in levels:
        scene = scenes[n]
        mine = [(j[2], r[0]) for j, r in zip(jobs, results) if j[0] == n]
        wins = [plan for plan, r in mine if r == "Won"]
        # The longest drawn strap / its rope of each plan played by the plan runner.
        stretches = [(r[2], j[2]) for j, r in zip(jobs, results) if j[0] == n and r[2] is not None]
        longest = max(stretches, key=lambda s: s[0]) if stretches else None
        over = [plan for ratio, plan in stretches if ratio > LONGEST_DRAWN]
        cheapest = min(wins, key=len) if wins else None
        need = len(scene["solution"])
        par = scene.get("par")
        problem = None
        if not any(same_plan(p, scene["solution"]) for p in wins):
            problem = "the solution loses"
        elif cheapest is not None and len(cheapest) < need:
            problem = "won with fewer straps than the solution"
        elif isinstance(par, int) and cheapest is not None and len(cheapest) != par:
            problem = "par is %d, the cheapest winning plan has %d straps" % (par, len(cheapest))
        elif over:
            problem = "%d plans draw a strap longer than %g times its rope" % (len(over), LONGEST_DRAWN)
        bad += problem is not None
        if as_json:
            print(json.dumps({"level": n, "plans": len(mine), "winning": len(wins),
                              "cheapest": step_texts(cheapest) if cheapest is not None else None,
                              "par": par if isinstance(par, int) else need, "solution": step_texts(scene["solution"]),
                              "problem": problem, "longest_drawn": longest[0] if longest else None,
                              "longest_drawn_plan": step_texts(longest[1]) if longest else None,
                              "overstretched": [step_texts(p) for p in over]}))
        else:
            drawn = "%.3f (%s)" % (longest[0], plan_text(longest[1])) if longest else "-"
            if over:
                drawn += "; over %g: %s" % (LONGEST_DRAWN, ", ".join(plan_text(p) for p in over))
            print("| %d | %d | %d | %s | %s | %s |%s" % (n, len(mine), len(wins), plan_text(cheapest) if cheapest is not None else "none",
                                                       plan_text(scene["solution"]), drawn, "   <-- " + problem if problem else ""))
    return bad


def robust(exe, levels, workers, jitter=DROP_JITTER):
    """Every level's solution and decoys under each of ROBUST_VARIANTS; returns the flipped runs."""
    jobs, names = [], []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        plans = [("strap", None), ("solution", scene["solution"])] + \
                [("decoy%d" % (i + 1), p) for i, p in enumerate(scene.get("decoys", []))]
        for seed, (dx, dy), late in ROBUST_VARIANTS:
            extra = ("--seed", str(seed), "--drop-offset", "%g,%g" % (dx * jitter, dy * jitter))
            for name, plan in plans:
                jobs.append((n, "strap" if plan is None else "idle", plan, extra, late, CALM))
                names.append(name)
    results = play_all(exe, jobs, workers)
    bad = 0
    for (n, _, _, extra, late, _), name, (result, *_) in zip(jobs, names, results):
        want = "Won" if name in ("strap", "solution") else "Lost"
        if result != want:
            bad += 1
            print("level %2d %-8s %s%s %s   <-- expected %s" % (n, name, " ".join(extra), " late %d" % late if name != "strap" else "",
                                                             result, want))
    print("%d replays (%d variants of %d plans), %d flipped" % (len(results), len(ROBUST_VARIANTS),
                                                               len(results) // len(ROBUST_VARIANTS), bad))
    return bad


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="check_levels.py", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Plays every level headless and reports the outcome of the intended solution (--bot strap), of no "
                    "strapping (--bot idle) and of every decoy plan the level lists (a scripted drag per step).",
        epilog="Expected: strap Won, idle Lost, every decoy Lost, at any frame rate. A loss is shown with when the first "
               "item touched the road:\n\"Lost (braking, 6.27 s, Cargo1)\" is the phase of the drive (speed-up, cruise, "
               "braking), the seconds after the start press and the item.")
    parser.add_argument("build", metavar="BUILD_DIR", help="the build folder that holds haulstrap (build/release)")
    parser.add_argument("levels", metavar="LEVEL", type=int, nargs="*", help="only these levels (default: all)")
    parser.add_argument("--fps", type=int, metavar="N",
                        help="frames a second (headless: a fixed frame time of 1/N s; with --window: the cap)")
    parser.add_argument("--window", action="store_true",
                        help="play in a real window (offscreen through SDL, real time) instead of headless")
    parser.add_argument("--jobs", type=int, metavar="N", default=len(os.sched_getaffinity(0)),
                        help="game processes at once (default: the machine's cores, %(default)s here)")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--exhaustive", action="store_true",
                      help="play every plan instead: each clip to each free buckle or left free (no clip at all is the "
                           "idle run), and report per level the plans tried, the plans that win and the cheapest winning "
                           "plan (fewest straps); a level fails when a plan with fewer straps than its solution wins, when "
                           "its solution loses, or when its par differs from the cheapest win")
    mode.add_argument("--robust", action="store_true",
                      help="replay the solution and every decoy under other seeds, with each clip let go a few "
                           "centimetres off its buckle's snap point and the drags begun a few frames later (the solution "
                           "both by the bot and as a script): no outcome may flip")
    parser.add_argument("--jitter", type=float, metavar="D", default=DROP_JITTER,
                        help="how far off the snap point --robust lets clips go (default %(default)s)")
    parser.add_argument("--json", action="store_true",
                        help="with --exhaustive: one JSON object per level (level, plans, winning, cheapest, par, "
                             "solution, problem, longest_drawn, longest_drawn_plan, overstretched) instead of the table")
    parser.add_argument("--whole-drives", action="store_true",
                        help="with --exhaustive: play a lost plan on until its level ends instead of stopping once the "
                             "loss is certain, so that the longest drawn strap covers every frame of its drive (slower)")
    parser.add_argument("--fresh", action="store_true",
                        help="play every plan in a game process of its own (slower; the results are the same)")
    args = parser.parse_intermixed_args(argv)
    if args.json and not args.exhaustive:
        parser.error("--json goes with --exhaustive")
    if args.whole_drives and (not args.exhaustive or args.fresh or args.window):
        parser.error("--whole-drives goes with --exhaustive, played by the plan runner (not --fresh or --window)")
    if args.jobs < 1:
        parser.error("--jobs needs 1 or more")
    if args.fps is not None and not 1 <= args.fps <= 1000:
        parser.error("--fps is a frame rate from 1 to 1000")
    if not os.path.isfile(os.path.join(args.build, "haulstrap")):
        parser.error("%s holds no haulstrap (build it first: ./test or cmake --build)" % args.build)
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    exe = os.path.join(args.build, "haulstrap")
    OPTIONS.update(fps=args.fps, window=args.window, fresh=args.fresh, whole=args.whole_drives)
    files = level_files()
    levels = [(n, f) for n, f in files if not args.levels or n in args.levels]
    unknown = sorted(set(args.levels) - {n for n, _ in files})
    if unknown:
        sys.exit("check_levels.py: no level %s in the build list" % ", ".join(map(str, unknown)))
    if args.exhaustive:
        sys.exit(1 if exhaustive(exe, levels, args.jobs, args.json) else 0)
    if args.robust:
        sys.exit(1 if robust(exe, levels, args.jobs, args.jitter) else 0)
    jobs = []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        jobs.append((n, "strap", None, (), 0, HASTY))
        jobs.append((n, "idle", None, (), 0, HASTY))
        for i, plan in enumerate(scene.get("decoys", [])):
            jobs.append((n, "decoy%d" % (i + 1), plan, (), 0, HASTY))
    results = play_all(exe, jobs, args.jobs)
    bad = 0
    for (n, mode, *_), (result, loss, _stretch) in zip(jobs, results):
        want = "Won" if mode == "strap" else "Lost"
        flag = "" if result == want else "   <-- expected " + want
        bad += bool(flag)
        print("level %2d %-7s %s%s%s" % (n, mode, result, lost_text(loss) if result == "Lost" else "", flag))
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
