#!/usr/bin/python3
"""Makes the reduced copy of an installed font that the web build packs: the glyphs of the given
characters only, without hinting (the game's rasteriser does not use it), and under a name of its
own, as the font's licence asks of a modified copy.

usage: web-font.py SOURCE OUT FAMILY RANGES [TEXTFILE...]
  RANGES    code point ranges to keep, as "20-7e,a0-ff,2019"
  TEXTFILE  files whose non-ASCII characters are kept as well (the game's own texts)
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont


def code_points(ranges, text_files):
    points = set()
    for part in ranges.split(","):
        first, _, last = part.partition("-")
        points.update(range(int(first, 16), int(last or first, 16) + 1))
    for name in text_files:
        with open(name, encoding="utf-8", errors="ignore") as f:
            points.update(ord(c) for c in f.read() if ord(c) > 0x7F)
    return points


def rename(font, family):
    # Family, subfamily-qualified full name, unique id, PostScript name and the typographic names,
    # in every language the font names itself in.
    postscript = family.replace(" ", "")
    for record in font["name"].names:
        if record.nameID in (1, 4, 16):
            record.string = family
        elif record.nameID == 3:
            record.string = postscript + "-subset"
        elif record.nameID == 6:
            record.string = postscript
        elif record.nameID == 17:
            record.string = "Regular"


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    source, out, family, ranges, *text_files = argv[1:]
    options = subset.Options()
    options.hinting = False
    options.layout_features = []
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=code_points(ranges, text_files))
    subsetter.subset(font)
    rename(font, family)
    font.save(out)


if __name__ == "__main__":
    main(sys.argv)
