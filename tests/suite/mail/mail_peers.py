"""What the mail sender's host tests share: test certificates made with the openssl command,
the smtp-server peer (tests/peers/smtp) started on 127.0.0.1 with a free port, and the run of
suite_mail_tool.exe under Wine."""
import email
import email.policy
import json
import os
import subprocess
import sys
import unittest

from suite_wine import SOURCE_DIR, run_exe, temp_dir, tests_bin, win_path

PEER_DIR = os.path.join(SOURCE_DIR, "tests", "peers", "smtp")
sys.path.insert(0, PEER_DIR)
from scripted_server import ScriptedServer  # noqa: E402,F401

TOOL = tests_bin("suite_mail_tool.exe")
KEY_PASSWORD = "key file pass"


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _ca(folder, name):
    _openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".pem",
             "-days", "2", "-subj", "/CN=" + name, "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)


def _leaf(folder, name, ca, san):
    _openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
             "-subj", "/CN=" + name, cwd=folder)
    ext = os.path.join(folder, name + ".ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth,clientAuth\n" % san)
    _openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
             "-out", name + ".pem", "-days", "2", "-extfile", ext, cwd=folder)


def make_certificates(folder):
    """Returns the folder the mailer gets (the test CA as "corvexroot.pem", "corvex.crt" and an
    encrypted "corvex.key") and the server certificates by name: good, foreign, wrongname."""
    _ca(folder, "testca")
    _ca(folder, "otherca")
    _leaf(folder, "good", "testca", "DNS:localhost,IP:127.0.0.1")
    _leaf(folder, "foreign", "otherca", "DNS:localhost,IP:127.0.0.1")
    _leaf(folder, "wrongname", "testca", "DNS:wrong.example")
    _leaf(folder, "client", "testca", "DNS:client.example")
    certdir = os.path.join(folder, "program")
    os.makedirs(certdir)
    with open(os.path.join(folder, "testca.pem"), "rb") as src, open(os.path.join(certdir, "corvexroot.pem"), "wb") as dst:
        dst.write(src.read())
    with open(os.path.join(folder, "client.pem"), "rb") as src, open(os.path.join(certdir, "corvex.crt"), "wb") as dst:
        dst.write(src.read())
    _openssl("pkey", "-in", "client.key", "-aes256", "-passout", "pass:" + KEY_PASSWORD,
             "-out", os.path.join(certdir, "corvex.key"), cwd=folder)
    servers = {n: (os.path.join(folder, n + ".key"), os.path.join(folder, n + ".pem"))
               for n in ("good", "foreign", "wrongname")}
    return certdir, servers


class Peer:
    """The smtp-server package as a child process; `events` reads its journal."""
    started = 0

    def __init__(self, folder, **config):
        Peer.started += 1
        self.journal = os.path.join(folder, "journal-%d.jsonl" % Peer.started)
        config["journal"] = self.journal
        config_file = self.journal + ".config.json"
        with open(config_file, "w") as f:
            json.dump(config, f)
        self.proc = subprocess.Popen(["node", os.path.join(PEER_DIR, "peer.js"), config_file], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        line = self.proc.stdout.readline().decode()
        if not line.startswith("PORT "):
            self.proc.kill()
            raise AssertionError("the SMTP peer did not start: " + line + self.proc.stderr.read().decode())
        self.port = int(line.split()[1])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.stdin.close()
        try:
            self.proc.wait(15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()

    def events(self, kind=None):
        if not os.path.exists(self.journal):
            return []
        with open(self.journal) as f:
            all_events = [json.loads(line) for line in f if line.strip()]
        return [e for e in all_events if kind is None or e["event"] == kind]

    def messages(self):
        out = []
        for e in self.events("data"):
            with open(e["file"], "rb") as f:
                raw = f.read()
            out.append((raw, email.message_from_bytes(raw, policy=email.policy.default), e))
        return out


class Result:
    def __init__(self, output):
        self.output = output
        self.tls = None
        self.sends = []  # one (ok, [(type, text)]) per send
        self.exception = None
        self.saved = None
        for line in output.splitlines():
            if line.startswith("TLS "):
                self.tls = line[4:] == "1"
            elif line.startswith("RESULT "):
                self.sends.append((line[7:] == "1", []))
            elif line.startswith("ERROR "):
                kind, _, text = line[6:].partition(" ")
                self.sends[-1][1].append((int(kind), text))
            elif line.startswith("EXCEPTION "):
                self.exception = line[10:]
            elif line.startswith("SAVED "):
                self.saved = line[6:] == "1"

    @property
    def ok(self):
        return self.sends[-1][0]

    @property
    def errors(self):
        return self.sends[-1][1]


def run_mailer(folder, items, timeout=180):
    """Runs the mail tool with `items` ([(key, value)...]); returns its Result."""
    job = os.path.join(folder, "job-%d.txt" % len(os.listdir(folder)))
    with open(job, "w", encoding="utf-8") as f:
        for key, value in items:
            f.write("%s=%s\n" % (key, value))
    rc, out = run_exe(TOOL, win_path(job), timeout=timeout)
    if rc != 0:
        raise AssertionError("mail tool failed (%d): %s" % (rc, out))
    return Result(out)


SE_UNKNOWN, SE_SMTP, SE_FAILED_RECIPIENT, SE_NO_SECURE = range(4)


USER, PASSWORD = "alice", "s3cret PASS wörd"


class MailerTestCase(unittest.TestCase):
    """Certificates made once per class; a peer and a send per case."""

    @classmethod
    def setUpClass(cls):
        cls._temp = temp_dir()
        cls.folder = cls._temp.__enter__()
        cls.certdir, cls.servers = make_certificates(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls._temp.__exit__(None, None, None)

    def peer(self, cert="good", **config):
        config.setdefault("users", {USER: PASSWORD})
        if cert:
            config["key"], config["cert"] = self.servers[cert]
        return Peer(self.folder, **config)

    def send(self, port, *extra, tls=0, login=True, certdir=True, host="localhost"):
        items = [("host", host), ("port", port), ("tls", tls), ("from", "Backup <backup@example.org>"),
                 ("to", "ann@example.org"), ("subject", "Test"), ("body", "Hello")]
        if certdir:
            items += [("certdir", win_path(self.certdir) + "\\"), ("keypass", KEY_PASSWORD)]
        if login:
            items += [("user", USER), ("password", PASSWORD)]
        keys = {k for k, _ in extra}
        items = [(k, v) for k, v in items if k not in keys]
        return run_mailer(self.folder, items + list(extra))
