#!/usr/bin/env python3
"""Writes spell-regex.json, the spell checker's roman spelling patterns.

The single-letter rows and a few telling multi-letter rows are written out
below as they stand. Every other multi-letter piece is an alternation of the
Bangla letters or conjuncts it usually stands for and of each way to spell it
as a sequence of single letters and digraphs, the members joined by an
optional reph and, between two consonants, an optional hasanta.

Run from anywhere: python3 make_spell_regex.py  (rewrites the file beside it)
"""
import json
import os

ZW = "[\u200d\u200c]"        # the joiners, in either order
HALF_H = "(হ্\u200c?)"       # হ and hasanta, with an optional non-joiner
REPH = "((র্)?)"
HASANTA = "(্?)"

# The letter's own atom: what one roman letter stands for, as one group.
ATOM = {
    "a": f"(([অএ]্যা?)|([আএঅ])|({ZW}?(্য)?া?)|(য়া))",
    "b": "(ব)", "c": "([চছ])", "d": "([দডধঢ])",
    "e": f"((এ্যা?)|([এে])|({ZW}?(্য)া?)|(য়ে))",
    "f": "(ফ)", "g": "(গ|(জ্ঞ))", "h": f"(হ|থ|ঃ|{HALF_H})",
    "i": "(([ইঈিী])|(য়[িী]))", "j": "(([জযঝ])|(জ়))", "k": "(ক)", "l": "(ল)",
    "m": "(ম)", "n": "([নণঁঙঞং])", "o": "(([ওোঅ])|(অ্য)|(য়ো?))?", "p": "(প)",
    "q": "(ক)", "r": "((([রড়ঢ়])|(হ্র))?)", "s": "([সশষ])", "t": "([তটৎথঠ])",
    "u": "(([উঊুূ])|(য়[ুূ]))", "v": "(ভ)", "w": "(ও|(ওয়)|(্ব))",
    "x": "((ক্স)|ষ)", "y": f"(য়|(ইয়)|({ZW}?্য))",
    "z": f"(জ|য|(জ়)|({ZW}?্য))",
}

CONSONANT_ATOMS = set("bcdfghjklmnpqrstvxz")


def doubled(letter, extra=()):
    """Reph, the class, an optional hasanta and an optional second member."""
    a = ATOM[letter]
    core = f"({REPH}{a}{HASANTA}({REPH}{a})?)"
    if extra:
        return REPH + "(" + "|".join(f"({x})" for x in extra) + "|" + core + ")"
    return REPH + "(" + core[1:-1] + ")"


SINGLE = {
    "a": REPH + "(" + ATOM["a"][1:-1] + ")",
    "b": doubled("b"), "c": doubled("c"), "d": doubled("d"),
    "e": REPH + "(" + ATOM["e"][1:-1] + ")",
    "f": doubled("f"), "g": doubled("g", ["জ্ঞ"]),
    # One member of the h class, optionally a second: "hh" asks for two.
    "h": doubled("h"),
    "i": REPH + "(" + ATOM["i"][1:-1] + ")",
    "j": doubled("j", ["হ্য"]), "k": doubled("k"),
    "l": REPH + "((হ্ল)|((((র্)?)(ল))?(্?)((র্)?)(ল))|(((র্)?)(ল)(্?)((র্)?)(ল)))",
    "m": doubled("m", ["হ্ম"]), "n": doubled("n", ["হ্ণ", "হ্ন"]),
    "o": REPH + ATOM["o"], "p": doubled("p"), "q": doubled("q"),
    "r": ATOM["r"], "s": doubled("s"), "t": doubled("t"),
    "u": REPH + "(" + ATOM["u"][1:-1] + ")", "v": doubled("v"),
    "w": REPH + ATOM["w"], "x": REPH + ATOM["x"], "y": REPH + ATOM["y"],
    "z": doubled("z", ["হ্য"]),
}

H2 = f"{REPH}({REPH}{ATOM['h']}{HASANTA}{REPH}{ATOM['h']})"

# Rows written out as they stand.
VERBATIM = {
    "hh": H2,
    "ai": "((র্)?)(ঐ|ৈ|((র্)?)" + ATOM["a"] + "((র্)?)" + ATOM["i"] + ")",
}

# What a piece usually stands for as one letter or conjunct; a digraph
# listed here may also stand as one member inside a longer piece.
SPECIAL = {
    "aa": ["আ", "া"], "au": ["ঔ", "ৌ"], "ai": ["ঐ", "ৈ"],
    "bdh": ["ব্ধ"], "bhl": ["ভ্ল"], "bh": ["ভ"], "bd": ["ব্দ"], "bv": ["ব্ভ"],
    "chchh": ["চ্ছ"], "cch": ["চ্ছ"], "chh": ["ছ", "চ্ছ"], "ch": ["ছ", "চ"],
    "ck": ["ক", "ক্ক"],
    "dhm": ["ধ্ম"], "dhn": ["ধ্ন"], "dbh": ["দ্ভ"], "ddh": ["দ্ধ", "ড্ঢ"], "db": ["দ্ব"],
    "dh": ["ধ", "ঢ"],
    "ee": ["ই", "ঈ", "ি", "ী"],
    "ggh": ["গ্ঘ"], "gdh": ["গ্ধ"], "ghn": ["ঘ্ন"], "gh": ["ঘ"],
    "hl": ["হ্ল"], "hm": ["হ্ম"], "hn": ["হ্ন", "হ্ণ"],
    "ia": ["ইয়া", "িয়া"],
    "jng": ["জ্ঞ"], "jjh": ["জ্ঝ"], "jh": ["ঝ"],
    "kshm": ["ক্ষ্ম"], "kkhm": ["ক্ষ্ম"], "kshn": ["ক্ষ্ণ", "ক্ষ্ন"], "kkhn": ["ক্ষ্ণ", "ক্ষ্ন"],
    "ksh": ["ক্ষ"], "kkh": ["ক্ষ", "ক্খ"], "kxm": ["ক্ষ্ম"], "kxn": ["ক্ষ্ণ", "ক্ষ্ন"],
    "kh": ["খ", "ক্ষ"], "ks": ["ক্স", "ক্ষ"], "kx": ["ক্ষ", "ক্স"],
    "mbh": ["ম্ভ"], "mph": ["ম্ফ"],
    "ngksh": ["ঙ্ক্ষ"], "ngkkh": ["ঙ্ক্ষ"], "ngch": ["ঞ্ছ"], "nggh": ["ঙ্ঘ"], "ngkx": ["ঙ্ক্ষ"],
    "ngjh": ["ঞ্ঝ"], "ngkh": ["ঙ্খ"], "ndh": ["ন্ধ"], "nkh": ["ঙ্খ"], "nth": ["ন্থ", "ণ্ঠ"],
    "ngj": ["ঞ্জ"], "ngg": ["ঙ্গ"], "ngx": ["ঙ্ক্ষ"], "ngk": ["ঙ্ক"], "ngh": ["ঙ্ঘ"],
    "nch": ["ঞ্ছ", "ঞ্চ"], "njh": ["ঞ্ঝ"], "ngc": ["ঞ্চ"], "nc": ["ঞ্চ"], "ng": ["ঙ", "ং", "ঞ", "ঙ্গ"],
    "nk": ["ঙ্ক"], "nj": ["ঞ্জ"], "nd": ["ন্দ", "ণ্ড"], "nt": ["ন্ত", "ণ্ট"],
    "oo": ["((র্)?)" + ATOM["u"]], "oi": ["ঐ", "ৈ"], "ou": ["ঔ", "ৌ"],
    "phl": ["ফ্ল"], "ph": ["ফ"],
    "rri": ["ঋ", "ৃ"], "ri": ["ঋ", "ৃ", "হৃ"], "rh": ["ড়", "ঢ়"],
    "shsh": ["শ্শ", "ষ্ষ"], "ssh": ["শ্শ", "স্স"], "shm": ["শ্ম", "ষ্ম"], "shn": ["ষ্ণ", "শ্ন"],
    "sh": ["শ", "ষ"],
    "thth": ["ত্থ"], "tth": ["ত্থ", "ট্ঠ"], "th": ["থ", "ঠ"],
    "uu": ["ঊ", "ূ"],
    "xm": ["ক্ষ্ম"], "xn": ["ক্ষ্ণ"],
    "zzh": ["জ্ঝ"], "zh": ["ঝ"],
}

DIGRAPHS = ["bh", "ch", "dh", "gh", "jh", "kh", "ph", "th", "sh", "zh", "ng", "rh",
            "ri", "oi", "ou", "ai", "au"]

PIECES = {
    "a": "aa au az ai a", "b": "bdh bhl bh bb bd bv b",
    "c": "chchh cch chh cng ch ck cc cn c", "d": "dhm dhn dbh ddh dgh db dd dg dh d",
    "e": "ey ee e", "f": "ff f", "g": "ggh gdh ghn gh gg g", "h": "hl hh hm hn h",
    "i": "ia i", "j": "jng jjh jj jh j",
    "k": "kshm kkhm kshn kkhn ksh kkh kxm kxn kh kk ks kx k",
    "l": "lkh lgh lph ldh lbh ll lk lg lp ld lb l", "m": "mbh mph mth mm mb mp mt m",
    "n": "ngksh ngkkh ngch nggh ngkx ngjh ngkh nsh ndh nkh nth ngj ngm ngg ngx ngk ngh "
         "nch njh ngc nc nn ng nk nj nd nt n",
    "o": "oo oi ou o", "p": "phl ph pp p", "q": "qq q", "r": "rri ri rh r",
    "s": "shsh ssh shm shn ss sh s", "t": "thth tth tt th t", "u": "uu u", "v": "vv v",
    "w": "w", "x": "xm xn x", "y": "y", "z": "zzh zh zz z",
}


def token_atom(tok):
    if len(tok) == 1:
        return ATOM[tok]
    return "(" + "|".join(f"({x})" for x in SPECIAL[tok]) + ")"


def is_consonant(tok):
    return tok[0] in CONSONANT_ATOMS and tok not in ("ri",)


def segmentations(piece):
    """Every way to spell the piece as single letters and digraphs."""
    if not piece:
        return [[]]
    out = []
    for tok in [piece[0]] + [d for d in DIGRAPHS if piece.startswith(d) and d != piece[:1]]:
        if len(tok) == 1 or len(piece) >= len(tok):
            for rest in segmentations(piece[len(tok):]):
                out.append([tok] + rest)
    return out


def sequence(tokens):
    text = ""
    for i, tok in enumerate(tokens):
        if i > 0 and is_consonant(tokens[i - 1]) and is_consonant(tok):
            text += HASANTA
        text += (token_atom(tok) if tok == "r" else REPH + token_atom(tok))
    return "(" + text + ")"


def composed(piece):
    alternatives = [f"({x})" for x in SPECIAL.get(piece, [])]
    alternatives += [sequence(s) for s in segmentations(piece) if len(s) > 1]
    return REPH + "(" + "|".join(alternatives) + ")"


def row(piece):
    if len(piece) == 1:
        return SINGLE[piece]
    if piece in VERBATIM:
        return VERBATIM[piece]
    if len(piece) == 2 and piece[0] == piece[1] and piece[0] in CONSONANT_ATOMS:
        return SINGLE[piece[0]]
    return composed(piece)


GATES = [
    ("a", "aor"), ("aa", "air"), ("i", "eiry"), ("ii", "eir"),
    ("u", "oru"), ("uu", "oru"), ("rri", "r"), ("e", "aeiorux"),
    ("oi", "aeioru"), ("o", "aeioruw"), ("ou", "aeioru"), ("b", "br"),
    ("bh", "brv"), ("c", "cr"), ("ch", "cr"), ("d", "dr"),
    ("dh", "dr"), ("dd", "dr"), ("ddh", "dr"), ("g", "gr"),
    ("gh", "gr"), ("h", "hmrz"), ("j", "gjrz"), ("jh", "jrz"),
    ("k", "ckqrx"), ("kh", "kr"), ("l", "lr"), ("m", "mr"),
    ("n", "nr"), ("nga", "nr"), ("nya", "anr"), ("nn", "nr"),
    ("p", "pr"), ("ph", "fpr"), ("r", "r"), ("rr", "r"),
    ("rrh", "r"), ("s", "rs"), ("sh", "rs"), ("ss", "rs"),
    ("t", "rt"), ("th", "rt"), ("tt", "rt"), ("tth", "rt"),
    ("y", "aeioruy"), ("z", "jrz"), ("khandatta", "rt"),
]

DIGITS = [
    ("0", "((০)|(0)|(শূন্য))"), ("1", "((১)|(1)|(এক))"), ("2", "((২)|(2)|(দুই))"),
    ("3", "((৩)|(3)|(তিন))"), ("4", "((৪)|(4)|(চার))"), ("5", "((৫)|(5)|(পাঁচ))"),
    ("6", "((6)|(৬)|(ছয়))"), ("7", "((৭)|(7)|(সাত))"), ("8", "((৮)|(8)|(আট))"),
    ("9", "((৯)|(9)|(নয়))"),
]


def main():
    lines = ["{"]
    lines.append(' "_source": ' + json.dumps("Kiv spelling patterns: roman pieces of a word and the Bangla spellings they stand for", ensure_ascii=False) + ",")
    lines.append(' "inject": ' + json.dumps("(্?)(্[যবম])?((ো)?)([ঃঁ]?)", ensure_ascii=False) + ",")
    lines.append(' "digits": {')
    lines.append(",\n".join(f'  "{d}": {json.dumps(r, ensure_ascii=False)}' for d, r in DIGITS))
    lines.append(" },")
    lines.append(' "oFirst": ' + json.dumps("(([ওোঅ])|(অ্য)|(য়ো?))", ensure_ascii=False) + ",")
    lines.append(' "rFirst": ' + json.dumps(ATOM["r"], ensure_ascii=False) + ",")
    lines.append(' "letters": {')
    letter_blocks = []
    for letter in "abcdefghijklmnopqrstuvwxyz":
        rows = [f'   [{json.dumps(p)}, {json.dumps(row(p), ensure_ascii=False)}]' for p in PIECES[letter].split()]
        letter_blocks.append(f'  "{letter}": [\n' + ",\n".join(rows) + "\n  ]")
    lines.append(",\n".join(letter_blocks))
    lines.append(" },")
    lines.append(' "gates": [')
    lines.append(",\n".join(f'  [{json.dumps(t)}, {json.dumps(g)}]' for t, g in GATES))
    lines.append(" ]")
    lines.append("}")
    text = "\n".join(lines) + "\n"
    # Keep the joiners visible in the file as escapes.
    text = text.replace("\u200c", "\\u200c").replace("\u200d", "\\u200d")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spell-regex.json")
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
