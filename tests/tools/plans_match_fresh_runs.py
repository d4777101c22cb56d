#!/usr/bin/env python3
"""Plays every plan of a few levels both ways the level checker can: many plans in one game process
(haulstrap --plans, branching where the plans part and stopping once an outcome is certain) and each
plan in a fresh process of its own; fails when any plan ends differently (outcome, or the time and
item of the first landing of a loss).

Usage: python3 tests/tools/plans_match_fresh_runs.py BUILD_DIR [--jobs N]

The levels: the first of the build list, the first whose open front lets the load go only at
braking, and the level with the most straps among those of at most MAX_PLANS plans. Each is played
hasty and from the start, and calm with another seed, a drop offset and the drags a few frames late;
one plan is listed twice, so that two plans of one branch are reported apart.
"""
import argparse
import json
import os
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import check_levels  # noqa: E402

MAX_PLANS = 80
VARIANTS = [((), 0, check_levels.HASTY), (("--seed", "2", "--drop-offset", "0.05,-0.05"), 3, check_levels.CALM)]


def scene_of(f):
    with open(os.path.join(ROOT, "assets", "scenes", f)) as s:
        return json.load(s)


def chosen_levels():
    files = check_levels.level_files()
    scenes = {n: scene_of(f) for n, f in files}
    chosen = [files[0][0]]
    open_front = [n for n, s in scenes.items()
                  if s["objects"][0].get("overrides", {}).get("", {}).get("components", {}).get("CarController", {})
                  .get("holdStrappedAtBraking")]
    chosen += open_front[:1]
    small = [n for n, s in scenes.items() if len(list(check_levels.every_plan(s))) <= MAX_PLANS]
    chosen.append(max(small, key=lambda n: (check_levels.strap_count(scenes[n]), -n)))
    return [(n, scenes[n]) for n in dict.fromkeys(chosen)]


def near(a, b):
    if a is None or b is None:
        return a == b
    return a[0] == b[0] and a[2] == b[2] and abs(a[1] - b[1]) < 1e-6


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", metavar="BUILD_DIR")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    exe = os.path.join(args.build, "haulstrap")
    problems, compared, ends = [], 0, set()
    for level, scene in chosen_levels():
        plans = [p for p in check_levels.every_plan(scene) if p]  # the empty plan is the idle bot's
        plans.append(plans[len(plans) // 2])
        for extra, late, pace in VARIANTS:
            many = check_levels.play_many(exe, level, [(p, late, pace) for p in plans], extra)
            with ThreadPoolExecutor(args.jobs) as pool:
                fresh = list(pool.map(lambda p: check_levels.play(exe, level, "idle", p, extra, late, pace), plans))
            for plan, m, f in zip(plans, many, fresh):
                compared += 1
                if m[0] != f[0] or (f[0] == "Lost" and not near(m[1], f[1])):
                    problems.append("level %d %s %s late %d: one process says %s %s, a fresh process %s %s" % (
                        level, check_levels.plan_text(plan), " ".join(extra), late, m[0], m[1], f[0], f[1]))
            ends.update(r[0] for r in fresh)
    if not {"Won", "Lost"} <= ends:
        problems.append("the chosen plans should both win and lose (they ended only %s)" % sorted(ends))
    for p in problems:
        print(p)
    print("%d plays compared, %d problems" % (compared, len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
