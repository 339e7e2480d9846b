#!/usr/bin/python3
"""The icon zips the build makes: valid for unzip and Python's zipfile, one SVG entry per source
file of the design's group, each entry an <svg> document that references nothing outside."""
import os
import pathlib
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET

source = pathlib.Path(os.environ["SUITE_SOURCE_DIR"]) / "resources" / "icons"
images = pathlib.Path(os.environ["SUITE_BINARY_DIR"]) / "bin" / "images"

failures = []
expected = {f"{g.name}-{d.name}.zip": g for d in source.iterdir() if d.is_dir() and d.name != "builtin"
            for g in d.iterdir() if g.is_dir()}
if not expected:
    failures.append("no icon designs under resources/icons")
for name, group in sorted(expected.items()):
    path = images / name
    if not path.is_file():
        failures.append(f"{name} missing")
        continue
    if subprocess.run(["unzip", "-tq", str(path)], capture_output=True).returncode != 0:
        failures.append(f"{name}: unzip -t fails")
    with zipfile.ZipFile(path) as z:
        if z.testzip() is not None:
            failures.append(f"{name}: bad entry {z.testzip()}")
        names = sorted(z.namelist())
        if names != sorted(p.name for p in group.glob("*.svg")):
            failures.append(f"{name}: entries {names}")
        for entry in names:
            root = ET.fromstring(z.read(entry))
            if root.tag != "{http://www.w3.org/2000/svg}svg":
                failures.append(f"{name}/{entry}: root {root.tag}")
            if any(k.endswith("href") for el in root.iter() for k in el.attrib):
                failures.append(f"{name}/{entry}: references another file")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
