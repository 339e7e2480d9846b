"""Archives made by tools that are not ours, read back by the zip reader: Info-ZIP zip (stored,
deflated, split, and with its old cipher, which the reader refuses clearly), 7-Zip (plain, AES
deflated, AES stored, UTF-8 names) and Python's zipfile written to a pipe (data descriptors).
Every entry is listed, extracted and compared byte for byte with the file it was made from."""
import io
import os
import random
import subprocess
import sys
import unittest
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from suite_wine import run_exe, temp_dir, tests_bin, win_path  # noqa: E402

TOOL = tests_bin("readside_zipread_tool.exe")
WRITER = tests_bin("fileengine_zip_tool.exe")
PASSWORD = "Correct horse 42"


def files():
    rng = random.Random(21)
    text = b"".join(b"%d: IMG_%04d.JPG taken\r\n" % (i, i % 977) for i in range(20000))
    return {"empty.txt": b"", "text.txt": text, "sub/random.bin": bytes(rng.randrange(256) for _ in range(150000)),
            "sub/deeper/zeros.dat": bytes(400000), "\u00fcber.txt": "\u00e9t\u00e9".encode("utf-8")}


def make_tree(base, content):
    for name, data in content.items():
        path = os.path.join(base, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def tool(*args, cwd):
    proc = subprocess.run(list(args), cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert proc.returncode == 0, proc.stdout.decode(errors="replace")[-2000:]


def read_back(archive, out, password=None):
    if out != "-":
        os.makedirs(out, exist_ok=True)
    rc, text = run_exe(TOOL, win_path(archive), password.encode().hex() if password else "-",
                       win_path(out) if out != "-" else "-", timeout=900)
    assert rc == 0, text[-2000:]
    lines = text.splitlines()
    head = [line for line in lines if line.startswith(("N ", "D "))]
    assert head, text[-2000:]
    if head[0].startswith("D "):
        return head[0][2:].strip(), []
    entries = []
    for line in lines:
        if line.startswith("E "):
            index, _, rest = line[2:].partition(" ")
            name, _, result = rest.rpartition("\t")
            entries.append((int(index), name, result.strip()))
    return None, entries


class ForeignArchives(unittest.TestCase):
    def check(self, archive, out, content, password=None, expect="ok"):
        error, entries = read_back(archive, out, password)
        self.assertIsNone(error, archive)
        by_name = {name.replace("/", "\\"): data for name, data in content.items()}
        seen = set()
        for index, name, result in entries:
            if name in by_name:
                self.assertEqual(result, expect, (archive, name))
                if expect == "ok":
                    with open(os.path.join(out, "%d.bin" % index), "rb") as f:
                        self.assertEqual(f.read(), by_name[name], (archive, name))
                else:
                    self.assertFalse(os.path.exists(os.path.join(out, "%d.bin" % index)), name)
                seen.add(name)
            else:  # a folder entry
                self.assertTrue(name.endswith("sub") or "sub\\" in name or name.rstrip("\\") in ("sub", "sub\\deeper"),
                                (archive, name))
        self.assertEqual(seen, set(by_name), archive)

    def test_info_zip_archives(self):
        content = files()
        with temp_dir() as d:
            base = os.path.join(d, "base")
            make_tree(base, content)
            names = sorted(content)
            for label, options in (("deflated", ["-q"]), ("stored", ["-q", "-0"]), ("split", ["-q", "-s", "64k"])):
                archive = os.path.join(d, label + ".zip")
                tool("zip", *options, "-r", archive, ".", cwd=base)
                self.check(archive, os.path.join(d, "out-" + label), content)
            archive = os.path.join(d, "old-cipher.zip")
            tool("zip", "-q", "-P", PASSWORD, archive, *names[:2], cwd=base)
            self.check(archive, os.path.join(d, "out-old"), {n: content[n] for n in names[:2]},
                       password=PASSWORD, expect="4122")

    def test_7zip_archives_with_and_without_aes(self):
        content = files()
        with temp_dir() as d:
            base = os.path.join(d, "base")
            make_tree(base, content)
            for label, options, password in (
                    ("plain", [], None),
                    ("aes256", ["-mem=AES256", "-p" + PASSWORD], PASSWORD),
                    ("aes128-stored", ["-mem=AES128", "-mx0", "-p" + PASSWORD], PASSWORD)):
                archive = os.path.join(d, label + ".zip")
                tool("7zz", "a", "-bd", "-tzip", *options, archive, ".", cwd=base)
                self.check(archive, os.path.join(d, "out-" + label), content, password)
            error, entries = read_back(os.path.join(d, "aes256.zip"), os.path.join(d, "out-wrong"), "wrong")
            self.assertIsNone(error)
            refused = [i for i, n, r in entries if n.replace("\\", "/") in content]
            self.assertEqual(len(refused), len(content))
            self.assertTrue(all(r == "410B" for _, n, r in entries if n.replace("\\", "/") in content), entries)
            # Only the unencrypted folder entries were written, no partial file of any other.
            left = set(os.listdir(os.path.join(d, "out-wrong")))
            self.assertFalse(left & {"%d.bin" % i for i in refused}, left)

    def test_python_zip_with_data_descriptors(self):
        content = files()

        class Pipe(io.RawIOBase):  # no seek: zipfile writes data descriptors
            def __init__(self):
                self.data = bytearray()

            def writable(self):
                return True

            def write(self, b):
                self.data += b
                return len(b)

        pipe = Pipe()
        with zipfile.ZipFile(pipe, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in content.items():
                z.writestr(name, data)
        with temp_dir() as d:
            archive = os.path.join(d, "piped.zip")
            with open(archive, "wb") as f:
                f.write(bytes(pipe.data))
            self.check(archive, os.path.join(d, "out"), content)


class DeviceNames(unittest.TestCase):
    def test_device_names_and_colons_land_as_safe_files_inside_the_target(self):
        names = {"CON": "_CON", "nul.txt": "_nul.txt", "a/COM1.log": "a/_COM1.log", "CONIN$": "_CONIN$",
                 "lpt1 .txt": "_lpt1 .txt", "a\\b:c.txt": "a/b_c.txt", "../up/AUX": "up/_AUX"}
        with temp_dir() as d:
            archive = os.path.join(d, "devices.zip")
            with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
                for i, name in enumerate(names):
                    z.writestr(zipfile.ZipInfo(name, (2020, 1, 2, 3, 4, 6)), b"entry %d" % i)
            out = os.path.join(d, "out")
            target = os.path.join(out, "target")
            os.makedirs(target)
            rc, text = run_exe(TOOL, win_path(archive), "-", win_path(target), "by-name", timeout=300)
            self.assertEqual(rc, 0, text)
            found = {}
            for root, _, files in os.walk(out):
                for f in files:
                    path = os.path.join(root, f)
                    with open(path, "rb") as fh:
                        found[os.path.relpath(path, target).replace(os.sep, "/")] = fh.read()
            want = {safe: b"entry %d" % i for i, safe in enumerate(names.values())}
            self.assertEqual(found, want, text)


class OurOwnZip64(unittest.TestCase):
    def test_zip64_entry_of_a_generated_stream(self):
        size = (1 << 32) + 5  # beyond 32-bit sizes: zip64 fields in both headers
        with temp_dir() as d:
            archive = os.path.join(d, "big.zip")
            jobs = os.path.join(d, "jobs.txt")
            with open(jobs, "w", encoding="utf-8") as f:
                f.write("\t".join(["zip", win_path(archive), win_path(d), "0", "3", "-", "0",
                                   "stream|big.bin|%d|1|zeros" % size, "stream|after.txt|3|0|pattern"]) + "\n")
            rc, out = run_exe(WRITER, win_path(jobs), timeout=900)
            self.assertIn("R 1 ok", out)
            error, entries = read_back(archive, "-")
            self.assertIsNone(error)
            crc = 0
            chunk = bytes(1 << 24)
            for _ in range(size >> 24):
                crc = zlib.crc32(chunk, crc)
            crc = zlib.crc32(bytes(size & 0xFFFFFF), crc)
            self.assertEqual(entries, [(0, "big.bin", "%d %04X" % (size, crc)),
                                       (1, "after.txt", "3 %04X" % zlib.crc32(bytes([0, 7, 14])))])


if __name__ == "__main__":
    unittest.main()
