#!/usr/bin/env python3
"""Makes the stand-in icon fonts of the test prefix.

Wine has none of the system icon fonts the program asks for, so every icon there draws as an
empty box. This builds one font per family the program may ask for, from a freely licensed icon
font in Debian's packages, mapping each code point the program draws to a glyph of the same
meaning. Test set-up only: the program keeps asking for its real families.

Usage: make_icon_font.py SOURCE.ttf OUTPUT_FOLDER
"""
import logging
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

# The program's code point, what it stands for, and the glyph of the source font that shows it.
GLYPHS = {
    0xE70D: "chevron-down",          # drop-down arrow, sorted descending
    0xE70E: "chevron-up",            # sorted ascending, scroll up
    0xE710: "plus",                  # new tab
    0xE711: "close",                 # close a tab
    0xE712: "dots-horizontal",       # more
    0xE71C: "filter-outline",        # filter
    0xE72A: "arrow-right",           # forward
    0xE72B: "arrow-left",            # back
    0xE72C: "refresh",               # refresh
    0xE734: "star-outline",          # not a favorite
    0xE735: "star",                  # a favorite
    0xE73E: "check",                 # check mark
    0xE74A: "arrow-up",              # up
    0xE74D: "delete",                # delete
    0xE76B: "chevron-left",          # scroll left
    0xE76C: "chevron-right",         # submenu, crumb separator, scroll right
    0xE77F: "content-paste",         # paste
    0xE7B3: "eye",                   # hidden files
    0xE7BA: "alert-outline",         # warning
    0xE7F8: "monitor",               # This PC
    0xE897: "help-circle-outline",   # question
    0xE8AC: "rename-box",            # rename
    0xE8B7: "folder",                # a favorite folder
    0xE8C6: "content-cut",           # cut
    0xE8C8: "content-copy",          # copy
    0xE8F4: "folder-plus",           # new folder
    0xE90C: "file-tree",             # folder tree
    0xE946: "information-outline",   # information
    0xEA39: "close-circle-outline",  # error
    0xF0E2: "view-grid",             # layout
}

FAMILIES = {
    "Segoe Fluent Icons": "segoefluenticons-standin.ttf",
    "Segoe MDL2 Assets": "segoemdl2assets-standin.ttf",
}


def build(source, family, output):
    font = TTFont(source)
    have = set(font.getGlyphOrder())
    missing = sorted(name for name in GLYPHS.values() if name not in have)
    if missing:
        sys.exit("the source font lacks: " + ", ".join(missing))
    tables = []
    for platform, encoding in ((0, 3), (3, 1)):
        table = CmapSubtable.newSubtable(4)
        table.platformID, table.platEncID, table.language = platform, encoding, 0
        table.cmap = dict(GLYPHS)
        tables.append(table)
    font["cmap"].tables = tables

    options = subset.Options()
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.layout_features = []
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=list(GLYPHS))
    subsetter.subset(font)

    # The source's metrics give every glyph a left side bearing of 0 while its outline starts
    # further right; rasterisers place the outline by the bearing, which would draw every icon off
    # centre. The bearings are taken from the outlines.
    glyphs, metrics = font["glyf"], font["hmtx"]
    for name in font.getGlyphOrder():
        glyph = glyphs[name]
        glyph.recalcBounds(glyphs)
        advance, _ = metrics[name]
        metrics[name] = (advance, getattr(glyph, "xMin", 0))

    postscript = family.replace(" ", "")
    names = font["name"]
    names.names = []
    for name_id, text in ((1, family), (2, "Regular"), (3, postscript + "-StandIn"), (4, family),
                          (6, postscript), (16, family), (17, "Regular")):
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    font.save(output)


def main():
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for family, file_name in FAMILIES.items():
        build(source, family, os.path.join(folder, file_name))


if __name__ == "__main__":
    main()
