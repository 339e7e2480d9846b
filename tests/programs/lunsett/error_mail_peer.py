"""Lunsett's error mail end to end: the real lunsett.exe runs an unattended run with errors and
mails its report to the smtp-server peer (tests/peers/smtp); the message is taken apart by
Python's email package and compared with the run log on disk."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "suite", "mail"))
from mail_peers import Peer  # noqa: E402
from suite_wine import programs_bin, run_exe, temp_dir, tests_bin, win_path  # noqa: E402


def write_settings(path, port, extra_mail=""):
    text = ("[Mail]\r\nSMTP=127.0.0.1\r\nPort=%d\r\nSender=Backup, Nightly\r\nReplyTo=admin@example.org\r\n"
            "Recipients=ann@example.org,bob@example.org\r\nSubject=\r\nEnabled=1\r\n%s"
            "[Config]\r\nTaskCount=1\r\n[Task00]\r\nDescription=Daily\r\nUsername=backup\r\n"
            "PasswordPrompt=0\r\nCount=0\r\n") % (port, extra_mail)
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


class ErrorMailTest(unittest.TestCase):
    def run_lunsett(self, folder, *args):
        program = os.path.join(folder, "program")
        os.makedirs(program)
        shutil.copy(programs_bin("lunsett.exe"), program)
        shutil.copy(tests_bin(os.path.join("corvex", "Corvex.exe")), program)
        settings = os.path.join(folder, "settings")
        os.makedirs(settings, exist_ok=True)
        env = {"SUITE_MSG_JOURNAL": os.path.join(folder, "messages.txt"),
               "SUITE_POWER_JOURNAL": os.path.join(folder, "power.txt"),
               "LUNSETT_LOGON_JOURNAL": os.path.join(folder, "logon.txt")}
        rc, out = run_exe(os.path.join(program, "lunsett.exe"), *args, "/ini:" + win_path(settings) + "\\", env=env)
        self.assertEqual(rc, 0, out)
        with open(os.path.join(settings, "Lunsett.log"), "rb") as f:
            return f.read().decode("cp1252").split("\r\n")

    def test_report_with_the_run_log(self):
        with temp_dir() as folder:
            with Peer(folder) as peer:
                os.makedirs(os.path.join(folder, "settings"))
                write_settings(os.path.join(folder, "settings", "Lunsett.ini"), peer.port)
                log = self.run_lunsett(folder, "/force", "Daily,Weekly", "/logmode:1", "/end:logoff")
                messages = peer.messages()
                helo = [e for e in peer.events() if e["event"] in ("connect", "helo", "mail")]
                envelope = [e["address"] for e in peer.events("mail")]
            self.assertEqual(len(messages), 1)
            raw, msg, event = messages[0]
            self.assertEqual(sorted(event["recipients"]), ["ann@example.org", "bob@example.org"])
            self.assertEqual(msg["Subject"], "Lunsett error report")
            # The sender text without "@" is the display name, quoted for its comma.
            self.assertIn(b'From: "Backup, Nightly" <admin@example.org>\r\n', raw)
            self.assertEqual(len(msg["From"].addresses), 1)
            self.assertEqual(msg["From"].addresses[0].display_name, "Backup, Nightly")
            self.assertEqual(envelope, ["admin@example.org"])
            self.assertEqual(msg["From"].addresses[0].addr_spec, "admin@example.org")
            self.assertEqual(msg["Reply-To"], "admin@example.org")
            self.assertEqual(msg["Sender"], "admin@example.org")
            self.assertTrue(msg["User-Agent"].startswith("Lunsett"), msg["User-Agent"])
            body = msg.get_content().replace("\r\n", "\n").split("\n")
            self.assertEqual(body[0], "Lunsett error report 2 errors:")
            self.assertEqual(body[1], "")
            # The body holds the run's log lines as written to the log file.
            self.assertEqual(body[2:2 + len(log) - 2], log[:-2])
            self.assertIn("  *** No backup tasks specified!", log)
            self.assertIn("  *** Unknown group: Weekly", log)
            self.assertTrue(helo)

    def test_no_mail_without_errors_or_when_disabled(self):
        with temp_dir() as folder:
            with Peer(folder) as peer:
                os.makedirs(os.path.join(folder, "settings"))
                write_settings(os.path.join(folder, "settings", "Lunsett.ini"), peer.port)
                with open(os.path.join(folder, "settings", "Lunsett.ini"), "rb") as f:
                    data = f.read().decode("utf-16")
                with open(os.path.join(folder, "settings", "Lunsett.ini"), "wb") as f:
                    f.write(b"\xff\xfe" + data.replace("Enabled=1", "Enabled=0").encode("utf-16-le"))
                log = self.run_lunsett(folder, "/force", "Weekly", "/logmode:1")
                self.assertEqual(peer.messages(), [])
            self.assertIn("  *** Unknown group: Weekly", log)


if __name__ == "__main__":
    unittest.main()
