"""Document properties copied by our code, read back by an outside reader (olefile)."""
import os
import sys

import olefile

from suite_wine import run_exe, temp_dir, tests_bin, win_path

TOOL = tests_bin("fileengine_summary_tool.exe")


def tool(*args):
    rc, out = run_exe(TOOL, *args)
    if rc != 0:
        sys.exit(f"summary_tool {' '.join(args)} failed: {out}")


def properties(path, stream):
    with olefile.OleFileIO(path) as ole:
        values = ole.getproperties(stream, convert_time=True)
    # olefile keeps the terminating null of wide texts.
    return {k: v.rstrip("\x00") if isinstance(v, str) else v for k, v in values.items()}


def main():
    with temp_dir() as d:
        src, dst = os.path.join(d, "source.doc"), os.path.join(d, "dest.doc")
        tool("make", win_path(src))
        tool("empty", win_path(dst))
        with olefile.OleFileIO(dst) as ole:
            assert not ole.exists("\x05SummaryInformation"), "the destination starts without properties"
        tool("copy", win_path(src), win_path(dst))

        summary = properties(dst, "\x05SummaryInformation")
        assert summary[2] == "Quarterly report", summary   # title
        assert summary[14] == 12, summary                  # page count
        doc = properties(dst, "\x05DocumentSummaryInformation")
        assert doc[15] == "Example Ltd", doc               # company
        assert doc[5] == 345, doc                          # line count
        # The source is left as it was.
        assert properties(src, "\x05SummaryInformation")[2] == "Quarterly report"

        rc, out = run_exe(TOOL, "copy", win_path(os.path.join(d, "missing.doc")), win_path(dst))
        assert rc == 1 and "status 0x8003" in out, out
    print("document properties: ok")


if __name__ == "__main__":
    main()
