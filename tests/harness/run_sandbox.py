"""scripts/run as a user meets it: --help and a wrong name; a program started in a sandbox of its
own, on a virtual display of the run's own, that reaches no folder of this machine through a
drive and keeps its recycle bin inside the sandbox; --clean refused while the program runs; and
Ctrl+C typed in its terminal, which takes a last screenshot and ends the run with exit code 130.
The run takes the programs of this build as they are (SUITE_RUN_TEST_DIR: no setup, no build)."""
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from suite_wine import BINARY_DIR, SOURCE_DIR, WINE_RUN, tests_bin

RUN = os.path.join(SOURCE_DIR, "scripts", "run")
PROGRAM, CAPTION = "kalvo", "Configure backup schedules"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)
    return condition


class Run:
    """A run of scripts/run in a terminal of its own (a pseudo-terminal: Ctrl+C is typed there, and
    the terminal sends SIGINT to the run's whole process group); its output collected."""

    def __init__(self, args, env):
        self.pid, self.terminal = os.forkpty()
        if self.pid == 0:
            try:
                os.execve(RUN, [RUN, *args], env)
            finally:
                os._exit(127)
        self.returncode = None
        self.output = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.terminal, 4096)
            except OSError:
                return
            if not data:
                return
            self.output += data

    @property
    def lines(self):
        return self.output.decode("utf-8", "replace").replace("\r", "").split("\n")

    def text(self):
        return "\n".join(self.lines)

    def running(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode is None

    def ctrl_c(self):
        os.write(self.terminal, b"\x03")

    def wait_for(self, pattern, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            found = re.search(pattern, self.text())
            if found or not self.running():
                return found
            time.sleep(0.5)
        return None

    def end(self, seconds=120):
        """Waits for the run's end; one that outlasts `seconds` gets Ctrl+C (so that it ends its
        display and programs), then is killed. Its exit code, or None when it had to be ended."""
        deadline = time.time() + seconds
        while self.running() and time.time() < deadline:
            time.sleep(0.5)
        if self.running():
            self.ctrl_c()
            deadline = time.time() + 60
            while self.running() and time.time() < deadline:
                time.sleep(0.5)
            if self.running():
                os.killpg(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
                self.returncode = -signal.SIGKILL
            return None
        self.reader.join(10)
        return self.returncode


def window_shown(display, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        tree = subprocess.run(["xwininfo", "-display", display, "-root", "-tree"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL).stdout.decode("utf-8", "replace")
        if '"%s"' % CAPTION in tree:
            return True
        time.sleep(0.5)
    return False


def probe(env, prefix, verb, *paths):
    """Runs the probe tool from inside the sandbox (its C: drive), as a program there runs."""
    shutil.copy2(tests_bin("file_probe_tool.exe"), os.path.join(prefix, "drive_c", "file_probe_tool.exe"))
    proc = subprocess.run([WINE_RUN, "--prefix", prefix, "C:\\file_probe_tool.exe", verb, *paths], env=env,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=240)
    return proc.stdout.decode("utf-8", "replace")


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(r, n), folder) for r, _, fs in os.walk(folder) for n in fs)


work = tempfile.mkdtemp(prefix="run-sandbox-", dir=BINARY_DIR)
run = None
try:
    home = os.path.join(work, "home")
    host = os.path.join(work, "host folder")  # a folder of this machine, outside the sandbox
    for folder in (os.path.join(home, ".local", "share"), host):
        os.makedirs(folder)
    env = dict(os.environ, SUITE_RUN_TEST_DIR=work, HOME=home, SUITE_LANG="en_US.UTF-8")
    for name in ("DISPLAY", "WINEPREFIX", "XDG_DATA_HOME"):
        env.pop(name, None)

    # Help is asked for: stdout, exit 0. A wrong name is an error: stderr, exit 2.
    helped = subprocess.run([RUN, "--help"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(helped.returncode == 0, "--help exits %d" % helped.returncode)
    check(b"usage: scripts/run" in helped.stdout and b"kalvo" in helped.stdout, "--help prints %r" % helped.stdout)
    check(helped.stderr == b"", "--help writes to stderr: %r" % helped.stderr)
    wrong = subprocess.run([RUN, "nosuch"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(wrong.returncode == 2, "a wrong name exits %d" % wrong.returncode)
    check(b"'nosuch' is no program" in wrong.stderr and wrong.stdout == b"", "a wrong name: %r %r" % (wrong.stdout, wrong.stderr))

    run = Run([PROGRAM], env)
    started = run.wait_for(r"virtual display (:\d+)", 900)
    prefix = os.path.join(work, "sandbox", PROGRAM, "prefix")
    if check(started and window_shown(started.group(1), 240), "no window of %s was shown:\n%s" % (PROGRAM, run.text())):
        display = started.group(1)
        probe_env = dict(env, DISPLAY=display)

        # No drive of the sandbox leads out of it, so no path typed into a program reaches the host.
        inside = os.path.realpath(prefix) + os.sep
        for link in glob.glob(os.path.join(prefix, "dosdevices", "*:")) + glob.glob(os.path.join(prefix, "dosdevices", "*::")):
            check(os.path.realpath(link).startswith(inside), "drive %s leads to %s" % (os.path.basename(link), os.path.realpath(link)))
        host_win = host.replace("/", "\\")
        paths = ["%s:%s\\%s.txt" % (letter, host_win, letter) for letter in "ABDEFGHIJKLMNOPQRSTUVWXYZ"]
        out = probe(probe_env, prefix, "write", *paths)
        check(out.count("refused ") == len(paths), "a drive reached the host folder: %s" % out)
        check(files_below(host) == [], "files written into the host folder: %s" % files_below(host))

        # The sandbox's recycle bin is inside it, never the user's trash.
        with open(os.path.join(prefix, "drive_c", "Sandbox", "recycle me.txt"), "w") as f:
            f.write("to the recycle bin\n")
        out = probe(probe_env, prefix, "recycle", "C:\\Sandbox\\recycle me.txt")
        check("recycled " in out, "not deleted to the recycle bin: %s" % out)
        check(os.path.isfile(os.path.join(prefix, "xdg-data", "Trash", "files", "recycle me.txt")),
              "the sandbox's recycle bin lacks the file: %s" % files_below(os.path.join(prefix, "xdg-data")))
        check(files_below(home) == [], "files in the home: %s" % files_below(home))

        # --clean while the program runs: refused, naming the run and the program; nothing goes.
        clean = Run(["--clean", PROGRAM], env)
        clean_rc = clean.end(120)
        said = clean.text()
        check(clean_rc == 1, "--clean while it runs exits with %s: %s" % (clean_rc, said))
        check("scripts/run (process %d)" % run.pid in said and "%s.exe" % PROGRAM in said,
              "--clean does not name the run and its program: %s" % said)
        check(os.path.isfile(os.path.join(prefix, "system.reg")), "--clean removed the running sandbox")
        if check(run.running(), "the run ended:\n%s" % run.text()):
            shown_before = len(run.lines)
            run.ctrl_c()
            rc = run.end()
            after = "\n".join(run.lines[shown_before:])
            check(rc == 130, "Ctrl+C ends the run with %s:\n%s" % (rc, run.text()))
            shot = re.search(r"screenshot (\S+\.png)", after)
            check(shot is not None, "no screenshot on Ctrl+C:\n%s" % after)
            if shot:
                png = subprocess.run(["identify", "-format", "%m %w", shot.group(1)], stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT).stdout.decode()
                check(png.startswith("PNG ") and int(png.split()[1]) > 100, "the screenshot is no picture of a window: %s" % png)
finally:
    if run and run.running():
        run.end(0)
    if os.path.isdir(os.path.join(work, "sandbox", PROGRAM, "prefix")):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=os.path.join(work, "sandbox", PROGRAM, "prefix")),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    shutil.rmtree(work, ignore_errors=True)

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
