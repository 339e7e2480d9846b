#!/usr/bin/env python3
"""Fails on each line of the inspector's list of known findings that no finding of the gallery
matches any more: a form that was mended must not keep its excuse, which would hide the next
fault of the same kind there. Lines about forms the gallery does not show (the GUI tests' own
forms) are not judged here.

Usage: known_lines.py KNOWN_LIST GALLERY_FOLDER
The folder holds one sub-folder per variant with <form>.txt, one finding a line:
"known|new<TAB>form | control | rule: detail".
"""
import re
import sys
from pathlib import Path


def pattern(text):
    """The known list's pattern: "*" stands for any text, case does not count."""
    return re.compile(".*".join(re.escape(part) for part in text.split("*")), re.IGNORECASE | re.DOTALL)


def known_entries(path):
    entries = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split(" | ", 3)]
        if len(fields) >= 3:
            entries.append((number, line, fields[0], fields[1], fields[2]))
    return entries


def gallery_findings(folder):
    """(form, control, rule) of every finding, and the names of the forms shown."""
    findings, forms = [], set()
    for txt in folder.glob("*/*.txt"):
        forms.add(txt.stem)
        for line in txt.read_text(encoding="utf-8", errors="replace").splitlines():
            _, _, text = line.partition("\t")
            parts = text.split(" | ")
            if len(parts) < 3:
                continue
            rule = parts[-1].split(": ", 1)[0]
            findings.append((parts[0], " | ".join(parts[1:-1]), rule))
    return findings, forms


def main():
    known, folder = Path(sys.argv[1]), Path(sys.argv[2])
    findings, forms = gallery_findings(folder)
    if not forms:
        print(f"known_lines: no findings of the gallery under {folder}", file=sys.stderr)
        return 1
    stale = 0
    for number, line, form, control, rule in known_entries(known):
        form_p, control_p = pattern(form), pattern(control)
        if not any(form_p.fullmatch(name) for name in forms):
            continue
        if not any(form_p.fullmatch(f) and control_p.fullmatch(c) and r == rule for f, c, r in findings):
            print(f"{known}:{number}: no finding of the gallery matches this line any more: {line}", file=sys.stderr)
            stale += 1
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
