#!/usr/bin/env python3
"""The icons as a menu, a dock or a browser gets them.

  icons_check.py hicolor ICON_THEME_DIR NAME   the PNGs of NAME in hicolor/NxN/apps are
                                               N x N, every size from 48 to 512 is there,
                                               and the scalable SVG is square
  icons_check.py web WWW_DIR                   every icon the manifest declares is the
                                               size it declares; a maskable one keeps all
                                               but its background inside the safe zone
                                               (the centre circle of 40 % of its width);
                                               the page's apple-touch-icon is square

Reads PNGs itself (8-bit, not interlaced, as rsvg-convert writes them): no imaging library.
"""
import json
import re
import struct
import sys
import zlib
from pathlib import Path

SIZES = (48, 64, 128, 256, 512)


def read_png(path):
    """(width, height, rows of (r, g, b, a) pixels)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA, not interlaced, is read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def svg_is_square(path):
    box = re.search(r'viewBox="\s*([-\d.]+)[ ,]+([-\d.]+)[ ,]+([\d.]+)[ ,]+([\d.]+)\s*"', Path(path).read_text())
    return box is not None and float(box.group(3)) == float(box.group(4))


def check_hicolor(theme, name):
    faults = []
    for size in SIZES:
        png = Path(theme) / f"{size}x{size}" / "apps" / f"{name}.png"
        if not png.exists():
            faults.append(f"no {png}")
            continue
        width, height, _ = read_png(png)
        if (width, height) != (size, size):
            faults.append(f"{png} is {width}x{height}")
    svg = Path(theme) / "scalable" / "apps" / f"{name}.svg"
    if not svg.exists() or not svg_is_square(svg):
        faults.append(f"{svg} is missing or not square")
    return faults


def outside_safe_zone(rows, width, height):
    """The pixels farther from the centre than 40 % of the width that differ from the corner's."""
    background = rows[0][0]
    radius = 0.4 * width
    cx, cy = (width - 1) / 2, (height - 1) / 2
    return sum(1 for y, row in enumerate(rows) for x, pixel in enumerate(row)
               if (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2
               and max(abs(a - b) for a, b in zip(pixel, background)) > 8)


def check_web(www):
    faults = []
    www = Path(www)
    manifest = json.loads((www / "manifest.webmanifest").read_text())
    purposes = set()
    for icon in manifest.get("icons", []):
        png = www / icon["src"]
        if not png.exists():
            faults.append(f"the manifest's {icon['src']} is missing")
            continue
        width, height, rows = read_png(png)
        declared = icon["sizes"]
        if declared != f"{width}x{height}":
            faults.append(f"{icon['src']} is {width}x{height}, declared {declared}")
        for purpose in icon.get("purpose", "any").split():
            purposes.add(purpose)
            if purpose == "maskable":
                spilled = outside_safe_zone(rows, width, height)
                if spilled:
                    faults.append(f"{icon['src']}: {spilled} pixels of the picture outside the safe zone")
    for purpose in ("any", "maskable"):
        if purpose not in purposes:
            faults.append(f"the manifest has no {purpose} icon")
    touch = re.search(r'<link rel="apple-touch-icon" href="([^"]+)"', (www / "index.html").read_text())
    if touch is None:
        faults.append("the page links no apple-touch-icon")
    else:
        width, height, _ = read_png(www / touch.group(1))
        if width != height or width < 180:
            faults.append(f"the apple-touch-icon is {width}x{height}")
    return faults


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "hicolor":
        faults = check_hicolor(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "web":
        faults = check_web(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"icons ({sys.argv[1]}): every one square and of its size")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
