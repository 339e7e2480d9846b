"""The zlib streams against Python's zlib (the same zlib version): compressed output byte for
byte, and limited decompression that leaves the source right behind the compressed data."""
import os
import random
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from suite_wine import temp_dir, win_path  # noqa: E402
from tool_jobs import read, run_jobs, write  # noqa: E402

LEVELS = {0: 0, 1: 1, 2: -1, 3: 9}  # zcNone, zcFastest, zcDefault, zcMax


def inputs():
    rng = random.Random(9)
    text = b"".join(b"line %d of a log file, %s\r\n" % (i, b"ok" if i % 7 else b"warning") for i in range(6000))
    return {"empty": b"", "abc": b"abc", "text": text, "random": bytes(rng.randrange(256) for _ in range(150000))}


def python_deflate(data, level, bits):
    z = zlib.compressobj(level, zlib.DEFLATED, bits, 8, 0)
    return z.compress(data) + z.flush()


class ZlibInterop(unittest.TestCase):
    def test_compression_matches_python_byte_for_byte(self):
        with temp_dir() as d:
            files = {name: write(d, name, data) for name, data in inputs().items()}
            jobs, cases = [], []
            for index, level in LEVELS.items():
                for bits in (-15, 15):
                    for name in files:
                        for chunk in (7, 65536, 1 << 20):
                            if chunk == 7 and name in ("text", "random") and index != 2:
                                continue  # tiny writes once per kind are enough
                            out = os.path.join(d, "z%d" % len(jobs))
                            jobs.append("compress %d %d %s %s %d" % (index, bits, win_path(files[name]), win_path(out), chunk))
                            cases.append((level, bits, name, chunk, out))
            answers = run_jobs("zlib", d, jobs)
            data = inputs()
            for (level, bits, name, chunk, out), answer in zip(cases, answers):
                what = "level %d, bits %d, %s, chunk %d" % (level, bits, name, chunk)
                self.assertEqual(answer, "ok %d" % len(data[name]), what)
                ours = read(out)
                if level == 0:  # stored blocks depend on buffer sizes: compare the content
                    self.assertEqual(zlib.decompressobj(bits).decompress(ours), data[name], what)
                else:
                    self.assertEqual(ours, python_deflate(data[name], level, bits), what)
                if name == "empty" and bits == -15:
                    self.assertEqual(ours, b"\x01\x00\x00\xff\xff" if level == 0 else b"\x03\x00", what)
                if bits == 15:
                    self.assertEqual(ours[:2], {0: b"\x78\x01", 1: b"\x78\x01", -1: b"\x78\x9c", 9: b"\x78\xda"}[level], what)

    def test_limited_decompression_stops_behind_the_data(self):
        data = inputs()["text"]
        with temp_dir() as d:
            jobs, cases = [], []
            for bits in (-15, 15):
                packed = python_deflate(data, 6, bits)
                tail = b"NEXT ENTRY" * 700
                check = zlib.decompressobj(bits)
                self.assertEqual(check.decompress(packed + tail), data)
                end = len(packed + tail) - len(check.unused_data)
                src = write(d, "packed%d" % bits, packed + tail)
                for limit in (0, end, end + 5):
                    out = os.path.join(d, "plain%d" % len(jobs))
                    jobs.append("decompress %d %s %s %d" % (bits, win_path(src), win_path(out), limit))
                    cases.append((end, out))
                # A limit inside the data delivers what it holds, not more.
                out = os.path.join(d, "short%d" % bits)
                jobs.append("decompress %d %s %s %d" % (bits, win_path(src), win_path(out), end // 2))
                cases.append((None, out))
            bad = write(d, "bad", b"\x78\x9c" + bytes(range(200)))
            jobs.append("decompress 15 %s %s 0" % (win_path(bad), win_path(bad + ".out")))
            answers = run_jobs("zlib", d, jobs)
            for (end, out), answer in zip(cases, answers):
                position, delivered = map(int, answer.split())
                if end is None:
                    self.assertLess(delivered, len(data))
                    self.assertEqual(read(out), data[:delivered])
                else:
                    self.assertEqual((position, delivered), (end, len(data)))
                    self.assertEqual(read(out), data)
        self.assertTrue(answers[-1].startswith("exception"), answers[-1])


if __name__ == "__main__":
    unittest.main()
