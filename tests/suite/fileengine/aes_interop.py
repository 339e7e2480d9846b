"""The AES stream format against an independent implementation (aes_reference.py: hashlib,
hmac, cryptography), in both directions, and the table of damaged streams."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import aes_reference as ref  # noqa: E402
from suite_wine import temp_dir, win_path  # noqa: E402
from tool_jobs import read, run_jobs, write  # noqa: E402

LENGTHS = [0, 1, 15, 16, 17, 4095, 4096, 4097]


def cases():
    rng = __import__("random").Random(4)
    for mode in (1, 2, 3):
        for length in LENGTHS:
            password = bytes(rng.randrange(1, 256) for _ in range(rng.randrange(1, 40)))
            yield mode, password, bytes(rng.randrange(256) for _ in range(length))
    # Blocks large enough to be hashed on a second thread.
    yield 3, b"large", os.urandom(700000)
    yield 1, b"large", os.urandom(3 * 65536)


class AesInterop(unittest.TestCase):
    def test_reference_gives_the_published_vector(self):
        stream = ref.encrypt(b"password", b"The quick brown fox", 1, bytes(range(8)))
        self.assertEqual(stream.hex(), "0001020304050607b51cb346ed83dd20714ae2c55f8c92e5011cc7a1f8e8c48feffa1268a36e1c")

    def test_python_streams_decrypt_in_ours(self):
        with temp_dir() as d:
            jobs, expected = [], []
            for i, (mode, password, plain) in enumerate(cases()):
                stream = ref.encrypt(password, plain, mode, os.urandom(ref.SALT_LENGTH[mode]))
                src = write(d, "in%d" % i, stream)
                out = os.path.join(d, "out%d" % i)
                jobs.append("decrypt %d %s %s %s - %d" % (mode, password.hex(), win_path(src), win_path(out), (100, 4096, 0)[i % 3]))
                expected.append((out, plain))
            for answer, (out, plain) in zip(run_jobs("aes", d, jobs), expected):
                self.assertEqual(answer, "0 %d" % len(plain))
                self.assertEqual(read(out), plain)

    def test_our_streams_decrypt_in_python(self):
        with temp_dir() as d:
            jobs, expected = [], []
            for i, (mode, password, plain) in enumerate(cases()):
                src = write(d, "in%d" % i, plain)
                out = os.path.join(d, "out%d" % i)
                jobs.append("encrypt %d %s %s %s %d" % (mode, password.hex(), win_path(src), win_path(out), (7, 4096, 0)[i % 3]))
                expected.append((out, mode, password, plain))
            salts = set()
            for answer, (out, mode, password, plain) in zip(run_jobs("aes", d, jobs), expected):
                self.assertEqual(answer, "0")
                stream = read(out)
                self.assertEqual(len(stream), len(plain) + ref.SALT_LENGTH[mode] + 12)
                self.assertEqual(ref.decrypt(password, stream, mode), plain)  # checks verifier and code
                salts.add(stream[:ref.SALT_LENGTH[mode]])
            self.assertEqual(len(salts), len(expected))

    def test_damaged_streams_end_with_an_error(self):
        plain = b"The quick brown fox jumps over the lazy dog"
        stream = ref.encrypt(b"password", plain, 1, bytes(range(8)))
        with temp_dir() as d:
            jobs, names = [], []

            def job(name, data, length="-", password=b"password"):
                path = write(d, "s%d" % len(jobs), data)
                jobs.append("decrypt 1 %s %s %s %s 16" % (password.hex(), win_path(path), win_path(path + ".out"), length))
                names.append(name)

            job("intact", stream)
            job("wrong password", stream, password=b"passw0rd")
            for cut in range(len(stream)):
                job("cut to %d" % cut, stream[:cut])
                job("cut to %d, full length claimed" % cut, stream[:cut], str(len(stream)))
            for i in range(len(stream)):
                damaged = bytearray(stream)
                damaged[i] ^= 0x01
                job("byte %d flipped" % i, bytes(damaged))
            answers = run_jobs("aes", d, jobs, timeout=120)
            self.assertEqual(answers[0], "0 %d" % len(plain))
            self.assertEqual(answers[1], "1 0", "a wrong password must fail before any output")
            for name, answer in zip(names[2:], answers[2:]):
                self.assertEqual(answer.split()[0], "1", name)


if __name__ == "__main__":
    unittest.main()
