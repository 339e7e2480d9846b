"""Runs a test program of the helper programs in a Wine prefix of its own, with a session of its
own. The helpers act on whatever the session holds (the backup program's mutex and window, the
watchdog's window class, the user's folders and registry), so they must never meet the programs
of other tests, nor reach this machine's own folders.

The prefix shares the build prefix's Windows installation through symbolic links; the user
folders, the registry and the scheduled-task folder are copies of its own, and the user folders
that Wine links to the home folder become plain folders.

With "--links", folder links that lead out of the user's folders are put where the uninstaller
deletes: "outside-link" in Documents\Corvex, AppData\Roaming\Corvex6 and the temporary
folder's Cv, each leading to C:\outside\<name> with a file keep.txt. They are made from here,
as Unix symbolic links (which Wine shows as reparse points): Wine's own link calls create none.

Usage: own_prefix.py [--links] TEST.exe [test arguments...]
"""
import os
import shutil
import subprocess
import sys
import tempfile

from suite_wine import PREFIX, WINE_RUN

QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def link_farm(source, target, private):
    """`target` as a folder of links to the entries of `source`, except the names in `private`,
    which `private[name](source_entry, target_entry)` makes."""
    os.makedirs(target)
    for name in os.listdir(source):
        src, dst = os.path.join(source, name), os.path.join(target, name)
        if name in private:
            private[name](src, dst)
        else:
            os.symlink(src, dst)


def copy_users(source, target):
    # Links to folders outside the prefix (Documents -> the home folder) become empty folders.
    # "Temp" starts empty: other tests make and remove their scratch files there meanwhile.
    for root, dirs, files in os.walk(source):
        rel = os.path.relpath(root, source)
        os.makedirs(os.path.join(target, rel), exist_ok=True)
        for name in dirs + files:
            src = os.path.join(root, name)
            dst = os.path.join(target, rel, name)
            if os.path.islink(src) or (name in dirs and name == "Temp"):
                if name in dirs:
                    os.makedirs(dst)
                    dirs.remove(name)
            elif name in files:
                shutil.copy2(src, dst)


def make_prefix(prefix):
    names = ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"]
    names += [n for n in os.listdir(PREFIX) if n.startswith(".suite-")]
    for name in names:
        shutil.copy2(os.path.join(PREFIX, name), os.path.join(prefix, name))
    shared = os.path.join(PREFIX, "drive_c")
    drive_c = os.path.join(prefix, "drive_c")
    system32 = lambda src, dst: link_farm(src, dst, {"Tasks": lambda s, d: os.makedirs(d)})
    windows = lambda src, dst: link_farm(src, dst, {"system32": system32})
    link_farm(shared, drive_c, {"users": copy_users, "windows": windows})
    if not os.path.exists(os.path.join(drive_c, "windows", "system32", "Tasks")):
        os.makedirs(os.path.join(drive_c, "windows", "system32", "Tasks"))
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices)
    os.symlink(drive_c, os.path.join(dosdevices, "c:"))
    os.symlink("/", os.path.join(dosdevices, "z:"))


def make_links(prefix):
    drive_c = os.path.join(prefix, "drive_c")
    users = os.path.join(drive_c, "users")
    user = [n for n in os.listdir(users) if n != "Public"][0]
    home = os.path.join(users, user)
    places = {"tasks": os.path.join(home, "Documents", "Corvex"),
              "settings": os.path.join(home, "AppData", "Roaming", "Corvex6"),
              "temp": os.path.join(home, "Temp", "Cv")}
    for name, folder in places.items():
        target = os.path.join(drive_c, "outside", name)
        os.makedirs(target)
        with open(os.path.join(target, "keep.txt"), "w") as f:
            f.write("outside\n")
        os.makedirs(folder, exist_ok=True)
        os.symlink(target, os.path.join(folder, "outside-link"))


def main(argv):
    links = len(argv) > 1 and argv[1] == "--links"
    if links:
        argv = argv[:1] + argv[2:]
    if len(argv) < 2:
        print(__doc__)
        return 2
    # Create the build prefix first when no test has done so yet.
    subprocess.run([os.path.join(os.path.dirname(WINE_RUN), "wine-prefix"), PREFIX], timeout=600, **QUIET)
    work = tempfile.mkdtemp(prefix="suite-helpers-")
    prefix = os.path.join(work, "prefix")
    os.makedirs(prefix)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    try:
        make_prefix(prefix)
        if links:
            make_links(prefix)
        # The session starts detached before any output is captured (see scripts/wine-prefix); it
        # ends by itself 30 s after its last program, should this script be killed.
        subprocess.run(["wineserver", "-p30"], env=env, timeout=60, **QUIET)
        subprocess.run([WINE_RUN, "--prefix", prefix, "cmd", "/c", "exit"], env=env, timeout=120, **QUIET)
        try:
            proc = subprocess.run([WINE_RUN, "--prefix", prefix] + argv[1:], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=280)
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, **QUIET)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    output = proc.stdout.decode("utf-8", "replace")
    sys.stdout.write(output)
    if proc.returncode == 0 and "[==========] 0 tests" in output:
        print("own_prefix.py: no test matched")
        return 1
    return proc.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
