#!/usr/bin/env python3
"""Writes index.html of the gallery: one row per form, one column per variant, each picture
with the inspector's findings under it (known ones, still on the list, apart from new ones).

Usage: make_index.py GALLERY_FOLDER
The folder holds one sub-folder per variant ("en-light-96", ...) with <form>.png and <form>.txt.
Exit code 1 when there is no picture at all (the gallery did not run).
"""
import html
import re
import struct
import sys
import zlib
from pathlib import Path

VARIANT = re.compile(r"^(en|de)-(light|dark)-(\d+)$")


def variant_key(name):
    m = VARIANT.match(name)
    return (int(m.group(3)), m.group(1) != "en", m.group(2) != "light")


def png_problem(path):
    """Why the file is no whole 8-bit RGB PNG, or None: read independently of the writer."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "no PNG signature"
    pos, chunks = 8, {}
    while pos + 12 <= len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            return f"bad CRC in {kind!r}"
        chunks[kind] = chunks.get(kind, b"") + body
        pos += 12 + length
    header = chunks.get(b"IHDR", b"")
    if len(header) != 13 or b"IEND" not in chunks:
        return "no whole header or no end"
    width, height, depth, colour = struct.unpack(">IIBB", header[:10])
    if depth != 8 or colour != 2:
        return "not 8-bit RGB"
    if len(zlib.decompress(chunks.get(b"IDAT", b""))) != height * (width * 3 + 1):
        return "pixel data of the wrong size"
    return None


def findings_of(txt):
    if not txt.exists():
        return []
    rows = []
    for line in txt.read_text(encoding="utf-8", errors="replace").splitlines():
        kind, _, text = line.partition("\t")
        if text:
            rows.append((kind, text))
    return rows


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "build/gallery")
    variants = sorted((d.name for d in folder.iterdir() if d.is_dir() and VARIANT.match(d.name)), key=variant_key) \
        if folder.is_dir() else []
    forms = sorted({p.stem for v in variants for p in (folder / v).glob("*.png")})
    if not forms:
        print(f"make_index: no pictures under {folder}", file=sys.stderr)
        return 1
    broken = [f"{v}/{p.name}: {png_problem(p)}" for v in variants for p in sorted((folder / v).glob("*.png"))
              if png_problem(p)]
    for line in broken:
        print(f"make_index: broken picture {line}", file=sys.stderr)
    new_total = known_total = 0
    rows = []
    for form in forms:
        cells = []
        for v in variants:
            png = folder / v / f"{form}.png"
            if not png.exists():
                cells.append("<td class=gap>not shown</td>")
                continue
            items = []
            for kind, text in findings_of(folder / v / f"{form}.txt"):
                if kind == "new":
                    new_total += 1
                else:
                    known_total += 1
                items.append(f"<li class={'new' if kind == 'new' else 'known'}>{html.escape(text)}</li>")
            ref = html.escape(f"{v}/{form}.png")
            cells.append(f"<td><a href=\"{ref}\"><img src=\"{ref}\" loading=lazy alt=\"{html.escape(form)} {v}\"></a>"
                         f"<ul>{''.join(items)}</ul></td>")
        rows.append(f"<tr><th>{html.escape(form)}</th>{''.join(cells)}</tr>")
    head = "".join(f"<th>{html.escape(v)}</th>" for v in variants)
    page = f"""<!DOCTYPE html>
<html lang=en><head><meta charset=utf-8><title>Gallery of the suite's forms</title>
<style>
body {{ font-family: sans-serif; margin: 1em; }}
table {{ border-collapse: collapse; }}
td, th {{ border: 1px solid #ccc; padding: 4px; vertical-align: top; }}
th {{ text-align: left; }}
img {{ max-width: 420px; display: block; }}
ul {{ margin: 4px 0 0 0; padding-left: 1.2em; font-size: 12px; max-width: 420px; }}
li.new {{ color: #b00000; }}
li.known {{ color: #8a6d00; }}
td.gap {{ color: #888; }}
</style></head><body>
<h1>Gallery of the suite's forms</h1>
<p>{len(forms)} forms in {len(variants)} variants. Findings of the window inspector:
<span style="color:#b00000">{new_total} new</span>,
<span style="color:#8a6d00">{known_total} known (tests/support/inspector_known.txt)</span>.
A picture links to its full size.</p>
<table><tr><th>form</th>{head}</tr>
{chr(10).join(rows)}
</table></body></html>
"""
    (folder / "index.html").write_text(page, encoding="utf-8")
    print(f"make_index: {folder / 'index.html'}: {len(forms)} forms, {len(variants)} variants, "
          f"{new_total} new and {known_total} known findings")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
