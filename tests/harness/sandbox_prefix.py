"""The suite's Wine prefixes are sandboxes: the user folders a program saves into (Documents,
Desktop) are folders inside the prefix, never links to the Linux home, and Wine writes no menu
entries or file associations into the home. A prefix of the test's own is made under a home of
the test's own that has Documents and Desktop folders (for which Wine makes links). A file a
program deletes to the recycle bin stays inside the prefix too: Wine's recycle bin would be the
home's freedesktop trash (~/.local/share/Trash)."""
import os
import shutil
import subprocess
import sys
import tempfile

from suite_wine import SOURCE_DIR, tests_bin, win_path

WINE_PREFIX = os.path.join(SOURCE_DIR, "scripts", "wine-prefix")
WINE_RUN = os.path.join(SOURCE_DIR, "scripts", "wine-run")
QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message)


def links_below(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        found += [os.path.join(root, n) for n in dirs + files if os.path.islink(os.path.join(root, n))]
    return found


def unix_path(prefix, windows_path):
    drive, rest = windows_path.split(":", 1)
    return os.path.join(prefix, "dosdevices", drive.lower() + ":") + rest.replace("\\", "/")


def home_files(home):
    return sorted(os.path.relpath(os.path.join(r, n), home) for r, _, fs in os.walk(home) for n in fs)


work = tempfile.mkdtemp(prefix="suite-sandbox-")
try:
    home = os.path.join(work, "home")
    for name in ("Documents", "Desktop", ".local/share"):
        os.makedirs(os.path.join(home, name))
    with open(os.path.join(home, "Documents", "mine.txt"), "w") as f:
        f.write("the user's own file\n")
    prefix = os.path.join(work, "prefix")
    # No display: the prefix's first start would show Wine's "being updated" box to other tests.
    env = dict(os.environ, HOME=home, WINEPREFIX=prefix)
    env.pop("DISPLAY", None)
    subprocess.run([WINE_PREFIX, prefix], env=env, timeout=600, check=True, **QUIET)
    users = os.path.join(prefix, "drive_c", "users")
    check(links_below(users) == [], "links under drive_c/users: %s" % links_below(users))

    # A prefix made before the sandbox arrangement: its links go, the files they led to stay.
    documents = os.path.join(users, os.environ.get("USER", "root"), "Documents")
    documents = next((os.path.join(users, u, "Documents") for u in os.listdir(users)
                      if u != "Public" and os.path.isdir(os.path.join(users, u, "Documents"))), documents)
    if os.path.islink(documents):
        os.remove(documents)
    else:
        shutil.rmtree(documents)
    os.symlink(os.path.join(home, "Documents"), documents)
    if os.path.exists(os.path.join(prefix, ".suite-sandbox")):
        os.remove(os.path.join(prefix, ".suite-sandbox"))
    subprocess.run([WINE_PREFIX, prefix], env=env, timeout=600, check=True, **QUIET)
    check(links_below(users) == [], "an older prefix keeps its links: %s" % links_below(users))
    check(os.path.isfile(os.path.join(home, "Documents", "mine.txt")), "the home's own file went")

    subprocess.run(["wineserver", "-p30"], env=env, timeout=60, **QUIET)
    subprocess.run([WINE_RUN, "--prefix", prefix, "cmd", "/c", "exit"], env=env, timeout=120, **QUIET)
    try:
        proc = subprocess.run([WINE_RUN, "--prefix", prefix, tests_bin("known_folder_tool.exe"), "documents", "desktop"],
                              env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=240)
        with open(os.path.join(prefix, "drive_c", "to-recycle.txt"), "w") as f:
            f.write("deleted to the recycle bin\n")
        recycled = subprocess.run([WINE_RUN, "--prefix", prefix, tests_bin("file_probe_tool.exe"), "recycle",
                                   "C:\\to-recycle.txt"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=240)
    finally:
        subprocess.run(["wineserver", "-k"], env=env, timeout=60, **QUIET)
    out = proc.stdout.decode("utf-8", "replace")
    check(proc.returncode == 0, "the tool failed (%d): %s" % (proc.returncode, out))
    written = dict(line.split(" ", 1) for line in out.splitlines() if " " in line)
    for name in ("documents", "desktop"):
        check(name in written, "no file written to %s: %s" % (name, out))
        if name not in written:
            continue
        path = unix_path(prefix, written[name])
        real = os.path.realpath(path)
        check(os.path.isfile(real), "%s: %s is not there (%s)" % (name, written[name], real))
        check(real.startswith(os.path.realpath(prefix) + os.sep), "%s: %s lands outside the prefix: %s" % (name, written[name], real))
    recycled_out = recycled.stdout.decode("utf-8", "replace")
    check("recycled C:\\to-recycle.txt" in recycled_out, "not deleted to the recycle bin: %s" % recycled_out)
    trash = os.path.join(prefix, "xdg-data", "Trash", "files", "to-recycle.txt")
    check(os.path.isfile(trash), "the recycle bin of the prefix lacks the deleted file: %s" % home_files(prefix + "/xdg-data"))
    check(home_files(home) == ["Documents/mine.txt"], "the home changed: %s" % home_files(home))
finally:
    shutil.rmtree(work, ignore_errors=True)

print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
