"""The messages the mail sender composes, delivered to the smtp-server package (or saved) and
taken apart by Python's email package: headers, text parts and charsets, attachments with their
content types, dot-stuffing, blind copies kept out of the headers."""
import base64
import email
import email.policy
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mail_peers import MailerTestCase, run_mailer  # noqa: E402
from suite_wine import win_path  # noqa: E402


class MailerMessageTest(MailerTestCase):
    def write(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_delivered_message_part_by_part(self):
        zip_data = bytes(range(256)) * 40
        files = {
            "backup.zip": (zip_data, "zip", "application/zip"),
            "notes.dat": ("Zeile 1 ä\r\n.Punkt\r\n".encode("utf-8"), "text/plain", "text/plain"),
            "report.pdf": (b"%PDF-1.4 fake", "", "application/pdf"),
            "Grüße.txt": (b"plain text\r\n", "", "text/plain"),
        }
        attach = []
        for name, (data, kind, _) in files.items():
            path = win_path(self.write(name, data))
            attach.append(("attach", path + ("|" + kind if kind else "")))
        with self.peer(cert=None) as p:
            r = self.send(p.port, ("from", "Jörg Backup <backup@example.org>"),
                          ("to", "Ann <ann@example.org>, \"Smith, Bob\" <bob@example.org>"),
                          ("cc", "carl@example.org"), ("bcc", "hidden@example.org"),
                          ("subject", "Sicherung – Grüße €"), ("priority", "0"),
                          ("header", "User-Agent:Quilmar 6.1"), ("header", "Reply-To:admin@example.org"),
                          ("header", "Sender:sender@example.org"), ("header", "User-Agent:Quilmar 6.2"),
                          ("body", "Hallo ä €"), ("body", ".eine Zeile mit Punkt"), ("body", "..zwei"),
                          *attach, ("content", "utf8"))
            (raw, msg, event), = p.messages()
            mail_from = p.events("mail")[0]["address"]
        self.assertTrue(r.ok, r.output)
        self.assertEqual(mail_from, "backup@example.org")
        self.assertEqual(event["recipients"], ["ann@example.org", "bob@example.org", "carl@example.org",
                                               "hidden@example.org"])
        self.assertNotIn(b"hidden@example.org", raw)
        self.assertIsNone(msg["Bcc"])
        self.assertEqual(msg["Subject"], "Sicherung – Grüße €")
        self.assertEqual(msg["From"].addresses[0].display_name, "Jörg Backup")
        self.assertEqual([a.addr_spec for a in msg["To"].addresses], ["ann@example.org", "bob@example.org"])
        self.assertEqual(msg["To"].addresses[1].display_name, "Smith, Bob")
        self.assertEqual(msg["Cc"], "carl@example.org")
        self.assertEqual(msg["User-Agent"], "Quilmar 6.2")  # the later value replaced the first
        self.assertEqual(msg["Reply-To"], "admin@example.org")
        self.assertEqual(msg["Sender"], "sender@example.org")
        self.assertEqual(msg["X-Priority"], "1")
        self.assertEqual(msg.get_content_type(), "multipart/mixed")
        parts = list(msg.iter_parts())
        body = parts[0]
        self.assertEqual((body.get_content_type(), body.get_content_charset(), body["Content-Transfer-Encoding"]),
                         ("text/plain", "utf-8", "8bit"))
        self.assertEqual(body.get_content().replace("\r\n", "\n").rstrip("\n"), "Hallo ä €\n.eine Zeile mit Punkt\n..zwei")
        got = {part.get_filename(): part for part in parts[1:]}
        self.assertEqual(sorted(got), sorted(files))
        for name, (data, _, content_type) in files.items():
            part = got[name]
            self.assertEqual(part.get_content_type(), content_type, name)
            self.assertEqual(part.get_content_disposition(), "attachment")
            self.assertEqual(part["Content-Transfer-Encoding"], "8bit" if content_type == "text/plain" else "base64")
            self.assertEqual(part.get_payload(decode=True).replace(b"\r\n", b"\n"), data.replace(b"\r\n", b"\n"))

    def test_long_texts_fold_between_whole_words(self):
        subject = ("Nächtliche Sicherung des Büros: Übertragung von drei großen Dateien abgeschlossen, "
                   "Prüfsummen stimmen überein – Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichenträgerin")
        name = "Nächtliche Sicherung des Büros"
        # Recipients as comma text stores them: an entry with a blank in quotes, inner quotes doubled.
        to = '"Ops Team <ops@example.org>","""Smith, Bob"" <bob@example.org>",carl@example.org'
        with self.peer(cert=None) as p:
            r = self.send(p.port, ("from", name + " <backup@example.org>"), ("to", to), ("subject", subject),
                          ("content", "utf8"))
            (raw, msg, event), = p.messages()
        self.assertTrue(r.ok, r.output)
        self.assertEqual(event["recipients"], ["ops@example.org", "bob@example.org", "carl@example.org"])
        self.assertEqual(msg["Subject"], subject)
        self.assertEqual(msg["From"].addresses[0].display_name, name)
        self.assertEqual([(a.display_name, a.addr_spec) for a in msg["To"].addresses],
                         [("Ops Team", "ops@example.org"), ("Smith, Bob", "bob@example.org"), ("", "carl@example.org")])
        head = raw.split(b"\r\n\r\n", 1)[0].decode("ascii")
        for line in head.split("\r\n"):
            if "=?" in line:
                self.assertLessEqual(len(line), 76, line)
        # Each encoded word of the subject ends at a blank of the text, apart from the pieces of
        # the one word that is longer than an encoded word can be.
        lines = head.split("\r\n")
        first = next(i for i, line in enumerate(lines) if line.startswith("Subject: "))
        folded = [lines[first]]
        for line in lines[first + 1:]:
            if not line.startswith(" "):
                break
            folded.append(line)
        pieces = [base64.b64decode(w).decode("utf-8") for w in re.findall(r"=\?UTF-8\?B\?([^?]*)\?=", "".join(folded))]
        self.assertEqual("".join(pieces), subject)
        self.assertGreater(len(pieces), 3)
        long_word = subject.rsplit(" ", 1)[-1]
        for piece in pieces[:-1]:
            self.assertTrue(piece.endswith(" ") or piece.strip() in long_word, pieces)

    def saved(self, *items):
        path = os.path.join(self.folder, "saved-%d.eml" % len(os.listdir(self.folder)))
        r = run_mailer(self.folder, [("from", "a@example.org"), ("to", "b@example.org"), ("subject", "s"),
                                     ("save", win_path(path)), *items])
        self.assertTrue(r.saved, r.output)
        with open(path, "rb") as f:
            return email.message_from_bytes(f.read(), policy=email.policy.default)

    def test_text_parts_by_content_type(self):
        msg = self.saved(("content", "ascii"), ("body", "Grüße"))
        self.assertEqual((msg.get_content_type(), msg.get_content_charset()), ("text/plain", "iso-8859-1"))
        self.assertEqual(msg.get_payload(decode=True), "Grüße\r\n".encode("latin-1"))

        msg = self.saved(("content", "html"), ("body", "Grüße"), ("html", "<p>Grüße</p>"))
        self.assertEqual(msg.get_content_type(), "multipart/alternative")
        plain, html = msg.iter_parts()
        self.assertEqual((plain.get_content_type(), plain.get_content_charset()), ("text/plain", "iso-8859-1"))
        self.assertEqual((html.get_content_type(), html.get_content_charset()), ("text/html", "iso-8859-1"))
        self.assertEqual(html.get_content().strip(), "<p>Grüße</p>")

        msg = self.saved(("content", "html"), ("body", "not sent"))
        self.assertEqual(msg.get_content_type(), "text/html")
        self.assertEqual(msg.get_content().strip(), "")

    def test_missing_attachment_is_reported_before_connecting(self):
        missing = win_path(os.path.join(self.folder, "gone.txt"))
        with self.peer(cert=None) as p:
            r = self.send(p.port, ("attach", missing))
            self.assertEqual(p.events("connect"), [])
        self.assertEqual(r.sends, [])
        self.assertIn(missing, r.exception)
        r = run_mailer(self.folder, [("attach", missing), ("save", win_path(os.path.join(self.folder, "x.eml")))])
        self.assertFalse(r.saved)

    def test_test_mail_sender_name_with_specials(self):
        # The settings' sender text without "@" is the display name for the reply-to address.
        cases = [("Backup, Nightly", b'From: "Backup, Nightly" <admin@example.org>'),
                 ('Night "Ops" (C:\\PC)', b'From: "Night \\"Ops\\" (C:\\\\PC)" <admin@example.org>'),
                 ("B\u00fcro, Nacht", b"From: =?UTF-8?B?" + base64.b64encode("B\u00fcro, Nacht".encode()) +
                  b"?= <admin@example.org>")]
        for sender, header in cases:
            with self.subTest(sender=sender):
                with self.peer(cert=None) as p:
                    r = self.send(p.port, ("testmail", "1"), ("sender", sender), ("replyto", "admin@example.org"),
                                  ("to", "ann@example.org"))
                    envelope = [e["address"] for e in p.events("mail")]
                    messages = p.messages()
                self.assertTrue(r.ok, r.output)
                self.assertEqual(envelope, ["admin@example.org"])
                raw, msg, _ = messages[0]
                self.assertIn(header + b"\r\n", raw)
                self.assertEqual(len(msg["From"].addresses), 1)
                self.assertEqual(msg["From"].addresses[0].display_name, sender)
                self.assertEqual(msg["From"].addresses[0].addr_spec, "admin@example.org")
                self.assertEqual(msg["Sender"], "admin@example.org")
                self.assertEqual(msg["Reply-To"], "admin@example.org")


if __name__ == "__main__":
    unittest.main()
