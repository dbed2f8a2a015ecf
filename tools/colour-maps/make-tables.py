#!/usr/bin/python3
"""Writes the spectrogram's colour map tables (magma and viridis) as a C++ header.

The data are the maps' published 256-entry tables, as matplotlib carries them in
matplotlib/_cm_listed.py (Debian's python3-matplotlib). The maps are by Stéfan
van der Walt and Nathaniel J. Smith (viridis with Eric Firing), who released
them under CC0 1.0 ("no rights reserved"). Each component is rounded to the
nearest of 0..255, which gives the maps' usual hex values (#440154 ... #fde725).

    tools/colour-maps/make-tables.py > plugins/visuals/spectrogram/colour_map_tables.h

Only this script needs Python and matplotlib (Debian's own Python, where
python3-matplotlib installs); the build uses the header.
"""

import sys

from matplotlib import _cm_listed

MAPS = (("kMagmaTable", "magma", _cm_listed._magma_data),
        ("kViridisTable", "viridis", _cm_listed._viridis_data))


def byte(v):
    return min(255, max(0, int(v * 255.0 + 0.5)))


def main():
    out = sys.stdout
    out.write("// The spectrogram's colour maps, magma and viridis, as their authors published\n"
              "// them (256 entries each, 0x00RRGGBB, quietest first). Written by\n"
              "// tools/colour-maps/make-tables.py from matplotlib's copy of the data\n"
              "// (CC0 1.0, by Stefan van der Walt and Nathaniel J. Smith, viridis with\n"
              "// Eric Firing); do not edit by hand.\n"
              "#pragma once\n\n#include <cstdint>\n\nnamespace spectrogram {\n")
    for name, label, data in MAPS:
        assert len(data) == 256, label
        pixels = ["0x%02X%02X%02X" % tuple(byte(c) for c in rgb) for rgb in data]
        out.write("\n// %s\ninline constexpr uint32_t %s[256] = {\n" % (label, name))
        for i in range(0, 256, 8):
            out.write("    " + ", ".join(pixels[i:i + 8]) + ",\n")
        out.write("};\n")
    out.write("\n} // namespace spectrogram\n")


if __name__ == "__main__":
    main()
