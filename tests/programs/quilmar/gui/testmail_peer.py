"""Quilmar's test mail end to end: the real quilmar.exe, driven through its mail settings dialog
by a test program under Wine (in a prefix of its own, see QmMailWindow.h), sends the test mail to
the smtp-server peer (tests/peers/smtp); the message is taken apart by Python's email package."""
import datetime
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "suite", "mail"))
from mail_peers import Peer  # noqa: E402
from private_prefix import private_prefix, run_in  # noqa: E402
from suite_wine import temp_dir, tests_bin  # noqa: E402

DRIVER = tests_bin("programs_quilmar_gui_testmail_driver.exe")


class TestMailTest(unittest.TestCase):
    def test_test_mail_reaches_every_recipient(self):
        with temp_dir() as folder:
            out = os.path.join(folder, "status.txt")
            with Peer(folder) as peer:
                env = {"QM_PEER_PORT": str(peer.port), "QM_PEER_OUT": out}
                with private_prefix() as prefix:
                    rc, output = run_in(prefix, DRIVER, "--gtest_brief=1", env=env, timeout=400)
                messages = peer.messages()
            self.assertEqual(rc, 0, output)
            self.assertNotIn("SKIPPED", output)
            with open(out, "rb") as f:
                status = f.read().decode("utf-8")
            with open(out + ".pressed", "rb") as f:
                pressed = datetime.datetime.strptime(f.read().decode("ascii"), "%Y-%m-%d %H:%M:%S")
        self.assertEqual(status, "Mail notifications were sent to:\r\nann@example.org,bob@example.org")
        self.assertEqual(len(messages), 1)
        raw, msg, event = messages[0]
        # The unchecked recipient receives the test mail too.
        self.assertEqual(sorted(event["recipients"]), ["ann@example.org", "bob@example.org"])
        self.assertTrue(msg["Subject"].startswith("Corvane: Mail delivery test on "), msg["Subject"])
        # The time in the subject is that of the press on Test (the window's locale: en-US).
        when = re.search(r"(\d+)/(\d+)/(\d{4}) (\d+):(\d\d):(\d\d)(?: ([AP]M))?$", msg["Subject"])
        self.assertIsNotNone(when, msg["Subject"])
        month, day, year, hour, minute, second = (int(g) for g in when.groups()[:6])
        if when.group(7):
            hour = hour % 12 + (12 if when.group(7) == "PM" else 0)
        sent = datetime.datetime(year, month, day, hour, minute, second)
        self.assertGreaterEqual(sent, pressed, msg["Subject"])
        self.assertLess(sent - pressed, datetime.timedelta(minutes=5), msg["Subject"])
        # A sender without "@" is the name for the reply-to address; the mail is UTF-8 throughout.
        self.assertEqual(msg["From"].addresses[0].display_name, "N\u00e4chtliche Sicherung")
        self.assertEqual(msg.get_content_charset(), "utf-8")
        self.assertEqual(msg["From"].addresses[0].addr_spec, "admin@example.org")
        self.assertEqual(msg["Reply-To"], "admin@example.org")
        self.assertEqual(msg["Sender"], "admin@example.org")
        self.assertTrue(msg["User-Agent"].startswith("Quilmar"), msg["User-Agent"])
        self.assertIsNone(msg["Bcc"])
        body = msg.get_content().replace("\r\n", "\n").strip()
        self.assertRegex(body, r"^This is a test mail from \S+ \(\d+(\.\d+)+\)$")


if __name__ == "__main__":
    unittest.main()
