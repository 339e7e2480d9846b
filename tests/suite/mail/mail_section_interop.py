"""The mail section of task files as the backup program reads it: what our writer stores is
read here by an independent model (UTF-16 INI, the settings cipher from Python's AES and
Ascii85, attachment items with quotes), and a section Python writes is read by ours."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "fileengine"))
import aes_reference as ref  # noqa: E402
from mail_peers import run_mailer  # noqa: E402
from settings_cipher_interop import KEY, a85_read, a85_write  # noqa: E402
from suite_wine import temp_dir, win_path  # noqa: E402


def read_section(path, name):
    with open(path, "rb") as f:
        data = f.read()
    assert data.startswith(b"\xff\xfe"), "UTF-16 LE with a byte-order mark"
    section, values = None, []
    for line in data[2:].decode("utf-16-le").split("\r\n"):
        if line.startswith("["):
            section = line.strip("[]")
        elif section == name and "=" in line:
            values.append(tuple(line.split("=", 1)))
    return values


def decipher(text):
    """The stored password as the backup program recovers it (code page 1252)."""
    if not text:
        return ""
    record = ref.decrypt(KEY, a85_read(text), 1)
    return record[1:1 + record[0] - 33].decode("cp1252")


def encipher(password):
    raw = password.encode("cp1252")
    record = bytes([len(raw) + 33]) + raw + b"!" * max(0, 63 - len(raw))
    return a85_write(ref.encrypt(KEY, record, 1, os.urandom(8)))


def split_quoted(value):
    """One attachment item: a path in double quotes (inner quotes doubled) or as it stands."""
    if value.startswith('"') and value.endswith('"'):
        return value[1:-1].replace('""', '"')
    return value


class MailSectionInterop(unittest.TestCase):
    def test_our_section_as_the_backup_program_reads_it(self):
        attachments = 'C:\\logs\\a.txt,"C:\\my files\\b.txt","D:\\x,y\\c.txt","E:\\say ""hi"".txt"'
        with temp_dir() as d:
            task = os.path.join(d, "task.buj")
            r = run_mailer(d, [("section-write", win_path(task)), ("mail.SMTP", "smtp.example.org"),
                               ("mail.Port", "465"), ("mail.Username", "jörg"), ("mail.Password", "pä$$ word"),
                               ("mail.Recipients", "a@x.org,#b@x.org,*c@x.org"), ("mail.Subject", "Über %t"),
                               ("mail.Attachments", attachments), ("mail.CryptKey", "zip€key"),
                               ("mail.SecureMode", "3"), ("mail.LogMode", "2"), ("mail.ZipMode", "2")])
            self.assertIn("WRITTEN", r.output)
            values = read_section(task, "Mail")
        keys = [k for k, _ in values]
        self.assertEqual(keys, ["SMTP", "Port", "Username", "Password", "Sender", "ReplyTo", "Recipients", "Subject",
                                "UseTLS", "AttachLog", "AsZip", "Encrypt", "Attachment0", "Attachment1",
                                "Attachment2", "Attachment3"])
        v = dict(values)
        self.assertEqual(decipher(v["Password"]), "pä$$ word")
        self.assertEqual(decipher(v["Encrypt"]), "zip€key")
        self.assertEqual((v["Port"], v["UseTLS"], v["AttachLog"], v["AsZip"]), ("465", "3", "2", "2"))
        self.assertEqual(v["Recipients"], "a@x.org,#b@x.org,*c@x.org")
        self.assertEqual([split_quoted(v["Attachment%d" % i]) for i in range(4)],
                         ["C:\\logs\\a.txt", "C:\\my files\\b.txt", "D:\\x,y\\c.txt", 'E:\\say "hi".txt'])

    def test_a_section_written_elsewhere_read_by_ours(self):
        lines = ["[Mail]", "SMTP=mail.example.org", "Port=587", "Username=u", "Password=" + encipher("geheim ß"),
                 "Recipients=#err@x.org", "UseTLS=1", "SendLog=1", "AsZip=2", "Encrypt=" + encipher("k"),
                 "Attachment0=\"C:\\a b.txt\"", "Attachment1=C:\\c.txt"]
        with temp_dir() as d:
            task = os.path.join(d, "task.buj")
            with open(task, "wb") as f:
                f.write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
            r = run_mailer(d, [("section-read", win_path(task))])
        fields = dict(line[6:].split("=", 1) for line in r.output.splitlines() if line.startswith("FIELD "))
        self.assertIn("PASSWORDS 1", r.output)
        self.assertEqual(fields["Password"], "geheim ß")
        self.assertEqual(fields["CryptKey"], "k")
        self.assertEqual((fields["Port"], fields["SecureMode"], fields["LogMode"], fields["ZipMode"]), ("587", "1", "1", "2"))
        self.assertEqual(fields["Attachments"], '"C:\\a b.txt",C:\\c.txt')


if __name__ == "__main__":
    unittest.main()
