#!/usr/bin/env python3
"""Mutation pass: applies one-line changes of rules one at a time to a copy of the tree,
rebuilds the debug preset there and runs the whole suite, and reports which changes the tests
caught. A measurement, not a gate: it changes nothing in the working tree.

    tools/mutate.py [--list tools/mutations.tsv] [--only AREA] [--rows N,M-K] [--keep DIR]
                    [-w WORKERS] [-j N]

Each row of the list is: area, file, the exact text to find (once in the file), its
replacement, and what the change breaks. Tabs separate the fields; "{TAB}" and "{NL}" in a
field stand for a tab and a line break. With several workers each has its own copy and build
and takes the next row that is left; the report lists the rows in their order.
"""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def unescape(s):
    return s.replace("{TAB}", "\t").replace("{NL}", "\n")


def load(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 5:
                sys.exit(f"{path}:{n}: expected 5 tab-separated fields, got {len(parts)}")
            area, file, find, repl, why = parts
            rows.append((n, area, file, unescape(find), unescape(repl), why))
    return rows


def line_set(spec):
    wanted = set()
    for part in spec.split(","):
        a, _, b = part.partition("-")
        wanted.update(range(int(a), int(b or a) + 1))
    return wanted


def run(cmd, cwd, timeout, log):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=log, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode
    except subprocess.TimeoutExpired:
        return "timeout"


def build(work, jobs, log):
    return run(["cmake", "--build", "--preset", "debug", "-j", str(jobs)], work, 1800, log)


def suite(work, jobs, log, stop_early):
    cmd = ["ctest", "--preset", "debug", "-j", str(jobs), "--timeout", "300"]
    # A caught change needs one failing test, not all of them.
    return run(cmd + (["--stop-on-failure"] if stop_early else []), work, 1800, log)


def prepare(work, jobs):
    os.makedirs(work, exist_ok=True)
    subprocess.run(f"git -C {ROOT} ls-files -z | (cd {ROOT} && xargs -0 tar -cf -) | tar -xf - -C {work}",
                   shell=True, check=True)
    logdir = os.path.join(work, "mutation-logs")
    os.makedirs(logdir, exist_ok=True)
    with open(os.path.join(logdir, "baseline.log"), "w") as log:
        if run(["cmake", "--preset", "debug"], work, 600, log) != 0 or build(work, jobs, log) != 0:
            return f"the unchanged copy does not build: {logdir}/baseline.log"
        if suite(work, jobs, log, False) != 0:
            return f"the unchanged copy fails its tests: {logdir}/baseline.log"
    return None


def try_row(work, jobs, row):
    n, area, file, find, repl, why = row
    path = os.path.join(work, file)
    original = open(path, encoding="utf-8").read()
    open(path, "w", encoding="utf-8").write(original.replace(find, repl, 1))
    try:
        with open(os.path.join(work, "mutation-logs", f"row{n}.log"), "w") as log:
            if build(work, jobs, log) != 0:
                return "no build"
            return "caught" if suite(work, jobs, log, True) != 0 else "SURVIVED"
    finally:
        open(path, "w", encoding="utf-8").write(original)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--list", default=os.path.join(ROOT, "tools", "mutations.tsv"))
    ap.add_argument("--only", help="only the changes of this area")
    ap.add_argument("--rows", help="only the rows on these lines of the list, e.g. 3,10-14")
    ap.add_argument("--keep", help="build the copies under DIR and leave them there")
    ap.add_argument("-w", "--workers", type=int, default=1, help="copies that try rows side by side")
    ap.add_argument("-j", type=int, default=os.cpu_count(), help="build and test jobs of each copy")
    args = ap.parse_args()
    rows = load(args.list)
    if args.only:
        rows = [r for r in rows if r[1] == args.only]
    if args.rows:
        wanted = line_set(args.rows)
        rows = [r for r in rows if r[0] in wanted]
    # Every change must apply to the tree as it is, or the figures would count stale rows.
    for n, area, file, find, repl, why in rows:
        text = open(os.path.join(ROOT, file), encoding="utf-8").read()
        if text.count(find) != 1:
            sys.exit(f"row {n}: the text to find occurs {text.count(find)} times in {file}")

    top = args.keep or tempfile.mkdtemp(prefix="vexal-mutate-")
    works = [os.path.join(top, f"copy{w}") for w in range(max(1, args.workers))]
    todo = queue.Queue()
    for r in rows:
        todo.put(r)
    outcomes, failures, lock = {}, [], threading.Lock()

    def worker(work):
        err = prepare(work, args.j)
        if err:
            with lock:
                failures.append(err)
            return
        while True:
            try:
                row = todo.get_nowait()
            except queue.Empty:
                break
            start = time.time()
            outcome = try_row(work, args.j, row)
            with lock:
                outcomes[row[0]] = outcome
                n, area, file, _, _, why = row
                print(f"{outcome:9} row {n:3} {area:10} {file}: {why} ({time.time() - start:.0f} s)", flush=True)
        # Leave a kept copy as the unchanged build.
        build(work, args.j, open(os.devnull, "w"))

    threads = [threading.Thread(target=worker, args=(w,)) for w in works]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures and len(outcomes) < len(rows):
        sys.exit("\n".join(failures))

    by = {"caught": [], "SURVIVED": [], "no build": []}
    for r in rows:
        by[outcomes[r[0]]].append(r)
    print(f"\n{len(by['caught'])} caught, {len(by['SURVIVED'])} survived, "
          f"{len(by['no build'])} did not build, of {len(rows)}")
    for kind in ("SURVIVED", "no build"):
        for n, area, file, _, _, why in by[kind]:
            print(f"  {kind.lower()}: row {n} {area} {file}: {why}")
    if not args.keep:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    main()
