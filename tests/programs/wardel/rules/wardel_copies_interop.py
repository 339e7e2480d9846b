"""Wardel's compressed copies opened by tools that are not ours: Python's gzip and zipfile and
7-Zip's test. The content must equal the source; an extension in the no-compression list is
copied plainly (gzip) or stored without compression (zip)."""
import gzip
import os
import random
import subprocess
import sys
import unittest
import zipfile

from suite_wine import run_exe, temp_dir, tests_bin, win_path

TOOL = tests_bin("wardel_copy_tool.exe")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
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


if __name__ == "__main__":
    unittest.main()
