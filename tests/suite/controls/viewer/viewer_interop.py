"""The text viewer's files checked by tools that are not ours: logs in UTF-16, UTF-8 and ANSI
are decoded as Python decodes them and exported to zips that Python's zipfile opens; the
folder delete removes a tree but only the links of junction-like symbolic links, never what
they point to."""
import os
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.environ.get("SUITE_SOURCE_DIR", ""), "tests", "support"))
from suite_wine import run_exe, temp_dir, tests_bin, win_path  # noqa: E402

TOOL = tests_bin("controls_viewer_tool.exe")
ENV = {"LANG": "en_US.UTF-8"}  # ANSI code page 1252
TEXT = "Corvane - Backup\r\n  *** Fehler: Datei gesperrt \u00e4\u00f6\u00fc \u00df\r\nEnde \u20ac\r\n"


def tool(*args):
    rc, out = run_exe(TOOL, *args, env=ENV)
    lines = [line for line in out.splitlines() if line.startswith("R ")]
    if not lines:
        raise AssertionError("no answer (%d): %s" % (rc, out[-500:]))
    return rc, lines[-1][2:].split(" ")


class LogsExportedToZip(unittest.TestCase):
    CASES = [
        ("utf16.log", b"\xff\xfe" + TEXT.encode("utf-16-le"), 1200, "1"),
        ("utf8bom.log", b"\xef\xbb\xbf" + TEXT.encode("utf-8"), 65001, "1"),
        ("utf8.log", TEXT.encode("utf-8"), 65001, "0"),
        ("ansi.log", TEXT.replace("\u20ac", "EUR").encode("cp1252"), 1252, "0"),
    ]

    def test_each_encoding_decodes_and_exports(self):
        with temp_dir() as d:
            for name, data, code_page, bom in self.CASES:
                with self.subTest(name):
                    log = os.path.join(d, name)
                    with open(log, "wb") as f:
                        f.write(data)
                    rc, answer = tool("load", win_path(log))
                    self.assertEqual(rc, 0)
                    self.assertEqual(int(answer[0]), code_page)
                    self.assertEqual(answer[1], bom)
                    expected = TEXT if code_page != 1252 else TEXT.replace("\u20ac", "EUR")
                    self.assertEqual(bytes.fromhex(answer[2]).decode("utf-8"), expected)

                    archive = os.path.join(d, name + ".zip")
                    rc, answer = tool("export", win_path(log), win_path(archive))
                    self.assertEqual((rc, answer), (0, ["ok"]))
                    with zipfile.ZipFile(archive) as z:
                        self.assertIsNone(z.testzip())
                        self.assertEqual(z.namelist(), [name])
                        info = z.getinfo(name)
                        self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)
                        self.assertEqual(z.read(name), data)

    def test_a_missing_log_is_an_error_and_writes_no_archive(self):
        with temp_dir() as d:
            archive = os.path.join(d, "missing.zip")
            rc, answer = tool("export", win_path(os.path.join(d, "missing.log")), win_path(archive))
            self.assertNotEqual(rc, 0)
            self.assertEqual(answer[0], "error")


class DeleteTreeKeepsLinkTargets(unittest.TestCase):
    def test_links_are_removed_not_followed(self):
        with temp_dir() as d:
            outside = os.path.join(d, "outside")
            os.makedirs(os.path.join(outside, "deep"))
            for rel in ("keep.txt", os.path.join("deep", "keep2.txt")):
                with open(os.path.join(outside, rel), "w") as f:
                    f.write("must survive")
            base = os.path.join(d, "chosen")
            os.makedirs(os.path.join(base, "sub", "inner"))
            with open(os.path.join(base, "sub", "inner", "a.txt"), "w") as f:
                f.write("a")
            with open(os.path.join(base, "b.txt"), "w") as f:
                f.write("b")
            os.symlink(outside, os.path.join(base, "sub", "link-to-outside"))
            os.symlink(os.path.join(outside, "keep.txt"), os.path.join(base, "file-link.txt"))
            rc, answer = tool("deltree", win_path(base))
            self.assertEqual(rc, 0)
            # Nothing the links point to is touched.
            self.assertTrue(os.path.isfile(os.path.join(outside, "keep.txt")))
            self.assertTrue(os.path.isfile(os.path.join(outside, "deep", "keep2.txt")))
            # The real entries are gone; whatever is left of the chosen folder holds only links
            # (Wine 8 can remove neither kind of link, and would remove a file link's target).
            self.assertFalse(os.path.lexists(os.path.join(base, "b.txt")))
            self.assertFalse(os.path.lexists(os.path.join(base, "sub", "inner")))
            real = []
            for root, dirs, files in os.walk(base):
                real += [os.path.relpath(os.path.join(root, n), base) for n in dirs + files
                         if not os.path.islink(os.path.join(root, n))]
            self.assertIn(real, ([], ["sub"]))  # "sub" only while it holds the folder link
            dirs, files, errors = (int(x) for x in answer)
            self.assertEqual(errors > 0, os.path.lexists(base))
            if not os.path.lexists(base):  # where links can be removed: chosen, sub, inner, the folder link
                self.assertEqual((dirs, files), (4, 3))
            else:
                self.assertGreaterEqual(files, 2)

    def test_a_chosen_folder_that_is_a_link_keeps_its_target(self):
        with temp_dir() as d:
            target = os.path.join(d, "target")
            os.makedirs(os.path.join(target, "sub"))
            with open(os.path.join(target, "sub", "keep.txt"), "w") as f:
                f.write("must survive")
            link = os.path.join(d, "link")
            os.symlink(target, link)
            rc, answer = tool("deltree", win_path(link))
            self.assertEqual(rc, 0)
            self.assertTrue(os.path.isfile(os.path.join(target, "sub", "keep.txt")))
            dirs, files, errors = (int(x) for x in answer)
            self.assertEqual(files, 0)
            # Removed as a link where links can be removed; an error (and nothing touched) on Wine 8.
            self.assertEqual((dirs, errors), (1, 0) if not os.path.lexists(link) else (0, 1))


if __name__ == "__main__":
    unittest.main()
