#!/usr/bin/env python3
"""Writes the texts the templates show (every Text component's "text" in assets/) as a
gettext template on standard output, in the order of the files, each with the file it
comes from. Texts without a letter (numbers, prices, times, signs) are not worded and
stay out: the code writes them in the language's own way. The engine's sample scene
(Scenes/90.json, the widget gallery for developers) is no screen of the game's."""
import json
import pathlib
import sys


NOT_SHOWN = {"Scenes/90.json"}


def texts(node, found):
    if isinstance(node, dict):
        for key, value in node.items():
            if key == "text" and isinstance(value, str) and any(c.isalpha() for c in value):
                found.append(value)
            else:
                texts(value, found)
    elif isinstance(node, list):
        for value in node:
            texts(value, found)


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '"'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "assets")
    where = {}
    for path in sorted(root.rglob("*.json")):
        if "locale" in path.parts or path.relative_to(root).as_posix() in NOT_SHOWN:
            continue
        found = []
        try:
            texts(json.loads(path.read_text(encoding="utf-8")), found)
        except ValueError as e:
            sys.exit(f"template_texts: {path}: {e}")
        for text in found:
            where.setdefault(text, []).append(path.relative_to(root.parent).as_posix())
    print('msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n')
    for text, paths in where.items():
        for path in sorted(set(paths)):
            print(f"#: {path}")
        print(f"msgid {quoted(text)}\nmsgstr \"\"\n")


main()
