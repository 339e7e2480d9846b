"""Hendra's unattended run ("<task>.hnj /force /close") end to end: the real hendra.exe under
Wine copies a simulated device's folder tree (tests/doubles/wpd: one folder per device) into the
destination; the copies are compared byte for byte with the device files, compressed copies are
opened with Python's gzip and zipfile, and the run log hn-<task>.log is read line by line."""
import datetime
import glob
import gzip
import os
import random
import shutil
import subprocess
import sys
import time
import unittest
import zipfile

from suite_wine import PREFIX, programs_bin, run_exe, temp_dir, win_path


def seven_zip_test(test, archives):
    """7-Zip's own test of each archive (its command line takes many at once)."""
    proc = subprocess.run(["7zz", "t", "-bd", "-y", *archives], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.decode("utf-8", "replace")
    test.assertEqual(proc.returncode, 0, out)
    test.assertIn("Everything is Ok", out)


def settings_dir():
    found = [p for p in glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", "AppData", "Roaming"))
             if "/Public/" not in p]
    return os.path.join(found[0], "Corvex6")


def resource_version(exe):
    """The file version of the exe's version resource, read from its fixed part (VS_FIXEDFILEINFO)."""
    with open(exe, "rb") as f:
        data = f.read()
    at = data.find(b"\xbd\x04\xef\xfe")
    ms, ls = int.from_bytes(data[at + 8:at + 12], "little"), int.from_bytes(data[at + 12:at + 16], "little")
    return "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def write_ini(path, sections):
    lines = []
    for name, values in sections:
        lines.append("[%s]" % name)
        lines += ["%s=%s" % kv for kv in values]
        lines.append("")
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))


def make_tree(base, count, seed=1):
    """count files below base in a few folders; returns {relative path: bytes}."""
    rnd = random.Random(seed)
    files = {}
    folders = ["", "Camera", "Camera/2026", "Screenshots", "Docs/Notes"]
    for i in range(count):
        folder = folders[i % len(folders)]
        size = rnd.choice([0, 1, 100, 4095, 4096, 70000, 300000]) if i % 37 else 1 << 20
        data = bytes(rnd.getrandbits(8) for _ in range(min(size, 2048))) * (size // 2048 + 1)
        rel = os.path.join(folder, "f%03d.%s" % (i, rnd.choice(["jpg", "txt", "dat"])))
        path = os.path.join(base, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data[:size])
        files[rel] = data[:size]
    return files


class UnattendedRun(unittest.TestCase):
    def setUp(self):
        self._tmp = temp_dir()
        self.dir = self._tmp.__enter__()
        self.devices = os.path.join(self.dir, "devices")
        self.dcim = os.path.join(self.devices, "Phone", "Card", "DCIM")
        os.makedirs(self.dcim)
        self.backup = os.path.join(self.dir, "backup")
        self.task_name = "hn" + os.path.basename(self.dir).replace("-", "").replace("_", "")
        self.task = os.path.join(self.dir, self.task_name + ".hnj")
        self.log = os.path.join(settings_dir(), "hn-%s.log" % self.task_name)

    def tearDown(self):
        if os.path.exists(self.log):
            os.remove(self.log)
        self._tmp.__exit__(None, None, None)

    def device_control(self, sections):
        write_ini(os.path.join(self.devices, "Phone.ini"), sections)

    def write_task(self, config=(), extra=(), dirs=("Card\\DCIM",)):
        cfg = [("DeviceName", "Phone"), ("Destination", win_path(self.backup) + "\\%device%")] + list(config)
        cfg.append(("DirCount", str(len(dirs))))
        write_ini(self.task, [("Config", cfg)] + list(extra) +
                  [("Directories", [("Dir%02d" % i, d) for i, d in enumerate(dirs)])])

    def run_task(self):
        rc, out = run_exe(programs_bin("hendra.exe"), win_path(self.task), "/force", "/close",
                          env={"SUITE_PORTABLE_DEVICES": win_path(self.devices)}, timeout=500)
        self.assertEqual(rc, 0, out)
        self.assertTrue(os.path.exists(self.log), "no run log")
        with open(self.log, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        return data[3:].decode("utf-8").split("\r\n")

    def target(self, rel=""):
        return os.path.join(self.backup, "Phone", "Card", "DCIM", rel)

    def test_Plain(self):
        files = make_tree(self.dcim, 300)
        # Short reads in small pieces: every file arrives in many reads.
        self.device_control([("Device", [("ShortReads", "1"), ("BufferSize", "8192")])])
        self.write_task()
        lines = self.run_task()
        for rel, data in files.items():
            with open(self.target(rel), "rb") as f:
                self.assertEqual(f.read(), data, rel)
            self.assertIn("    + Copied: " + os.path.basename(rel), lines)
        copied = [l for l in lines if l.startswith("    + Copied: ")]
        self.assertEqual(len(copied), len(files))
        self.assertIn("  ==> 300 files copied", lines)
        # The header names the version of the program's own resource, all four fields.
        self.assertEqual(lines[0], "Hendra - 64-bit (Version %s)" % resource_version(programs_bin("hendra.exe")))
        self.assertTrue(any(l.startswith("==> Backup finished: ") for l in lines))
        # The device folder's time stamp travels with each copy.
        for rel in files:
            self.assertLess(abs(os.path.getmtime(self.target(rel)) - os.path.getmtime(os.path.join(self.dcim, rel))), 2.1)

    def test_Gzip(self):
        files = make_tree(self.dcim, 40, seed=2)
        self.write_task(config=[("Compress", "1")])
        self.run_task()
        for rel, data in files.items():
            if rel.endswith(".jpg"):  # in the list of types never compressed
                self.assertFalse(os.path.exists(self.target(rel) + ".gz"))
                with open(self.target(rel), "rb") as f:
                    self.assertEqual(f.read(), data, rel)
            else:
                with gzip.open(self.target(rel) + ".gz", "rb") as f:
                    self.assertEqual(f.read(), data, rel)
        for rel in files:
            if not rel.endswith(".jpg"):
                seven_zip_test(self, [self.target(rel) + ".gz"])

    def test_Zip(self):
        files = make_tree(self.dcim, 40, seed=3)
        self.write_task(config=[("Compress", "1"), ("CompressAsZip", "1")])
        self.run_task()
        for rel, data in files.items():
            with zipfile.ZipFile(self.target(rel) + ".zip") as z:
                self.assertIsNone(z.testzip())
                names = z.namelist()
                self.assertEqual(names, [os.path.basename(rel)])
                self.assertEqual(z.read(names[0]), data, rel)
                kind = z.getinfo(names[0]).compress_type
                if data:  # an empty file is stored either way
                    self.assertEqual(kind, zipfile.ZIP_STORED if rel.endswith(".jpg") else zipfile.ZIP_DEFLATED, rel)
        seven_zip_test(self, [self.target(rel) + ".zip" for rel in files])

    def test_Policies(self):
        files = make_tree(self.dcim, 12, seed=4)
        self.write_task(config=[("Overwrite", "0")])
        self.run_task()
        # Policy 0: nothing changed, everything skipped; a newer device file is copied again.
        changed = sorted(files)[3]
        with open(os.path.join(self.dcim, changed), "ab") as f:
            f.write(b"more")
        later = time.time() + 120
        os.utime(os.path.join(self.dcim, changed), (later, later))
        lines = self.run_task()
        self.assertIn("    + Updated: " + os.path.basename(changed), lines)
        self.assertEqual(len([l for l in lines if l.startswith("    - Skipped: ")]), len(files) - 1)
        with open(self.target(changed), "rb") as f:
            self.assertEqual(f.read(), files[changed] + b"more")
        # Policy 2 never replaces; policy 1 always does.
        self.write_task(config=[("Overwrite", "2")])
        lines = self.run_task()
        self.assertEqual(len([l for l in lines if l.startswith("    - Skipped: ")]), len(files))
        self.write_task(config=[("Overwrite", "1")])
        lines = self.run_task()
        self.assertEqual(len([l for l in lines if l.startswith("    + Updated: ")]), len(files))

    def test_FilterAndTimeSlot(self):
        files = make_tree(self.dcim, 30, seed=5)
        old = sorted(files)[:5]
        for rel in old:
            t = time.time() - 40 * 86400
            os.utime(os.path.join(self.dcim, rel), (t, t))
        # Files of the last 10 days whose names do not end in ".dat".
        self.write_task(extra=[("FileFilter", [("Regular", "0"), ("FilterMode", "2"), ("Filter", "*.dat")]),
                               ("TimeSlot", [("TimeMode", "5"), ("Days", "10")])])
        self.run_task()
        for rel in files:
            expected = not rel.endswith(".dat") and rel not in old
            self.assertEqual(os.path.exists(self.target(rel)), expected, rel)

    def test_UnsafeNames(self):
        names = {"a.txt": "..", "b.txt": "a:b", "c.txt": "x\\y", "d.txt": "CON", "e.txt": "name.", "f.txt": "Twin",
                 "g.txt": "twin"}
        for real in names:
            with open(os.path.join(self.dcim, real), "wb") as f:
                f.write(real.encode())
        self.device_control([("Card\\DCIM\\" + real, [("OriginalName", shown)]) for real, shown in names.items()])
        self.write_task()
        self.run_task()
        found = {}
        for root, _, fs in os.walk(self.backup):
            for n in fs:
                with open(os.path.join(root, n), "rb") as f:
                    found[os.path.relpath(os.path.join(root, n), self.target())] = f.read().decode()
        # Every file arrived inside the target folder, under its own name.
        self.assertEqual(sorted(found.values()), sorted(names))
        self.assertTrue(all(not k.startswith("..") and os.sep not in k for k in found), found)

    def test_Faults(self):
        files = make_tree(self.dcim, 10, seed=6)
        broken = sorted(files)[2]
        with open(os.path.join(self.dcim, broken), "wb") as f:
            f.write(b"x" * 100000)
        unreadable = sorted(files)[4]
        self.device_control([("Card\\DCIM\\" + broken.replace("/", "\\"), [("FailAt", "50000")]),
                             ("Card\\DCIM\\" + unreadable.replace("/", "\\"), [("StreamFails", "0x80070005")]),
                             ("Card\\DCIM\\Screenshots", [("NextFailsAfter", "0")])])
        self.write_task()
        lines = self.run_task()
        # The failed file leaves nothing under its name; the others are there. The log names it
        # with its error and never calls it copied.
        self.assertFalse(os.path.exists(self.target(broken)))
        self.assertTrue(any(l.startswith("  *** %s: " % os.path.basename(broken)) for l in lines), lines)
        # A file whose stream cannot be opened is told and counted, not passed over in silence.
        self.assertFalse(os.path.exists(self.target(unreadable)))
        self.assertTrue(any(l.startswith("  *** %s: " % os.path.basename(unreadable)) and "0x80070005" in l
                            for l in lines), lines)
        for failed in (broken, unreadable):
            self.assertNotIn("    + Copied: " + os.path.basename(failed), lines)
        self.assertIn("  *** 2 errors", lines)
        # The folder whose listing failed is named under the heading of the read errors.
        heading = lines.index("* Errors occurred when reading the directory structure:")
        self.assertTrue(any(l.startswith('    Object "Card\\DCIM\\Screenshots" (Screenshots): ') for l in lines[heading:]),
                        lines)
        for rel in files:
            if rel not in (broken, unreadable) and not rel.startswith("Screenshots"):
                self.assertTrue(os.path.exists(self.target(rel)), rel)

    def test_DestinationBlocked(self):
        # A file stands where the backup of the folder Camera belongs: no copy into it or below it
        # arrives, and each is logged by its name with the system's "Path not found", none as copied.
        files = make_tree(self.dcim, 20, seed=7)
        os.makedirs(self.target())
        with open(self.target("Camera"), "wb") as f:
            f.write(b"in the way")
        self.write_task()
        lines = self.run_task()
        blocked = [rel for rel in files if rel.startswith("Camera/")]
        self.assertTrue(blocked)
        for rel in files:
            name = os.path.basename(rel)
            if rel in blocked:
                self.assertNotIn("    + Copied: " + name, lines)
                self.assertTrue(any(l.startswith("  *** %s: " % name) and "Path not found" in l for l in lines), lines)
            else:
                self.assertIn("    + Copied: " + name, lines)
        self.assertIn("  ==> %d files copied" % (len(files) - len(blocked)), lines)
        self.assertIn("  *** %d errors" % len(blocked), lines)

    def test_DeviceGone(self):
        # The device is unplugged while the third of ten files is read: that file and every one
        # after it fails with the system's text, the run goes on to its end, and nothing begun
        # lies in the backup under any name.
        files = {}
        for i in range(10):
            rel = "g%02d.dat" % i
            files[rel] = bytes([65 + i]) * 100000
            with open(os.path.join(self.dcim, rel), "wb") as f:
                f.write(files[rel])
        self.device_control([("Device", [("GoneAfter", "250000")])])
        self.write_task()
        lines = self.run_task()
        self.assertEqual(sorted(os.listdir(self.target())), ["g00.dat", "g01.dat"])
        for rel in ("g00.dat", "g01.dat"):
            with open(self.target(rel), "rb") as f:
                self.assertEqual(f.read(), files[rel])
        failed = [l for l in lines if l.startswith("  *** ") and "not connected" in l]
        self.assertEqual(len(failed), 8, lines)
        self.assertIn("  ==> 2 files copied", lines)
        self.assertIn("  *** 8 errors", lines)
        self.assertTrue(any(l.startswith("==> Backup finished: ") for l in lines), lines)

    def test_DeviceWithoutStorage(self):
        # A device that shows no storage (a phone still locked, say) is not ready: the unattended
        # run answers the question to connect it with No and writes nothing.
        shutil.rmtree(os.path.join(self.devices, "Phone"))
        os.makedirs(os.path.join(self.devices, "Phone"))
        self.write_task()
        lines = self.run_task()
        self.assertIn("No directories found", [l.strip() for l in lines])
        self.assertIn('Portable device "Phone" is not ready!', lines)
        self.assertFalse(any(l.startswith("==> Backup finished: ") for l in lines), lines)
        self.assertFalse(os.path.exists(self.backup))

    def test_LocalTimes(self):
        # The device's wall-clock time is read as local time (here Berlin's) and stamped as UTC;
        # in the hour that occurs twice in autumn the summer offset is taken.
        cases = [("winter.txt", "2024-01-15 12:00:00", "2024-01-15T11:00:00"),
                 ("summer.txt", "2024-07-15 12:00:00", "2024-07-15T10:00:00"),
                 ("twice.txt", "2023-10-29 02:30:00", "2023-10-29T00:30:00"),
                 ("after.txt", "2023-10-29 03:30:00", "2023-10-29T02:30:00")]
        for name, _, _ in cases:
            with open(os.path.join(self.dcim, name), "wb") as f:
                f.write(name.encode())
        self.device_control([("Card\\DCIM\\" + name, [("Modified", local)]) for name, local, _ in cases])
        self.write_task()
        rc, out = run_exe(programs_bin("hendra.exe"), win_path(self.task), "/force", "/close",
                          env={"SUITE_PORTABLE_DEVICES": win_path(self.devices), "TZ": "Europe/Berlin"}, timeout=300)
        self.assertEqual(rc, 0, out)
        for name, _, utc in cases:
            expected = datetime.datetime.fromisoformat(utc).replace(tzinfo=datetime.timezone.utc).timestamp()
            self.assertAlmostEqual(os.path.getmtime(self.target(name)), expected, delta=1, msg=name)

    def test_NoDeviceSupport(self):
        # Without the simulated devices the real WPD classes are asked for, which Wine lacks:
        # the program still starts, says why, and leaves the task undone.
        make_tree(self.dcim, 3, seed=7)
        self.write_task()
        rc, out = run_exe(programs_bin("hendra.exe"), win_path(self.task), "/force", "/close", timeout=200)
        self.assertEqual(rc, 0, out)
        with open(self.log, "rb") as f:
            lines = f.read()[3:].decode("utf-8").split("\r\n")
        self.assertTrue(any(l.startswith("Error calling: TPortableDeviceManager.Refresh: CoCreateInstance "
                                         "CLSID_PortableDeviceManager : ") for l in lines), lines)
        self.assertIn('Portable device "Phone" is not ready!', lines)
        self.assertFalse(os.path.exists(self.backup))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:])
