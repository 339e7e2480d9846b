"""The mail sender's logins, recipients and conversation log: the
smtp-server package for PLAIN, LOGIN, CRAM-MD5 and recipient rejections, a scripted server for
CRAM-SHA1 and the order of mechanisms."""
import base64
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_peers import (PASSWORD, SE_FAILED_RECIPIENT, SE_SMTP, USER, MailerTestCase,  # noqa: E402
                        ScriptedServer)
from suite_wine import win_path  # noqa: E402

LOG_LINE = re.compile(r"^(Sent|Recv|Stat) \S+ \d\d:\d\d:\d\d\.\d\d\d: (.*)$")
# The credentials in every form the client sends them (PLAIN, LOGIN) and as they are.
SECRETS = [PASSWORD, USER, base64.b64encode(PASSWORD.encode()).decode(),
           base64.b64encode(("\0%s\0%s" % (USER, PASSWORD)).encode()).decode(),
           base64.b64encode(USER.encode()).decode()]


class MailerLoginTest(MailerTestCase):
    def test_each_mechanism_and_the_strongest_first(self):
        cases = [(["PLAIN"], "PLAIN"), (["LOGIN"], "LOGIN"), (["CRAM-MD5"], "CRAM-MD5"),
                 (["LOGIN", "PLAIN", "CRAM-MD5"], "CRAM-MD5"), (["LOGIN", "PLAIN"], "PLAIN")]
        for offered, used in cases:
            with self.subTest(offered=offered):
                with self.peer(startTls=True, authMethods=offered) as p:
                    r = self.send(p.port, tls=2)
                    auths = p.events("auth")
                    messages = p.messages()
                self.assertTrue(r.ok, r.output)
                self.assertEqual([(a["method"], a["ok"], a["tls"]["secure"]) for a in auths], [(used, True, True)])
                self.assertEqual(messages[0][2]["user"], USER)
        with ScriptedServer("cram-sha1", users={USER: PASSWORD}) as s:
            r = self.send(s.port)
        self.assertTrue(r.ok, r.output)
        self.assertEqual(s.auth_tried, ["CRAM-SHA1"])
        self.assertTrue(s.auth_ok)
        self.assertIn(b"Hello", s.message)

    def test_order_tried_when_every_mechanism_is_refused(self):
        with ScriptedServer("refuse-all") as s:
            r = self.send(s.port)
        self.assertEqual(s.auth_tried, ["CRAM-SHA1", "CRAM-MD5", "PLAIN", "LOGIN"])
        self.assertEqual(r.errors, [(SE_SMTP, "Authentication Failed")])
        self.assertTrue(s.quit_seen)
        self.assertIsNone(s.message)

    def test_wrong_password_fails_without_mail(self):
        with self.peer(cert=None, authMethods=["PLAIN"]) as p:
            r = self.send(p.port, ("password", "wrong"))
            self.assertEqual([a["ok"] for a in p.events("auth")], [False])
            self.assertEqual(p.events("mail"), [])
        self.assertEqual(r.errors, [(SE_SMTP, "Authentication Failed")])

    def test_user_without_password_sends_without_login(self):
        with self.peer(cert=None) as p:
            r = self.send(p.port, ("user", USER), ("password", ""))
            self.assertEqual(p.events("auth"), [])
            self.assertEqual(len(p.messages()), 1)
        self.assertTrue(r.ok, r.output)

    def test_rejected_recipient_with_and_without_continuing(self):
        to = ("to", "ann@example.org, bad@example.org, bob@example.org")
        with self.peer(cert=None, rejectRecipients=["bad@example.org"]) as p:
            r = self.send(p.port, to, ("continue", "1"), ("sends", "2"))
            delivered = [m[2]["recipients"] for m in p.messages()]
        # Each send reports only its own errors.
        self.assertEqual(r.sends, [(False, [(SE_FAILED_RECIPIENT, "bad@example.org")])] * 2)
        self.assertEqual(delivered, [["ann@example.org", "bob@example.org"]] * 2)
        with self.peer(cert=None, rejectRecipients=["bad@example.org"]) as p:
            r = self.send(p.port, to, ("continue", "0"))
            self.assertEqual([e["address"] for e in p.events("rcpt")], ["ann@example.org", "bad@example.org"])
            self.assertEqual(p.messages(), [])
            self.assertEqual(p.events("client")[-1]["line"], "QUIT")
        self.assertEqual(r.errors[0], (SE_FAILED_RECIPIENT, "bad@example.org"))
        self.assertEqual(r.errors[1][0], SE_SMTP)
        self.assertIn("Recipient address rejected", r.errors[1][1])

    def test_log_follows_the_conversation_and_holds_no_password(self):
        for mechanism in ("PLAIN", "LOGIN", "CRAM-MD5"):
            with self.subTest(mechanism=mechanism):
                log = os.path.join(self.folder, "smtp-%s.log" % mechanism)
                with self.peer(startTls=True, authMethods=[mechanism]) as p:
                    r = self.send(p.port, ("log", win_path(log)), ("body", "a line"), ("body", ".dot"), tls=2)
                    clients = [e["line"] for e in p.events("client")]
                    servers = [line for e in p.events("server") for line in e["line"].split("\r\n")]
                self.assertTrue(r.ok, r.output)
                with open(log, encoding="utf-8", newline="") as f:
                    text = f.read()
                for secret in SECRETS:
                    self.assertNotIn(secret, text)
                lines = text.split("\n")
                self.assertEqual(lines[:2], ["\r", "=" * 46 + "\r"])
                entries = [LOG_LINE.match(line.rstrip("\r")) for line in lines[2:]]
                entries = [m.groups() for m in entries if m]
                sent = [d for kind, d in entries if kind == "Sent"]
                received = [d for kind, d in entries if kind == "Recv"]
                self.assertEqual(received, servers)
                # What the server heard, with the exchange's answers masked and DATA as one block.
                expected, in_auth, answers = [], False, 0
                for line in clients:
                    if line.startswith("AUTH "):
                        expected.append("AUTH " + mechanism)
                        in_auth, answers = True, 0
                    elif in_auth and not line.startswith("MAIL "):
                        expected.append("USER xxxxxx" if mechanism == "LOGIN" and answers == 0 else "PASS xxxxxx")
                        answers += 1
                    else:
                        in_auth = False
                        expected.append(line)
                        if line == "DATA":
                            expected.append("<message>")
                sent = ["<message>" if s.startswith("From: ") else s for s in sent]
                self.assertEqual(sent, expected)
                self.assertIn("..dot", text)  # the data as sent, dot-stuffed

    def test_log_holds_no_credentials_a_server_echoes(self):
        log = os.path.join(self.folder, "smtp-echo.log")
        with ScriptedServer("echo-auth") as s:
            r = self.send(s.port, ("log", win_path(log)))
        self.assertEqual(s.auth_tried, ["PLAIN", "LOGIN"])
        self.assertEqual(r.errors, [(SE_SMTP, "Authentication Failed")])
        refusals = [line for side, line in s.transcript if side == "S" and line.startswith("535 ")]
        self.assertEqual(len(refusals), 2)
        for refusal in refusals:  # the server did echo them
            self.assertIn(PASSWORD, refusal)
        with open(log, encoding="utf-8", newline="") as f:
            text = f.read()
        for secret in SECRETS:
            self.assertNotIn(secret, text)
        # The refusals are logged, with the credentials masked.
        self.assertEqual(text.count(": 535 refused: AUTH "), 2, text)
        self.assertIn("221 bye", text)


if __name__ == "__main__":
    unittest.main()
