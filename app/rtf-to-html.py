#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Turns the help document (the small RTF subset it is written in) into the HTML the program
shows when the desktop cannot open the RTF, so that the two never say different things.

Usage: rtf-to-html.py SOURCE.rtf TARGET.html
"""
import html
import re
import sys

SKIPPED_DESTINATIONS = {"fonttbl", "colortbl", "info", "stylesheet", "*"}
TOKEN = re.compile(r"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\([^a-z])|([{}])|([^\\{}\r\n]+)|[\r\n]+")


class Fail(Exception):
    pass


def colour_table(rtf):
    match = re.search(r"\{\\colortbl\s*;?(.*?)\}", rtf, re.S)
    colours = [None]  # index 0: the automatic colour
    if match:
        for entry in match.group(1).split(";"):
            parts = dict(re.findall(r"\\(red|green|blue)(\d+)", entry))
            if parts:
                colours.append("#%02x%02x%02x" % (int(parts["red"]), int(parts["green"]),
                                                  int(parts["blue"])))
    return colours


def title_of(rtf):
    match = re.search(r"\{\\title ([^}]*)\}", rtf)
    return match.group(1) if match else ""


def decode_text(text):
    """The escapes a plain-text field may carry (a title)."""
    text = re.sub(r"\\'([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]).decode("cp1252"), text)
    return re.sub(r"\\u(-?\d+)\??", lambda m: chr(int(m.group(1)) % 65536), text)


def convert(rtf):
    colours = colour_table(rtf)
    default_size = 22  # half-points: the body text of the document
    paragraphs = []
    runs = []
    para = {}
    char = {"b": False, "fs": default_size, "cf": 0}
    stack = []
    skip_depth = None
    skip_chars = 0  # the stand-in characters that follow \u
    depth = 0

    def add_text(text):
        nonlocal skip_chars
        if skip_chars:
            dropped = min(skip_chars, len(text))
            text = text[dropped:]
            skip_chars -= dropped
        if text:
            if runs and runs[-1][0] == char:
                runs[-1] = (runs[-1][0], runs[-1][1] + text)
            else:
                runs.append((dict(char), text))

    def end_paragraph():
        style = []
        for key, css in (("sb", "margin-top"), ("sa", "margin-bottom"), ("li", "margin-left"),
                         ("fi", "text-indent")):
            # Qt's rich text gives a paragraph margins of its own unless told otherwise.
            if para.get(key) or key in ("sb", "sa"):
                # Qt's rich text takes margins in pixels only: 15 twips each at 96 dpi.
                style.append("%s:%dpx" % (css, round(para.get(key, 0) / 15)))
        if para.get("qc"):
            style.append("text-align:center")
        parts = []
        for props, text in runs:
            piece = html.escape(text, quote=False)
            css = []
            if props["fs"] != default_size:
                css.append("font-size:%gpt" % (props["fs"] / 2))
            colour = colours[props["cf"]] if props["cf"] < len(colours) else None
            if colour and colour != "#000000":
                css.append("color:%s" % colour)
            if css:
                piece = '<span style="%s">%s</span>' % (";".join(css), piece)
            if props["b"]:
                piece = "<b>%s</b>" % piece
            parts.append(piece)
        # French guillemets keep their spaces on the same line as the words they enclose.
        body = "".join(parts).strip().replace("\u00ab ", "\u00ab\u00a0").replace(" \u00bb", "\u00a0\u00bb")
        paragraphs.append('<p style="%s">%s</p>' % (";".join(style), body) if style
                          else "<p>%s</p>" % body)
        runs.clear()

    for match in TOKEN.finditer(rtf):
        word, number, hexcode, symbol, brace, text = match.groups()
        if brace == "{":
            depth += 1
            stack.append(dict(char))
            continue
        if brace == "}":
            depth -= 1
            char = stack.pop() if stack else char
            if skip_depth is not None and depth < skip_depth:
                skip_depth = None
            continue
        if skip_depth is not None:
            continue
        if word is not None:
            value = int(number) if number is not None else None
            if word in SKIPPED_DESTINATIONS:
                skip_depth = depth
            elif word == "par":
                end_paragraph()
            elif word == "pard":
                para = {}
            elif word in ("sa", "sb", "li", "fi"):
                para[word] = value or 0
            elif word == "qc":
                para["qc"] = True
            elif word == "b":
                char["b"] = value != 0
            elif word == "fs":
                char["fs"] = value
            elif word == "cf":
                char["cf"] = value or 0
            elif word == "u":
                add_text(chr(value % 65536))
                skip_chars = 1
            elif word == "bullet":
                add_text("\u2022")
            elif word == "tab":
                add_text("\u00a0")
            elif word == "line":
                runs.append((dict(char), "\n"))
            elif word in ("emdash", "endash", "lquote", "rquote", "ldblquote", "rdblquote"):
                add_text({"emdash": "\u2014", "endash": "\u2013", "lquote": "\u2018",
                          "rquote": "\u2019", "ldblquote": "\u201c", "rdblquote": "\u201d"}[word])
            # Other words (document set-up, font choice) change nothing the help window shows.
        elif hexcode is not None:
            add_text(bytes([int(hexcode, 16)]).decode("cp1252"))
        elif symbol is not None:
            if symbol in "\\{}":
                add_text(symbol)
            elif symbol == "*":
                skip_depth = depth
            elif symbol == "~":
                add_text("\u00a0")
        elif text is not None:
            add_text(text)
    if depth != 0:
        raise Fail("unbalanced braces")
    return title_of(rtf), paragraphs


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="ascii") as source:
        rtf = source.read()
    try:
        title, paragraphs = convert(rtf)
    except Fail as error:
        sys.exit("%s: %s" % (sys.argv[1], error))
    page = ['<!DOCTYPE html>', '<html lang="fr"><head><meta charset="utf-8">',
            "<title>%s</title></head>" % html.escape(decode_text(title)),
            '<body style="font-family:Arial,sans-serif;font-size:11pt">']
    page += paragraphs
    page.append("</body></html>")
    with open(sys.argv[2], "w", encoding="utf-8") as target:
        target.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
