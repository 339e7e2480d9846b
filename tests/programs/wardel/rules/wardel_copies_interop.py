"""Wardel's backup thread checked from outside, through a small program that runs it once.

Its compressed copies opened by tools that are not ours: Python's gzip and zipfile and 7-Zip's
test. The content must equal the source; an extension in the no-compression list is copied
plainly (gzip) or stored without compression (zip).

A backup whose final name is refused to the new copy (here a named pipe made from Linux stands
under it: Wine reports it as there but neither moves nor replaces it). The file fails and stays
to be tried again; the versions kept so far must stand where they stood, and the newest backup
is never lost. Once the name is free again the same backup goes through."""
import gzip
import os
import random
import subprocess
import unittest
import zipfile

from suite_wine import run_exe, temp_dir, tests_bin, win_path

TOOL = tests_bin("wardel_copy_tool.exe")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    """The file's bytes; None when nothing is there, a note when it is not a file."""
    if not os.path.lexists(path):
        return None
    if not os.path.isfile(path):
        return "(not a file)"
    with open(path, "rb") as f:
        return f.read()


class WardelCopies(unittest.TestCase):
    def setUp(self):
        rng = random.Random(7)
        self.files = {
            "note.txt": b"a line that repeats, " * 5000,
            "photo.JPG": bytes(rng.getrandbits(8) for _ in range(70000)),
            os.path.join("sub", "deep.log"): b"".join(b"%06d\n" % i for i in range(20000)),
            "empty.txt": b"",
        }

    def backup(self, folder, compress):
        src, dest = os.path.join(folder, "src"), os.path.join(folder, "dest")
        for name, data in self.files.items():
            write(os.path.join(src, name), data)
        os.makedirs(dest)
        names = [name.replace("/", "\\") for name in self.files]
        rc, out = run_exe(TOOL, win_path(src), win_path(dest), str(compress), "jpg,zip", "0", *names)
        self.assertEqual(rc, 0, out)
        # The full original structure below the destination: the source's path without its drive.
        return lambda name: os.path.join(dest + src, name)

    def seven_zip_test(self, path):
        proc = subprocess.run(["7zz", "t", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(proc.returncode, 0, proc.stdout.decode("utf-8", "replace"))

    def test_gzip_copies_hold_the_source_and_excluded_types_stay_plain(self):
        with temp_dir() as folder:
            target = self.backup(folder, 1)
            for name, data in self.files.items():
                with self.subTest(name=name):
                    if name.endswith(".JPG"):
                        self.assertEqual(read(target(name)), data)
                        self.assertFalse(os.path.exists(target(name) + ".gz"))
                        continue
                    with gzip.open(target(name) + ".gz", "rb") as f:
                        self.assertEqual(f.read(), data)
                    self.assertFalse(os.path.exists(target(name)))
                    self.seven_zip_test(target(name) + ".gz")
                    if len(data) > 1000:
                        self.assertLess(os.path.getsize(target(name) + ".gz"), len(data) // 2)

    def test_zip_copies_hold_the_source_and_excluded_types_are_stored(self):
        with temp_dir() as folder:
            target = self.backup(folder, 2)
            for name, data in self.files.items():
                with self.subTest(name=name):
                    archive = target(name) + ".zip"
                    self.seven_zip_test(archive)
                    with zipfile.ZipFile(archive) as z:
                        self.assertIsNone(z.testzip())
                        entries = z.infolist()
                        self.assertEqual(len(entries), 1)
                        self.assertEqual(os.path.basename(entries[0].filename.replace("\\", "/")), os.path.basename(name))
                        self.assertEqual(z.read(entries[0]), data)
                        stored = name.endswith(".JPG") or not data
                        self.assertEqual(entries[0].compress_type, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
                    self.assertFalse(os.path.exists(target(name)))


def temporary_copies(folder):
    """The contents of every file under `folder` that is, or lies in a folder, named "*.tmp"."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            parts = os.path.relpath(os.path.join(root, name), folder).split(os.sep)
            if any(part.endswith(".tmp") for part in parts):
                found.append(read(os.path.join(root, name)))
    return found


class RefusedName(unittest.TestCase):
    @staticmethod
    def target(folder, name):
        """Where a file of the source lands: the source's path below the destination."""
        return os.path.join(folder, "dest") + os.path.join(folder, "src", name)

    def run_backup(self, folder, retain):
        src, dest = os.path.join(folder, "src"), os.path.join(folder, "dest")
        write(os.path.join(src, "a.txt"), b"new")
        os.makedirs(dest, exist_ok=True)
        return run_exe(TOOL, win_path(src), win_path(dest), "0", "-", str(retain), "a.txt")

    def refuse(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.mkfifo(path)

    def test_kept_versions_go_back_when_the_new_copy_cannot_take_the_name(self):
        with temp_dir() as folder:
            def target(name):
                return self.target(folder, name)
            self.refuse(target("a.txt"))
            write(target("a.bak-1.txt"), b"v1")
            rc, out = self.run_backup(folder, 2)
            self.assertEqual(rc, 1, out)
            self.assertIn("  *** ", out)
            self.assertNotIn("(+", out)
            self.assertEqual(read(target("a.bak-1.txt")), b"v1")
            self.assertIsNone(read(target("a.bak-2.txt")))
            self.assertEqual(temporary_copies(os.path.join(folder, "dest")), [])

            # The name free again: the next try keeps every version.
            os.remove(target("a.txt"))
            write(target("a.txt"), b"v0")
            rc, out = self.run_backup(folder, 2)
            self.assertEqual(rc, 0, out)
            self.assertIn(" (+2) ", out)
            self.assertEqual([read(target(n)) for n in ("a.txt", "a.bak-1.txt", "a.bak-2.txt")], [b"new", b"v0", b"v1"])
            self.assertEqual(temporary_copies(os.path.join(folder, "dest")), [])

    def test_without_kept_versions_the_new_copy_stays_when_it_cannot_take_the_name(self):
        with temp_dir() as folder:
            def target(name):
                return self.target(folder, name)
            self.refuse(target("a.txt"))
            rc, out = self.run_backup(folder, 0)
            self.assertEqual(rc, 1, out)
            self.assertIn("  *** ", out)
            # The only backup there is stays under a temporary name.
            self.assertEqual(temporary_copies(os.path.join(folder, "dest")), [b"new"])

            os.remove(target("a.txt"))
            rc, out = self.run_backup(folder, 0)
            self.assertEqual(rc, 0, out)
            self.assertEqual(read(target("a.txt")), b"new")
            self.assertEqual(temporary_copies(os.path.join(folder, "dest")), [])


if __name__ == "__main__":
    unittest.main()
