"""An SMTP server that misbehaves on purpose, for the client's limits: replies trickled in one
byte at a time (a TLS handshake too), replies that never end, over plain TCP, TLS from the start
or STARTTLS. Each connection is answered by `script(session)`, a function of this module's
Session, on a thread of its own.

    with HostileServer(trickle_greeting) as server:
        ... connect to 127.0.0.1:server.port ...
"""
import socket
import ssl
import time

from loopback import LoopbackServer


class Session:
    """One connection: raw sends, or TLS records once the handshake is done (from the start when
    `implicit`, else after STARTTLS)."""

    def __init__(self, conn, tls_files, implicit=True):
        self.conn = conn
        self.implicit = implicit
        self._tls_files = tls_files
        self._tls = None
        self._buffer = b""

    def _ensure_tls(self):
        # TLS from the start begins with the script's first send or read.
        if self._tls_files and self.implicit and not self._tls:
            self.start_tls()

    def _flush(self, trickle):
        data = self._out.read()
        if trickle is None:
            if data:
                self.conn.sendall(data)
            return
        for byte in data:
            self.conn.sendall(bytes([byte]))
            time.sleep(trickle)

    def start_tls(self, trickle=None):
        """The server's side of the handshake; its records one byte every `trickle` seconds."""
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self._tls_files[1], self._tls_files[0])
        self._in, self._out = ssl.MemoryBIO(), ssl.MemoryBIO()
        self._tls = context.wrap_bio(self._in, self._out, server_side=True)
        while True:
            try:
                self._tls.do_handshake()
                self._flush(trickle)
                return
            except ssl.SSLWantReadError:
                self._flush(trickle)
                chunk = self.conn.recv(65536)
                if not chunk:
                    raise ConnectionError("closed in the handshake")
                self._in.write(chunk)

    def wire_bytes(self, data):
        """What goes over the wire for `data`: the data itself, or its TLS record."""
        self._ensure_tls()
        if not self._tls:
            return data
        self._tls.write(data)
        return self._out.read()

    def send(self, data):
        self.conn.sendall(self.wire_bytes(data))

    def trickle(self, data, seconds):
        """Sends the wire bytes of `data` one at a time, `seconds` apart."""
        for byte in self.wire_bytes(data):
            self.conn.sendall(bytes([byte]))
            time.sleep(seconds)

    def read_line(self):
        self._ensure_tls()
        while b"\n" not in self._buffer:
            chunk = self.conn.recv(65536)
            if not chunk:
                raise ConnectionError("closed")
            if self._tls:
                self._in.write(chunk)
                try:
                    chunk = self._tls.read(65536)
                except ssl.SSLWantReadError:
                    chunk = b""
            self._buffer += chunk
        line, _, self._buffer = self._buffer.partition(b"\n")
        return line.rstrip(b"\r").decode("utf-8", "replace")

    def answer_until(self, verb):
        """Plays a plain server until the client sends `verb`; returns that line."""
        while True:
            line = self.read_line()
            word = line.split(" ")[0].upper()
            if word == verb:
                return line
            if word == "EHLO":
                offer = b"250-STARTTLS\r\n" if self._tls_files and not self._tls else b""
                self.send(b"250-hostile\r\n" + offer + b"250 8BITMIME\r\n")
            elif word == "STARTTLS":
                self.send(b"220 go ahead\r\n")
                self.start_tls()
            elif word == "DATA":
                self.send(b"354 go on\r\n")
                while self.read_line() != ".":
                    pass
                self.send(b"250 queued\r\n")
            elif word == "QUIT":
                self.send(b"221 bye\r\n")
                return line
            else:
                self.send(b"250 ok\r\n")


class HostileServer(LoopbackServer):
    ended_by = (OSError, ConnectionError, ssl.SSLError)

    def __init__(self, script, tls_files=None, implicit=True, time_limit=60):
        super().__init__(time_limit)
        self.script = script
        self.tls_files = tls_files  # (key file, certificate file)
        self.implicit = implicit    # TLS from the start, else after STARTTLS

    def _answer(self, conn):
        self.script(Session(conn, self.tls_files, self.implicit))


# -- scripts --------------------------------------------------------------------------------
def well_behaved(s):
    s.send(b"220 hostile ready\r\n")
    s.answer_until("QUIT")


def trickle_greeting(s):
    """A multi-line greeting that never ends, one byte every two seconds."""
    s.trickle(b"220-slow\r\n" * 1000, 2)


def trickle_handshake(s):
    """The server's part of the TLS handshake one byte every two seconds: from the start, or
    after STARTTLS."""
    if not s.implicit:
        s.send(b"220 hostile ready\r\n")
        s.answer_until("STARTTLS")
        s.send(b"220 go ahead\r\n")
    s.start_tls(trickle=2)


def endless_ehlo(s):
    """An EHLO reply of endless lines, as fast as the client takes them."""
    s.send(b"220 hostile ready\r\n")
    s.answer_until("EHLO")
    while True:
        s.send(b"250-" + b"X" * 70 + b"\r\n")


def trickle_rcpt(s):
    s.send(b"220 hostile ready\r\n")
    s.answer_until("RCPT")
    s.trickle(b"250-slow\r\n" * 1000, 2)


def long_line(s):
    s.send(b"220-" + b"L" * (1 << 20))
    time.sleep(30)


def silent(s):
    time.sleep(30)
