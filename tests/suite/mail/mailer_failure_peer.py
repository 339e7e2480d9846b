"""The mail sender against broken conversations (a scripted server): a server that never
answers ends within the time-out, a reply line that is not SMTP and a connection dropped in the
middle of DATA are errors, never a hang."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_peers import SE_SMTP, MailerTestCase, ScriptedServer  # noqa: E402


class MailerFailureTest(MailerTestCase):
    def test_silent_server_ends_within_the_time_out(self):
        with ScriptedServer("silent") as s:
            started = time.monotonic()
            r = self.send(s.port, login=False)
            elapsed = time.monotonic() - started
        self.assertEqual(r.errors, [(SE_SMTP, "Read timed out.")])
        self.assertLess(elapsed, 80)

    def test_malformed_reply_and_dropped_data_are_errors(self):
        for scenario, text in (("malformed", "Malformed reply"), ("drop-in-data", "")):
            with self.subTest(scenario=scenario):
                with ScriptedServer(scenario) as s:
                    r = self.send(s.port, *[("body", "x" * 70)] * 3000, login=False)
                self.assertFalse(r.ok)
                self.assertEqual(len(r.errors), 1)
                self.assertEqual(r.errors[0][0], SE_SMTP)
                self.assertIn(text, r.errors[0][1])



if __name__ == "__main__":
    unittest.main()
