"""A drive that carries a volume label: map a folder as a drive with a label (Wine reads a
folder drive's label from ".windows-label" in its root), then let the volume-path test find the
drive by its label. A running Wine session does not see drives added after it started, so the
test runs in a prefix of its own that shares the build prefix's drive C: and registry files."""
import os
import shutil
import subprocess
import sys

from suite_wine import tests_bin, temp_dir, PREFIX, WINE_RUN

LABEL = "BACKUP-DISK"
LETTER = "p"


def make_prefix(prefix, labelled_root):
    # The registry and the markers of the set-up steps already done (the registry holds their
    # results), so that no set-up step runs again in this prefix.
    names = ["system.reg", "user.reg", "userdef.reg", ".update-timestamp"]
    names += [n for n in os.listdir(PREFIX) if n.startswith(".suite-")]
    for name in names:
        shutil.copy2(os.path.join(PREFIX, name), os.path.join(prefix, name))
    dosdevices = os.path.join(prefix, "dosdevices")
    os.makedirs(dosdevices)
    os.symlink(os.path.join(PREFIX, "drive_c"), os.path.join(dosdevices, "c:"))
    os.symlink("/", os.path.join(dosdevices, "z:"))
    os.symlink(labelled_root, os.path.join(dosdevices, LETTER + ":"))


def main():
    with temp_dir() as work:
        prefix = os.path.join(work, "prefix")
        root = os.path.join(work, "disk")
        os.makedirs(prefix)
        os.makedirs(os.path.join(root, "Data"))
        with open(os.path.join(root, ".windows-label"), "w") as f:
            f.write(LABEL + "\n")
        make_prefix(prefix, root)
        env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
                   SUITE_TEST_LABELLED_DRIVE=LETTER.upper() + ":" + LABEL)
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Start this prefix's session detached before capturing any output (see scripts/wine-prefix).
        subprocess.run(["wineserver", "-p"], env=env, timeout=60, **quiet)
        subprocess.run([WINE_RUN, "--prefix", prefix, "cmd", "/c", "exit"], env=env, timeout=120, **quiet)
        try:
            proc = subprocess.run([WINE_RUN, "--prefix", prefix, tests_bin("suite_core_placeholders_test.exe"),
                                   "--gtest_filter=VolumePaths.LabelledDrive"], env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=240)
        finally:
            subprocess.run(["wineserver", "-k"], env=env, timeout=60, **quiet)
    output = proc.stdout.decode("utf-8", "replace")
    print(output)
    if proc.returncode != 0 or "[  PASSED  ] 1 test" not in output:
        print("the labelled drive was not found by its label")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
