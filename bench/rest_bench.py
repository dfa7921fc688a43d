#!/usr/bin/env python3
"""Cost at rest: what the control costs while it waits.

Starts the real program (headless on the real clock, and in the window under
a virtual X display when Xvfb and xdotool are there) in a fresh data folder
and prints one line per configuration and mode:

  rest CFG MODE start=S first=P%[THREADS] alarms=P%[THREADS] typing=P%[THREADS]
       redraws/s=F/A/T frames/s=F/A/T rss=N MB exit=S

start     seconds from starting the process to the first composed screen
first     CPU of the whole process over the rest window on the first screen,
          in percent of one core, and per thread: cnc, hw (hardware
          emulation), fs (file server), ui (the main thread), other (the
          renderer's and the window system's own threads)
alarms    the same on the ALARMS page (ALARM key twice, then rest)
typing    the same while the input line is typed into, a key every 200 ms
redraws/s full-screen redraws per second that the CNC thread drew in each
          window (area of the rectangles the drawing reported / 1024 x 768)
frames/s  frames the window presented per second (0 headless)
rss       peak resident memory
exit      seconds from the exit request (SIGTERM) to the end of the process

The window mode has no key script: its keys go through xdotool, and its
redraw and frame counts cover the whole run.

--screens rests instead on the conversational screens, one headless run per
screen (MILL: the BOLT CIRCLE template; LATHE: the DRILL cycle screen and the
parts loader's four set-up screens): one line per screen with its CPU and
full-screen redraws per second.

--screens also rests on the GRAPHICS page (MEM, SETTING twice, nothing
running), both configurations; --screen NAME (repeated) picks screens by
name. A screen's line gives the CNC thread's wakes a second too (its voluntary
context switches): at rest it wakes for each tick and nothing else. With
--mode window alone, --screens rests on the GRAPHICS page in the window
(keyed through xdotool: Ctrl+R, Shift+F6, F11 twice) instead.

--short runs each window for a second and judges no time; it exits 1 when
the CNC thread drew more than one full screen per second in the ALARMS or the
typing window of a headless run, 0 otherwise. CI runs it so.

usage: rest_bench.py [--short] [--screens] [--seconds N] [--config mill|lathe]...
                     [--mode headless|window]... BUILD_DIR
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_AREA = 1024 * 768
TICK = 0.02
CASES = ("first", "alarms", "typing")
# Typed into the input line one key every 200 ms, then erased again.
TYPED_KEYS = ["type X", "type 1", "type .", "type 5", "key KCANCEL", "key KCANCEL", "key KCANCEL",
              "key KCANCEL"]
# The same keys through X: F9 is ALARM/MSGS, BackSpace is CANCEL.
X_ALARM_KEY = "F9"
X_TYPED_KEYS = ["x", "1", "period", "5", "BackSpace", "BackSpace", "BackSpace", "BackSpace"]


def thread_cpu(pid):
    """CPU seconds of each thread of pid as {tid: (group, seconds)}; the main
    thread's group is 'ui', the others' come from their names."""
    names = {"cnc": "cnc", "hw-emulation": "hw", "file-server": "fs"}
    cpu = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return cpu
    for tid in tids:
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                comm = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue
        key = "ui" if int(tid) == pid else names.get(comm, "other")
        cpu[tid] = (key, ns / 1e9)
    return cpu


def thread_cpu_between(c0, c1):
    """CPU seconds by group between two readings, thread by thread: a thread
    that ended between them is left out rather than taken off the sum (its
    time would make a group's figure negative), one that began counts whole."""
    out = {"cnc": 0.0, "hw": 0.0, "fs": 0.0, "ui": 0.0, "other": 0.0}
    for tid, (key, secs) in c1.items():
        out[key] += secs - c0.get(tid, (key, 0.0))[1]
    return out


def peak_rss_mb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def read_stats(path):
    """Lines of the program's stats file as {label: {field: value}}."""
    out = {}
    try:
        with open(path) as f:
            for line in f:
                words = line.split()
                if len(words) < 2 or not line.endswith("\n"):
                    continue
                out[words[0]] = {k: int(v) for k, v in (w.split("=") for w in words[1:])}
    except OSError:
        pass
    return out


class Run:
    """One program run: the process, its stats file and CPU readings."""

    def __init__(self, program, args, work, env):
        self.stats = os.path.join(work, "stats.txt")
        self.log = open(os.path.join(work, "log.txt"), "w")
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen([program, "--data-dir", os.path.join(work, "data"), "--stats", self.stats] +
                                     args, stdout=self.log, stderr=subprocess.STDOUT, env=env)
        self.marks = {}  # label -> (stats fields, cpu by thread, monotonic time)

    def wait_label(self, label, limit):
        """Waits for a stats line; takes the CPU readings as soon as it shows."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            fields = read_stats(self.stats).get(label)
            if fields is not None:
                self.marks[label] = (fields, thread_cpu(self.proc.pid), time.monotonic())
                return True
            if self.proc.poll() is not None:
                return False
            time.sleep(0.002)
        return False

    def mark_now(self, label):
        self.marks[label] = ({}, thread_cpu(self.proc.pid), time.monotonic())

    def stop(self):
        rss = peak_rss_mb(self.proc.pid)
        t = time.monotonic()
        self.proc.send_signal(signal.SIGTERM)
        try:
            status = self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            status = -9
        exit_s = time.monotonic() - t
        self.log.close()
        return rss, exit_s, status

    def window(self, begin, end):
        """CPU percent (total, per thread) and drawn screens and frames per second between two marks."""
        f0, c0, t0 = self.marks[begin]
        f1, c1, t1 = self.marks[end]
        span = max(t1 - t0, 1e-6)
        threads = {k: 100.0 * v / span for k, v in thread_cpu_between(c0, c1).items()}
        total = sum(threads.values())
        redraws = frames = None
        if "drawn_px" in f0 and "drawn_px" in f1:
            ms = max(f1["ms"] - f0["ms"], 1) / 1000.0
            redraws = (f1["drawn_px"] - f0["drawn_px"]) / SCREEN_AREA / ms
            frames = (f1["frames"] - f0["frames"]) / ms
        return total, threads, redraws, frames


def cpu_text(total, threads):
    parts = " ".join(f"{k}={threads[k]:.1f}" for k in ("cnc", "hw", "fs", "ui", "other"))
    return f"{total:.1f}%[{parts}]"


def script_text(rest_ticks, settle_ticks):
    # The ALARM page is the first screen: the rest windows start once it shows.
    lines = ['wait-text "ALARM" 1500', f"wait {settle_ticks}", "stats first-begin", f"wait {rest_ticks}", "stats first-end",
             "key KALARM", "wait 25", "key KALARM", f"wait {settle_ticks}", "stats alarms-begin",
             f"wait {rest_ticks}", "stats alarms-end", "stats typing-begin"]
    for i in range(max(rest_ticks // 10, 1)):
        lines += [TYPED_KEYS[i % len(TYPED_KEYS)], "wait 10"]
    # The run then waits for the exit request (SIGTERM); one script wait is
    # at most 30000 ticks (10 min), so a run of them covers any window.
    lines += ["stats typing-end"] + ["wait 30000"] * 100
    return "\n".join(lines) + "\n"


# The conversational screens: set-up lines, then the keys that enter the screen.
def keys(*names):
    out = []
    for n in names:
        out += [f"key {n}", "wait 15"]
    return out


LOADER_SETUP = ["param 57 0xB94C8295", "param 315 512", "key KSERVON", "wait 200"]
QDX_STRIP = keys("KMDI", "KPROG", *["KRIGHT"] * 7, "KWRITE")
GRAPHICS_ENTRY = ["key KSERVON", "wait 100"] + keys("KMEM", "KSET", "KSET") + \
    ['wait-text "F1:HELP F2:ZOOM F3:SLOWER F4:FASTER" 200']
SCREENS = {
    "mill": [("bolt_circle", ["key KSERVON", "wait 100"] + keys("KMDI", "KPROG", "KRIGHT", "KRIGHT", "KRIGHT",
                                                                  "KWRITE", "KWRITE")),
             ("graphics", GRAPHICS_ENTRY)],
    "lathe": [("graphics", GRAPHICS_ENTRY),
              ("drill", ["key KSERVON", "wait 100"] + keys("KMDI", "KPROG", *["KRIGHT"] * 4, "KWRITE", "KWRITE")),
              ("grid_pattern", LOADER_SETUP + QDX_STRIP + keys("KWRITE")),
              ("load_to_chuck", LOADER_SETUP + QDX_STRIP + keys("KRIGHT", "KWRITE")),
              ("unload_from_chuck", LOADER_SETUP + QDX_STRIP + keys("KRIGHT", "KRIGHT", "KWRITE")),
              ("run_mode", LOADER_SETUP + QDX_STRIP + keys("KRIGHT", "KRIGHT", "KRIGHT", "KWRITE"))],
}


def cnc_switches(pid):
    """Voluntary context switches of the CNC thread so far: one each time it
    sleeps, so the count of its wakes."""
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                if f.read().strip() != "cnc":
                    continue
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        return int(line.split()[1])
        except (OSError, ValueError, IndexError):
            continue
    return 0


def run_screen(program, cfg, name, entry, rest_ticks, settle_ticks, work, env):
    """One headless run resting on one screen; prints its line."""
    script = os.path.join(work, "rest.zks")
    with open(script, "w") as f:
        f.write("\n".join(['wait-text "102" 1500'] + entry +
                          [f"wait {settle_ticks}", "stats rest-begin", f"wait {rest_ticks}", "stats rest-end",
                           "dump-text screen.txt"] + ["wait 30000"] * 100) + "\n")
    run = Run(program, ["--headless", "--real-clock", "--script", script], work, env)
    limit = 120 + 4 * rest_ticks * TICK
    ok = run.wait_label("first-screen", 60) and run.wait_label("rest-begin", limit)
    switches0 = cnc_switches(run.proc.pid) if ok else 0
    ok = ok and run.wait_label("rest-end", limit)
    switches1 = cnc_switches(run.proc.pid) if ok else 0
    time.sleep(0.5)
    run.stop()
    if not ok:
        sys.stderr.write(f"rest_bench: {cfg} {name} run did not finish; log in {work}\n")
        return None
    total, threads, redraws, _ = run.window("rest-begin", "rest-end")
    span = max(run.marks["rest-end"][2] - run.marks["rest-begin"][2], 1e-6)
    print(f"rest {cfg} screen {name} cpu={cpu_text(total, threads)} redraws/s={redraws:.1f} "
          f"cnc_wakes/s={(switches1 - switches0) / span:.0f}", flush=True)
    return redraws


def run_headless(program, cfg, rest_ticks, settle_ticks, work, env):
    script = os.path.join(work, "rest.zks")
    with open(script, "w") as f:
        f.write(script_text(rest_ticks, settle_ticks))
    run = Run(program, ["--headless", "--real-clock", "--script", script], work, env)
    limit = 60 + 4 * rest_ticks * TICK
    ok = run.wait_label("first-screen", 30)
    for label in ("first-begin", "first-end", "alarms-begin", "alarms-end", "typing-begin", "typing-end"):
        ok = ok and run.wait_label(label, limit)
    rss, exit_s, status = run.stop()
    if not ok:
        sys.stderr.write(f"rest_bench: {cfg} headless run did not finish; log in {work}\n")
        return None
    return run, rss, exit_s, status


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def start_xvfb():
    for n in range(90, 191):
        if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
            continue
        proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}") and subprocess.run(
                    ["xdpyinfo", "-display", f":{n}"], capture_output=True).returncode == 0:
                return proc, f":{n}"
            if proc.poll() is not None:
                break
            time.sleep(0.1)
        proc.kill()
        proc.wait()
    return None, None


def start_window_run(program, cfg, work, env):
    """Starts a window run and waits for its window, focused; (run, window)
    or None when no screen showed."""
    run = Run(program, [], work, env)
    ok = run.wait_label("first-screen", 30)
    win = ""
    for _ in range(150):
        win = xdotool("search", "--name", "^ZELK for Windows$").split("\n")[0]
        if win or not ok:
            break
        time.sleep(0.1)
    if not ok or not win:
        run.stop()
        sys.stderr.write(f"rest_bench: {cfg} window run showed no screen; log in {work}\n")
        return None
    xdotool("windowactivate", "--sync", win) or xdotool("windowfocus", "--sync", win)
    return run, win


def run_window(program, cfg, rest_s, settle_s, work, env):
    started = start_window_run(program, cfg, work, env)
    if started is None:
        return None
    run, win = started
    time.sleep(settle_s)
    run.mark_now("first-begin")
    time.sleep(rest_s)
    run.mark_now("first-end")
    xdotool("key", "--window", win, X_ALARM_KEY)
    time.sleep(0.5)
    xdotool("key", "--window", win, X_ALARM_KEY)
    time.sleep(settle_s)
    run.mark_now("alarms-begin")
    time.sleep(rest_s)
    run.mark_now("alarms-end")
    run.mark_now("typing-begin")
    next_key = time.monotonic()
    for i in range(max(int(rest_s / 0.2), 1)):
        xdotool("key", "--window", win, X_TYPED_KEYS[i % len(X_TYPED_KEYS)])
        next_key += 0.2
        time.sleep(max(next_key - time.monotonic(), 0))
    run.mark_now("typing-end")
    rss, exit_s, status = run.stop()
    return run, rss, exit_s, status


# The GRAPHICS page through X: Ctrl+R is POWER UP/RESTART, Shift+F6 MEM, F11
# SETTING/GRAPH (twice), as GRAPHICS_ENTRY keys them headless.
X_GRAPHICS_ENTRY = [("ctrl+r", 2.0), ("shift+F6", 0.5), ("F11", 0.5), ("F11", 0.5)]


def run_window_screen(program, cfg, rest_s, settle_s, work, env):
    """One window run resting on the GRAPHICS page; prints its line."""
    started = start_window_run(program, cfg, work, env)
    if started is None:
        return None
    run, win = started
    time.sleep(settle_s)
    for key, pause in X_GRAPHICS_ENTRY:
        xdotool("key", "--window", win, key)
        time.sleep(pause)
    time.sleep(settle_s)
    run.mark_now("rest-begin")
    switches0 = cnc_switches(run.proc.pid)
    time.sleep(rest_s)
    run.mark_now("rest-end")
    switches1 = cnc_switches(run.proc.pid)
    run.stop()
    total, threads, _, _ = run.window("rest-begin", "rest-end")
    span = max(run.marks["rest-end"][2] - run.marks["rest-begin"][2], 1e-6)
    print(f"rest {cfg} window screen graphics cpu={cpu_text(total, threads)} "
          f"cnc_wakes/s={(switches1 - switches0) / span:.0f}", flush=True)
    return total


def report(cfg, mode, result):
    run, rss, exit_s, status = result
    first = read_stats(run.stats)
    start = run.marks["first-screen"][2] - run.t0
    cpu, redraws, frames = [], [], []
    for case in CASES:
        total, threads, r, fr = run.window(f"{case}-begin", f"{case}-end")
        cpu.append(f"{case}={cpu_text(total, threads)}")
        redraws.append(r)
        frames.append(fr)
    if redraws[0] is None:  # window mode: whole-run counts from the exit line
        end = first.get("exit", {})
        begin = first.get("first-screen", {})
        if end and begin:
            ms = max(end["ms"] - begin["ms"], 1) / 1000.0
            r = (end["drawn_px"] - begin["drawn_px"]) / SCREEN_AREA / ms
            fr = (end["frames"] - begin["frames"]) / ms
            redraws, frames = [r] * 3, [fr] * 3
    fmt = lambda v: "-" if v is None else f"{v:.1f}"
    line = (f"rest {cfg} {mode} start={start:.2f}s {' '.join(cpu)} redraws/s={'/'.join(map(fmt, redraws))} "
            f"frames/s={'/'.join(map(fmt, frames))} rss={rss:.0f}MB exit={exit_s:.2f}s")
    if status != 0:
        line += f" status={status}"
    print(line, flush=True)
    return redraws, status


def main():
    ap = argparse.ArgumentParser(description="Cost of the control at rest.")
    ap.add_argument("build", help="build folder holding mill/zelk4win and lathe/zelk4win")
    ap.add_argument("--short", action="store_true", help="one-second windows; judges the redraw count only")
    ap.add_argument("--seconds", type=float, default=30.0, help="length of each rest window")
    ap.add_argument("--config", action="append", choices=("mill", "lathe"))
    ap.add_argument("--mode", action="append", choices=("headless", "window"),
                    help="headless, window (default: both, the window where Xvfb and xdotool are there)")
    ap.add_argument("--screens", action="store_true",
                    help="rest on the conversational screens and the GRAPHICS page instead")
    ap.add_argument("--screen", action="append", help="with --screens: only the screens of these names")
    args = ap.parse_args()
    rest_s = 1.0 if args.short else args.seconds
    settle_s = 1.0 if args.short else 2.0
    configs = args.config or ["mill", "lathe"]
    if args.screens:
        failed = False
        xvfb = None
        # --mode window: the GRAPHICS page in the window (the only screen keyed through X).
        in_window = args.mode == ["window"]
        try:
            for cfg in configs:
                program = os.path.abspath(os.path.join(args.build, cfg, "zelk4win"))
                for name, entry in SCREENS[cfg]:
                    if args.screen and name not in args.screen:
                        continue
                    if in_window and name != "graphics":
                        continue
                    work = tempfile.mkdtemp(prefix=f"rest-{cfg}-{name}-")
                    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
                    if in_window:
                        if xvfb is None:
                            xvfb, display = start_xvfb()
                            if xvfb is None:
                                sys.stderr.write("rest_bench: no X display\n")
                                return 2
                        env["DISPLAY"] = os.environ["DISPLAY"] = display  # xdotool too
                        result = run_window_screen(program, cfg, rest_s, settle_s, work, env)
                    else:
                        result = run_screen(program, cfg, name, entry, int(rest_s / TICK), int(settle_s / TICK),
                                            work, env)
                    if result is None:
                        failed = True
                    else:
                        shutil.rmtree(work, ignore_errors=True)
        finally:
            if xvfb is not None:
                xvfb.terminate()
                xvfb.wait()
        return 1 if failed else 0
    wanted = args.mode or (["headless"] if args.short else ["headless", "window"])
    window = "window" in wanted and shutil.which("Xvfb") and shutil.which("xdotool")
    failed = False
    xvfb = None
    try:
        for cfg in configs:
            program = os.path.abspath(os.path.join(args.build, cfg, "zelk4win"))
            if not os.access(program, os.X_OK):
                sys.stderr.write(f"rest_bench: no program {program}\n")
                return 2
            modes = (["headless"] if "headless" in wanted else []) + (["window"] if window else [])
            for mode in modes:
                work = tempfile.mkdtemp(prefix=f"rest-{cfg}-{mode}-")
                env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))
                if mode == "headless":
                    result = run_headless(program, cfg, int(rest_s / TICK), int(settle_s / TICK), work, env)
                else:
                    if xvfb is None:
                        xvfb, display = start_xvfb()
                        if xvfb is None:
                            sys.stderr.write("rest_bench: no X display; window mode left out\n")
                            window = False
                            continue
                    env["DISPLAY"] = os.environ["DISPLAY"] = display  # xdotool too
                    result = run_window(program, cfg, rest_s, settle_s, work, env)
                if result is None:
                    failed = True
                    continue
                redraws, status = report(cfg, mode, result)
                shutil.rmtree(work, ignore_errors=True)
                if status != 0:
                    failed = True
                # The drawing rule: at rest the CNC thread draws only what changed.
                if mode == "headless" and args.short:
                    for case, r in zip(CASES[1:], redraws[1:]):
                        if r is None or r > 1.0:
                            drawn = "an unknown number of" if r is None else f"{r:.1f}"
                            print(f"rest_bench: FAIL {cfg} {case}: the CNC thread drew {drawn} full screens "
                                  f"a second at rest (at most 1 allowed); a page draws only what changed")
                            failed = True
    finally:
        if xvfb is not None:
            xvfb.kill()
            xvfb.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
