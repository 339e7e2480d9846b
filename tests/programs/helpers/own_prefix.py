"""Runs a test program of the helper programs in a Wine prefix of its own, with a session of its
own. The helpers act on whatever the session holds (the backup program's mutex and window, the
watchdog's window class, the user's folders and registry), so they must never meet the programs
of other tests, nor reach this machine's own folders.

The prefix is made by tests/support/private_prefix.py.

With "--links", folder links that lead out of the user's folders are put where the uninstaller
deletes: "outside-link" in Documents\Corvex, AppData\Roaming\Corvex6 and the temporary
folder's Cv, each leading to C:\outside\<name> with a file keep.txt. They are made from here,
as Unix symbolic links (which Wine shows as reparse points): Wine's own link calls create none.

Usage: own_prefix.py [--links] TEST.exe [test arguments...]
"""
import os
import sys

from private_prefix import private_prefix, run_in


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
    with private_prefix(make_links if links else None) as prefix:
        rc, output = run_in(prefix, *argv[1:])
    sys.stdout.write(output)
    if rc == 0 and "[==========] 0 tests" in output:
        print("own_prefix.py: no test matched")
        return 1
    return rc


if __name__ == "__main__":
    sys.exit(main(sys.argv))
