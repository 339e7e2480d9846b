"""Faults that must end a program at once instead of holding it until the test's time-out:
- crash: a program that crashes under the virtual display ends within seconds with its exception
  printed and a failure code (Wine's crash dialog would wait on the display for ever);
- memory: a fuzz case that holds more than a case may fails and is named (it would otherwise take
  the machine's memory until the tool stalls).
Both run as ctest runs a test program: through scripts/wine-run --again-if-silent.
Usage: fault_ends.py crash|memory"""
import os
import signal
import subprocess
import sys
import time

from suite_wine import PREFIX, WINE_RUN, temp_dir, tests_bin, win_path

# (corpus file, exit code, texts in the output)
CASES = {
    "crash": ("x.crash", 5, ["Unhandled page fault"]),
    "memory": ("x.hog", 1, ["x.hog (.hog, mutation 0) failed", "went over its memory limit of 512 MiB"]),
}
# Far more than either needs on a loaded machine, far less than the test's time-out.
LIMIT_SECONDS = 90


def main(kind):
    name, code, texts = CASES[kind]
    failures = []
    if kind == "crash" and not os.environ.get("DISPLAY"):
        failures.append("no display: run under scripts/with-display, where Wine would show its crash dialog")
    with temp_dir() as d:
        with open(os.path.join(d, name), "w") as f:
            f.write("x\n")
        started = time.monotonic()
        proc = subprocess.Popen([WINE_RUN, "--prefix", PREFIX, "--again-if-silent", tests_bin("fault_tool.exe"),
                                 win_path(d), "--mutations", "0"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)
        try:
            out, _ = proc.communicate(timeout=LIMIT_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            out, _ = proc.communicate()
            failures.append("still running after %d s" % LIMIT_SECONDS)
        seconds = time.monotonic() - started
        out = out.decode("utf-8", "replace")
        if proc.returncode != code:
            failures.append("exit code %s, expected %d" % (proc.returncode, code))
        failures += ["output lacks %r" % text for text in texts if text not in out]
    print(out)
    print("ended after %.1f s" % seconds)
    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
