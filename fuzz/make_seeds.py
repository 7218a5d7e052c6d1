#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus: documents as the program builds them and settings
files as it writes them, plus a few hand-edited ones. Run from fuzz/."""
import os

HEAD = r"{\rtf1\ansi\ansicpg1252\deff0\deflang1036{\fonttbl{\f0\froman\fprq1"
MID = r";}}\viewkind4\uc1\pard\lang1041\qc\fs"
TAIL = r"\lang1036\f1\par}"


def doc(text, selector=1, size=40, police=20):
    face = "MS Mincho" if police == 21 else "MS Gothic"
    charset = r"\fcharset128 " if selector == 1 else ""
    return HEAD + charset + face + MID + str(size) + text + TAIL


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode("latin-1") if isinstance(data, str) else data)


def esc(*codes):
    return "'".join(r"\u%d" % c for c in codes)


# Rows 0 and 1 of the grid: roumaji, hiragana escapes (katakana is +96).
ROW0 = [("a", (12354,)), ("i", (12356,)), ("u", (12358,)), ("e", (12360,)), ("o", (12362,))]
ROW1 = [("ka", (12363,)), ("ki", (12365,)), ("ku", (12367,)), ("ke", (12369,)),
        ("ko", (12371,)), ("kya", (12365, 12419)), ("kyu", (12365, 12421)),
        ("kyo", (12365, 12423))]


def kata(codes):
    return tuple(c + 96 for c in codes)


rtf = "corpus/rtf"
page_h = " '".join(esc(*c) for _, c in ROW1[:5])
page_k = " '".join(esc(*kata(c)) for _, c in ROW1[3:8])
write(rtf, "kana_page_gothic.rtf", doc(page_h, 1, 40, 20))
write(rtf, "kana_page_mincho.rtf", doc(page_k, 1, 40, 21))
write(rtf, "kana_single.rtf", doc(esc(12354), 1, 40))
write(rtf, "roumaji_page.rtf", doc(" ".join(r for r, _ in ROW0), 2, 40))
write(rtf, "roumaji_one.rtf", doc("kya", 2, 40))
write(rtf, "choice.rtf", doc(esc(12365, 12419), 1, 35, 21))
write(rtf, "answers_kana.rtf", doc("".join(esc(*c) + "  " for _, c in ROW1[:3]), 1, 25))
write(rtf, "answers_roumaji.rtf", doc("".join(r + "    " for r, _ in ROW1[:4]), 2, 25))
write(rtf, "results_detail.rtf", doc(esc(*kata((12375, 12423))), 2, 30))
write(rtf, "empty_text.rtf", doc("", 1, 40))
# Things the reader must survive.
write(rtf, "hex_and_groups.rtf", r"{\rtf1\ansi{\*\generator x;}\'e9t\'e9 {\b gras} \uc2\u-3000AB fin\par}")
write(rtf, "unbalanced.rtf", r"{\rtf1{\fonttbl{\f0 A;}\f0\fs99999999999 \u12354")
write(rtf, "ql_qr_qj.rtf", r"{\rtf1\pard\ql a\par\pard\qr b\par\pard\qj c\par}")

ini = "corpus/ini"
KEYS = [("Alphabet", 72), ("Mode", 30), ("Aff", 5), ("Niveau", 6), ("Police", 20), ("Sens", 11)]


def settings(values=None, cells=(), eol="\r\n"):
    values = dict(KEYS, **(values or {}))
    lines = ["[Param]"] + ["%s=%s" % (k, values[k]) for k, _ in KEYS]
    lines += ["Table%02d%02d=%s" % (r, c, v) for r, c, v in cells]
    return eol.join(lines) + eol


row0 = [(0, c, r) for c, (r, _) in enumerate(ROW0)]
row1 = [(1, c, r) for c, (r, _) in enumerate(ROW1)]
write(ini, "defaults_row0_row1.ini", settings(cells=row0 + row1))
write(ini, "only_row1.ini", settings(cells=row1))
write(ini, "exam_katakana.ini", settings({"Alphabet": 75, "Mode": 32, "Niveau": 7, "Police": 21}, row1))
write(ini, "roumaji_to_kana.ini", settings({"Sens": 10, "Aff": 1, "Alphabet": 77}, row0 + row1))
write(ini, "no_table.ini", settings())
write(ini, "empty.ini", "")
write(ini, "odd_values.ini", settings({"Aff": "12abc", "Mode": "-5", "Niveau": " 7 ", "Police": "99999999999",
                                         "Sens": "0x0B", "Alphabet": "$4B"}, [(0, 5, "x"), (3, 2, "oui")], "\n"))
write(ini, "case_and_blanks.ini", "\ufeff".encode("utf-8").decode("latin-1") +
      "; note\n[ param ]\n  ALPHABET = 75 \naff=\"3\"\nTABLE0100 = ka\nTable0101\nmode=\r[Autre]\nSens=10\n")
write(ini, "duplicates.ini", "[Param]\nAff=2\nAff=4\n[Param]\nAff=3\nTable0000=\nTable0000=a\n")
write(ini, "no_section.ini", "Alphabet=75\nTable0000=a\n")
write(ini, "binary_junk.ini", bytes(range(256)) + b"[Param]\x00Aff=\xff3\n")
