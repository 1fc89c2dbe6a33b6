#!/usr/bin/env python3
"""Moto Ridge side by side with X-Moto on the same machine (scripts/bench --vs-xmoto).

Both games run in one Xvfb at 1280x720 with Mesa's llvmpipe, pinned to the
same cores, in interleaved runs. A frame is a buffer swap for both: the swap
counter (bench/peer/swap_counter.c) is preloaded into each process, counts
every glXSwapBuffers, skips a warm-up, measures a window of seconds and ends
the process. The floor of the same stack (a bare clear-and-swap, and one
full-screen blended quad) runs the same way, so a reader sees how close each
game comes to what the stack can do at all.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "release"
XMOTO = Path("/usr/games/xmoto")


def free_display():
    for n in range(100, 141):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return n
    sys.exit("bench: no free X display between :100 and :140")


def start_xvfb():
    n = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if Path(f"/tmp/.X11-unix/X{n}").exists():
            return xvfb, f":{n}"
        time.sleep(0.05)
    xvfb.kill()
    sys.exit("bench: Xvfb did not start")


def ensure_xmoto():
    if XMOTO.exists():
        return True
    print("bench: X-Moto is missing; installing the Debian package xmoto", flush=True)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    as_root = [] if os.geteuid() == 0 else ["sudo", "-n"]
    for cmd in (as_root + ["apt-get", "install", "-y", "-qq", "xmoto"],
                as_root + ["apt-get", "update", "-qq"],
                as_root + ["apt-get", "install", "-y", "-qq", "xmoto"]):
        ok = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL).returncode == 0
        if ok and "install" in cmd and XMOTO.exists():
            return True
    print("bench: cannot install xmoto (apt-get failed, or not root and no sudo): "
          "the peer's columns are left out", flush=True)
    return False


def read_counter(path):
    figures = {}
    for line in Path(path).read_text().splitlines():
        key, _, rest = line.partition(" ")
        if key == "intervals":
            figures[key] = [float(v) for v in rest.split()]
        else:
            figures[key] = float(rest)
    return figures


def percentile(values, p):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100.0 * len(ordered)))]


class Runner:
    def __init__(self, args, display, work):
        self.args = args
        self.display = display
        self.work = work
        self.counter = BUILD / "bench" / "swap_counter.so"
        self.xmoto_home = BUILD / "bench" / "xmoto-home"
        self.xmoto_home.mkdir(parents=True, exist_ok=True)

    def run(self, name, argv, warmup, seconds, env_extra=None, cwd=None):
        out = self.work / f"{name}.counter"
        if out.exists():
            out.unlink()
        env = dict(os.environ, DISPLAY=self.display, LD_PRELOAD=str(self.counter),
                   SWAP_COUNTER_OUT=str(out), SWAP_COUNTER_WARMUP=str(warmup),
                   SWAP_COUNTER_SECONDS=str(seconds), vblank_mode="0")
        env.update(env_extra or {})
        launched = time.time()
        proc = subprocess.run(["taskset", "-c", self.args.cores] + argv, env=env, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=warmup + seconds + 120)
        if not out.exists():
            print(f"bench: {name} drew no measured frames (exit {proc.returncode})", flush=True)
            return None
        f = read_counter(out)
        iv = f["intervals"]
        frames = max(1.0, f["frames"])
        return {
            "fps": f["frames"] / f["seconds"],
            "cpu_ms": 1000.0 * f["cpu_seconds"] / frames,
            "p50": 1000.0 * percentile(iv, 50),
            "p99": 1000.0 * percentile(iv, 99),
            "max": 1000.0 * max(iv) if iv else float("nan"),
            "worst": 1000.0 * f["worst_after_first"],
            "rss": f["peak_rss_kb"] / 1024.0,
            "first": f["first_frame_wall"] - launched,
        }

    def moto(self, warmup, seconds):
        data = Path(tempfile.mkdtemp(dir=self.work))
        # No ads and no consent panel: X-Moto shows neither.
        argv = [self.args.moto_binary, "--data-dir", str(data), "--level", self.args.level,
                "--autopilot", "--no-vsync", "--consent", "accept", "--ads", "fill=0"]
        r = self.run("moto-ridge", argv, warmup, seconds)
        shutil.rmtree(data, ignore_errors=True)
        return r

    def xmoto(self, warmup, seconds):
        argv = [str(XMOTO), "-win", "-res", "1280x720", "--nosound", "--nowww", "--timedemo", "--noLog",
                "-l", self.args.xmoto_level]
        return self.run("xmoto", argv, warmup, seconds, {"HOME": str(self.xmoto_home)})

    def floor(self, kind, warmup, seconds):
        return self.run(f"floor-{kind}", [str(BUILD / "bench" / "gl_floor"), kind], warmup, seconds)


COLUMNS = [("fps", "frames/s", "{:9.1f}"), ("cpu_ms", "CPU ms/frame", "{:9.2f}"), ("p50", "p50 ms", "{:9.2f}"),
           ("p99", "p99 ms", "{:9.2f}"), ("max", "max ms", "{:9.1f}"), ("worst", "worst after 1st", "{:9.1f}"),
           ("rss", "peak RSS MB", "{:9.1f}"), ("first", "first frame s", "{:9.3f}")]


def headless_levels(args):
    """Every shipped level ridden headless by the demo rider, one process each
    pinned to one core: game seconds per second of the whole process."""
    import json
    core = args.cores.split(",")[0].split("-")[0]
    print(f"headless: each level ridden by the demo rider for up to {args.seconds:g} game seconds, "
          f"whole process pinned to core {core}, load average {os.getloadavg()[0]:.1f}", flush=True)
    speeds = []
    for level in range(1, 41):
        data = Path(tempfile.mkdtemp(prefix="mr-headless-"))
        started = time.monotonic()
        out = subprocess.run(["taskset", "-c", core, args.moto_binary, "--headless", "--data-dir", str(data),
                              "--level", str(level), "--autopilot", "--seconds", str(args.seconds), "--report"],
                             capture_output=True, text=True, timeout=600)
        wall = time.monotonic() - started
        shutil.rmtree(data, ignore_errors=True)
        try:
            report = json.loads(out.stdout.strip().splitlines()[-1])
        except (ValueError, IndexError):
            print(f"  Level{level}: no report (exit {out.returncode})")
            continue
        speed = report["game_seconds"] / wall
        speeds.append((speed, level))
        print(f"  Level{level:<3d} {report['outcome']:9s} {report['game_seconds']:7.1f} game s in {wall:6.3f} s: "
              f"{speed:7.0f}x real time", flush=True)
    if speeds:
        worst = min(speeds)
        print(f"slowest Level{worst[1]} at {worst[0]:.0f}x, median {statistics.median(s for s, _ in speeds):.0f}x "
              f"real time (whole process)")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--runs", type=int, default=3, help="interleaved runs of each program (default 3)")
    p.add_argument("--seconds", type=float, default=30.0, help="measured seconds a run (default 30)")
    p.add_argument("--warmup", type=float, default=6.0,
                   help="seconds after the first frame before measuring (default 6: past the load screen)")
    p.add_argument("--cores", default="0-3", help="CPU list both games are pinned to (default 0-3)")
    p.add_argument("--level", default="1", help="Moto Ridge level ridden by the demo rider (default 1)")
    p.add_argument("--xmoto-level", default="_iL00_", help="X-Moto level id (default _iL00_, its first level)")
    p.add_argument("--moto-binary", default=str(BUILD / "src" / "moto-ridge"),
                   help="the Moto Ridge build to measure (default the release build; a saved copy compares builds)")
    p.add_argument("--no-floor", action="store_true", help="leave out the floor of the GL stack")
    p.add_argument("--headless", action="store_true",
                   help="instead: every shipped level headless, one core, speed against real time")
    args = p.parse_args()
    if args.headless:
        headless_levels(args)
        return

    for needed in (BUILD / "src" / "moto-ridge", BUILD / "bench" / "swap_counter.so", BUILD / "bench" / "gl_floor"):
        if not needed.exists():
            sys.exit(f"bench: {needed} is missing: build the release preset first")
    have_xmoto = ensure_xmoto()
    xvfb, display = start_xvfb()
    work = Path(tempfile.mkdtemp(prefix="mr-vs-xmoto-"))
    load = os.getloadavg()
    print(f"side by side: {args.runs} interleaved runs, {args.warmup:g} s warm-up + {args.seconds:g} s measured, "
          f"cores {args.cores}, Xvfb {display} 1280x720, load average {load[0]:.1f} on {os.cpu_count()} cores",
          flush=True)
    r = Runner(args, display, work)
    programs = {"moto-ridge": r.moto}
    if have_xmoto:
        programs["xmoto"] = r.xmoto
    if not args.no_floor:
        programs["floor clear"] = lambda w, s: r.floor("clear", w, s)
        programs["floor quad"] = lambda w, s: r.floor("quad", w, s)
    results = {name: [] for name in programs}
    try:
        if have_xmoto:
            r.xmoto(1.0, 1.0)  # the first start fills X-Moto's level database: not measured
        names = list(programs)
        for run in range(args.runs):
            order = names if run % 2 == 0 else list(reversed(names))
            for name in order:
                res = programs[name](args.warmup, args.seconds)
                if res:
                    results[name].append(res)
                    print(f"  run {run + 1} {name:12s} {res['fps']:7.1f} frames/s {res['cpu_ms']:7.2f} CPU ms/frame",
                          flush=True)
    finally:
        xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)

    print()
    print(f"{'median of runs':16s}" + "".join(f"{h:>16s}" for _, h, _ in COLUMNS))
    for name, runs in results.items():
        if not runs:
            continue
        cells = [fmt.format(statistics.median(x[key] for x in runs)) for key, _, fmt in COLUMNS]
        print(f"{name:16s}" + "".join(f"{c:>16s}" for c in cells))

    if have_xmoto and results["moto-ridge"] and results["xmoto"]:
        print()
        print("moto-ridge / xmoto, run by run  (frames/s: above 1 is faster; the others: below 1 is less)")
        print(f"{'':16s}{'min':>10s}{'median':>10s}{'max':>10s}")
        for key, label in (("fps", "frames/s"), ("cpu_ms", "CPU/frame"), ("p99", "p99 frame"),
                           ("rss", "peak RSS"), ("first", "first frame")):
            ratios = [m[key] / x[key] for m, x in zip(results["moto-ridge"], results["xmoto"]) if x[key] > 0]
            if ratios:
                print(f"{label:16s}{min(ratios):10.2f}{statistics.median(ratios):10.2f}{max(ratios):10.2f}")
    floor = results.get("floor quad")
    if floor:
        print()
        quad_ms = statistics.median(1000.0 / x["fps"] for x in floor)
        clear_ms = statistics.median(1000.0 / x["fps"] for x in results["floor clear"]) if results.get(
            "floor clear") else 0.0
        layer = max(1e-6, quad_ms - clear_ms)
        for name in ("moto-ridge", "xmoto"):
            if results.get(name):
                ms = statistics.median(1000.0 / x["fps"] for x in results[name])
                print(f"{name}: a frame costs {ms:.1f} ms, {(ms - clear_ms) / layer:.1f} full-screen blended layers "
                      f"over the bare swap ({clear_ms:.1f} ms; a layer {layer:.1f} ms)")


if __name__ == "__main__":
    main()
