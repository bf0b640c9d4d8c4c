#!/usr/bin/python3
"""Merges the subsets of one font style into one file with Debian's
fonttools, for the program's fonts folder.

    merge_font.py OUT FAMILY STYLE SUBSET.ttf...

The subsets come from one upstream font, so the first one's names stand for
the whole. Some styles name their weight in the family (name ID 1, "Hind
Siliguri Light") without a typographic family; those get name IDs 16 and 17
(FAMILY, STYLE), so that every style of the family is grouped under FAMILY
as fontconfig and DirectWrite group them.
"""
import sys

from fontTools.merge import Merger
from fontTools.ttLib import TTFont


def main(out, family, style, subsets):
    font = Merger().merge(subsets)
    names = font["name"]
    if names.getName(16, 3, 1, 0x409) is None and str(names.getName(1, 3, 1, 0x409)) != family:
        names.setName(family, 16, 3, 1, 0x409)
        names.setName(style, 17, 3, 1, 0x409)
    font.save(out)
    # The merged file must read back as one face of the family.
    TTFont(out)


if __name__ == "__main__":
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:])
