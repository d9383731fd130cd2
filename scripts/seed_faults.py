#!/usr/bin/env python3
"""Seeds faults one at a time and tells which the test suites catch.

Each fault of the tables (scripts/faults/*.faults, the format is described
there) is one small edit of one product file: a dropped check, a swapped
condition, an off-by-one, a wrong constant. For each, this script applies the
edit to a copy of the tree in build-faults/, rebuilds the two test programs
there (only the changed object recompiles), runs core_tests and, where it
passed, gui_tests, each under a time limit, and puts the file back. It prints
one line per fault, caught / timeout / missed, and a summary line:

    scripts/seed_faults.py                      # every table, the worktree's tests
    scripts/seed_faults.py --at 29bc1c7         # the tests (and code) of a commit
    scripts/seed_faults.py --only header-       # faults whose name starts so
    scripts/seed_faults.py --list               # the faults, nothing run

It works in build-faults/w<N>/ (one copy of the tree and one build per
worker, --workers, default 3), reused from run to run: only what changed
since is copied and rebuilt.

A fault counts as caught when a suite fails (a failing test, or a crash),
as a timeout when a suite only ran out of time, as missed when both pass.
Faults marked `left out:` change nothing a caller can observe; they are
listed with their reason and not counted. A fault whose text is no longer
in its file (the code moved on) is reported as stale and not counted.
"""

import argparse
import queue
import threading
import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
WORK = ROOT / "build-faults"
TARGETS = ["core_tests", "gui_tests"]
# Tests that failed on the unchanged tree, by program: left out of every run.
EXCLUDED = {target: [] for target in TARGETS}


class Fault:
    def __init__(self, name, summary, table):
        self.name = name
        self.summary = summary
        self.table = table
        self.file = None
        self.before = []  # lines, joined by line feeds
        self.after = []
        self.left_out = None

    @property
    def original(self):
        return "\n".join(self.before)

    @property
    def replacement(self):
        return "\n".join(self.after)


def parse_table(path):
    """The faults of one table file."""
    faults = []
    fault = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        where = f"{path.relative_to(ROOT)}:{number}"
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("== "):
            name, _, summary = raw[3:].partition(":")
            fault = Fault(name.strip(), summary.strip(), where)
            faults.append(fault)
            continue
        if fault is None:
            sys.exit(f"{where}: a line before the first fault")
        key, _, value = raw.partition(":")
        value = value[1:] if value.startswith(" ") else value
        if key == "file":
            fault.file = value.strip()
        elif key == "from":
            fault.before.append(value)
        elif key == "to":
            fault.after.append(value)
        elif key == "left out":
            fault.left_out = value.strip()
        else:
            sys.exit(f"{where}: unknown key {key!r}")
    for f in faults:
        if not f.file or not f.before:
            sys.exit(f"{f.table}: fault {f.name} needs a file and a from line")
    names = [f.name for f in faults]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        sys.exit(f"{path}: fault names used twice: {', '.join(sorted(duplicates))}")
    return faults


def tree_files(commit):
    """The files of `commit`, or of the worktree (committed or not, ignored
    ones aside) where it is None: {relative path: bytes}."""
    if commit is None:
        out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                             cwd=ROOT, check=True, capture_output=True).stdout
        paths = [p for p in out.decode().split("\0") if p and (ROOT / p).is_file()]
        return {p: (ROOT / p).read_bytes() for p in paths}
    out = subprocess.run(["git", "ls-tree", "-r", "-z", "--name-only", commit], cwd=ROOT, check=True,
                         capture_output=True).stdout
    files = {}
    for p in out.decode().split("\0"):
        if p:
            files[p] = subprocess.run(["git", "show", f"{commit}:{p}"], cwd=ROOT, check=True,
                                      capture_output=True).stdout
    return files


class Worker:
    """One copy of the tree and its build."""

    def __init__(self, number, jobs, timeout):
        self.tree = WORK / f"w{number}" / "tree"
        self.build_dir = WORK / f"w{number}" / "build"
        self.jobs = jobs
        self.timeout = timeout

    def sync(self, files):
        """Copies in every file whose content differs, so that the build
        recompiles only what changed since the last run."""
        for rel, data in files.items():
            target = self.tree / rel
            if target.is_file() and target.read_bytes() == data:
                continue
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
            if rel.endswith(".sh") or rel.endswith(".py"):
                target.chmod(0o755)
        if self.tree.exists():
            for target in self.tree.rglob("*"):
                if target.is_file() and str(target.relative_to(self.tree)) not in files:
                    target.unlink()

    def configure(self):
        if (self.build_dir / "build.ninja").exists():
            return
        command = ["cmake", "-S", str(self.tree), "-B", str(self.build_dir), "-G", "Ninja",
                   "-DCMAKE_BUILD_TYPE=RelWithDebInfo"]
        if shutil.which("ccache"):
            command.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)

    def build(self, targets):
        result = subprocess.run(["cmake", "--build", str(self.build_dir), "-j", str(self.jobs), "--target",
                                 *targets], capture_output=True, text=True)
        return result.returncode == 0, result.stdout + result.stderr

    def run_program(self, target, test_filter=None):
        """'pass', 'fail' or 'timeout', and the failing tests' names."""
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        command = [str(self.build_dir / "tests" / target)]
        if test_filter:
            command.append("--gtest_filter=" + test_filter)
        elif EXCLUDED[target]:
            command.append("--gtest_filter=-" + ":".join(EXCLUDED[target]))
        try:
            result = subprocess.run(command, cwd=self.build_dir, env=env, capture_output=True, text=True,
                                    errors="replace", timeout=self.timeout, start_new_session=True)
        except subprocess.TimeoutExpired:
            return "timeout", []
        if result.returncode == 0:
            return "pass", []
        failed = []
        for line in result.stdout.splitlines():
            words = line.split()
            if line.startswith("[  FAILED  ]") and len(words) > 3 and "." in words[3]:
                name = words[3].rstrip(",")
                if name not in failed:
                    failed.append(name)
        return "fail", failed

    def run_suite(self, target):
        """As run_program; a failure counts only where the failing tests fail
        again when run alone, since a few window tests are timing-sensitive
        on a loaded machine. A crash (no test named) counts as it is."""
        outcome, failed = self.run_program(target)
        if outcome != "fail":
            return outcome, failed
        if not failed:
            return "fail", ["a crash or an abort"]
        again, failed_again = self.run_program(target, ":".join(failed))
        if again == "pass":
            return "pass", []
        return again, failed_again or failed

    def try_fault(self, fault):
        """caught, timeout, missed, stale or invalid, and what failed. Each
        program is built only when it is to run: most faults are caught by
        core_tests, and gui_tests' link is the slowest step."""
        path = self.tree / fault.file
        text = path.read_text(encoding="utf-8")
        count = text.count(fault.original)
        if count != 1:
            return "stale", [f"its text is in {fault.file} {count} times, not once"]
        try:
            path.write_text(text.replace(fault.original, fault.replacement, 1), encoding="utf-8")
            timed_out = []
            for target in TARGETS:
                ok, _ = self.build([target])
                if not ok:
                    return "invalid", ["does not build"]
                outcome, failed = self.run_suite(target)
                if outcome == "fail":
                    shown = ", ".join(failed[:3]) + (" ..." if len(failed) > 3 else "")
                    return "caught", [f"{target}: {shown}"]
                if outcome == "timeout":
                    timed_out.append(f"{target} ran out of {self.timeout} s")
            return ("timeout", timed_out) if timed_out else ("missed", [])
        finally:
            path.write_text(text, encoding="utf-8")


def apply(fault, tree_root):
    path = tree_root / fault.file
    text = path.read_text(encoding="utf-8")
    count = text.count(fault.original)
    if count != 1:
        return None, count
    return text, text.replace(fault.original, fault.replacement, 1)


def prepare(worker, files, errors):
    try:
        worker.sync(files)
        worker.configure()
        ok, log = worker.build(TARGETS)
        if not ok:
            errors.append(f"the unchanged tree does not build in {worker.build_dir}:\n{log[-4000:]}")
    except Exception as e:  # reported once all workers are ready
        errors.append(f"{worker.build_dir}: {e}")


def find_excluded(worker):
    """Leaves out the tests that fail on the unchanged tree: such a test (a
    timing-sensitive window test on a loaded machine) proves nothing about a
    fault."""
    for _ in range(3):
        unchanged = {target: worker.run_suite(target) for target in TARGETS}
        if all(outcome == "pass" for outcome, _ in unchanged.values()):
            return
        for target, (outcome, failed) in unchanged.items():
            if outcome == "timeout" or (outcome == "fail" and not all("." in name for name in failed)):
                sys.exit(f"the unchanged tree's {target} does not pass: {outcome} {failed}")
            EXCLUDED[target] += [name for name in failed if name not in EXCLUDED[target]]
    sys.exit(f"the unchanged tree's suites do not pass: {unchanged}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", action="append", default=[], help="faults whose name starts with this")
    parser.add_argument("--tables", nargs="*", default=None, help="table files (default: scripts/faults/*.faults)")
    parser.add_argument("--at", default=None, help="seed into this commit's tree (default: the worktree)")
    parser.add_argument("--list", action="store_true", help="list the faults and stop")
    parser.add_argument("--timeout", type=int, default=60, help="seconds per suite run (default 60)")
    parser.add_argument("--workers", type=int, default=3, help="trees built and tried at once (default 3)")
    parser.add_argument("--jobs", type=int, default=2, help="build jobs per worker (default 2)")
    args = parser.parse_args()

    tables = [pathlib.Path(t).resolve() for t in args.tables] if args.tables else sorted(
        (ROOT / "scripts" / "faults").glob("*.faults"))
    faults = [f for t in tables for f in parse_table(t)]
    if args.only:
        faults = [f for f in faults if any(f.name.startswith(o) for o in args.only)]
    if args.list:
        for f in faults:
            mark = f"  (left out: {f.left_out})" if f.left_out else ""
            original, count = apply(f, ROOT)
            if original is None:
                mark += f"  (stale: its text is in the file {count} times)"
            print(f"{f.name:34} {f.file:36} {f.summary}{mark}")
        return 0

    started = time.monotonic()
    files = tree_files(args.at)
    tried = [f for f in faults if not f.left_out]
    workers = [Worker(n, args.jobs, args.timeout) for n in range(max(1, min(args.workers, len(tried))))]
    errors = []
    threads = [threading.Thread(target=prepare, args=(w, files, errors)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        sys.exit("\n".join(errors))
    find_excluded(workers[0])
    for target, names in EXCLUDED.items():
        for name in names:
            print(f"excluded {target} {name}: fails on the unchanged tree", flush=True)

    results = {}
    work = queue.Queue()
    for fault in tried:
        work.put(fault)
    lock = threading.Lock()

    def serve(worker):
        while True:
            try:
                fault = work.get_nowait()
            except queue.Empty:
                return
            outcome, detail = worker.try_fault(fault)
            with lock:
                results[fault.name] = (outcome, detail)
                print(f"{outcome:8} {fault.name}: {fault.summary}" + (f"  [{'; '.join(detail)}]" if detail else ""),
                      flush=True)

    threads = [threading.Thread(target=serve, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for w in workers:
        w.build(TARGETS)  # leaves each build as its tree is

    counts = {"caught": 0, "timeout": 0, "missed": 0, "stale": 0, "invalid": 0}
    for outcome, _ in results.values():
        counts[outcome] += 1
    print()
    for fault in tried:
        outcome, detail = results[fault.name]
        if outcome != "caught":
            print(f"not caught: {outcome:8} {fault.name}: {fault.summary}")
    for fault in faults:
        if fault.left_out:
            print(f"left out: {fault.name}: {fault.summary} -- {fault.left_out}")
    by_file = {}
    for fault in tried:
        outcome, _ = results[fault.name]
        if outcome in ("caught", "timeout", "missed"):
            by_file.setdefault(fault.file, {"caught": 0, "timeout": 0, "missed": 0})[outcome] += 1
    for file, c in sorted(by_file.items()):
        print(f"{file:40} {c['caught']:3} of {sum(c.values()):3} caught, {c['timeout']} only by a timeout, "
              f"{c['missed']} missed")
    counted = counts["caught"] + counts["timeout"] + counts["missed"]
    share = f"{100 * counts['caught'] / counted:.1f} %" if counted else "n/a"
    extra = ""
    if counts["stale"] or counts["invalid"]:
        extra = f"; {counts['stale']} stale, {counts['invalid']} not building, not counted"
    where = f"tree of {args.at}" if args.at else "worktree"
    print(f"Seeded {counted} faults into the {where}: {counts['caught']} caught by a failing test ({share}), "
          f"{counts['timeout']} only by a timeout, {counts['missed']} missed; "
          f"{sum(1 for f in faults if f.left_out)} left out as unobservable{extra} "
          f"({time.monotonic() - started:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
