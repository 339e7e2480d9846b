"""A small scripted SMTP server for what the smtp-server package cannot be made to do: the
CRAM-SHA1 mechanism, a login refused for every mechanism (to see the order tried), a greeting
that never comes, a reply line that is not SMTP, a connection dropped in the middle of DATA, and
a STARTTLS accepted but never begun ("starttls-plain": the handshake's first bytes get a plain
refusal, and the conversation goes on in plain SMTP), and a server that echoes the client's
login in its refusal ("echo-auth": PLAIN and LOGIN, with the decoded user and password too).

    with ScriptedServer("cram-sha1", users={"u": "p"}) as server:
        ... connect to 127.0.0.1:server.port ...
    server.transcript  # [("C" or "S", line), ...]
"""
import base64
import hashlib
import hmac
import socket

from loopback import LoopbackServer


class ScriptedServer(LoopbackServer):
    ended_by = (OSError, ValueError)

    def __init__(self, scenario, users=None, time_limit=90):
        super().__init__(time_limit)
        self.scenario = scenario
        self.users = users or {}
        self.transcript = []
        self.auth_tried = []
        self.auth_ok = None
        self.message = None
        self.quit_seen = False

    # -- the session --------------------------------------------------------------------
    def _answer(self, conn):
        self._conn = conn
        self._file = conn.makefile("rb")
        self._session()

    def _send(self, line):
        self.transcript.append(("S", line))
        self._conn.sendall(line.encode() + b"\r\n")

    def _read(self):
        raw = self._file.readline()
        if not raw:
            raise ValueError("closed")
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        self.transcript.append(("C", line))
        return line

    def _session(self):
        if self.scenario == "silent":
            self._done.wait(60)  # never greets; the client must give up by itself
            return
        if self.scenario == "malformed":
            self._send("hello, this is not SMTP")
            self._done.wait(60)
            return
        self._send("220 scripted ready")
        mechanisms = {"cram-sha1": "CRAM-SHA1", "refuse-all": "LOGIN PLAIN XTOKEN CRAM-MD5 CRAM-SHA1",
                      "echo-auth": "LOGIN PLAIN"}.get(self.scenario, "PLAIN")
        while True:
            line = self._read()
            verb = line.split(" ")[0].upper()
            if verb == "EHLO":
                self._send("250-scripted")
                if self.scenario == "starttls-plain":
                    self._send("250-STARTTLS")
                self._send("250 AUTH " + mechanisms)
            elif verb == "STARTTLS" and self.scenario == "starttls-plain":
                self._send("220 go ahead")
                self._file.read1(65536)  # the client's first handshake record
                self._send("454 TLS not available")
            elif verb == "AUTH" and self.scenario == "echo-auth":
                self._echo_auth(line)
            elif verb == "AUTH":
                self._auth(line.split(" ")[1].upper())
            elif verb == "MAIL" or verb == "RCPT":
                self._send("250 ok")
            elif verb == "DATA":
                self._send("354 go on")
                self._data()
                if self.scenario == "drop-in-data":
                    return
            elif verb == "QUIT":
                self.quit_seen = True
                self._send("221 bye")
                return
            else:
                self._send("502 unknown")

    def _auth(self, mechanism):
        self.auth_tried.append(mechanism)
        if self.scenario == "refuse-all":
            if mechanism in ("PLAIN",):
                pass  # the initial response came with the command
            elif mechanism == "LOGIN":
                self._send("334 " + base64.b64encode(b"Username:").decode())
                self._read()
                self._send("334 " + base64.b64encode(b"Password:").decode())
                self._read()
            else:
                self._send("334 " + base64.b64encode(b"<1.2@scripted>").decode())
                self._read()
            self._send("535 refused")
            return
        challenge = b"<12345.678@scripted>"
        self._send("334 " + base64.b64encode(challenge).decode())
        answer = base64.b64decode(self._read()).decode()
        user, _, digest = answer.partition(" ")
        expected = hmac.new(self.users.get(user, "").encode(), challenge, hashlib.sha1).hexdigest()
        self.auth_ok = user in self.users and hmac.compare_digest(digest, expected)
        self._send("235 ok" if self.auth_ok else "535 refused")

    def _echo_auth(self, line):
        mechanism = line.split(" ")[1].upper()
        self.auth_tried.append(mechanism)
        if mechanism == "PLAIN":
            answers = [line.split(" ")[2]]
            decoded = base64.b64decode(answers[0]).decode().split("\0")[1:]
        else:
            self._send("334 " + base64.b64encode(b"Username:").decode())
            answers = [self._read()]
            self._send("334 " + base64.b64encode(b"Password:").decode())
            answers.append(self._read())
            decoded = [base64.b64decode(a).decode() for a in answers]
        self._send("535 refused: %s %s (user %s, password %s)" % (line, " ".join(answers), decoded[0], decoded[1]))

    def _data(self):
        lines = []
        while True:
            raw = self._file.readline()
            if not raw:
                raise ValueError("closed")
            if self.scenario == "drop-in-data" and len(lines) >= 3:
                self._conn.shutdown(socket.SHUT_RDWR)
                return
            if raw in (b".\r\n", b".\n"):
                break
            lines.append(raw[1:] if raw.startswith(b"..") else raw)
        self.message = b"".join(lines)
        self._send("250 queued")
