#!/usr/bin/env python3
"""Plays every losing plan of every level and writes down why it loses: the item the trace's
loss_cause names, the phase of the drive, whether a strap ran over the item, and the fail card's
sentence.

Usage: python3 tools/loss_causes.py BUILD_DIR [--jobs N] [--out FILE] [LEVEL ...]   (--help)
The plans are the ones check_levels.py --exhaustive tries (each clip to each free buckle or left
free; no clip at all is the idle run), each played headless in a game process of its own with
--trace, at the pace of the level tests. Plans that win are counted and left out of the table.
"""
import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_levels  # noqa: E402  (the level list, the plan enumeration and the script pace)

ROOT = check_levels.ROOT


def play(exe, level, plan):
    """(outcome, loss_cause event or None) of one plan played in a fresh headless process."""
    d = tempfile.mkdtemp(prefix="haul-loss-")
    trace = os.path.join(d, "t.jsonl")
    args = [exe, "--headless", "--data-dir", os.path.join(d, "data"), "--level", str(level), "--levels-played", "1",
            "--trace", trace, "--seconds", "40"]
    if plan:
        script = os.path.join(d, "s.jsonl")
        with open(script, "w") as f:
            for action in check_levels.plan_actions(plan, 0, check_levels.HASTY):
                f.write(json.dumps(action) + "\n")
        args += ["--script", script]
    else:
        args += ["--bot", "idle"]
    try:
        subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        if not os.path.exists(trace):
            return "none", None
        result = check_levels.outcome(trace, level)
        cause = None
        for line in open(trace):
            if '"loss_cause"' in line:
                cause = json.loads(line)
                break
        return result, cause
    finally:
        shutil.rmtree(d, ignore_errors=True)


def plan_name(plan):
    return check_levels.plan_text(plan) if plan else "idle"


def write_table(out, levels, plays):
    """The markdown: per level the losing plans grouped by what the card says, then totals."""
    lines = ["# Why each losing plan loses", "",
             "Every plan of every level (each clip to each free buckle or left free, as the level checker's exhaustive "
             "run tries them), each played headless in a game process of its own at the pace of the level tests (a drag "
             "a second, start 1.3 s after the last drag), made with `tools/loss_causes.py`. For each plan that loses: "
             "the item the game marks, the phase of the drive it came loose in, whether a strap ran over it (*held*), "
             "and the sentence on the fail card. Plans that share all four are one line.", ""]
    total = collections.Counter()
    phases, held, sentences = collections.Counter(), collections.Counter(), collections.Counter()
    odd = []
    body = []
    for n, f in levels:
        mine = [(plan, r, c) for (level, plan), (r, c) in plays if level == n]
        wins = sum(1 for _, r, _ in mine if r == "Won")
        lost = [(plan, c) for plan, r, c in mine if r == "Lost"]
        other = [(plan, r) for plan, r, _ in mine if r not in ("Won", "Lost")]
        total["plans"] += len(mine)
        total["wins"] += wins
        total["losses"] += len(lost)
        body += ["## Level %d (`%s`): %d plans, %d win, %d lose" % (n, f, len(mine), wins, len(lost)), "",
                 "| plans | item | phase | held | card |", "|---|---|---|---|---|"]
        groups = collections.OrderedDict()
        for plan, c in lost:
            if c is None:
                odd.append("level %d, %s: lost with no loss_cause in the trace" % (n, plan_name(plan)))
                key = ("-", "-", "-", "(no loss_cause traced)")
            else:
                card = " ".join(c["card"].split())  # the card breaks its lines; one line in the table
                key = (c["item"], c["phase"], "yes" if c["held"] else "no", card)
                phases[c["phase"]] += 1
                held[bool(c["held"])] += 1
                sentences[card] += 1
            groups.setdefault(key, []).append(plan_name(plan))
        for key, names in sorted(groups.items(), key=lambda kv: -len(kv[1])):
            shown = ", ".join(names) if len(names) <= 6 else "%d plans: %s, ..." % (len(names), ", ".join(names[:4]))
            body.append("| %s | %s | %s | %s | %s |" % ((shown,) + key))
        for plan, r in other:
            odd.append("level %d, %s: ended %s" % (n, plan_name(plan), r))
        body.append("")
    lines += ["## Totals", "",
              "| | |", "|---|---|",
              "| levels | %d |" % len(levels),
              "| plans played | %d |" % total["plans"],
              "| plans that win | %d |" % total["wins"],
              "| plans that lose | %d |" % total["losses"],
              "| losses by phase | %s |" % ", ".join("%s %d" % kv for kv in sorted(phases.items())),
              "| losses where a strap ran over the item (held true / false) | %d / %d |" % (held[True], held[False]),
              "| distinct card sentences | %d |" % len(sentences), ""]
    if odd:
        lines += ["Runs that did not end as a plain loss or win:", ""] + ["- " + o for o in odd] + [""]
    lines += ["Sentences, most used first:", "", "| losses | card |", "|---|---|"]
    lines += ["| %d | %s |" % (k, s) for s, k in sentences.most_common()] + [""]
    with open(out, "w") as fh:
        fh.write("\n".join(lines + body))
    return total, odd


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="loss_causes.py",
        description="Plays every plan of every level (each clip to each free buckle or left free) headless, each in a "
                    "game process of its own with --trace, and writes a table of why each losing plan loses: the "
                    "loss_cause item, the drive's phase, whether a strap ran over it and the fail card's sentence.")
    parser.add_argument("build", metavar="BUILD_DIR", help="the build folder that holds haulstrap (build/release)")
    parser.add_argument("levels", metavar="LEVEL", type=int, nargs="*", help="only these levels (default: all)")
    parser.add_argument("--jobs", type=int, metavar="N", default=4, help="game processes at once (default %(default)s)")
    parser.add_argument("--out", metavar="FILE", default=os.path.join(ROOT, "docs", "loss-causes.md"),
                        help="the markdown file to write (default docs/loss-causes.md)")
    args = parser.parse_intermixed_args(sys.argv[1:] if argv is None else argv)
    if args.jobs < 1:
        parser.error("--jobs needs 1 or more")
    exe = os.path.join(args.build, "haulstrap")
    if not os.path.isfile(exe):
        parser.error("%s holds no haulstrap (build it first)" % args.build)
    files = check_levels.level_files()
    unknown = sorted(set(args.levels) - {n for n, _ in files})
    if unknown:
        parser.error("no level %s in the build list" % ", ".join(map(str, unknown)))
    levels = [(n, f) for n, f in files if not args.levels or n in args.levels]
    jobs = []
    for n, f in levels:
        scene = json.load(open(os.path.join(ROOT, "assets", "scenes", f)))
        jobs += [(n, plan) for plan in check_levels.every_plan(scene)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: play(exe, j[0], j[1]), jobs))
    total, odd = write_table(args.out, levels, list(zip(jobs, results)))
    print("%d plans, %d win, %d lose; written to %s" % (total["plans"], total["wins"], total["losses"], args.out))
    for o in odd:
        print(o)
    return 1 if odd else 0


if __name__ == "__main__":
    sys.exit(main())
