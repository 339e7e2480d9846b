"""The combined copy thread's files checked by tools that are not ours, and foreign files
unpacked by our threads:
- every kind of copy (plain, gzip, zip deflated and stored, encrypted copy, encrypted gzip,
  AES zip entry), from a file and from a device stream that delivers in pieces, read back with
  Python's gzip, zlib and zipfile, 7-Zip and the AES model of aes_reference.py;
- gzip files of Python and GNU gzip, zip archives of Python's zipfile and 7-Zip (with AES),
  encrypted copies made by the model, unpacked by our gunzip, unzip and decrypt threads."""
import gzip as pygzip
import io
import os
import random
import struct
import subprocess
import sys
import unittest
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from suite_wine import run_exe, temp_dir, tests_bin, win_path  # noqa: E402
from aes_reference import decrypt as aes_decrypt, encrypt as aes_encrypt, SALT_LENGTH  # noqa: E402

TOOL = tests_bin("readside_tool.exe")
PASSWORD = b"Correct horse 42"
MTIME = 1614680430  # the write time the device double reports


def run_jobs(folder, lines):
    job_file = os.path.join(folder, "jobs.txt")
    with open(job_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    rc, out = run_exe(TOOL, win_path(job_file), timeout=400)
    assert rc == 0, "tool failed (%d): %s" % (rc, out[-2000:])
    answers = {}
    for line in out.splitlines():
        if line.startswith("R "):
            number, _, rest = line[2:].partition(" ")
            answers[int(number)] = int(rest.strip())
    missing = [n for n in range(1, len(lines) + 1) if n not in answers]
    assert not missing, "no answer for jobs %s: %s" % (missing[:5], out[-2000:])
    return [answers[n] for n in range(1, len(lines) + 1)]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def inputs():
    rng = random.Random(11)
    text = b"".join(b"%d: IMG_%04d.JPG taken\r\n" % (i, i % 977) for i in range(30000))
    return {"empty": b"", "nineteen": b"x" * 19, "twenty": b"y" * 20, "text": text,
            "random": bytes(rng.randrange(256) for _ in range(200000))}


def gzip_fields(blob):
    """The header's flags and extra subfields, the data and the trailer."""
    magic, cm, flg, mtime, xfl, os_byte = struct.unpack_from("<HBBIBB", blob)
    assert magic == 0x8B1F and cm == 8
    pos, sub = 10, {}
    if flg & 0x04:
        (xlen,) = struct.unpack_from("<H", blob, pos)
        extra, pos = blob[pos + 2:pos + 2 + xlen], pos + 2 + xlen
        i = 0
        while i + 4 <= len(extra):
            sid, n = struct.unpack_from("<HH", extra, i)
            sub[sid] = extra[i + 4:i + 4 + n]
            i += 4 + n
    if flg & 0x08:
        pos = blob.index(b"\0", pos) + 1
    crc, isize = struct.unpack_from("<II", blob, len(blob) - 8)
    return dict(flg=flg, mtime=mtime, sub=sub, data=blob[pos:-8], crc=crc, isize=isize)


def seven_zip(*args):
    proc = subprocess.run(["7zz", *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


class CopiesReadByOtherTools(unittest.TestCase):
    """Our copies, read by Python, 7-Zip and the AES model."""

    @classmethod
    def setUpClass(cls):
        cls.dir_ctx = temp_dir()
        cls.dir = cls.dir_ctx.__enter__()
        cls.data = inputs()
        lines, cls.jobs = [], []
        for name, data in cls.data.items():
            src = write(os.path.join(cls.dir, name + ".src"), data)
            for kind, options in [("plain", "t"), ("gz", "ctv"), ("zip", "zctv"), ("stored", "ztv")]:
                for source in ("file", "device"):
                    out = os.path.join(cls.dir, "%s.%s.%s" % (name, source, kind))
                    if source == "file":
                        lines.append("copy %s %s %s" % (win_path(src), win_path(out), options))
                    else:
                        lines.append("device %s %s %s %s -1 997" % (win_path(src), win_path(out), options,
                                                                     "M\u00fcller_" + name + ".dat"))
                    cls.jobs.append((name, kind, source, out))
            for kind, options, mode in [("nxe", "tv", 3), ("gze", "ctv", 1), ("aeszip", "ztv", 2)]:
                out = os.path.join(cls.dir, "%s.file.%s" % (name, kind))
                lines.append("copy %s %s %s %s %d" % (win_path(src), win_path(out), options, PASSWORD.hex(), mode))
                cls.jobs.append((name, kind, "file", out))
        # A name outside code page 437 is stored in UTF-8.
        src = write(os.path.join(cls.dir, "text.src2"), cls.data["text"])
        out = os.path.join(cls.dir, "utf8.zip")
        lines.append("device %s %s zc %s -1 4000" % (win_path(src), win_path(out), "\u65e5\u672c.txt"))
        cls.jobs.append(("text", "utf8zip", "device", out))
        cls.results = run_jobs(cls.dir, lines)

    @classmethod
    def tearDownClass(cls):
        cls.dir_ctx.__exit__(None, None, None)

    def test_every_job_succeeded(self):
        for (name, kind, source, _), code in zip(self.jobs, self.results):
            self.assertEqual(code, 0, "%s %s from %s" % (name, kind, source))

    def copies(self, kind):
        for (name, k, source, out), code in zip(self.jobs, self.results):
            if k == kind and code == 0:
                yield name, source, out, self.data[name]

    def test_plain(self):
        for name, source, out, data in self.copies("plain"):
            self.assertEqual(read(out), data, name + " " + source)

    def test_gzip(self):
        for name, source, out, data in self.copies("gz"):
            blob = read(out)
            self.assertEqual(pygzip.decompress(blob), data, name + " " + source)
            f = gzip_fields(blob)
            self.assertEqual(f["flg"] & 0x24, 0x04)
            csize, usize = struct.unpack("<QQ", f["sub"][1])
            self.assertEqual((csize, usize), (len(f["data"]), len(data)), name)
            self.assertEqual(f["crc"], zlib.crc32(data))
            if source == "device":
                self.assertEqual(f["mtime"], MTIME)
            proc = subprocess.run(["gzip", "-t", out], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.assertEqual(proc.returncode, 0, proc.stdout)

    def check_zip(self, out, data, name, method):
        with zipfile.ZipFile(out) as z:
            self.assertIsNone(z.testzip(), name)
            infos = z.infolist()
            self.assertEqual(len(infos), 1)
            self.assertEqual(z.read(infos[0]), data, name)
            self.assertEqual(infos[0].compress_type, method if data else zipfile.ZIP_STORED, name)
            self.assertTrue(infos[0].flag_bits & 0x80)
        rc, text = seven_zip("t", out)
        self.assertEqual(rc, 0, text)
        return infos[0]

    def test_zip(self):
        for name, source, out, data in self.copies("zip"):
            info = self.check_zip(out, data, name, zipfile.ZIP_DEFLATED)
            if source == "device":
                self.assertEqual(info.filename, "M\u00fcller_" + name + ".dat")
        for name, source, out, data in self.copies("stored"):
            self.check_zip(out, data, name, zipfile.ZIP_STORED)

    def test_utf8_name(self):
        for _, _, out, data in self.copies("utf8zip"):
            info = self.check_zip(out, data, "utf8", zipfile.ZIP_DEFLATED)
            self.assertEqual(info.filename, "\u65e5\u672c.txt")
            self.assertTrue(info.flag_bits & 0x800)

    def test_encrypted_copy(self):
        for name, _, out, data in self.copies("nxe"):
            blob = read(out)
            self.assertEqual(blob[:4], b"NXE\x5b", name)
            mtime, attr = struct.unpack_from("<IH", blob, 4)
            self.assertLessEqual(abs(mtime - os.stat(os.path.join(self.dir, name + ".src")).st_mtime), 1)
            self.assertEqual(aes_decrypt(PASSWORD, blob[10:], 3), data, name)

    def test_encrypted_gzip(self):
        for name, _, out, data in self.copies("gze"):
            f = gzip_fields(read(out))
            self.assertEqual(f["flg"] & 0x20, 0x20)
            (mode,) = struct.unpack("<H", f["sub"][0x584E])
            self.assertEqual(mode, 1)
            self.assertEqual(f["crc"], 0)
            plain = aes_decrypt(PASSWORD, f["data"], mode)
            self.assertEqual(zlib.decompress(plain, -15), data, name)

    def test_aes_zip_entry(self):
        for name, _, out, data in self.copies("aeszip"):
            rc, text = seven_zip("t", "-p" + PASSWORD.decode(), out)
            self.assertEqual(rc, 0, name + ": " + text)
            blob = read(out)
            flags, method = struct.unpack_from("<HH", blob, 6)
            crc, csize = struct.unpack_from("<II", blob, 14)
            nlen, xlen = struct.unpack_from("<HH", blob, 26)
            extra = blob[30 + nlen:30 + nlen + xlen]
            self.assertEqual((flags & 1, method), (1, 99))
            version, vendor, strength, actual = struct.unpack_from("<H2sBH", extra, 4)
            self.assertEqual((vendor, strength), (b"AE", 2))
            self.assertEqual(version, 2 if len(data) < 20 else 1, name)
            self.assertEqual(crc, 0 if len(data) < 20 else zlib.crc32(data), name)
            stream = blob[30 + nlen + xlen:30 + nlen + xlen + csize]
            plain = aes_decrypt(PASSWORD, stream, 2)
            self.assertEqual(zlib.decompress(plain, -15) if actual == 8 else plain, data, name)


class ForeignFilesUnpacked(unittest.TestCase):
    """Files of other tools, unpacked by our threads, and the damaged ones refused."""

    def test_unpack(self):
        with temp_dir() as d:
            data = inputs()["text"]
            cases = []

            def add(op, name, blob, password=None, expect=0, want=data):
                path = write(os.path.join(d, name), blob)
                cases.append((op, name, path, password, expect, want))

            add("gunzip", "python.gz", pygzip.compress(data, mtime=MTIME))
            add("gunzip", "empty.gz", pygzip.compress(b""), want=b"")
            write(os.path.join(d, "plain.txt"), data)
            subprocess.run(["gzip", "-k", "-n", os.path.join(d, "plain.txt")], check=True)
            cases.append(("gunzip", "gnu.gz", os.path.join(d, "plain.txt.gz"), None, 0, data))
            for method in (zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED):
                buf = io.BytesIO()
                with zipfile.ZipFile(buf, "w", method) as z:
                    z.writestr("dir/a.txt", data)
                add("unzip", "python%d.zip" % method, buf.getvalue())
            seven = os.path.join(d, "seven.zip")
            subprocess.run(["7zz", "a", "-tzip", "-mem=AES256", "-p" + PASSWORD.decode(), seven,
                            os.path.join(d, "plain.txt")], check=True, stdout=subprocess.DEVNULL)
            cases.append(("unzip", "7-Zip AES", seven, PASSWORD, 0, data))
            cases.append(("unzip", "7-Zip AES without password", seven, None, 0x310B, None))
            salt = bytes(range(16))
            add("decrypt", "model.nxe", b"NXE\x5b" + struct.pack("<IH", MTIME, 0x20) + aes_encrypt(PASSWORD, data, 3, salt),
                PASSWORD)
            add("decrypt", "short-header.nxe", b"NXE\x52" + aes_encrypt(PASSWORD, data, 2, salt[:12]), PASSWORD)
            # Without a header the cipher's own mode applies: AES-128 for a password this short.
            add("decrypt", "bare.aes", aes_encrypt(PASSWORD, data, 1, salt[:8]), PASSWORD)
            tampered = bytearray(b"NXE\x5b" + struct.pack("<IH", MTIME, 0x20) + aes_encrypt(PASSWORD, data, 3, salt))
            tampered[5000] ^= 1
            add("decrypt", "tampered.nxe", bytes(tampered), PASSWORD, 0x610B, None)
            good = pygzip.compress(data)
            add("gunzip", "truncated.gz", good[:len(good) // 2], expect=0x3109, want=None)
            add("gunzip", "text.gz", b"not a gzip file at all", expect=0x3008, want=None)
            buf = io.BytesIO()
            with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
                z.writestr("a.txt", data)
            whole = buf.getvalue()
            add("unzip", "truncated.zip", whole[:len(whole) // 3], expect=0x3104, want=None)

            lines = []
            for index, (op, name, path, password, _, _) in enumerate(cases):
                out = "%s.%d.out" % (path, index)
                lines.append("%s %s %s %s" % (op, win_path(path), win_path(out), password.hex() if password else "-"))
            results = run_jobs(d, lines)
            for index, ((op, name, path, password, expect, want), code) in enumerate(zip(cases, results)):
                self.assertEqual(code, expect, "%s %s" % (op, name))
                out = "%s.%d.out" % (path, index)
                if want is None:
                    self.assertFalse(os.path.exists(out), "%s left %s" % (name, out))
                else:
                    self.assertEqual(read(out), want, name)
            leftovers = [f for f in os.listdir(d) if f.lower().endswith(".tmp")]
            self.assertEqual(leftovers, [])


if __name__ == "__main__":
    unittest.main(verbosity=1)
