"""An independent model of the AES stream format (Python's hashlib and hmac, AES from the
cryptography package), for the host tests of the file engine:
salt | verifier (2) | AES-CTR data, little-endian 64-bit counter from 1 | HMAC-SHA1 (10)."""
import hashlib
import hmac
import struct

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

KEY_LENGTH = {1: 16, 2: 24, 3: 32}
SALT_LENGTH = {1: 8, 2: 12, 3: 16}


def derive(password, salt, mode):
    k = KEY_LENGTH[mode]
    material = hashlib.pbkdf2_hmac("sha1", password, salt, 1000, 2 * k + 2)
    return material[:k], material[k:2 * k], material[2 * k:]


def ctr(key, data):
    blocks = (len(data) + 15) // 16
    counters = b"".join(struct.pack("<Q", n) + bytes(8) for n in range(1, blocks + 1))
    encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
    stream = encryptor.update(counters) + encryptor.finalize()
    return bytes(a ^ b for a, b in zip(data, stream))


def encrypt(password, plain, mode, salt):
    aes_key, mac_key, verifier = derive(password, salt, mode)
    cipher = ctr(aes_key, plain)
    return salt + verifier + cipher + hmac.new(mac_key, cipher, "sha1").digest()[:10]


def decrypt(password, stream, mode):
    """The plain data; raises ValueError for a wrong verifier or authentication code."""
    s = SALT_LENGTH[mode]
    if len(stream) < s + 12:
        raise ValueError("stream too short")
    salt, stored_verifier = stream[:s], stream[s:s + 2]
    aes_key, mac_key, verifier = derive(password, salt, mode)
    if verifier != stored_verifier:
        raise ValueError("wrong password")
    cipher, code = stream[s + 2:-10], stream[-10:]
    if not hmac.compare_digest(hmac.new(mac_key, cipher, "sha1").digest()[:10], code):
        raise ValueError("authentication code differs")
    return ctr(aes_key, cipher)
