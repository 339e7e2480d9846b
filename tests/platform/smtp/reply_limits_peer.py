"""The SMTP client against servers that send slowly or without end (tests/peers/smtp): every
reply, and the TLS handshake (from the start or after STARTTLS), has one time-out as a whole, so
a reply or handshake trickled in one byte every two seconds (also as a TLS record) ends with
"Read timed out." within it; an endless reply ends as too long, and the
conversation log records it once, shortened."""
import os
import sys
import tempfile
import unittest

from suite_wine import SOURCE_DIR, run_exe, temp_dir, tests_bin, win_path

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "peers", "smtp"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "suite", "mail"))
import hostile_server as hs  # noqa: E402
from mail_peers import make_certificates  # noqa: E402

TOOL = tests_bin("smtp_reply_tool.exe")
TIMEOUT_MS = 3000
# Wine's start of the tool is not counted (the tool measures), but loading TLS is: this is the slack
# of a loaded machine. The trickling peers would hold a client without a deadline for minutes.
SLACK_MS = 20000


class ReplyLimitsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._folder = tempfile.TemporaryDirectory(prefix="suite-smtp-")
        cls.certdir, servers = make_certificates(cls._folder.name)
        cls.good = servers["good"]

    @classmethod
    def tearDownClass(cls):
        cls._folder.cleanup()

    def talk(self, script, tls=False):
        """`tls`: False, True (from the start) or "starttls"."""
        mode = "starttls" if tls == "starttls" else "implicit" if tls else "plain"
        with temp_dir() as d, hs.HostileServer(script, self.good if tls else None, mode == "implicit") as server:
            log = os.path.join(d, "smtp.log")
            rc, out = run_exe(TOOL, str(server.port), str(TIMEOUT_MS), mode,
                              win_path(os.path.join(self.certdir, "corvexroot.pem")), win_path(log), timeout=90)
            self.assertEqual(rc, 0, out)
            lines = [line.strip() for line in out.splitlines() if line.strip()]
            result = next(line for line in lines if line == "OK" or line.startswith("ERROR "))
            ms = int(next(line for line in lines if line.startswith("MS "))[3:])
            with open(log, "rb") as f:
                return result, ms, f.read()

    def test_a_well_behaved_server_plain_and_over_tls(self):
        for tls in (False, True, "starttls"):
            with self.subTest(tls=tls):
                result, _, log = self.talk(hs.well_behaved, tls)
                self.assertEqual(result, "OK", log.decode("utf-8", "replace"))

    def test_slow_or_silent_replies_end_within_the_time_out(self):
        for name, script, tls in (("greeting", hs.trickle_greeting, False), ("rcpt", hs.trickle_rcpt, False),
                                  ("tls record", hs.trickle_greeting, True), ("silent", hs.silent, False),
                                  ("tls handshake", hs.trickle_handshake, True),
                                  ("handshake after STARTTLS", hs.trickle_handshake, "starttls")):
            with self.subTest(name):
                result, ms, log = self.talk(script, tls)
                self.assertEqual(result, "ERROR Read timed out.")
                self.assertLess(ms, TIMEOUT_MS + SLACK_MS)
                self.assertLess(len(log), 16 << 10)

    def test_endless_replies_end_as_too_long_and_are_logged_once_shortened(self):
        result, ms, log = self.talk(hs.endless_ehlo)
        self.assertEqual(result, "ERROR The server's reply is too long.")
        self.assertLess(len(log), 16 << 10)
        self.assertEqual(log.count(b"its further lines are not logged"), 1)
        self.assertEqual(log.count(b"Recv "), 1 + 20)  # the greeting and the first lines of the reply

    def test_a_megabyte_line_is_refused(self):
        result, _, log = self.talk(hs.long_line)
        self.assertEqual(result, "ERROR The server's reply line is too long.")
        self.assertLess(len(log), 16 << 10)


if __name__ == "__main__":
    unittest.main()
