"""The test runner's Wine wrapper (scripts/wine-run --again-if-silent) starts a program again
only when Wine lost it while it started: the Wine process ended by a signal within seconds,
having printed nothing, or a test program that Wine gave no display said so and ended with 9. Any exit code or abort of the program itself stands, printed or not,
however early. A stand-in for `wine` on the PATH loses its first starts (SIGKILL) to show the
fault. Each new start is said in the output and listed in SUITE_BINARY_DIR/started-again.txt.
The wrapper's --prefix wins over an exported WINEPREFIX."""
import os
import shutil
import subprocess
import sys

from suite_wine import PREFIX, WINE_RUN, temp_dir, tests_bin, win_path

TOOL = tests_bin("silent_start_tool.exe")
FAKE_WINE = """#!/bin/bash
n=$(( $(cat "$FAKE_STARTS" 2>/dev/null || echo 0) + 1 )); echo $n >"$FAKE_STARTS"
echo "$WINEPREFIX" >"$FAKE_PREFIX"
case $FAKE_FAULT in
  lost) [ "$n" -gt "$FAKE_LOSSES" ] || kill -KILL $$ ;;
  printed) echo "printed"; kill -KILL $$ ;;
  late) sleep 6; kill -KILL $$ ;;
esac
exec "$REAL_WINE" "$@"
"""
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def read(path, default=""):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return default


# (wrapper options, tool mode, stand-in's fault and losses, exit code, tool starts, Wine starts,
#  text in the output, notes of a new start)
cases = [
    (["--again-if-silent"], "every-other", "", 0, 1, 1, 1, "", 0),
    (["--again-if-silent"], "abort", "", 0, 3, 1, 1, "", 0),
    (["--again-if-silent"], "print-then-fail", "", 0, 5, 1, 1, "printed, then failed", 0),
    (["--again-if-silent"], "ok", "lost", 2, 0, 1, 3, "ran at start 1", 2),
    (["--again-if-silent"], "ok", "lost", 9, 137, 0, 3, "", 2),
    (["--again-if-silent"], "ok", "printed", 9, 137, 0, 1, "printed", 0),
    (["--again-if-silent"], "ok", "late", 9, 137, 0, 1, "", 0),
    (["--again-if-silent"], "no-display", "", 0, 0, 2, 2, "ran at start 2", 1),
    # A program (not a test program) without a display is what its test looks at.
    (["--again-if-silent"], "program-display", "", 0, 9, 1, 1, "kalvo cannot show its window", 0),
    # Without the option the wrapper becomes Wine: the signal ends it.
    ([], "ok", "lost", 1, -9, 0, 1, "", 0),
]
# The build prefix is made before the stand-in is on the PATH.
subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), PREFIX], timeout=600, check=True)
with temp_dir() as d:
    bin_dir = os.path.join(d, "bin")
    os.makedirs(bin_dir)
    with open(os.path.join(bin_dir, "wine"), "w") as f:
        f.write(FAKE_WINE)
    os.chmod(os.path.join(bin_dir, "wine"), 0o755)
    exported = os.path.join(d, "developers-own-prefix")
    for i, (options, mode, fault, losses, code, starts, wine_starts, text, notes) in enumerate(cases):
        case_dir = os.path.join(d, "case%d" % i)
        os.makedirs(case_dir)
        counter = os.path.join(case_dir, "starts.txt")
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"], REAL_WINE=shutil.which("wine"),
                   FAKE_STARTS=os.path.join(case_dir, "wine-starts.txt"), FAKE_PREFIX=os.path.join(case_dir, "prefix.txt"),
                   FAKE_FAULT=fault, FAKE_LOSSES=str(losses), WINEPREFIX=exported, SUITE_BINARY_DIR=case_dir)
        proc = subprocess.run([WINE_RUN, "--prefix", PREFIX, *options, TOOL, win_path(counter), mode,
                               "--gtest_filter=Case.Name"], env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
        out = proc.stdout.decode("utf-8", "replace")
        where = "case %d %s %s %s: " % (i, options, mode, fault)
        check(proc.returncode == code, where + "exit code %d, expected %d (%s)" % (proc.returncode, code, out))
        check(int(read(counter, "0")) == starts, where + "the tool started %s times, expected %d" % (read(counter, "0"), starts))
        check(int(read(env["FAKE_STARTS"], "0")) == wine_starts,
              where + "Wine started %s times, expected %d" % (read(env["FAKE_STARTS"], "0"), wine_starts))
        check(text in out, where + "output lacks %r: %s" % (text, out))
        check(out.count("started again") == notes, where + "%d notes of a new start: %s" % (out.count("started again"), out))
        listed = read(os.path.join(case_dir, "started-again.txt")).split()
        check(listed == ["silent_start_tool.Case.Name"] * notes, where + "listed as started again: %s" % listed)
        check(read(env["FAKE_PREFIX"]).strip() == PREFIX, where + "Wine ran in %r" % read(env["FAKE_PREFIX"]).strip())
        check(not os.path.exists(exported), where + "the exported WINEPREFIX was made")

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
