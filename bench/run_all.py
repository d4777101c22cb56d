#!/usr/bin/env python3
"""Runs every benchmark of the game once and prints one table of what they measured.

Usage: python3 bench/run_all.py BUILD_DIR [--suite] [--page]   (./benchmark builds first and calls this;
--page: the browser build's rows alone)

Rows: the engine's physics step against the same world stepped by plain Bullet; the headless
real-time factor of a ten-level bot run; the engine frame with 100 / 1,000 / 10,000 idle objects;
cold start to level 1 Ready, headless and in a window, beyond the game's own fixed waits; window
frame times (median, 99th percentile) per graphics quality tier; the level checker's plans a second
on one core and its exhaustive check of every level on all cores; the test suite's time (the last
./test, or a run of CTest here with --suite); the browser build's first-visit bytes, load to Ready
cold and warm, and frame times on a phone's screen (skipped when emscripten or chromium is missing). Nothing here passes or fails: the aims are printed
beside the figures for the reader.
"""
import argparse
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools"))
import xvfb  # noqa: E402

ROUNDS = 3  # process-level figures are the median of this many runs


def bench_json(exe, *args, env=None):
    out = subprocess.run([exe, "--benchmark_format=json", *args], capture_output=True, text=True, env=env, timeout=900)
    if out.returncode != 0:
        raise RuntimeError(f"{os.path.basename(exe)} failed: {out.stderr[-400:]}")
    return json.loads(out.stdout)["benchmarks"]


def trace_lines(path):
    try:
        with open(path) as f:
            return [json.loads(l) for l in f if l.strip().endswith("}")]
    except (OSError, json.JSONDecodeError):
        return []


def ready_time(exe, extra, env):
    """Seconds from process start to level 1 Ready (watched from outside), and the game time then."""
    d = tempfile.mkdtemp(prefix="haul-bench-")
    trace = os.path.join(d, "t.jsonl")
    t0 = time.monotonic()
    proc = subprocess.Popen([exe, *extra, "--data-dir", os.path.join(d, "data"), "--level", "1", "--seconds", "30",
                             "--trace", trace],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    found = None
    while found is None and proc.poll() is None and time.monotonic() - t0 < 60:
        for e in trace_lines(trace):
            if e.get("event") == "level_state" and e.get("state") == "Ready":
                found = (time.monotonic() - t0, e["t"])
                break
        else:
            time.sleep(0.001)
    proc.terminate()
    proc.wait()
    shutil.rmtree(d, ignore_errors=True)
    return found


def bot_run(exe):
    """Ten levels played by the built-in player, headless: (simulated seconds, wall seconds, wins)."""
    d = tempfile.mkdtemp(prefix="haul-bench-")
    trace = os.path.join(d, "t.jsonl")
    t0 = time.monotonic()
    subprocess.run([exe, "--headless", "--data-dir", os.path.join(d, "data"), "--level", "1", "--bot", "strap", "--levels-played", "10",
                    "--trace", trace], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    wall = time.monotonic() - t0
    lines = trace_lines(trace)
    shutil.rmtree(d, ignore_errors=True)
    wins = sum(1 for e in lines if e.get("event") == "level_state" and e.get("state") == "Won")
    return (lines[-1]["t"] if lines else 0), wall, wins


ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHECKER = os.path.join(ROOT, "tools", "check_levels.py")
# The per-core figure plays levels from the first on, as many as fit in this many plans, on one job.
CHECKER_PLANS = 400


def checker_levels():
    import check_levels
    chosen, plans = [], 0
    for n, f in check_levels.level_files():
        with open(os.path.join(ROOT, "assets", "scenes", f)) as s:
            count = sum(1 for _ in check_levels.every_plan(json.load(s)))
        if plans + count <= CHECKER_PLANS:
            chosen.append(str(n))
            plans += count
    return chosen


def checker_run(build, jobs, levels):
    """(plans, wall seconds, CPU seconds of the game processes) of an exhaustive check."""
    before = os.times()
    t0 = time.monotonic()
    out = subprocess.run([sys.executable, CHECKER, build, "--exhaustive", "--json", "--jobs", str(jobs), *levels],
                         capture_output=True, text=True, timeout=3600)
    wall = time.monotonic() - t0
    after = os.times()
    plans = sum(json.loads(l)["plans"] for l in out.stdout.splitlines() if l.startswith("{"))
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return plans, wall, cpu


def suite_row(build, run):
    """The test suite's wall time: a CTest run here (run), or the last ./test's record."""
    if run:
        t0 = time.monotonic()
        done = subprocess.run(["ctest", "--test-dir", build, "-j", str(os.cpu_count() or 1), "-LE", "browser"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall = time.monotonic() - t0
        return ("test suite (CTest, built tree, all cores)", f"{wall:.0f} s  ({'green' if done.returncode == 0 else 'FAILED'})",
                "<= 240 s")
    records = sorted(glob.glob(os.path.join(ROOT, "build", "*", "ctest-wall.json")), key=os.path.getmtime)
    if not records:
        return ("test suite (CTest, built tree, all cores)", "no ./test run recorded (run ./test, or --suite)", "<= 240 s")
    with open(records[-1]) as f:
        r = json.load(f)
    when = time.strftime("%Y-%m-%d %H:%M", time.localtime(os.path.getmtime(records[-1])))
    return ("test suite (CTest, built tree, all cores)",
            f"{r['seconds']:.0f} s  (last ./test, {r['preset']} build, {r['cores']} cores, {'green' if r['status'] == 0 else 'FAILED'}, {when})",
            "<= 240 s")


PAGE_BENCH = os.path.join(ROOT, "browser", "page-bench.mjs")
PAGE_ROWS = [("page first visit, gzip (every file a gzip-only server sends)", "<= 850 KiB"),
             ("page first visit, brotli (as Chromium fetched it from ./web's server)", "<= 850 KiB gzipped"),
             ("page load to level 1 Ready, cold, 390x844 3x", "<= 1.0 s"),
             ("page load to level 1 Ready, warm (service worker), 390x844 3x", "<= 0.6 s beyond the fixed waits"),
             ("page frame 390x844 3x, low tier, SwiftShader", "p99 <= 33 ms")]


def page_rows():
    """The browser build's figures in headless Chromium (browser/page-bench.mjs), build/web built first."""
    def skipped(why):
        return [(what, f"skipped: {why}", aim) for what, aim in PAGE_ROWS]
    for tool, package in (("emcc", "emscripten"), ("chromium", "chromium"), ("node", "nodejs")):
        if not shutil.which(tool):
            return skipped(f"{tool} is not installed (./web installs {package})")
    toolchain = os.path.join(ROOT, "browser", "toolchain.sh")
    env = dict(os.environ, HAUL_ROOT=ROOT)
    if subprocess.run(["bash", "-c", f'source "{toolchain}" && haul_web_ready'], env=env).returncode != 0:
        return skipped("SDL2 and Bullet for the browser are not built (./web builds them)")
    built = subprocess.run(["bash", "-c", f'source "{toolchain}" && haul_web_build_game'], env=env, capture_output=True, text=True)
    if built.returncode != 0:
        return skipped("the browser build failed: " + (built.stdout + built.stderr).strip().splitlines()[-1])
    out = subprocess.run(["node", "--experimental-websocket", PAGE_BENCH, "--web", os.path.join(ROOT, "build", "web"),
                          "--rounds", str(ROUNDS)], capture_output=True, text=True, timeout=1800)
    try:
        r = json.loads(out.stdout.strip().splitlines()[-1])
    except (IndexError, json.JSONDecodeError):
        return skipped("page-bench.mjs printed no figures: " + out.stderr.strip()[-300:])
    if "error" in r and "frames" not in r:
        return skipped("page-bench.mjs: " + r["error"].splitlines()[0])
    big = sorted(r["files"], key=lambda f: -f["gzip"])[:3]
    per_file = ", ".join(f"{os.path.basename(f['path']).split('.')[-1]} {f['gzip'] / 1024:.0f}" for f in big)
    fixed = r["fixedWaitSeconds"]
    rows = [(PAGE_ROWS[0][0], f"{r['gzipBytes'] / 1024:.0f} KiB  ({r['gzipBytes']:,} B; {per_file} KiB)", PAGE_ROWS[0][1]),
            (PAGE_ROWS[1][0], f"{r['brotliBytes'] / 1024:.0f} KiB  ({r['brotliBytes']:,} B; repeat visit {r['repeatBytes']:,} B)",
             PAGE_ROWS[1][1])]
    # The fixed waits: the game's clock at Ready when every frame is 1/60 s (the built-in player's).
    low, high = r["coldRange"]
    total = r["coldSeconds"]
    rows.append((PAGE_ROWS[2][0], f"{total:.2f} s  ({low:.2f}-{high:.2f}; {total - fixed:.2f} s beyond the game's fixed waits of {fixed:.2f} s)",
                 PAGE_ROWS[2][1]))
    low, high = r["warmRange"]
    total = r["warmSeconds"]
    rows.append((PAGE_ROWS[3][0], f"{total - fixed:.2f} s beyond the game's fixed waits of {fixed:.2f} s  ({total:.2f} s in all, {low:.2f}-{high:.2f})",
                 PAGE_ROWS[3][1]))
    f = r.get("frames")
    rows.append((PAGE_ROWS[4][0], f"median {f['median']:.1f} ms, p99 {f['p99']:.1f} ms  ({f['frames']} frames at {f['pixels']})"
                 if f else "error: " + r.get("error", "no frames"), PAGE_ROWS[4][1]))
    return rows


def main():
    parser = argparse.ArgumentParser(description="Runs every benchmark of the game once and prints one table of what they measured.")
    parser.add_argument("build", metavar="BUILD_DIR", nargs="?", default="build/release", help="the built tree (default %(default)s)")
    parser.add_argument("--suite", action="store_true", help="run the test suite here for its row (minutes; the default "
                        "reports the last ./test)")
    parser.add_argument("--page", action="store_true", help="only the browser build's rows (no native build needed)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, metavar="N",
                        help="jobs of the level checker's exhaustive row (default: the machine's cores, %(default)s here)")
    args = parser.parse_args()
    if args.page:
        print_table(page_rows())
        return
    build = args.build
    exe = os.path.join(build, "haulstrap")
    benches = os.path.join(build, "bench")
    rows = []  # (what, figure, aim)

    # Physics: both worlds stepped in turn in one program.
    runs = bench_json(os.path.join(benches, "physics_step"), "--benchmark_filter=EngineOverRawRatio")
    per = [b for b in runs if b.get("run_type") == "iteration"]
    ratio = statistics.median(b["ratio"] for b in per)
    eng = statistics.median(b["engine_us_per_step"] for b in per)
    raw = statistics.median(b["bullet_us_per_step"] for b in per)
    contacts = statistics.median(b["engine_contacts_per_step"] for b in per), statistics.median(b["bullet_contacts_per_step"] for b in per)
    rows.append(("physics step, engine / raw Bullet", f"{ratio:.3f}x  ({eng:.0f} / {raw:.0f} us, {contacts[0]:.0f} / {contacts[1]:.0f} contact points)",
                 "<= 1.05x"))

    # Headless bot run.
    results = [bot_run(exe) for _ in range(ROUNDS)]
    sim, wall, wins = results[0][0], statistics.median(r[1] for r in results), min(r[2] for r in results)
    rows.append(("headless 10-level bot run, real-time factor", f"{sim / wall:.0f}x  ({sim:.1f} s in {wall:.2f} s, {wins}/10 won)",
                 ">= 200x"))

    # Idle objects.
    idle = {int(b["name"].split("/")[1]): b["real_time"] for b in bench_json(os.path.join(benches, "idle_objects"))}
    base = idle.get(100, 0)
    for n in sorted(idle):
        rows.append((f"engine frame, {n:,} idle objects", f"{idle[n]:.2f} us  ({idle[n] / base:.2f}x of 100)" if base else "-",
                     "flat"))

    # A save of a 1,000,000-key preference file: how long the main thread is held.
    prefs = {b["name"]: b for b in bench_json(os.path.join(benches, "preference_store"),
                                             "--benchmark_filter=BM_Save/1000000|BM_MainThreadPauseOfABackgroundSave/1000000")}
    waited = next((b["real_time"] for n, b in prefs.items() if n.startswith("BM_Save/")), 0)
    pause = next((b.get("longest_pause_ms", 0) for n, b in prefs.items() if n.startswith("BM_MainThreadPause")), 0)
    rows.append(("1M-key preference save, longest main-thread pause", f"{pause:.3f} ms  (waiting for the write: {waited:.0f} ms)",
                 "well under a frame"))

    # Cold start.
    headless_env = dict(os.environ)
    starts = [ready_time(exe, ["--headless"], headless_env) for _ in range(ROUNDS)]
    starts = [s for s in starts if s]
    fixed = statistics.median(s[1] for s in starts) if starts else 0
    if starts:
        rows.append(("cold start to Ready, headless", f"{statistics.median(s[0] for s in starts):.3f} s  (fixed waits {fixed:.2f} s "
                     "of game time, no real time)", "<= 0.05 s"))
    with xvfb.display("1280x1024x24") as display:
        if display:
            win_env = dict(os.environ, DISPLAY=display, ALSOFT_DRIVERS="null")
            starts = [ready_time(exe, [], win_env) for _ in range(ROUNDS)]
            starts = [s for s in starts if s]
            if starts:
                total = statistics.median(s[0] for s in starts)
                rows.append(("cold start to Ready, window, beyond the fixed waits", f"{total - fixed:.3f} s  ({total:.3f} s - {fixed:.2f} s)",
                             "<= 0.1 s"))
            frames = bench_json(os.path.join(benches, "window_frames"), env=win_env)
        else:
            frames = []
            rows.append(("window figures", "skipped: no Xvfb", ""))
        for b in frames:
            if "median_ms" in b:
                # A software renderer (llvmpipe here) is given the low tier; the others are measured for comparison.
                aim = "p99 <= 16.7 ms" if b["label"].startswith("low") else "none (llvmpipe starts on low)"
                rows.append((f"window frame 540x960, {b['label']}", f"median {b['median_ms']:.1f} ms, p99 {b['p99_ms']:.1f} ms, CPU {b['cpu_ms']:.1f} ms",
                             aim))
            elif b.get("error_occurred"):
                rows.append((f"window frame {b['name']}", "error: " + b.get("error_message", ""), ""))

    # The level checker: plans a second on one job, and every plan of every level on all cores.
    plans, wall, cpu = checker_run(build, 1, checker_levels())
    if plans:
        rows.append(("level checker, plans a second per core", f"{plans / wall:.1f}  ({plans} plans in {wall:.1f} s on one job, "
                     f"{plans / cpu:.1f} per CPU second)" if cpu else f"{plans / wall:.1f}", ">= 40"))
    cores = args.jobs
    plans, wall, cpu = checker_run(build, cores, [])
    if plans:
        rows.append((f"level checker, exhaustive check of every level, {cores} jobs", f"{wall:.1f} s  ({plans} plans, {plans / wall:.0f} a second)",
                     "<= 60 s on 15 cores"))

    rows.extend(page_rows())

    rows.append(suite_row(build, args.suite))
    print_table(rows)


def print_table(rows):
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else 0
    width = max(len(r[0]) for r in rows)
    fig = max(len(r[1]) for r in rows)
    print(f"\nHaulstrap benchmarks ({os.cpu_count()} cores, load {load:.1f} at the end)\n")
    print(f"{'measure':<{width}}  {'figure':<{fig}}  aim")
    print("-" * (width + fig + 20))
    for what, figure, aim in rows:
        print(f"{what:<{width}}  {figure:<{fig}}  {aim}")


if __name__ == "__main__":
    main()
