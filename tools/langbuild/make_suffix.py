#!/usr/bin/env python3
"""Writes the suffix document core/data/rules/suffix.json.

Each member maps a roman suffix, as people type it after a word, to the
Bangla suffix that the engine joins to the stem. The members are built from
the inflections of standard Bangla: the classifiers and plural markers of
nouns, the case endings that follow them, the emphatic particles ই and ও,
and the personal endings of verbs. Each Bangla piece lists its roman
spellings, the usual one first; a roman suffix that two pieces share keeps
the first meaning listed. Keys are 1 to 13 lower-case letters.

Run it again after changing the tables and commit the result:
  python3 make_suffix.py > ../../rules/suffix.json
"""

import json
import sys

# Suffixes that must keep exactly this meaning, listed first.
FIXED = [
    ('i', 'ই'), ('r', 'র'), ('o', 'ও'), ('e', 'ে'), ('y', 'য়'),
    ('ei', 'েই'), ('ta', 'টা'), ('ti', 'টি'), ('te', 'তে'), ('ro', 'রও'),
    ('yi', 'য়ই'), ('eo', 'েও'), ('ke', 'কে'), ('yo', 'য়ও'), ('ri', 'রই'),
    ('re', 'রে'), ('ra', 'রা'), ('er', 'ের'), ('ye', 'য়ে'),
    ('der', 'দের'), ('gon', 'গণ'), ('gulo', 'গুলো'), ('somuhote', 'সমূহতে'),
    ('khanayo', 'খানায়ও'),
]

# Classifiers and plural markers: (Bangla, roman spellings, ends in a vowel).
MARKERS = [
    ('টা', ['ta'], True), ('টি', ['ti'], True), ('টো', ['to'], True),
    ('খানা', ['khana'], True), ('খানি', ['khani'], True),
    ('গুলো', ['gulo', 'gula'], True), ('গুলি', ['guli'], True),
    ('গুলা', ['gula'], True), ('জন', ['jon', 'jn'], False),
    ('গণ', ['gon', 'gn'], False), ('সমূহ', ['somuho', 'somuh', 'shomuho'], False),
    ('সকল', ['sokol', 'shokol'], False), ('বৃন্দ', ['brindo'], False),
    ('মালা', ['mala'], True), ('রাজি', ['raji'], True), ('গুচ্ছ', ['guccho'], False),
    ('দের', ['der'], False), ('রা', ['ra'], True), ('েরা', ['era'], True),
    ('েদের', ['eder'], False), ('দিগ', ['dig'], False), ('কুল', ['kul'], False),
]

# Case endings after a stem or a marker, by what the part before ends in.
AFTER_VOWEL = [
    ('র', ['r']), ('কে', ['ke']), ('রে', ['re']), ('য়', ['y']), ('তে', ['te']),
    ('য়ে', ['ye']), ('য়ের', ['yer']),
]
AFTER_CONSONANT = [
    ('ের', ['er']), ('কে', ['ke']), ('ে', ['e']), ('েতে', ['ete']), ('তে', ['te']),
    ('েরে', ['ere']), ('রে', ['re']),
]
# Particles after any of these.
PARTICLES = [('ই', ['i']), ('ও', ['o']), ('ও', ['w'])]
PARTICLES_AFTER_VOWEL_SIGN = [('ই', ['i']), ('ও', ['o'])]

# Endings of the verb, added to a verb root as typed.
VERB_ENDINGS = [
    ('ি', ['i']), ('িস', ['is']), ('েন', ['en']), ('ে', ['e']), ('ো', ['o']),
    ('ছি', ['chhi', 'chi']), ('ছিস', ['chhis', 'chis']), ('ছ', ['chho', 'cho']),
    ('ছে', ['chhe', 'che']), ('ছেন', ['chhen', 'chen']),
    ('ছিলাম', ['chhilam', 'chilam']), ('ছিলে', ['chhile', 'chile']),
    ('ছিল', ['chhilo', 'chilo']), ('ছিলেন', ['chhilen', 'chilen']),
    ('লাম', ['lam']), ('লে', ['le']), ('ল', ['lo']), ('লি', ['li']), ('লেন', ['len']),
    ('লেম', ['lem']),
    ('বো', ['bo']), ('ব', ['bo']), ('বে', ['be']), ('বি', ['bi']), ('বেন', ['ben']),
    ('তাম', ['tam']), ('তে', ['te']), ('ত', ['to']), ('তিস', ['tis']), ('তেন', ['ten']),
    ('তো', ['to']), ('েছি', ['echhi', 'echi']), ('েছে', ['echhe', 'eche']),
    ('েছেন', ['echhen', 'echen']), ('েছিলাম', ['echhilam', 'echilam']),
    ('েছিল', ['echhilo', 'echilo']), ('েছিলেন', ['echhilen', 'echilen']),
    ('েছিস', ['echhis', 'echis']), ('েছ', ['echho', 'echo']),
    ('িয়ে', ['iye', 'ie']), ('িয়েছে', ['iyechhe', 'iyeche']), ('ানো', ['ano']),
    ('ানোর', ['anor']), ('ানোতে', ['anote']), ('ার', ['ar']), ('াতে', ['ate']),
    ('ুন', ['un']), ('ুক', ['uk']), ('িনি', ['ini']),
    ('লেই', ['lei']), ('লেও', ['leo']), ('তেই', ['tei']), ('তেও', ['teo']),
    ('ছিলাম', ['silam']), ('ছি', ['si']), ('ছে', ['se']),
]

VOWEL_SIGNS = set('ািীুূৃেৈোৌ')


def ends_with_vowel(bangla):
    return bangla[-1] in VOWEL_SIGNS or bangla[-1] in 'আইঈউঊএঐওঔ'


def pieces():
    """Yields (roman, Bangla) in order of preference."""
    yield from FIXED
    for bangla, romans in AFTER_VOWEL + AFTER_CONSONANT:
        for r in romans:
            yield r, bangla
            for pb, prs in PARTICLES:
                for pr in prs:
                    yield r + pr, bangla + pb
    for bangla, romans, vowel_end in MARKERS:
        endings = AFTER_VOWEL if vowel_end else AFTER_CONSONANT
        for r in romans:
            yield r, bangla
            for pb, prs in PARTICLES:
                for pr in prs:
                    yield r + pr, bangla + pb
            for eb, ers in endings:
                for er in ers:
                    yield r + er, bangla + eb
                    for pb, prs in PARTICLES_AFTER_VOWEL_SIGN:
                        for pr in prs:
                            yield r + er + pr, bangla + eb + pb
    for bangla, romans in VERB_ENDINGS:
        for r in romans:
            yield r, bangla
            if ends_with_vowel(bangla):
                for pb, prs in PARTICLES_AFTER_VOWEL_SIGN:
                    for pr in prs:
                        yield r + pr, bangla + pb


def document():
    # The one- and two-letter suffixes are exactly the fixed ones: a short
    # suffix matches the end of nearly every roman word, so each one more
    # would add joins to most searches.
    members = dict(FIXED)
    for roman, bangla in pieces():
        if 3 <= len(roman) <= 13 and roman.isascii() and roman.isalpha() and roman.islower():
            members.setdefault(roman, bangla)
    return members


if __name__ == '__main__':
    sys.stdout.write(json.dumps(document(), ensure_ascii=False, separators=(',', ':')))
