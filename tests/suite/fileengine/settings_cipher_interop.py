"""Stored passwords against independent models: the key built from its constant, the Ascii85
text (whole groups as base64.a85encode writes them), the record inside and the AES stream
format (aes_reference.py), in both directions."""
import base64
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import aes_reference as ref  # noqa: E402
from suite_wine import temp_dir  # noqa: E402
from tool_jobs import run_jobs  # noqa: E402

KEY = b"SuiteTest01"  # the test build's key


def make_key(constant, xor):
    data = bytes(b ^ xor for b in bytes.fromhex(constant))
    values = []
    for i in range(len(data) // 2):
        a, b = data[2 * i], data[2 * i + 1]
        values.append((a & 15) | ((b & 15) << 4) if i % 2 == 0 else (a & 0xF0) | (b >> 4))
    return bytes(values[1:1 + values[0]])


def key_constant(key, xor, rng):
    """A constant for `key` with random filler nibbles (the inverse of make_key)."""
    out = []
    for i, v in enumerate([len(key)] + list(key)):
        r1, r2 = rng.randrange(16), rng.randrange(16)
        out += [(r1 << 4) | (v & 15), (r2 << 4) | (v >> 4)] if i % 2 == 0 else [(v & 0xF0) | r1, ((v & 15) << 4) | r2]
    return "".join("%02X" % (b ^ xor) for b in out)


def a85_write(data):
    """Whole groups as Python writes them; a final short group filled with 0xFF, then cut."""
    whole = len(data) - len(data) % 4
    text = base64.a85encode(data[:whole]).decode()
    if whole < len(data):
        n = len(data) - whole
        text += base64.a85encode(data[whole:] + b"\xff" * (4 - n)).decode()[:n + 1]
    return text


def a85_read(text):
    """The reader of the stored texts: a final piece of m characters filled with "!", m - 1 bytes kept."""
    out, i = b"", 0
    while i < len(text):
        if text[i] == "z":
            out, i = out + bytes(4), i + 1
            continue
        piece = text[i:i + 5]
        value = 0
        for c in piece.ljust(5, "!"):
            value = (value * 85 + ord(c) - 33) & 0xFFFFFFFF
        out += value.to_bytes(4, "big")[:len(piece) - 1 if len(piece) < 5 else 4]
        i += len(piece)
    return out


class SettingsCipherInterop(unittest.TestCase):
    def test_key_from_constant(self):
        rng = random.Random(2)
        constants = [("F11A066B7F6D31CB3E4D38078E7F3D08894D291D4A996B4D", 0x5A)]
        for key in (b"", b"k", b"\x01\x7f\xe4 space", b"eleven-char"):
            xor = rng.randrange(256)
            constants.append((key_constant(key, xor, rng).ljust(48, "0"), xor))
        with temp_dir() as d:
            answers = run_jobs("setting", d, ["makekey %s %d" % c for c in constants] + ["makekey 0C00 0"])
        self.assertEqual(answers[0], KEY.hex())
        for (constant, xor), answer in zip(constants[1:], answers[1:-1]):
            key = make_key(constant, xor)
            self.assertEqual(answer, key.hex() if key else "-")
        self.assertTrue(answers[-1].startswith("exception"), "a length beyond the values must be refused")

    def test_our_texts_hold_the_record_python_expects(self):
        rng = random.Random(3)
        passwords = [b"a", b"secret", bytes(rng.randrange(33, 127) for _ in range(63)),
                     b"\xe4\xf6\xfc\xdf\x80", bytes(rng.randrange(33, 127) for _ in range(64)),
                     bytes(rng.randrange(33, 127) for _ in range(70))]
        with temp_dir() as d:
            answers = run_jobs("setting", d, ["encrypt %s %s 64 0" % (KEY.hex(), p.hex()) for p in passwords])
        for password, text in zip(passwords, answers):
            kept = password[:64]
            # Whole groups as base64.a85encode writes them, the final group by the model.
            self.assertEqual(a85_write(a85_read(text)), text)
            record = ref.decrypt(KEY, a85_read(text), 1)
            self.assertEqual(record[0], len(kept) + 33)
            self.assertEqual(record[1:1 + len(kept)], kept)
            self.assertEqual(len(record), max(64, len(kept) + 1))
            self.assertTrue(all(33 <= b <= 96 for b in record[1 + len(kept):]))
            if len(kept) < 64 and "z" not in text:
                self.assertEqual(len(text), 105)

    def test_python_texts_decrypt_in_ours(self):
        rng = random.Random(5)
        jobs, expected = [], []
        for length in (1, 5, 40, 63, 64):
            password = bytes(rng.randrange(1, 256) for _ in range(length))
            record = bytes([length + 33]) + password + bytes(rng.randrange(33, 97) for _ in range(max(0, 63 - length)))
            stream = ref.encrypt(KEY, record, 1, os.urandom(8))
            jobs.append("decrypt %s %s 0" % (KEY.hex(), a85_write(stream)))
            jobs.append("decrypt %s %s 1" % (KEY.hex(), stream.hex().upper()))
            expected += [password, password]
        jobs.append("decrypt %s %s 0" % (b"other".hex(), a85_write(ref.encrypt(KEY, b"$abc", 1, os.urandom(8)))))
        with temp_dir() as d:
            answers = run_jobs("setting", d, jobs)
        for password, answer in zip(expected, answers):
            self.assertEqual(answer, "1 " + password.hex())
        self.assertEqual(answers[-1], "0 -", "another key must give a failure, not a password")

    def test_unencrypted_record_vector(self):
        with temp_dir() as d:
            answers = run_jobs("setting", d, ["encrypt - %s 4 0" % b"abc".hex(), "encrypt - %s 4 1" % b"abc".hex(),
                                              "decrypt - ,[k.l 0", "decrypt - 24616263 1"])
        self.assertEqual(answers[:2], [",[k.l", "24616263"])
        self.assertEqual(a85_write(bytes([36, 97, 98, 99])), ",[k.l")
        self.assertEqual(answers[2:], ["1 616263", "1 616263"])


if __name__ == "__main__":
    unittest.main()
