#!/usr/bin/env python3
"""Mutation pass: applies one-line changes of rules one at a time to a copy of the tree,
rebuilds the debug preset there and runs the whole suite, and reports which changes the tests
caught. A measurement, not a gate: it changes nothing in the working tree.

    tools/mutate.py [--list tools/mutations.tsv] [--only AREA] [--keep DIR] [-j N]

Each row of the list is: area, file, the exact text to find (once in the file), its
replacement, and what the change breaks. Tabs separate the fields; "{TAB}" and "{NL}" in a
field stand for a tab and a line break.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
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


def run(cmd, cwd, timeout, log):
    try:
        p = subprocess.run(cmd, cwd=cwd, stdout=log, stderr=subprocess.STDOUT, timeout=timeout)
        return p.returncode
    except subprocess.TimeoutExpired:
        return "timeout"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--list", default=os.path.join(ROOT, "tools", "mutations.tsv"))
    ap.add_argument("--only", help="only the changes of this area")
    ap.add_argument("--keep", help="build the copy in DIR and leave it there")
    ap.add_argument("-j", type=int, default=os.cpu_count())
    args = ap.parse_args()
    rows = load(args.list)
    if args.only:
        rows = [r for r in rows if r[1] == args.only]
    # Every change must apply to the tree as it is, or the figures would count stale rows.
    for n, area, file, find, repl, why in rows:
        text = open(os.path.join(ROOT, file), encoding="utf-8").read()
        if text.count(find) != 1:
            sys.exit(f"row {n}: the text to find occurs {text.count(find)} times in {file}")

    work = args.keep or tempfile.mkdtemp(prefix="vexal-mutate-")
    os.makedirs(work, exist_ok=True)
    subprocess.run(f"git -C {ROOT} ls-files -z | (cd {ROOT} && xargs -0 tar -cf -) | tar -xf - -C {work}",
                   shell=True, check=True)
    logdir = os.path.join(work, "mutation-logs")
    os.makedirs(logdir, exist_ok=True)
    with open(os.path.join(logdir, "baseline.log"), "w") as log:
        if run(["cmake", "--preset", "debug"], work, 600, log) != 0 or \
           run(["cmake", "--build", "--preset", "debug", "-j", str(args.j)], work, 1800, log) != 0:
            sys.exit(f"the unchanged copy does not build: {logdir}/baseline.log")
        if run(["ctest", "--preset", "debug", "-j", str(args.j), "--timeout", "300"], work, 1800, log) != 0:
            sys.exit(f"the unchanged copy fails its tests: {logdir}/baseline.log")

    caught, survived, broken = [], [], []
    for n, area, file, find, repl, why in rows:
        path = os.path.join(work, file)
        original = open(path, encoding="utf-8").read()
        open(path, "w", encoding="utf-8").write(original.replace(find, repl, 1))
        start = time.time()
        with open(os.path.join(logdir, f"row{n}.log"), "w") as log:
            rc = run(["cmake", "--build", "--preset", "debug", "-j", str(args.j)], work, 1800, log)
            if rc != 0:
                outcome = "no build"
            else:
                rc = run(["ctest", "--preset", "debug", "-j", str(args.j), "--timeout", "300"], work, 1800, log)
                outcome = "caught" if rc != 0 else "SURVIVED"
        open(path, "w", encoding="utf-8").write(original)
        {"caught": caught, "SURVIVED": survived, "no build": broken}[outcome].append((n, area, file, why))
        print(f"{outcome:9} row {n:3} {area:10} {file}: {why} ({time.time() - start:.0f} s)", flush=True)
    # Put the tree back as it was so a kept copy is the unchanged build.
    run(["cmake", "--build", "--preset", "debug", "-j", str(args.j)], work, 1800, open(os.devnull, "w"))

    print(f"\n{len(caught)} caught, {len(survived)} survived, {len(broken)} did not build, of {len(rows)}")
    for n, area, file, why in survived:
        print(f"  survived: row {n} {area} {file}: {why}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
