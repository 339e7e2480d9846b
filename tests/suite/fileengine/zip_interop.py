"""Archives of the zip writer checked by tools that are not ours: Python's zipfile and zlib,
Info-ZIP's unzip and zip, 7-Zip, and the cryptography package (through aes_reference) for AES
entries and encrypted names. Local headers are compared with the central directory by struct,
since zipfile reads only the local header's signature and name."""
import os
import random
import struct
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from suite_wine import run_exe, temp_dir, tests_bin, win_path  # noqa: E402
import aes_reference  # noqa: E402

TOOL = tests_bin("fileengine_zip_tool.exe")
PASSWORD = b"Secret pass 42"
ZIP64_LOCAL = 0xFF000000


def run_zip_jobs(folder, jobs):
    """jobs: lists of fields; returns the tool's answer per job."""
    path = os.path.join(folder, "zip-jobs.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join("\t".join(str(x) for x in job) for job in jobs) + "\n")
    rc, out = run_exe(TOOL, win_path(path), timeout=900)
    if rc != 0:
        raise AssertionError("zip tool failed (%d): %s" % (rc, out))
    answers = {}
    for line in out.splitlines():
        if line.startswith("R "):
            number, _, rest = line[2:].partition(" ")
            answers[int(number)] = rest.strip()
    return [answers.get(n, "no answer: " + out[-500:]) for n in range(1, len(jobs) + 1)]


def zip_job(out, base, ops, max_size=0, key_mode=3, password=None, enc_names=False):
    return ["zip", win_path(out), win_path(base), max_size, key_mode,
            password.hex() if password else "-", int(enc_names)] + ops


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def extras(blob):
    fields, i = [], 0
    while i + 4 <= len(blob):
        tag, size = struct.unpack_from("<HH", blob, i)
        fields.append((tag, blob[i + 4:i + 4 + size]))
        i += 4 + size
    return fields


def parse(data):
    """The end records and central entries of an unsplit archive, each central entry with
    its local header's fields."""
    end = data.rfind(b"PK\x05\x06")
    (_, disk, dir_disk, on_disk, total, dir_size, dir_offset, comment) = struct.unpack_from("<IHHHHIIH", data, end)
    info = {"disk": disk, "dir_disk": dir_disk, "on_disk": on_disk, "total": total, "dir_size": dir_size,
            "dir_offset": dir_offset, "zip64": None}
    if data[end - 20:end - 16] == b"PK\x06\x07":
        _, z_disk, z_offset, disks = struct.unpack_from("<IIQI", data, end - 20)
        rec = struct.unpack_from("<IQHHIIQQQQ", data, z_offset)
        info["zip64"] = {"record": rec, "locator": (z_disk, z_offset, disks)}
        total, dir_size, dir_offset = rec[7], rec[8], rec[9]
    entries, pos = [], dir_offset
    for _ in range(total):
        (sig, made, need, flags, method, dostime, crc, csize, usize, nlen, xlen, clen, disk_start, iattr, eattr,
         offset) = struct.unpack_from("<IHHHHIIIIHHHHHII", data, pos)
        assert sig == 0x02014B50, hex(sig)
        name = data[pos + 46:pos + 46 + nlen]
        ext = extras(data[pos + 46 + nlen:pos + 46 + nlen + xlen])
        e = dict(made=made, need=need, flags=flags, method=method, time=dostime, crc=crc, csize=csize, usize=usize,
                 name=name, extras=ext, disk=disk_start, eattr=eattr, offset=offset)
        z64 = dict(ext).get(1)
        if z64 is not None:
            values = list(struct.unpack("<%dQ" % (len(z64) // 8), z64))
            for key in ("usize", "csize", "offset"):
                if e[key] == 0xFFFFFFFF:
                    e[key] = values.pop(0)
        if disk_start == 0:
            e["local"] = parse_local(data, e["offset"])
        entries.append(e)
        pos += 46 + nlen + xlen
    return info, entries


def parse_local(data, offset):
    (sig, need, flags, method, dostime, crc, csize, usize, nlen, xlen) = struct.unpack_from("<IHHHIIIIHH", data, offset)
    assert sig == 0x04034B50, hex(sig)
    name = data[offset + 30:offset + 30 + nlen]
    ext = extras(data[offset + 30 + nlen:offset + 30 + nlen + xlen])
    start = offset + 30 + nlen + xlen
    return dict(need=need, flags=flags, method=method, time=dostime, crc=crc, csize=csize, usize=usize, name=name,
                extras=ext, start=start)


def raw_deflate(data, level=-1):
    z = zlib.compressobj(level, zlib.DEFLATED, -15, 8, 0)
    return z.compress(data) + z.flush()


def run_tool(*args, cwd=None):
    proc = subprocess.run(list(args), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=cwd, stdin=subprocess.DEVNULL)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def dos_time(mtime):
    t = time.localtime(mtime)
    return ((t.tm_year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 | t.tm_hour << 11 | t.tm_min << 5
            | t.tm_sec // 2)


class ZipInterop(unittest.TestCase):
    def check_local_matches_central(self, data, e, what):
        loc = e["local"]
        self.assertEqual(loc["name"], e["name"], what)
        self.assertEqual((loc["need"], loc["flags"], loc["method"], loc["time"]),
                         (e["need"], e["flags"], e["method"], e["time"]), what)
        z64 = dict(loc["extras"]).get(1)
        if z64 is not None:
            self.assertGreater(e["usize"], ZIP64_LOCAL, what)
            self.assertEqual((loc["csize"], loc["usize"]), (0xFFFFFFFF, 0xFFFFFFFF), what)
            self.assertEqual(struct.unpack("<QQ", z64), (e["usize"], e["csize"]), what)
            self.assertEqual(loc["need"], 45 if e["method"] != 99 else 51, what)
        else:
            self.assertLessEqual(e["usize"], ZIP64_LOCAL, what)
            self.assertEqual((loc["csize"], loc["usize"]), (e["csize"], e["usize"]), what)
        self.assertEqual(loc["crc"], e["crc"], what)

    def test_plain_archive_names_fields_and_data(self):
        rng = random.Random(5)
        text = b"".join(b"%d: a line of a log, state %s\r\n" % (i, b"ok" if i % 5 else b"late") for i in range(8000))
        files = {
            "text.txt": (text, True),
            "random.bin": (bytes(rng.randrange(256) for _ in range(50000)), False),
            "empty.txt": (b"", True),
            "sub/file.txt": (b"in a sub-folder", True),
            "B\u00fccher.txt": (b"books", True),
            "\u00c1bc.txt": (b"A acute", False),
            "\u00e1.txt": (b"a acute", False),
            "\u4e2d\u6587.txt": (b"chinese", True),
        }
        expected_names = {
            "text.txt": b"text.txt", "random.bin": b"random.bin", "empty.txt": b"empty.txt",
            "sub/file.txt": b"sub\\file.txt", "B\u00fccher.txt": bytes.fromhex("4281636865722e747874"),
            "\u00c1bc.txt": "\u00c1bc.txt".encode(), "\u00e1.txt": "\u00e1.txt".encode(),
            "\u4e2d\u6587.txt": "\u4e2d\u6587.txt".encode(),
        }
        utf8 = {"\u00c1bc.txt", "\u00e1.txt", "\u4e2d\u6587.txt"}
        with temp_dir() as d:
            base = os.path.join(d, "base")
            for name, (data, _) in files.items():
                write(os.path.join(base, name), data)
            os.makedirs(os.path.join(base, "emptydir"))
            outside = write(os.path.join(d, "outside.txt"), b"outside the base folder")
            ops = ["dir|" + win_path(os.path.join(base, "sub"))]
            ops += ["file|%s|-|%d" % (win_path(os.path.join(base, n)), int(c)) for n, (_, c) in files.items()]
            ops += ["dir|" + win_path(os.path.join(base, "emptydir"))]
            # Names that would leave the folder they are extracted to.
            unsafe = {"..\\..\\evil.txt": b"evil.txt", "C:\\abs\\x.txt": b"abs\\x.txt",
                      "\\\\server\\share\\u.txt": b"u.txt", "\\lead.txt": b"lead.txt",
                      "a\\..\\..\\b.txt": b"a\\b.txt"}
            ops += ["file|%s|%s|1" % (win_path(outside), n) for n in unsafe]
            ops += ["file|%s|-|1" % win_path(outside)]
            ops += ["stream|M\u00fcller.log|100000|1|pattern", "stream|\u0416.log|0|1|zeros", "verify"]
            out = os.path.join(d, "plain.zip")
            self.assertEqual(run_zip_jobs(d, [zip_job(out, base, ops)]), ["ok"])
            data = read(out)
            info, entries = parse(data)
            by_name = {e["name"]: e for e in entries}
            self.assertEqual(len(entries), len(ops) - 1)
            self.assertIsNone(info["zip64"])
            self.assertEqual((info["disk"], info["dir_disk"], info["on_disk"], info["total"]),
                             (0, 0, len(entries), len(entries)))
            self.assertEqual(info["dir_offset"] + info["dir_size"], len(data) - 22)

            for name, (content, compress) in files.items():
                e = by_name[expected_names[name]]
                what = name
                deflated = compress and len(content) > 0
                self.assertEqual(e["method"], 8 if deflated else 0, what)
                self.assertEqual(e["flags"], (0x800 if name in utf8 else 0) | (2 if deflated else 0), what)
                self.assertEqual((e["made"], e["need"]), (20, 20), what)
                self.assertEqual((e["crc"], e["usize"]), (zlib.crc32(content), len(content)), what)
                self.assertEqual(e["extras"], [], what)
                self.assertEqual(e["eattr"] & 0x10, 0, what)
                self.assertEqual(e["time"], dos_time(os.stat(os.path.join(base, name)).st_mtime), what)
                self.check_local_matches_central(data, e, what)
                stored = data[e["local"]["start"]:e["local"]["start"] + e["csize"]]
                self.assertEqual(stored, raw_deflate(content) if deflated else content, what)
            for name in (b"sub", b"emptydir"):
                e = by_name[name]
                self.assertEqual((e["need"], e["method"], e["csize"], e["usize"], e["crc"]), (20, 0, 0, 0, 0))
                self.assertEqual(e["eattr"] & 0x10, 0x10)
            for given, stored in unsafe.items():
                self.assertIn(stored, by_name, given)
            self.assertIn(b"outside.txt", by_name)
            self.assertIn(b"M\x81ller.log", by_name)
            self.assertEqual(by_name[b"M\x81ller.log"]["flags"], 2)
            self.assertEqual(by_name["\u0416.log".encode()]["flags"], 0x800)
            self.assertEqual(by_name[b"M\x81ller.log"]["usize"], 100000)

            with zipfile.ZipFile(out) as z:
                self.assertIsNone(z.testzip())
                infos = z.infolist()
                self.assertEqual([i.create_system for i in infos], [0] * len(infos))
                self.assertEqual(z.read("text.txt"), text)
                self.assertEqual(z.read("sub\\file.txt"), b"in a sub-folder")
                self.assertEqual(z.read("B\u00fccher.txt"), b"books")  # cp437 decoding of the OEM bytes
                self.assertEqual(z.read("\u4e2d\u6587.txt"), b"chinese")
            rc, log = run_tool("unzip", "-t", out)
            self.assertEqual(rc, 0, log)
            rc, log = run_tool("7zz", "t", out)
            self.assertEqual(rc, 0, log)
            # Extracting never leaves the target folder.
            target = os.path.join(d, "x")
            os.makedirs(target)
            rc, log = run_tool("7zz", "x", "-y", "-o" + target, out)
            self.assertEqual(rc, 0, log)
            extracted = set()
            for root, _, names in os.walk(target):
                for n in names:
                    extracted.add(os.path.relpath(os.path.join(root, n), target).replace("/", "\\"))
            for stored in unsafe.values():
                self.assertIn(stored.decode(), extracted)
            self.assertEqual(sorted(f for f in os.listdir(d)), sorted(["base", "outside.txt", "plain.zip", "x", "zip-jobs.txt"]))

    def test_large_file_entry_across_many_buffers(self):
        # Log lines, words of random letters and random bytes: many read buffers, deflate blocks
        # and output flushes. The data come back whole and are deflated as tightly as zlib's
        # default level deflates them, whichever build of the library the writer links.
        rng = random.Random(9)
        letters = bytes(97 + i % 26 if i % 9 else 32 for i in range(256))
        parts = []
        for _ in range(48):
            parts.append(b"".join(b"%05d INFO copy of item %d done\n" % (j, rng.randrange(10**6)) for j in range(1500)))
            parts.append(rng.randbytes(64 << 10).translate(letters))
            parts.append(rng.randbytes(4096))
        content = b"".join(parts)
        self.assertGreater(len(content), 10 * 0x80000)
        with temp_dir() as d:
            source = write(os.path.join(d, "base", "large.log"), content)
            out = os.path.join(d, "large.zip")
            ops = ["file|%s|-|1" % win_path(source), "verify"]
            self.assertEqual(run_zip_jobs(d, [zip_job(out, os.path.join(d, "base"), ops)]), ["ok"])
            _, entries = parse(read(out))
            self.assertEqual([(e["name"], e["method"], e["usize"], e["crc"]) for e in entries],
                             [(b"large.log", 8, len(content), zlib.crc32(content))])
            z6 = zlib.compressobj(6, zlib.DEFLATED, -15)
            reference = len(z6.compress(content) + z6.flush())
            self.assertLessEqual(entries[0]["csize"], reference * 1.002)
            with zipfile.ZipFile(out) as z:
                self.assertEqual(z.read("large.log"), content)
            for tool in (("unzip", "-tqq"), ("7zz", "t")):
                rc, log = run_tool(*tool, out)
                self.assertEqual(rc, 0, log)

    def test_empty_archive_is_one_end_record(self):
        with temp_dir() as d:
            plain, split = os.path.join(d, "e.zip"), os.path.join(d, "s.zip")
            self.assertEqual(run_zip_jobs(d, [zip_job(plain, d, []), zip_job(split, d, [], max_size=5000)]), ["ok", "ok"])
            self.assertEqual(read(plain), b"PK\x05\x06" + bytes(18))
            # The directory (empty) starts behind the split signature.
            self.assertEqual(read(split), b"PK\x07\x08PK\x05\x06" + bytes(12) + b"\x04" + bytes(5))
            with zipfile.ZipFile(plain) as z:
                self.assertEqual(z.infolist(), [])

    def check_aes_entry(self, data, e, content, mode, what, deflated=True):
        loc = e["local"]
        self.assertEqual((e["method"], e["need"], e["made"]), (99, 51, 51), what)
        self.assertTrue(e["flags"] & 1, what)
        small = len(content) < 20
        method = 8 if content and deflated else 0
        aes = bytes([0x01, 0x99, 0x07, 0x00, 2 if small else 1, 0, 0x41, 0x45, mode, method, 0])
        central_aes = [(t, v) for t, v in e["extras"] if t == 0x9901]
        self.assertEqual(central_aes, [(0x9901, aes[4:])], what)
        self.assertEqual(dict(loc["extras"])[0x9901], aes[4:], what)
        expected_crc = 0 if small else zlib.crc32(content)
        self.assertEqual((e["crc"], loc["crc"]), (expected_crc, expected_crc), what)
        self.assertEqual(e["usize"], len(content), what)
        self.check_local_matches_central(data, e, what)
        stored = data[loc["start"]:loc["start"] + e["csize"]]
        plain = aes_reference.decrypt(PASSWORD, stored, mode)
        self.assertEqual(zlib.decompressobj(-15).decompress(plain) if method == 8 else plain, content, what)
        self.assertEqual(len(stored), len(plain) + {1: 20, 2: 24, 3: 28}[mode], what)

    def test_aes_entries_decrypt_with_an_independent_implementation(self):
        contents = {"ten.txt": b"0123456789", "twenty.txt": b"01234567890123456789", "empty.txt": b"",
                    "log.txt": b"".join(b"entry %d\n" % i for i in range(20000))}
        with temp_dir() as d:
            base = os.path.join(d, "base")
            for name, content in contents.items():
                write(os.path.join(base, name), content)
            os.makedirs(os.path.join(base, "folder"))
            jobs, outs = [], {}
            for mode in (1, 2, 3):
                ops = ["file|%s|-|0" % win_path(os.path.join(base, n)) for n in contents]
                ops += ["dir|" + win_path(os.path.join(base, "folder")), "stream|stream.dat|5000|1|pattern",
                        "stream|stored.dat|3000|0|pattern", "verify"]
                outs[mode] = os.path.join(d, "aes%d.zip" % mode)
                jobs.append(zip_job(outs[mode], base, ops, key_mode=mode, password=PASSWORD))
            self.assertEqual(run_zip_jobs(d, jobs), ["ok"] * 3)
            stream = bytes((i * 7 % 251) for i in range(5000))
            for mode, out in outs.items():
                data = read(out)
                _, entries = parse(data)
                by_name = {e["name"]: e for e in entries}
                for name, content in list(contents.items()) + [("stream.dat", stream)]:
                    self.check_aes_entry(data, by_name[name.encode()], content, mode, "%s AES-%d" % (name, mode))
                # A stream asked for stored stays stored inside the AES data.
                self.check_aes_entry(data, by_name[b"stored.dat"], stream[:3000], mode, "stored AES-%d" % mode,
                                     deflated=False)
                folder = by_name[b"folder"]
                self.assertEqual((folder["need"], folder["method"], folder["flags"], folder["extras"]), (51, 0, 0, []))
                self.assertEqual(folder["local"]["extras"], [])
                rc, log = run_tool("7zz", "t", "-p" + PASSWORD.decode(), out)
                self.assertEqual(rc, 0, log)
                rc, log = run_tool("7zz", "t", "-pwrong", out)
                self.assertNotEqual(rc, 0, log)

    def test_encrypted_names(self):
        with temp_dir() as d:
            base = os.path.join(d, "base")
            write(os.path.join(base, "first.txt"), b"first file " * 10)
            write(os.path.join(base, "sub", "M\u00fcller \u4e2d.txt"), b"second")
            long_name = "n" * 40 + ".txt"
            write(os.path.join(base, long_name), b"third")
            ops = ["file|%s|-|1" % win_path(os.path.join(base, "first.txt")),
                   "dir|" + win_path(os.path.join(base, "sub")),
                   "file|%s|-|1" % win_path(os.path.join(base, "sub", "M\u00fcller \u4e2d.txt")),
                   "file|%s|-|1" % win_path(os.path.join(base, long_name)), "verify"]
            out = os.path.join(d, "names.zip")
            self.assertEqual(run_zip_jobs(d, [zip_job(out, base, ops, key_mode=1, password=PASSWORD, enc_names=True)]),
                             ["ok"])
            data = read(out)
            _, entries = parse(data)
            self.assertEqual([e["name"] for e in entries], [b"00000001", b"00000002", b"00000003", b"00000004"])
            real = [b"first.txt", b"sub", "sub\\M\u00fcller \u4e2d.txt".encode(), long_name.encode()]
            for e, name in zip(entries, real):
                is_dir = name == b"sub"
                field = dict(e["local"]["extras"])[0x9909]
                plain = aes_reference.decrypt(PASSWORD, field, 1)
                (length,) = struct.unpack_from("<H", plain)
                self.assertEqual(plain[2:2 + length], name)
                padding = plain[2 + length:]
                self.assertEqual(len(plain), max(33, len(name) + 2))
                self.assertTrue(all(33 <= b < 97 for b in padding), padding)
                self.assertTrue(e["flags"] & 0x100)
                self.assertEqual(bool(e["flags"] & 0x800), b"\xe4" in name)
                if is_dir:
                    self.assertEqual(e["extras"], [])  # directory: neither AES nor name field centrally
                    self.assertEqual(dict(e["local"]["extras"])[0x9901], bytes([2, 0, 0x41, 0x45, 1, 0, 0]))
                else:
                    self.assertEqual(dict(e["extras"])[0x9909], field)
            rc, log = run_tool("7zz", "t", "-p" + PASSWORD.decode(), out)
            self.assertEqual(rc, 0, log)

    def test_zip64_end_records_by_entry_count(self):
        with temp_dir() as d:
            os.makedirs(os.path.join(d, "base", "f"))
            folder = win_path(os.path.join(d, "base", "f"))
            outs = {n: os.path.join(d, "n%d.zip" % n) for n in (65535, 65536)}
            jobs = [zip_job(out, os.path.join(d, "base"), ["dirs|%s|%d" % (folder, n)]) for n, out in outs.items()]
            self.assertEqual(run_zip_jobs(d, jobs), ["ok", "ok"])
            for n, out in outs.items():
                data = read(out)
                info, entries = parse(data)
                self.assertEqual(len(entries), n)
                self.assertEqual(info["total"], min(n, 0xFFFF))
                if n == 65535:
                    self.assertIsNone(info["zip64"])
                    self.assertEqual(info["dir_offset"], 65535 * 31)
                else:
                    rec = info["zip64"]["record"]
                    self.assertEqual(rec[:6], (0x06064B50, 44, 45, 45, 0, 0))
                    self.assertEqual(rec[6:], (n, n, 46 * n + n, 31 * n))
                    self.assertEqual(info["zip64"]["locator"], (0, 31 * n + 47 * n, 1))
                    self.assertEqual((info["disk"], info["dir_disk"], info["on_disk"], info["dir_offset"]),
                                     (0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF))
                with zipfile.ZipFile(out) as z:
                    self.assertEqual(len(z.infolist()), n)
                rc, log = run_tool("unzip", "-tqq", out)
                self.assertEqual(rc, 0, log[-500:])

    def test_zip64_local_field_for_a_stream_above_the_limit(self):
        size = ZIP64_LOCAL + 1
        with temp_dir() as d:
            out = os.path.join(d, "big.zip")
            self.assertEqual(run_zip_jobs(d, [zip_job(out, d, ["stream|big.bin|%d|1|zeros" % size,
                                                                "stream|after.txt|3|0|pattern"])]), ["ok"])
            data = read(out)
            _, entries = parse(data)
            big, after = entries
            self.assertEqual((big["usize"], big["need"], big["method"]), (size, 45, 8))
            self.assertEqual(dict(big["extras"]).get(1), None)  # both sizes fit 32 bits centrally
            self.assertEqual(struct.unpack("<QQ", dict(big["local"]["extras"])[1]), (size, big["csize"]))
            self.check_local_matches_central(data, big, "big")
            crc = 0
            chunk = bytes(1 << 24)
            for _ in range(size >> 24):
                crc = zlib.crc32(chunk, crc)
            crc = zlib.crc32(bytes(size & 0xFFFFFF), crc)
            self.assertEqual(big["crc"], crc)
            stored = data[big["local"]["start"]:big["local"]["start"] + big["csize"]]
            inflated = zlib.decompressobj(-15)
            total = 0
            for i in range(0, len(stored), 1 << 16):
                total += len(inflated.decompress(stored[i:i + (1 << 16)], 0))
            self.assertEqual(total, size)
            self.assertEqual(after["usize"], 3)
            with zipfile.ZipFile(out) as z:
                self.assertEqual(z.read("after.txt"), bytes([0, 7, 14]))

    def test_split_archives_join_and_test(self):
        rng = random.Random(8)
        first = bytes(rng.randrange(256) for _ in range(2500))
        text = b"split archives keep their headers whole\n" * 300
        with temp_dir() as d:
            base = os.path.join(d, "base")
            write(os.path.join(base, "first.bin"), first)
            write(os.path.join(base, "text.txt"), text)
            write(os.path.join(base, "small.txt"), b"small")
            os.makedirs(os.path.join(base, "dir"))
            ops = ["file|%s|-|0" % win_path(os.path.join(base, "first.bin")),
                   "file|%s|-|1" % win_path(os.path.join(base, "text.txt")),
                   "dir|" + win_path(os.path.join(base, "dir")),
                   "file|%s|-|0" % win_path(os.path.join(base, "small.txt")), "verify"]
            plain, aes, whole = (os.path.join(d, n) for n in ("set.zip", "aes.zip", "one.zip"))
            jobs = [zip_job(plain, base, ops, max_size=1000), zip_job(aes, base, ops, max_size=1000, password=PASSWORD),
                    zip_job(whole, base, ops[:-1], max_size=1 << 30)]
            self.assertEqual(run_zip_jobs(d, jobs), ["ok"] * 3)
            for out in (plain, aes):
                segments = sorted(f for f in os.listdir(d) if f.startswith(os.path.basename(out)[:-4] + ".z0"))
                self.assertGreaterEqual(len(segments), 2, out)
                # Full, except where the next header did not fit.
                for seg in segments:
                    self.assertLessEqual(os.stat(os.path.join(d, seg)).st_size, 1000, seg)
                self.assertEqual(os.stat(os.path.join(d, segments[0])).st_size, 1000)
                head = read(os.path.join(d, segments[0]))
                self.assertEqual(head[:4], b"PK\x07\x08")
                self.assertEqual(head[4:8], b"PK\x03\x04")
                self.assertLessEqual(os.stat(out).st_size, 1000 + 98)
            # The first entry of the plain set: header and data up to byte 1000, then full segments.
            parts = sorted(f for f in os.listdir(d) if f.startswith("set.z"))
            joined_bytes = b"".join(read(os.path.join(d, p)) for p in parts) + read(plain)
            start = 4 + 30 + len("first.bin")
            self.assertEqual(joined_bytes[start:start + 2500], first)

            joined = os.path.join(d, "joined.zip")
            rc, log = run_tool("zip", "-s", "0", plain, "--out", joined)
            self.assertEqual(rc, 0, log)
            with zipfile.ZipFile(joined) as z:
                self.assertIsNone(z.testzip())
                self.assertEqual(z.read("first.bin"), first)
                self.assertEqual(z.read("text.txt"), text)
            rc, log = run_tool("unzip", "-t", joined)
            self.assertEqual(rc, 0, log)
            rc, log = run_tool("7zz", "t", plain)
            self.assertEqual(rc, 0, log)
            rc, log = run_tool("7zz", "t", "-p" + PASSWORD.decode(), aes)
            self.assertEqual(rc, 0, log)
            with zipfile.ZipFile(whole) as z:  # a set of one segment opens directly
                self.assertIsNone(z.testzip())


if __name__ == "__main__":
    unittest.main()
