#!/usr/bin/env python3
"""Runs a key script headless with a peer on the control's RS-232 line.

usage: run_peer.py PROGRAM SCRIPT DATADIR

The script is an ordinary key script whose '#peer' comment lines tell this
runner what to attach; '$DATA' in the script stands for the run's data folder
(the expanded copy runs from there). Directives:
  #peer line pty|tty      pty: the program makes a pseudo-terminal (--serial pty);
                          tty: this runner makes one and hands the program its
                          slave as a terminal device (--serial PATH)
  #peer clock real        run on the real clock (a peer that keeps its own time)
  #peer run cat|rx|rx-crc|sx|xoff|talk
                          cat: read everything raw; rx: receive with XMODEM
                          (lrzsz's rx) into a file; rx-crc: lrzsz's rx -c,
                          which asks for CRC packets ('C' every second);
                          sx: send the text of
                          '#peer sx-text' with XMODEM (lrzsz's sx, which
                          waits for the control's NAK); xoff: send XOFF and stop
                          reading (an XON/XOFF terminal that cannot take more);
                          talk: a terminal that types and answers, following
                          the send / wait-regex / wait-file steps in order
  #peer start-after FILE  start the peer once FILE exists (the script makes it
                          with dump-text when the control is ready)
  #peer resume-after FILE the xoff peer sends XON once FILE exists and reads
                          from then on
  #peer sx-text TEXT      (sx) the file's text, with Python escapes
  #peer sx-file NAME      (sx) send the data folder's file NAME instead
  #peer end-first-after FILE
                          once FILE exists, the first peer is ended (waited
                          for up to 5 s, then killed) and FILE.ended is made;
                          the script waits for it with wait-file, so no late
                          byte of that peer reaches what the script does next
  #peer then-sx-after FILE
                          once FILE exists, the first peer (ended if it still
                          runs) is followed by lrzsz's sx sending the
                          sx-text; sx must end with status 0
  #peer send TEXT         (talk) types TEXT, with Python escapes (\r, \x18)
  #peer send-all TEXT     (talk) writes TEXT at once, as a command file sent
                          without pauses
  #peer wait-regex RE     (talk) waits until what came back since the last
                          match holds RE (Python's re.search, DOTALL); a step
                          that is not met within 60 s fails the run
  #peer wait-file FILE    (talk) waits until FILE exists (the script makes it
                          with dump-text when the control reached a point)
  #peer expect-regex RE   what the peer got (Ctrl-Z padding removed) matches RE
                          in full (Python's re, where \\r and \\n are CR and LF)
  #peer expect-file PATH  what the peer got (Ctrl-Z padding removed) is byte for
                          byte the file PATH (relative to the tests folder,
                          such as fixtures/texts/NAME)
  #peer send-file PATH    (talk) writes the bytes of the file PATH (relative to
                          the tests folder) at once
A folder NAME.data beside the script is copied into the data folder first;
its files are reached from the script by their plain names (load-program).
NAME.prepare.sh, when there is one, then adds generated files (it gets the
data folder and the program as its arguments). When NAME.trace lies beside
the script the run writes its motion trace, which must match that file
exactly (as tests/e2e/run_script.sh does).
Exits 0 when the program ended with status 0 and every expectation held.
Each run has its own data folder and its own pseudo-terminal, so runs may go
in parallel.
"""
import os
import re
import select
import shutil
import subprocess
import sys
import threading
import time
import tty

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # the tests folder
RUN_LIMIT = 300  # seconds a run may take at most (a loaded machine is slow; a run ends when its script does)


def parse(script_text):
    opts = {"line": "pty", "clock": "", "run": "cat", "start-after": "", "resume-after": "", "expect": [],
            "expect-files": [],
            "steps": [], "sx-text": "", "sx-file": "", "then-sx-after": "",
            "end-first-after": ""}
    for line in script_text.splitlines():
        if not line.startswith("#peer "):
            continue
        word, _, rest = line[6:].strip().partition(" ")
        rest = rest.strip()
        if word == "expect-regex":
            opts["expect"].append(rest)
        elif word == "expect-file":
            opts["expect-files"].append(os.path.join(TESTS, rest))
        elif word == "send-file":
            opts["steps"].append(("send-all-bytes", open(os.path.join(TESTS, rest), "rb").read()))
        elif word in ("send", "send-all", "wait-regex", "wait-file"):
            opts["steps"].append((word, rest))
        elif word in opts:
            opts[word] = rest
        else:
            sys.exit(f"unknown peer directive: {line}")
    return opts


def start_sx(opts, data, peer_fd, log="peer.log"):
    """lrzsz's sx sending the sx-text (or sx-file); it waits for the control's NAK."""
    name = opts["sx-file"] or "peer.txt"
    if not opts["sx-file"]:
        with open(os.path.join(data, name), "wb") as f:
            f.write(opts["sx-text"].encode("latin-1").decode("unicode_escape").encode("latin-1"))
    return subprocess.Popen(["sx", "-q", name], cwd=data, stdin=peer_fd, stdout=peer_fd,
                            stderr=open(os.path.join(data, log), "w"))


def end_peer(peer):
    """Waits a little for a peer to end by itself, else ends it (no parting bytes)."""
    if peer.poll() is not None:
        return
    try:
        first = peer.wait(timeout=5)
        print(f"the first peer ended with status {first}")
    except subprocess.TimeoutExpired:
        # rx drops what it reads while it purges its line before
        # asking again, so the sender's CAN may go unseen.
        peer.kill()
        peer.wait()
        print("the first peer was still running; ended it")


def wait_for(path, deadline):
    while not os.path.exists(path):
        if time.time() > deadline:
            return False
        time.sleep(0.01)
    return True


def read_all(fd, sink, stop):
    while not stop.is_set():
        r, _, _ = select.select([fd], [], [], 0.05)
        if not r:
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:
            return  # the program closed its end
        if not data:
            return
        sink.extend(data)


STEP_LIMIT = 60  # seconds a talk step may wait (generous: a step ends as soon as it is met)


def talk(fd, steps, got, stop, failures):
    """Types and waits through the steps while read_all fills got."""
    mark = 0
    for word, rest in steps:
        if word == "send-all-bytes":
            data = rest
            while data:
                data = data[os.write(fd, data):]
            continue
        if word in ("send", "send-all"):
            data = rest.encode("latin-1").decode("unicode_escape").encode("latin-1")
            if word == "send-all":
                while data:
                    data = data[os.write(fd, data):]
                continue
            for b in data:  # one byte at a time, as a person types
                os.write(fd, bytes([b]))
                time.sleep(0.002)
            continue
        limit = time.time() + STEP_LIMIT
        while not stop.is_set():
            if word == "wait-file":
                if os.path.exists(rest):
                    break
            else:
                m = re.search(rest, bytes(got[mark:]).decode("latin-1"), re.DOTALL)
                if m:
                    mark += m.end()
                    break
            if time.time() > limit:
                failures.append(f"{word} {rest} not met; since the last step the peer got "
                                f"{bytes(got[mark:]).decode('latin-1')!r}")
                return
            time.sleep(0.01)


def main():
    program, script, data = sys.argv[1:4]
    data = os.path.abspath(data)
    subprocess.run(["rm", "-rf", data], check=True)
    os.makedirs(os.path.join(data, "config"))
    # A folder NAME.data beside NAME.zks (or NAME.mill.zks, NAME.lathe.zks)
    # holds files the script uses (programs for load-program): its contents
    # are copied into the data folder, where the expanded script runs.
    name = re.sub(r"(\.mill|\.lathe)?\.zks$", "", os.path.basename(script))
    prepared = os.path.join(os.path.dirname(script), name + ".data")
    if os.path.isdir(prepared):
        shutil.copytree(prepared, data, dirs_exist_ok=True)
    prepare = os.path.join(os.path.dirname(script), name + ".prepare.sh")
    if os.path.isfile(prepare):
        subprocess.run(["bash", prepare, data, program], check=True)
    reference = re.sub(r"\.zks$", ".trace", script)
    trace = os.path.join(data, "motion.trace") if os.path.isfile(reference) else ""

    text = open(script).read().replace("$DATA", data)
    opts = parse(text)
    expanded = os.path.join(data, "run.zks")
    with open(expanded, "w") as f:
        f.write(text)

    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(data, "config"))
    args = [program, "--headless", "--data-dir", data, "--script", expanded]
    if opts["clock"] == "real":
        args.append("--real-clock")
    if trace:
        args += ["--motion-trace", trace]
    own_master = None
    if opts["line"] == "tty":
        own_master, slave = os.openpty()
        tty.setraw(slave)
        slave_name = os.ttyname(slave)
        os.close(slave)
        args += ["--serial", slave_name]
    else:
        args += ["--serial", "pty"]
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=sys.stderr, text=True)
    deadline = time.time() + RUN_LIMIT

    # The peer's end of the line.
    if own_master is not None:
        peer_fd = own_master
    else:
        name = None
        for line in proc.stdout:
            sys.stdout.write(line)
            m = re.search(r"serial port 2 on (\S+)", line)
            if m:
                name = m.group(1)
                break
        if not name:
            proc.kill()
            sys.exit("the program printed no pseudo-terminal")
        peer_fd = os.open(name, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(peer_fd)
    threading.Thread(target=lambda: [sys.stdout.write(l) for l in proc.stdout], daemon=True).start()

    if opts["start-after"] and not wait_for(opts["start-after"], deadline):
        proc.kill()
        sys.exit("the script never made " + opts["start-after"])

    got = bytearray()
    stop = threading.Event()
    peer = None
    if opts["run"] == "cat":
        reader = threading.Thread(target=read_all, args=(peer_fd, got, stop))
        reader.start()
    elif opts["run"] == "xoff":
        os.write(peer_fd, b"\x13")
        if opts["resume-after"]:
            def resume():
                if wait_for(opts["resume-after"], deadline):
                    os.write(peer_fd, b"\x11")
                    read_all(peer_fd, got, stop)
            reader = threading.Thread(target=resume)
            reader.start()
    elif opts["run"] == "talk":
        reader = threading.Thread(target=read_all, args=(peer_fd, got, stop))
        reader.start()
        failures = []
        talker = threading.Thread(target=talk, args=(peer_fd, opts["steps"], got, stop, failures))
        talker.start()
    elif opts["run"] == "sx":
        received = None
        peer = start_sx(opts, data, peer_fd)
    elif opts["run"] in ("rx", "rx-crc"):
        received = os.path.join(data, "peer.bin")
        # A one-second time-out: rx asks again (NAK, or 'C' with -c) every
        # second until the send starts. rx takes only a name in its working folder.
        crc = ["-c"] if opts["run"] == "rx-crc" else []
        peer = subprocess.Popen(["rx", "-q", *crc, "-t", "10", "peer.bin"], cwd=data, stdin=peer_fd, stdout=peer_fd,
                                stderr=open(os.path.join(data, "peer.log"), "w"))
    else:
        sys.exit("unknown peer " + opts["run"])

    then_failures = []
    if opts["end-first-after"]:
        if not wait_for(opts["end-first-after"], deadline):
            then_failures.append("the script never made " + opts["end-first-after"])
        else:
            end_peer(peer)
            open(opts["end-first-after"] + ".ended", "w").close()
    if opts["then-sx-after"]:
        if not wait_for(opts["then-sx-after"], deadline):
            then_failures.append("the script never made " + opts["then-sx-after"])
        else:
            end_peer(peer)
            peer = start_sx(opts, data, peer_fd, "peer-sx.log")
            try:
                sx_status = peer.wait(timeout=max(1, deadline - time.time()))
                if sx_status != 0:
                    then_failures.append(f"sx ended with status {sx_status}")
            except subprocess.TimeoutExpired:
                then_failures.append("sx did not end")
    try:
        status = proc.wait(timeout=max(1, deadline - time.time()))
    except subprocess.TimeoutExpired:
        proc.kill()
        status = "timed out"
    stop.set()
    if opts["run"] in ("cat", "talk") or opts["resume-after"]:
        reader.join()
    if opts["run"] == "talk":
        talker.join()
    if peer is not None:
        try:
            peer.wait(timeout=5)
        except subprocess.TimeoutExpired:
            peer.kill()
        if received and os.path.exists(received):
            got = bytearray(open(received, "rb").read())
    os.close(peer_fd)

    ok = status == 0
    if not ok:
        print(f"program ended with {status}")
    if opts["run"] == "talk":
        for f in failures:
            print(f)
            ok = False
    for f in then_failures:
        print(f)
        ok = False
    if trace:
        got_trace = open(trace).read() if os.path.exists(trace) else ""
        if got_trace != open(reference).read():
            print(f"motion trace {trace} differs from {reference}")
            ok = False
    body = bytes(got).rstrip(b"\x1a").decode("latin-1")
    for pattern in opts["expect"]:
        if not re.fullmatch(pattern, body, re.DOTALL):
            print(f"the peer got {body!r}, which does not match {pattern}")
            ok = False
    for path in opts["expect-files"]:
        want = open(path, "rb").read()
        if bytes(got).rstrip(b"\x1a") != want:
            print(f"the peer got {body!r}, which is not the bytes of {path}")
            ok = False
    with open(os.path.join(data, "peer-got.bin"), "wb") as f:
        f.write(got)
    # As tests/e2e/run_script.sh: a passing run drops its memory images.
    if ok and not os.environ.get("ZELK_KEEP_MEMORY"):
        shutil.rmtree(os.path.join(data, "memory"), ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
