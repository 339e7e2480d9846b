"""A test program that fails before printing anything never ran its tests: the test runner's Wine
wrapper starts it again (at most three starts in all) and says so; a program that printed before
failing, or one run without the option, is started once."""
import os
import subprocess
import sys

from suite_wine import PREFIX, WINE_RUN, temp_dir, tests_bin, win_path

TOOL = tests_bin("silent_start_tool.exe")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def run(options, counter, *args):
    proc = subprocess.run([WINE_RUN, "--prefix", PREFIX, *options, TOOL, win_path(counter), *args],
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
    with open(counter) as f:
        starts = int(f.read())
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), starts


# (options, tool arguments, exit code, starts, text in the output, notes of a new start)
cases = [
    (["--again-if-silent"], ["3"], 0, 3, "ran at start 3", 2),
    (["--again-if-silent"], ["9"], 7, 3, "", 2),
    (["--again-if-silent"], ["1", "print-then-fail"], 5, 1, "printed, then failed", 0),
    ([], ["3"], 7, 1, "", 0),
]
with temp_dir() as d:
    for i, (options, args, code, starts, text, notes) in enumerate(cases):
        counter = os.path.join(d, "starts%d.txt" % i)
        rc, out, got = run(options, counter, *args)
        where = "case %d %s %s: " % (i, options, args)
        check(rc == code, where + "exit code %d, expected %d (%s)" % (rc, code, out))
        check(got == starts, where + "started %d times, expected %d" % (got, starts))
        check(text in out, where + "output lacks %r: %s" % (text, out))
        check(out.count("started again") == notes, where + "%d notes of a new start: %s" % (out.count("started again"), out))

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
