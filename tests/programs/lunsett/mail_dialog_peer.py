"""The error mail as set up in Lunsett's mail dialog: lunsett_mail_dialog_tool.exe enters the
server, port, sender, reply address, subject and recipients through the dialog's controls and
closes the main window, which saves "Lunsett.ini"; then the real lunsett.exe runs a group with an
error unattended and mails its report to the smtp-server peer (tests/peers/smtp)."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "suite", "mail"))
from mail_peers import Peer  # noqa: E402
from suite_wine import programs_bin, run_exe, temp_dir, tests_bin, win_path  # noqa: E402

GROUP = ("[Config]\r\nTaskCount=1\r\n[Task00]\r\nDescription=Daily\r\nUsername=backup\r\n"
         "PasswordPrompt=0\r\nCount=0\r\n")


class MailDialogPeerTest(unittest.TestCase):
    def test_settings_entered_in_the_dialog_deliver_the_error_mail(self):
        with temp_dir() as folder:
            program = os.path.join(folder, "program")
            settings = os.path.join(folder, "settings")
            os.makedirs(program)
            os.makedirs(settings)
            shutil.copy(programs_bin("lunsett.exe"), program)
            shutil.copy(tests_bin(os.path.join("corvex", "Corvex.exe")), program)
            ini = os.path.join(settings, "Lunsett.ini")
            with open(ini, "wb") as f:
                f.write(b"\xff\xfe" + GROUP.encode("utf-16-le"))
            with Peer(folder) as peer:
                rc, out = run_exe(tests_bin("lunsett_mail_dialog_tool.exe"), win_path(settings), "127.0.0.1",
                                  str(peer.port), "Night backup", "admin@example.org", "Dialog report",
                                  "ann@example.org", "bob@example.org")
                self.assertEqual(rc, 0, out)
                self.assertIn("OK", out)
                with open(ini, "rb") as f:
                    saved = f.read()
                self.assertTrue(saved.startswith(b"\xff\xfe"))
                text = saved[2:].decode("utf-16-le")
                self.assertIn("SMTP=127.0.0.1\r\n", text)
                self.assertIn("Port=%d\r\n" % peer.port, text)
                self.assertIn("Recipients=ann@example.org,bob@example.org\r\n", text)
                self.assertIn("Enabled=1\r\n", text)
                self.assertIn("Description=Daily\r\n", text)
                # The application dialog was never shown: it keeps no position of its own.
                self.assertNotIn("Top=", text.split("[Applications]")[-1])

                histories = os.path.join(settings, "Corvex.ini")
                with open(histories, "rb") as f:
                    kept = f.read()
                self.assertIn("Address0=admin@example.org\r\n", kept[2:].decode("utf-16-le"))

                env = {"SUITE_MSG_JOURNAL": os.path.join(folder, "messages.txt"),
                       "SUITE_POWER_JOURNAL": os.path.join(folder, "power.txt"),
                       "LUNSETT_LOGON_JOURNAL": os.path.join(folder, "logon.txt")}
                rc, out = run_exe(os.path.join(program, "lunsett.exe"), "/force", "Daily", "/logmode:1",
                                  "/ini:" + win_path(settings) + "\\", env=env)
                self.assertEqual(rc, 0, out)
                messages = peer.messages()
            # The unattended run neither saves the settings nor touches the dialog's histories.
            with open(ini, "rb") as f:
                self.assertEqual(f.read(), saved)
            with open(histories, "rb") as f:
                self.assertEqual(f.read(), kept)
            self.assertEqual(len(messages), 1)
            raw, msg, event = messages[0]
            self.assertEqual(sorted(event["recipients"]), ["ann@example.org", "bob@example.org"])
            self.assertEqual(msg["Subject"], "Dialog report")
            self.assertEqual(msg["From"].addresses[0].display_name, "Night backup")
            self.assertEqual(msg["From"].addresses[0].addr_spec, "admin@example.org")
            self.assertEqual(msg["Reply-To"], "admin@example.org")
            body = msg.get_content().replace("\r\n", "\n")
            self.assertIn("  *** No backup tasks specified!", body)


if __name__ == "__main__":
    unittest.main()
