"""A program started with no usable display cannot make its window: it says so on standard error
("<program> cannot show its window and ends: no usable display was found (cannot create a form
window ...)") and ends with exit code 9, not with an uncaught exception's abort (exit code 3).
Each program that opens a window at start, in a Wine session of the test's own that has no
desktop: with DISPLAY unset, and Wardel also with a DISPLAY that leads nowhere. Rebbo opens no
window. A test program that shows windows says the same before its first test (the runner then
takes it for a start Wine lost, see wine_run_again.py) instead of failing each test alone."""
import os
import sys

from private_prefix import private_prefix, run_in
from suite_wine import programs_bin, tests_bin

PROGRAMS = ["wardel", "quilmar", "kalvo", "hendra", "lunsett", "ostrop", "haltex", "fenrik"]
EXIT_NO_WINDOW = 9
failures = []

# The session is started without a display, so no desktop can start in it.
os.environ.pop("DISPLAY", None)
cases = [(name, None) for name in PROGRAMS] + [("wardel", ":9999")]
with private_prefix() as prefix:
    for name, display in cases:
        env = {"DISPLAY": display} if display else None
        rc, out = run_in(prefix, programs_bin(name + ".exe"), env=env, timeout=240)
        where = "%s (DISPLAY %s): " % (name, display or "unset")
        expected = "%s cannot show its window and ends: no usable display was found" % name
        if rc != EXIT_NO_WINDOW:
            failures.append(where + "exit code %d, expected %d" % (rc, EXIT_NO_WINDOW))
        if expected not in out or "window (system error" not in out:
            failures.append(where + "output lacks the message")
        if "terminate called" in out:
            failures.append(where + "ended on an uncaught exception")
        print(where + "exit code %d\n%s" % (rc, out.strip()))
    rc, out = run_in(prefix, tests_bin("programs_lunsett_mainform_test.exe"), "--gtest_brief=1", timeout=240)
    print("a GUI test program: exit code %d\n%s" % (rc, out.strip()))
    if rc != EXIT_NO_WINDOW or "test program cannot show its window and ends: no usable display was found" not in out:
        failures.append("a GUI test program: exit code %d, expected %d with the message" % (rc, EXIT_NO_WINDOW))
    if "FAILED" in out:
        failures.append("a GUI test program ran its tests without a display")

for failure in failures:
    print("FAILED: " + failure)
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
