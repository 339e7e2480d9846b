"""The mail sender (TmMailer, through suite_mail_tool.exe under Wine) against the smtp-server
package: each secure mode against each server offer, the server's certificate and TLS version
checked before any login, and the secure modes without a TLS setup."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_peers import SE_NO_SECURE, SE_SMTP, MailerTestCase, ScriptedServer  # noqa: E402


class MailerTlsTest(MailerTestCase):
    # -- TLS -------------------------------------------------------------------------------
    def test_each_tls_mode_against_each_server_offer(self):
        # (server: STARTTLS offered / TLS from the start, mode, delivered, over TLS, login)
        cases = [
            ("plain", 0, True, False, "CRAM-MD5"),
            ("starttls", 0, True, False, "CRAM-MD5"),   # stNone never asks for TLS
            ("starttls", 1, True, True, "CRAM-MD5"),
            ("starttls", 2, True, True, "CRAM-MD5"),
            ("implicit", 3, True, True, "CRAM-MD5"),
            ("plain", 2, False, False, None),           # required, not offered: no login, no mail
            ("plain", 1, True, False, "CRAM-MD5"),      # STARTTLS stripped: only a CRAM login
        ]
        for offer, mode, delivered, secure, method in cases:
            with self.subTest(offer=offer, mode=mode):
                with self.peer(startTls=offer == "starttls", implicitTls=offer == "implicit") as p:
                    r = self.send(p.port, tls=mode)
                    auths = p.events("auth")
                    messages = p.messages()
                    clients = [e["line"] for e in p.events("client")]
                self.assertTrue(r.tls)
                self.assertEqual(r.ok, delivered, r.output)
                self.assertEqual(len(messages), 1 if delivered else 0)
                self.assertEqual([a["method"] for a in auths], [method] if method else [])
                if delivered:
                    self.assertEqual(messages[0][2]["tls"]["secure"], secure)
                    self.assertIn(messages[0][2]["tls"]["version"], ("TLSv1.3", "TLSv1.2") if secure else (None,))
                else:
                    self.assertEqual(r.errors[0][0], SE_SMTP)
                self.assertEqual(clients[-1], "QUIT")
                self.assertEqual("STARTTLS" in clients, offer == "starttls" and mode in (1, 2))

    def test_stripped_starttls_never_sends_the_password_in_the_clear(self):
        with self.peer(startTls=False, authMethods=["PLAIN", "LOGIN"]) as p:
            r = self.send(p.port, tls=1)
            self.assertEqual(p.events("auth"), [])
            self.assertEqual(p.messages(), [])
        self.assertFalse(r.ok)
        self.assertEqual(r.errors[0][0], SE_SMTP)
        self.assertIn("Authentication Failed", r.errors[0][1])
        # stNone keeps the plain login the user chose.
        with self.peer(startTls=False, authMethods=["PLAIN", "LOGIN"]) as p:
            r = self.send(p.port, tls=0)
            self.assertEqual([a["method"] for a in p.events("auth")], ["PLAIN"])
        self.assertTrue(r.ok, r.output)

    def test_untrusted_server_is_refused_before_any_login(self):
        for cert in ("foreign", "wrongname"):
            for mode, offer in ((2, "starttls"), (3, "implicit")):
                with self.subTest(cert=cert, mode=mode):
                    with self.peer(cert=cert, startTls=offer == "starttls", implicitTls=offer == "implicit") as p:
                        r = self.send(p.port, tls=mode)
                        self.assertEqual(p.events("auth"), [])
                        self.assertEqual(p.events("mail"), [])
                        clients = [e["line"] for e in p.events("client")]
                    self.assertFalse(r.ok)
                    self.assertEqual(r.errors[0][0], SE_SMTP)
                    self.assertIn("certificate", r.errors[0][1])
                    self.assertEqual(clients[-1], "QUIT")
                    self.assertNotIn(True, ["AUTH" in c for c in clients])

    def test_old_tls_versions_are_refused(self):
        with self.peer(implicitTls=True, minVersion="TLSv1", maxVersion="TLSv1.1") as p:
            r = self.send(p.port, tls=3)
            self.assertEqual(p.events("auth"), [])
        self.assertFalse(r.ok)
        self.assertEqual(r.errors[0][0], SE_SMTP)
        with self.peer(implicitTls=True, minVersion="TLSv1.2", maxVersion="TLSv1.2") as p:
            r = self.send(p.port, tls=3)
            self.assertEqual(p.messages()[0][2]["tls"]["secure"], True)
        self.assertTrue(r.ok, r.output)

    def test_quit_follows_a_handshake_the_server_never_began(self):
        # The server accepts STARTTLS, answers the handshake in plain SMTP and goes on so: the
        # connection still carries a QUIT, which must reach the server as a command of its own.
        with ScriptedServer("starttls-plain") as s:
            r = self.send(s.port, tls=2, login=False)
        self.assertFalse(r.ok)
        self.assertEqual(r.errors[0][0], SE_SMTP)
        self.assertIn("TLS handshake failed", r.errors[0][1])
        self.assertTrue(s.quit_seen, s.transcript)
        self.assertIsNone(s.message)

    def test_client_key_needs_its_password(self):
        with self.peer(startTls=True) as p:
            r = self.send(p.port, ("keypass", "not the key password"), tls=2)
            self.assertEqual(p.events("connect"), [])
        self.assertFalse(r.ok)
        self.assertEqual(r.errors[0][0], SE_SMTP)
        self.assertIn("corvex.key", r.errors[0][1])

    def test_without_tls_setup_a_secure_mode_fails_at_once(self):
        with self.peer(startTls=True) as p:
            r = self.send(p.port, tls=1, certdir=False)
            self.assertEqual(p.events("connect"), [])
        self.assertFalse(r.tls)
        self.assertEqual(r.sends[0], (False, [(SE_NO_SECURE, "Error creating SSL session.")]))
        # stNone needs no TLS setup.
        with self.peer(cert=None) as p:
            r = self.send(p.port, tls=0, certdir=False)
        self.assertTrue(r.ok, r.output)



if __name__ == "__main__":
    unittest.main()
