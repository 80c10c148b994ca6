#!/usr/bin/env python3
"""Generates vemo/UnicodeCharTablesData.cpp, the compressed Unicode tables of the module.

The tables describe Unicode 4.0: the case mappings and general categories of UnicodeData.txt
for the code points U+0000 to U+2FA1D. They are taken from a newer Unicode Character Database
(Debian's unicode-data package) and cut back to 4.0 with DerivedAge.txt:
- a code point counts only when it was assigned in 4.0 or earlier;
- a case mapping counts only when its source and its target both date from 4.0 or earlier;
- the ranges that the data gives by their first and last lines end at the last code point
  assigned in 4.0, and only those two code points get the range's category;
- the few general categories that changed after 4.0 are set back (CATEGORY_BEFORE_CHANGE).

The output holds six run-length-compressed streams, decoded at load by
UnicodeCharTables::build: the category block table, the category blocks, the block tables of
the lower-, upper- and title-case mappings and the delta blocks they share.

Usage: tools/gen_unicode_tables.py [--ucd DIR] [--output FILE] [--check]
"""

import argparse
import os
import sys

COUNT = 0x2FA1E  # U+0000 to U+2FA1D
CATEGORY_BLOCK = 128
DELTA_BLOCK = 512
MAX_AGE = (4, 0)

CATEGORY_BYTES = {
    "Lo": 0x10, "Lu": 0x11, "Ll": 0x12, "Lt": 0x13, "Lm": 0x14,
    "Mn": 0x21, "Mc": 0x22, "Me": 0x23,
    "No": 0x30, "Nl": 0x30, "Nd": 0x31,
    "Po": 0x40, "Pc": 0x41, "Pd": 0x42, "Ps": 0x43, "Pe": 0x44, "Pi": 0x45, "Pf": 0x46,
    "So": 0x50, "Sm": 0x51, "Sc": 0x52, "Sk": 0x53,
    "Zs": 0x61, "Zl": 0x62, "Zp": 0x63,
    "Cc": 0x71, "Cf": 0x72, "Cs": 0x73, "Co": 0x74,
}

# General categories of 4.0 that later versions of the data changed: (first, last, 4.0 value).
CATEGORY_BEFORE_CHANGE = [
    (0x00A7, 0x00A7, "So"),  # SECTION SIGN, Po since 6.1
    (0x00AA, 0x00AA, "Ll"),  # FEMININE ORDINAL INDICATOR, Lo since 6.1
    (0x00B6, 0x00B6, "So"),  # PILCROW SIGN, Po since 6.1
    (0x00BA, 0x00BA, "Ll"),  # MASCULINE ORDINAL INDICATOR, Lo since 6.1
    (0x10D0, 0x10F8, "Lo"),  # Georgian small letters, Ll since 11.0
    (0x1369, 0x1371, "Nd"),  # Ethiopic digits, No since 4.1
    (0x13A0, 0x13F4, "Lo"),  # Cherokee letters, Lu since 8.0
    (0x1734, 0x1734, "Mn"),  # HANUNOO SIGN PAMUDPOD, Mc since 14.0
    (0x180E, 0x180E, "Zs"),  # MONGOLIAN VOWEL SEPARATOR, Cf since 6.3
    (0x1885, 0x1886, "Lo"),  # MONGOLIAN LETTER ALI GALI BALUDA and THREE BALUDA, Mn since 9.0
    (0x2132, 0x2132, "So"),  # TURNED CAPITAL F, Lu since 5.0
    (0x2183, 0x2183, "Nl"),  # ROMAN NUMERAL REVERSED ONE HUNDRED, Lu since 5.0
    (0x2308, 0x230B, "Sm"),  # ceilings and floors, Ps and Pe since 6.3
    (0xA015, 0xA015, "Lo"),  # YI SYLLABLE WU, Lm since 4.1
    (0xFD3E, 0xFD3E, "Ps"),  # ORNATE LEFT PARENTHESIS, Pe since 14.0
    (0xFD3F, 0xFD3F, "Pe"),  # ORNATE RIGHT PARENTHESIS, Ps since 14.0
]

MAX_SHORT_RUN = 64
MAX_LONG_RUN = 16448


def parse_age(line_value):
    major, minor = line_value.split(".")[:2]
    return int(major), int(minor)


def read_ages(path):
    """Returns a bytearray: 1 for every code point assigned in MAX_AGE or earlier."""
    old = bytearray(0x110000)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, age = (x.strip() for x in line.split(";"))
            if parse_age(age) > MAX_AGE:
                continue
            first, _, last = codes.partition("..")
            for c in range(int(first, 16), int(last or first, 16) + 1):
                old[c] = 1
    return old


def read_unicode_data(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split(";") for line in f if line.strip()]


def build_categories(rows, old):
    cat = [0] * COUNT

    def put(c, name):
        if c < COUNT:
            cat[c] = CATEGORY_BYTES[name]

    i = 0
    while i < len(rows):
        fields = rows[i]
        c = int(fields[0], 16)
        if fields[1].endswith(", First>"):
            last = int(rows[i + 1][0], 16)
            assigned = [x for x in range(c, last + 1) if old[x]]
            if assigned:
                put(assigned[0], fields[2])
                put(assigned[-1], fields[2])
            i += 2
            continue
        if old[c]:
            put(c, fields[2])
        i += 1
    for first, last, name in CATEGORY_BEFORE_CHANGE:
        for c in range(first, last + 1):
            assert old[c] and cat[c], hex(c)
            cat[c] = CATEGORY_BYTES[name]
    return cat


def build_deltas(rows, old, column):
    """Differences (target - source) of one simple case mapping column of UnicodeData.txt."""
    deltas = [0] * COUNT
    for fields in rows:
        c = int(fields[0], 16)
        if c >= COUNT or not fields[column]:
            continue
        target = int(fields[column], 16)
        if old[c] and old[target]:
            deltas[c] = target - c
    return deltas


def split_blocks(values, size, blocks, index):
    """Appends the distinct blocks of values to blocks; returns the block number per block."""
    table = []
    padded = values + [0] * (-len(values) % size)
    for k in range(0, len(padded), size):
        block = tuple(padded[k : k + size])
        if block not in index:
            index[block] = len(blocks)
            blocks.append(block)
        table.append(index[block])
    return table


def encode_value(value, width):
    return bytes((value >> (8 * (width - 1 - k))) & 0xFF for k in range(width))


def encode_header(run):
    if run <= MAX_SHORT_RUN:
        return bytes([0xC0 | (run - 1)])
    n = run - 65
    return bytes([0x80 | (n >> 8), n & 0xFF])


def rle_encode(values, width):
    """Run-length encoding read by rleDecode8 and rleDecode16."""
    out = bytearray()
    i = 0
    while i < len(values):
        j = i
        while j < len(values) and values[j] == values[i] and j - i < MAX_LONG_RUN:
            j += 1
        run = j - i
        value = encode_value(values[i], width)
        if run == 1 and value[0] < 0x80:
            out += value
        else:
            out += encode_header(run) + value
        i = j
    return bytes(out)


def rle_decode(data, width, count):
    """Mirror of the module's decoder, used to check every stream before it is written."""
    out = []
    i = 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            run = 1
        elif b >= 0xC0:
            run, i = (b & 0x3F) + 1, i + 1
        else:
            run, i = (((b & 0x3F) << 8) | data[i + 1]) + 65, i + 2
        value = int.from_bytes(data[i : i + width], "big")
        i += width
        out += [value] * run
    assert len(out) == count
    return out


class Tables:
    def __init__(self, ucd_dir):
        old = read_ages(os.path.join(ucd_dir, "DerivedAge.txt"))
        rows = read_unicode_data(os.path.join(ucd_dir, "UnicodeData.txt"))
        self.categories = build_categories(rows, old)
        # UnicodeData.txt columns 12, 13, 14: upper, lower, title.
        self.lower = build_deltas(rows, old, 13)
        self.upper = build_deltas(rows, old, 12)
        self.title = build_deltas(rows, old, 14)
        self.category_blocks = []
        self.category_table = split_blocks(self.categories, CATEGORY_BLOCK,
                                           self.category_blocks, {})
        self.delta_blocks = []
        index = {}
        self.lower_table = split_blocks(self.lower, DELTA_BLOCK, self.delta_blocks, index)
        self.upper_table = split_blocks(self.upper, DELTA_BLOCK, self.delta_blocks, index)
        self.title_table = split_blocks(self.title, DELTA_BLOCK, self.delta_blocks, index)

    def figures(self):
        deltas = [d for t in (self.lower, self.upper, self.title) for d in t if d]
        return {
            "lower-case changes": sum(1 for d in self.lower if d),
            "upper-case changes": sum(1 for d in self.upper if d),
            "title-case changes": sum(1 for d in self.title if d),
            "smallest difference": min(deltas),
            "largest difference": max(deltas),
            "category blocks": len(self.category_blocks),
            "delta blocks": len(self.delta_blocks),
        }

    def streams(self):
        """The six streams in the order UnicodeCharTables::build takes them."""
        flat_categories = [v for block in self.category_blocks for v in block]
        flat_deltas = [d & 0x7FFF for block in self.delta_blocks for d in block]
        assert all(-0x4000 <= d < 0x4000 for block in self.delta_blocks for d in block)
        assert len(self.category_blocks) <= 256 and len(self.delta_blocks) <= 256
        return [
            ("kCategoryTable", rle_encode(self.category_table, 1), 1, self.category_table),
            ("kCategoryBlocks", rle_encode(flat_categories, 1), 1, flat_categories),
            ("kLowerCaseTable", rle_encode(self.lower_table, 1), 1, self.lower_table),
            ("kUpperCaseTable", rle_encode(self.upper_table, 1), 1, self.upper_table),
            ("kTitleCaseTable", rle_encode(self.title_table, 1), 1, self.title_table),
            ("kDeltaBlocks", rle_encode(flat_deltas, 2), 2, flat_deltas),
        ]


def format_array(name, data):
    lines = ["const unsigned char %s[%d] = {" % (name, len(data))]
    for k in range(0, len(data), 16):
        lines.append("    " + " ".join("0x%02X," % b for b in data[k : k + 16]))
    lines.append("};")
    return "\n".join(lines)


def render(tables):
    streams = tables.streams()
    for _, data, width, values in streams:
        assert rle_decode(data, width, len(values)) == values
    parts = [
        "// Generated by tools/gen_unicode_tables.py from the Unicode Character Database;",
        "// do not edit. The case mappings and general categories of Unicode 4.0 for",
        "// U+0000 to U+2FA1D, run-length compressed; UnicodeCharTables::build expands them.",
        "#include \"vemo/UnicodeCharTables.h\"",
        "",
        "// clang-format off",
        "namespace vemo {",
        "",
        "namespace {",
        "",
    ]
    for name, data, _, _ in streams:
        parts += [format_array(name, data), ""]
    parts += [
        "}  // namespace",
        "",
        "const UnicodeCharTablesData unicodeCharTablesData = {",
        "    %d," % COUNT,
    ]
    parts += ["    {%s, %d}," % (name, len(data)) for name, data, _, _ in streams]
    parts += [
        "    %d," % len(tables.category_blocks),
        "    %d," % len(tables.delta_blocks),
        "};",
        "",
        "}  // namespace vemo",
        "// clang-format on",
        "",
    ]
    return "\n".join(parts)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode",
                        help="folder with UnicodeData.txt and DerivedAge.txt")
    parser.add_argument("--output",
                        default=os.path.join(here, "..", "vemo", "UnicodeCharTablesData.cpp"))
    parser.add_argument("--check", action="store_true",
                        help="only compare with the existing output; exit 1 when it differs")
    args = parser.parse_args()

    tables = Tables(args.ucd)
    for key, value in tables.figures().items():
        print("%s: %d" % (key, value), file=sys.stderr)
    for name, data, _, _ in tables.streams():
        print("%s: %d bytes" % (name, len(data)), file=sys.stderr)
    text = render(tables)
    if args.check:
        with open(args.output, encoding="utf-8") as f:
            return 0 if f.read() == text else 1
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
