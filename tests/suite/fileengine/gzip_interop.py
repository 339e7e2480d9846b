"""gzip files of the suite's gzip writer, checked by tools that are not ours: Python's gzip and
zlib (data, CRC-32, sizes), GNU gzip -t, the header fields by struct, and the encrypted data
decrypted with the cryptography package (aes_reference.py) and inflated by zlib."""
import os
import random
import struct
import subprocess
import sys
import unittest
import zlib
import gzip as pygzip

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from suite_wine import run_exe, temp_dir, tests_bin, win_path  # noqa: E402
from aes_reference import derive, SALT_LENGTH  # noqa: E402
import hmac  # noqa: E402
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

TOOL = tests_bin("fileengine_copy_tool.exe")
LEVELS = {0: 0, 1: 1, 2: -1, 3: 9}  # zcNone, zcFastest, zcDefault, zcMax


def run_jobs(folder, lines, lang="en_US.UTF-8"):
    job_file = os.path.join(folder, "jobs-%s.txt" % lang)
    with open(job_file, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    rc, out = run_exe(TOOL, win_path(job_file), env={"LANG": lang, "LC_ALL": lang}, timeout=240)
    if rc != 0:
        raise AssertionError("copy tool failed (%d): %s" % (rc, out))
    answers = {}
    for line in out.splitlines():
        if line.startswith("R "):
            number, _, rest = line[2:].partition(" ")
            answers[int(number)] = rest.strip()
    return [answers.get(n) for n in range(1, len(lines) + 1)]


def arg(path):
    return win_path(path).replace(" ", "%20")


def write(folder, name, data, mtime=None):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    if mtime is not None:
        os.utime(path, (mtime, mtime))
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def parse(blob):
    """The header fields, the stored data and the trailer of one suite gzip file."""
    magic, cm, flg, mtime, xfl, os_byte, xlen = struct.unpack_from("<2sBBIBBH", blob, 0)
    extra = blob[12:12 + xlen]
    pos = 12 + xlen
    name = None
    if flg & 0x08:
        end = blob.index(b"\0", pos)
        name, pos = blob[pos:end], end + 1
    crc, isize = struct.unpack_from("<II", blob, len(blob) - 8)
    return dict(magic=magic, cm=cm, flg=flg, mtime=mtime, xfl=xfl, os=os_byte, xlen=xlen, extra=extra,
                name=name, data=blob[pos:-8], crc=crc, isize=isize)


def fast_ctr(key, data):
    blocks = (len(data) + 15) // 16
    counters = b"".join(struct.pack("<Q", n) + bytes(8) for n in range(1, blocks + 1))
    enc = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    stream = (enc.update(counters) + enc.finalize())[:len(data)]
    return (int.from_bytes(data, "little") ^ int.from_bytes(stream, "little")).to_bytes(len(data), "little")


def decrypt(password, stream, mode):
    s = SALT_LENGTH[mode]
    aes_key, mac_key, verifier = derive(password, stream[:s], mode)
    assert stream[s:s + 2] == verifier, "wrong password verifier"
    cipher, code = stream[s + 2:-10], stream[-10:]
    assert hmac.compare_digest(hmac.new(mac_key, cipher, "sha1").digest()[:10], code), "authentication code differs"
    return fast_ctr(aes_key, cipher)


def gzip_t(path):
    proc = subprocess.run(["gzip", "-t", path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return proc.returncode, proc.stdout.decode("utf-8", "replace")


def inputs():
    rng = random.Random(5)
    text = b"".join(b"%d: mail folder entry %s\r\n" % (i, b"read" if i % 3 else b"unread") for i in range(20000))
    return {"empty": b"", "one": b"x", "text": text, "random": bytes(rng.randrange(256) for _ in range(150000))}


class GzipInterop(unittest.TestCase):
    def check_common(self, blob, src_path, out_path, data, what):
        h = parse(blob)
        self.assertEqual((h["magic"], h["cm"], h["xfl"]), (b"\x1f\x8b", 8, 0), what)
        self.assertEqual(h["mtime"], int(os.stat(src_path).st_mtime) & 0xFFFFFFFF, what)
        self.assertEqual(int(os.stat(out_path).st_mtime), int(os.stat(src_path).st_mtime), what)  # times copied onto the .gz
        sid, slen, csize, usize = struct.unpack_from("<HHQQ", h["extra"], 0)
        self.assertEqual((sid, slen), (1, 16), what)
        self.assertEqual(csize, len(h["data"]), what)
        self.assertEqual(usize, len(data), what)
        self.assertEqual(h["isize"], len(data) & 0xFFFFFFFF, what)
        return h

    def test_plain_files_pass_python_gzip_and_gnu_gzip(self):
        data = inputs()
        with temp_dir() as d:
            jobs, cases = [], []
            for name, content in data.items():
                src = write(d, name + ".txt", content, mtime=1500000000 + len(content))
                for level in LEVELS:
                    out = os.path.join(d, "%s-%d.gz" % (name, level))
                    jobs.append("gzip %s %s %d -" % (arg(src), arg(out), level))
                    cases.append((name, level, src, out))
            answers = run_jobs(d, jobs)
            for (name, level, src, out), answer in zip(cases, answers):
                what = "%s level %d" % (name, level)
                content = data[name]
                code, ratio, crc = map(int, answer.split())
                self.assertEqual(code, 0, what)
                blob = read(out)
                self.assertEqual(pygzip.decompress(blob), content, what)
                rc, text = gzip_t(out)
                self.assertEqual(rc, 0, what + ": " + text)
                h = self.check_common(blob, src, out, content, what)
                self.assertEqual((h["flg"], h["os"], h["xlen"], h["name"]), (0x0C, 0, 20, name.encode() + b".txt"), what)
                self.assertEqual(h["crc"], zlib.crc32(content), what)
                self.assertEqual(crc, zlib.crc32(content), what)
                if content:
                    self.assertEqual(ratio, round(len(h["data"]) * 1000 / len(content)), what)
                else:
                    self.assertEqual(ratio, 1000, what)
                if LEVELS[level] != 0:
                    z = zlib.compressobj(LEVELS[level], zlib.DEFLATED, -15, 8, 0)
                    self.assertEqual(h["data"], z.compress(content) + z.flush(), what)
                if name == "empty" and level != 0:
                    self.assertEqual(h["data"], b"\x03\x00", what)

    def test_names_ansi_when_lossless_else_utf8(self):
        with temp_dir() as d:
            src = write(d, "source.txt", b"names")
            # Wine takes the ANSI code page from the locale, and this machine has only Western
            # ones: Windows-1251 is covered by the unit test, which passes the code page itself.
            cases = [
                ("B\u00fccher.txt", 0, "B\u00fccher.txt".encode("cp1252")),
                ("\u65e5\u672c.txt", 11, "\u65e5\u672c.txt".encode("utf-8")),
                ("\u0141\u00f3d\u017a.txt", 11, "\u0141\u00f3d\u017a.txt".encode("utf-8")),
                ("--", None, None),
            ]
            jobs = ["acp"] + ["gzip %s %s 2 %s" % (arg(src), arg(os.path.join(d, "n%d.gz" % i)), c[0])
                              for i, c in enumerate(cases)]
            answers = run_jobs(d, jobs)
            self.assertEqual(answers[0], "1252")
            for i, (c, answer) in enumerate(zip(cases, answers[1:])):
                self.assertEqual(answer.split()[0], "0", c)
                h = parse(read(os.path.join(d, "n%d.gz" % i)))
                if c[1] is None:
                    self.assertEqual((h["flg"], h["name"]), (0x04, None), c)
                else:
                    self.assertEqual((h["os"], h["name"]), (c[1], c[2]), c)
                self.assertEqual(pygzip.decompress(read(os.path.join(d, "n%d.gz" % i))), b"names")

    def test_encrypted_files_decrypt_with_an_independent_aes(self):
        data = inputs()
        password = b"p\xe4ssword"
        rng = random.Random(8)
        letters = bytes(97 + i % 26 if i % 40 else 10 for i in range(256))
        big = rng.randbytes(0x3200000 + 100000).translate(letters)
        self.assertGreater(len(big), 0x3200000)  # takes the temporary work file
        with temp_dir() as d:
            jobs, cases = [], []
            for name, content in [("text", data["text"]), ("empty", b""), ("random", data["random"]), ("big", big)]:
                src = write(d, name + ".bin", content, mtime=1600000000)
                for mode in ((1, 2, 3) if name == "text" else (3,)):
                    out = os.path.join(d, "%s-%d.gze" % (name, mode))
                    jobs.append("gzip %s %s 2 - %s %d" % (arg(src), arg(out), password.hex(), mode))
                    cases.append((name, content, mode, src, out))
            answers = run_jobs(d, jobs)
            for (name, content, mode, src, out), answer in zip(cases, answers):
                what = "%s AES mode %d" % (name, mode)
                self.assertEqual(answer.split()[0], "0", what)
                blob = read(out)
                h = self.check_common(blob, src, out, content, what)
                self.assertEqual((h["flg"], h["xlen"], h["crc"]), (0x2C, 26, 0), what)
                self.assertEqual(h["extra"][20:], b"NX\x02\x00" + struct.pack("<H", mode), what)
                plain = zlib.decompressobj(-15).decompress(decrypt(password, h["data"], mode))
                self.assertEqual(plain, content, what)
                rc, text = gzip_t(out)
                self.assertNotEqual(rc, 0, what)
                self.assertIn("encrypted", text, what)
            self.assertEqual(sorted(f for f in os.listdir(d) if f.endswith(".tmp")), [])


if __name__ == "__main__":
    unittest.main()
