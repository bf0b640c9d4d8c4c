#!/usr/bin/env python3
"""Writes the built-in English word list core/data/english/english-words.json.

Each entry gives an English word and the Bangla spellings people use for it.
The entries come from the English-Bangla pairs that extract.py found (the
Bangla names of countries, languages, cities and emoji in CLDR, and the
one-word messages of the programs' Bangla message catalogues) and from the
fixed rows below, and then from the words written for the list in
core/data/lang/english-words.tsv, which take precedence. A pair is kept
only when both sides are one word and the Bangla side is a transliteration:
the consonant skeletons of the two sides (the rules of the fuzzy index)
differ by at most one letter. An English word that is also the usual roman
spelling of a common Bangla word is marked banglaFirst, so the Bangla word
keeps its place.

  python3 make_english.py BUILD/core/data/lang ../../core/data/lang/english-words.tsv \
      > ../../core/data/english/english-words.json
"""

import collections
import json
import os
import re
import sys

FIXED = [
    ('able', ['এবল']), ('academic', ['একাডেমিক', 'অ্যাকাডেমিক']), ('age', ['এজ']),
    ('email', ['ইমেইল', 'ই-মেইল', 'ইমেল']), ('losangeles', ['লস অ্যাঞ্জেলেস']),
    ('school', ['স্কুল']), ('usa', ['ইউএসএ', 'যুক্তরাষ্ট্র', 'আমেরিকা']), ('x', ['এক্স']),
    ('zurich', ['জুরিখ']), ('china', ['চায়না', 'চীন']), ('india', ['ইন্ডিয়া', 'ভারত']),
]
BANGLA_FIRST = {
    'age': 'এজ', 'ai': 'এআই', 'bad': 'ব্যাড', 'base': 'বেস', 'chad': 'চাদ', 'chile': 'চিলি',
    'data': 'ডেটা', 'day': 'ডে', 'fire': 'ফায়ার', 'gel': 'জেল', 'hat': 'হ্যাট', 'hate': 'হেট',
    'hater': 'হেটার', 'here': 'হিয়ার', 'jam': 'জ্যাম', 'jug': 'জগ', 'kochi': 'কোচি',
    'mali': 'মালি', 'man': 'ম্যান', 'map': 'ম্যাপ', 'math': 'ম্যাথ', 'mile': 'মাইল',
    'more': 'মোর', 'much': 'মাচ', 'name': 'নেম', 'pan': 'প্যান', 'pay': 'পে', 'ram': 'র\u200d্যাম',
    'rat': 'র\u200d্যাট', 'rate': 'রেট', 'ray': 'রে', 'sale': 'সেল', 'sheet': 'শিট', 'take': 'টেক',
    'tap': 'ট্যাপ', 'teen': 'টিন', 'tin': 'টিন', 'to': 'টু', 'vat': 'ভ্যাট',
}

CONSONANT_CLASS = {}
for cls, chars in {
    'k': 'কখ', 'g': 'গঘ', 'c': 'চছ', 'j': 'জঝয', 't': 'টঠতথৎ', 'd': 'ডঢদধ', 'n': 'ংঙঞণন',
    'p': 'পফ', 'b': 'বভ', 'm': 'ম', 'r': 'ঋরৃ\u09dc\u09dd', 'l': 'ল', 's': 'শষস', 'h': 'হ',
}.items():
    for ch in chars:
        CONSONANT_CLASS[ch] = cls

ROMAN_PAIRS = {'bh': 'b', 'ch': 'c', 'dh': 'd', 'gh': 'g', 'jh': 'j', 'kh': 'k', 'ng': 'n',
               'ph': 'p', 'rh': 'r', 'sh': 's', 'th': 't'}
ROMAN_ONE = {'b': 'b', 'v': 'b', 'c': 'c', 'd': 'd', 'g': 'g', 'h': 'h', 'j': 'j', 'z': 'j',
             'k': 'k', 'q': 'k', 'l': 'l', 'm': 'm', 'n': 'n', 'p': 'p', 'f': 'p', 'r': 'r',
             's': 's', 'x': 's', 't': 't'}


def consonant_skeleton(text):
    out, prev = [], ''
    for i, ch in enumerate(text):
        cls = CONSONANT_CLASS.get(ch)
        if ch == 'য' and i > 0 and text[i - 1] == '\u09cd':
            cls = None
        if cls and (not out or out[-1] != cls):
            out.append(cls)
    return ''.join(out)


def roman_skeleton(text):
    s = ''.join(c for c in text.lower() if 'a' <= c <= 'z')
    out, i = [], 0
    while i < len(s):
        cls = ROMAN_PAIRS.get(s[i:i + 2])
        step = 2 if cls else 1
        if not cls:
            cls = ROMAN_ONE.get(s[i])
        if cls and (not out or out[-1] != cls):
            out.append(cls)
        i += step
    return ''.join(out)


def distance(a, b):
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
    return row[-1]


def sounds_alike(english, bangla):
    # English c is mostly k, and a final silent e or y changes nothing.
    r = roman_skeleton(english.replace('c', 'k'))
    b = consonant_skeleton(bangla)
    if not r or not b:
        return False
    if len(r) <= 2:
        return r == b
    return distance(r, b) <= 1


def normalise_key(text):
    return ''.join(c for c in text.lower() if 'a' <= c <= 'z')


SKIPPED_PACKAGES = {'iso-codes', 'libgweather-4-common'}


def fold_nukta(text):
    return (text.replace('\u09af\u09bc', '\u09df').replace('\u09a1\u09bc', '\u09dc')
            .replace('\u09a2\u09bc', '\u09dd'))


BANGLA_WORD = re.compile('^[\u0980-\u09ff]+( [\u0980-\u09ff]+)?$')


def read_tsv(path):
    with open(path, encoding='utf-8') as f:
        return [ln.rstrip('\n').split('\t') for ln in f if ln.strip() and not ln.startswith('#')]


def main():
    build = sys.argv[1]
    pairs = read_tsv(os.path.join(build, 'sources', 'pairs.tsv'))
    vocab = read_tsv(os.path.join(build, 'inputs', 'vocab.tsv'))
    common = {w for w, _ in vocab[:20000]}
    # The Bangla word a roman key most often means, among the common words.
    key_word = {}
    for key, word, weight in read_tsv(os.path.join(build, 'inputs', 'roman.tsv')):
        if word in common and float(weight) > key_word.get(key, ('', 0.0))[1]:
            key_word[key] = (word, float(weight))

    spellings = collections.defaultdict(collections.Counter)
    for english, bangla, package in pairs:
        # The lists of all languages and all weather stations are mostly
        # names nobody types; CLDR keeps the well-known ones.
        if package in SKIPPED_PACKAGES:
            continue
        bangla = fold_nukta(bangla)
        key = normalise_key(english)
        words = english.split()
        if not (1 <= len(key) <= 16) or not BANGLA_WORD.match(bangla) or len(words) > 2:
            continue
        if any(not re.fullmatch('[A-Za-z]+', w) for w in words):
            continue
        # One word that is not an acronym, spelled in Bangla as it sounds.
        if len(words) != 1 or ' ' in bangla or (english.isupper() and len(english) > 1):
            continue
        if not sounds_alike(english, bangla):
            continue
        spellings[key][bangla] += 1

    entries = {}
    for key, counter in spellings.items():
        ranked = sorted(counter.items(), key=lambda kv: (-kv[1], kv[0]))
        entries[key] = [b for b, _ in ranked[:3]]
    for key, bn in FIXED:
        entries[key] = bn
    for key, bn in BANGLA_FIRST.items():
        entries.setdefault(key, [bn])
        if bn not in entries[key]:
            entries[key].insert(0, bn)

    # The written words: spellings, or "-" to leave a word out, and the flag.
    written = {}
    for row in read_tsv(sys.argv[2]):
        key, bn = row[0], row[1]
        if bn == '-':
            entries.pop(key, None)
            continue
        entries[key] = bn.split(';')
        written[key] = row[2:] == ['banglaFirst']

    lines = []
    for key in sorted(entries):
        bn = entries[key]
        if key in ('china', 'india'):
            bn = [b.replace('\u09df', '\u09af\u09bc') for b in bn]
        first = key in BANGLA_FIRST or (key in key_word and key_word[key][0] not in bn)
        first = written.get(key, first)
        item = '{"en": ' + json.dumps(key) + ', "bn": [' + ', '.join(json.dumps(b, ensure_ascii=False) for b in bn) + ']'
        if first:
            item += ', "banglaFirst": true'
        lines.append('  ' + item + '}')
    sys.stdout.buffer.write(('[\r\n' + ',\r\n'.join(lines) + '\r\n]\r\n').encode('utf-8'))


if __name__ == '__main__':
    main()
