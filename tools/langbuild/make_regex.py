#!/usr/bin/env python3
"""Writes the search-rule document core/data/rules/regex.json.

Each pattern turns a run of roman letters into a regular-expression fragment
that matches every Bangla spelling those letters can stand for. The
one-character fragments are the building blocks and are written out below;
every longer find gets the Bangla spellings that the phonetic scheme gives
for it (in any letter case), the spellings people commonly mean by it, and
every combination of its parts: the fragment of a shorter find it begins
with, an optional virama between two consonants, and the fragment of the
rest.

The output is deterministic; run it again after changing the tables and
commit the result:  python3 make_regex.py > ../../rules/regex.json
"""

import json
import sys

ZW = '[\u200c\u200d]'            # a class of ZWNJ and ZWJ
H_ZWNJ = '\u09b9\u09cd\u200c'     # হ, virama, ZWNJ

SINGLE = {
    '0': '(০|(0)|(শূন্য))', '1': '(১|(1)|(এক))', '2': '(২|(2)|(দুই))',
    '3': '(৩|(3)|(তিন))', '4': '(৪|(4)|(চার))', '5': '(৫|(5)|(পাঁচ))',
    '6': '((6)|৬|(ছয়))', '7': '(৭|(7)|(সাত))', '8': '(৮|(8)|(আট))',
    '9': '(৯|(9)|(নয়))',
    '`': '',
    'a': '(([অএ]্যা?)|[আএ]|(' + ZW + '?(্য)?া)|(য়া))',
    'b': 'ব',
    'c': '([চছ])',
    'd': '([দড])',
    'e': '((এ্যা?)|[এে]|(' + ZW + '?(্য)া)|(য়ে))',
    'f': 'ফ',
    'g': '(গ|(জ্ঞ))',
    'h': '(হ|ঃ|(' + H_ZWNJ + '?))',
    'i': '([ইঈিী]|(য়[িী]))',
    'j': '([জয]|(জ়))',
    'k': 'ক',
    'l': 'ল',
    'm': 'ম',
    'n': '([নণঁঙঞং])',
    'o': '(([ওোঅ]|(অ্য)|(য়ো?))?)',
    'p': 'প',
    'q': 'ক',
    'r': '([রড়ঢ়]|(হ্র))',
    's': '([সশষ])',
    't': '([তটৎ])',
    'u': '([উঊুূ]|(য়[ুূ]))',
    'v': 'ভ',
    'w': '(ও|(ওয়)|(্ব))',
    'x': '((ক্স)|ষ)',
    'y': '(য়|(ইয়)|(' + ZW + '?্য))',
    'z': '(জ|য|(জ়)|(' + ZW + '?্য))',
}

O_RULE = {
    'matches': [{'type': 'prefix', 'scope': 'punctuation', 'value': '', 'negative': 'FALSE'}],
    'replace': '([ওোঅ]|(অ্য)|(য়ো?))',
}

# The finds of the document in order of falling length. "tth" stands twice,
# as a second pattern that the parser never reaches.
FINDS = '''
chchh ngkkh ngksh
kkhm kkhn kshm kshn ngch nggh ngjh ngkh ngkx shsh thth
bbh bdh bhl cch chh cng dbh ddh dgh dhm dhn gdh ggh ghn jjh jng kkh ksh kxm kxn
lbh ldh lgh lkh lph mbh mph mth nch ndh ngc ngg ngh ngj ngk ngm ngx njh nkh nsh
nth phl rri shm shn ssh t`` tth tth zzh
aa ai au az bb bd bh bv cc ch ck cn db dd dg dh ee ey ff gg gh hh hl hm hn ia
jh jj kh kk ks kx lb ld lg lk ll lp mb mm mp mt nc nd ng nj nk nn nt oi oo ou
ph pp qq rh ri sh ss th tt uu vv xm xn zh zz
0 1 2 3 4 5 6 7 8 9 `
a b c d e f g h i j k l m n o p q r s t u v w x y z
'''.split()

# Whole-find spellings: first those the phonetic scheme writes for the find
# in any letter case, then the ones people commonly mean by it.
SPELLINGS = {
    'chchh': ['চ্ছ'],
    'ngkkh': ['ঙ্ক্ষ'], 'ngksh': ['ঙ্ক্ষ'],
    'kkhm': ['ক্ষ্ম'], 'kkhn': ['ক্ষ্ণ'], 'kshm': ['ক্ষ্ম'], 'kshn': ['ক্ষ্ণ'],
    'ngch': ['ঞ্ছ'], 'nggh': ['ঙ্ঘ'], 'ngjh': ['ঞ্ঝ'], 'ngkh': ['ঙ্খ'], 'ngkx': ['ঙ্ক্ষ'],
    'bdh': ['ব্ধ'], 'bhl': ['ভ্ল'], 'cch': ['চ্ছ'], 'chh': ['ছ'], 'cng': ['চ্ঞ'],
    'dbh': ['দ্ভ'], 'ddh': ['দ্ধ'], 'dgh': ['দ্ঘ'], 'dhm': ['ধ্ম'], 'dhn': ['ধ্ন'],
    'gdh': ['গ্ধ'], 'ghn': ['ঘ্ন'], 'jjh': ['জ্ঝ'], 'jng': ['জ্ঞ'],
    'kkh': ['ক্ষ'], 'ksh': ['ক্ষ', 'কশ'], 'kxm': ['ক্ষ্ম'], 'kxn': ['ক্ষ্ণ'],
    'lbh': ['ল্ভ'], 'ldh': ['ল্ধ'], 'lgh': ['লঘ'], 'lkh': ['লখ'], 'lph': ['লফ'],
    'mbh': ['ম্ভ'], 'mph': ['ম্ফ'], 'mth': ['ম্থ'],
    'nch': ['ঞ্ছ'], 'ndh': ['ন্ধ', 'ণ্ঢ'], 'ngc': ['ঞ্চ'], 'ngg': ['ঙ্গ'], 'ngh': ['ঙ্ঘ'],
    'ngj': ['ঞ্জ'], 'ngk': ['ঙ্ক'], 'ngm': ['ঙ্ম'], 'ngx': ['ঙ্ষ'], 'njh': ['ঞ্ঝ'],
    'nkh': ['ঙ্খ'], 'nsh': ['নশ'], 'nth': ['ন্থ', 'ন্ঠ', 'ণ্ঠ'], 'phl': ['ফ্ল'],
    'rri': ['ঋ', 'ৃ'], 'shm': ['শ্ম', 'ষ্ম'], 'shn': ['শ্ন', 'ষ্ণ'], 't``': ['ৎ'],
    'tth': ['ত্থ'],
    'aa': ['আ', 'া'], 'ai': ['ঐ', 'ৈ'], 'au': ['ঔ', 'ৌ'], 'az': ['অ্যা'],
    'bb': ['ব্ব', 'ব'], 'bd': ['ব্দ'], 'bh': ['ভ'], 'cc': ['চ্চ'], 'ch': ['ছ', 'চ'],
    'ck': ['ক', 'ক্ক'], 'dd': ['দ্দ', 'ড্ড', 'দ', 'ড'], 'dg': ['দ্গ'], 'dh': ['ধ', 'ঢ'],
    'ee': ['ঈ', 'ী', 'ই', 'ি'], 'ff': ['ফ'], 'gg': ['জ্ঞ', 'গ্গ', 'গ'], 'gh': ['ঘ'],
    'hh': ['হ'], 'hl': ['হ্ল'], 'hm': ['হ্ম'], 'hn': ['হ্ন', 'হ্ণ'],
    'jh': ['ঝ'], 'jj': ['জ্জ', 'জ'], 'kh': ['খ', 'ক্ষ'], 'kk': ['ক্ক', 'ক'],
    'ks': ['ক্স', 'ক্ষ'], 'kx': ['ক্ষ'], 'lb': ['ল্ব'], 'ld': ['ল্ড'], 'lg': ['ল্গ'],
    'lk': ['ল্ক'], 'll': ['ল্ল', 'ল'], 'lp': ['ল্প'], 'mb': ['ম্ব'], 'mm': ['ম্ম', 'ম'],
    'mp': ['ম্প'], 'nc': ['ঞ্চ'], 'nd': ['ন্দ', 'ন্ড', 'ণ্ড'], 'ng': ['ং', 'ঙ', 'ঞ', 'ঙ্গ'],
    'nj': ['ঞ্জ'], 'nk': ['ঙ্ক'], 'nn': ['ন্ন', 'ণ্ণ', 'ণ্ন', 'ন'], 'nt': ['ন্ত', 'ন্ট', 'ণ্ট'],
    'oi': ['ঐ', 'ৈ'], 'oo': ['উ', 'ু', 'ঊ', 'ূ'], 'ou': ['ঔ', 'ৌ'], 'ph': ['ফ'],
    'pp': ['প্প', 'প'], 'rh': ['ঢ়'], 'ri': ['ঋ', 'ৃ'], 'sh': ['শ', 'ষ', 'স'],
    'ss': ['স্স', 'স'], 'th': ['থ', 'ঠ'], 'tt': ['ত্ত', 'ট্ট', 'ত', 'ট'],
    'uu': ['ঊ', 'ূ', 'উ', 'ু'], 'xm': ['ক্ষ্ম'], 'xn': ['ক্ষ্ণ'], 'zz': ['জ', 'য'],
}

VOWEL_LETTERS = set('aeiouwy`')


def group(spellings, combos):
    """The alternatives of one fragment: single characters as one class."""
    singles = [s for s in spellings if len(s) == 1]
    parts = []
    if len(singles) == 1:
        parts.append(singles[0])
    elif singles:
        parts.append('[' + ''.join(singles) + ']')
    parts += ['(' + s + ')' for s in spellings if len(s) > 1]
    parts += ['(' + c + ')' for c in combos]
    return '(' + '|'.join(parts) + ')'


def combinations(find, known):
    """Every way of reading the find as a shorter find and the rest."""
    out = []
    for n in range(len(find) - 1, 0, -1):
        head, tail = find[:n], find[n:]
        if head not in known:
            continue
        joint = '' if head[-1] in VOWEL_LETTERS or tail[0] in VOWEL_LETTERS else '্?'
        if tail in known:
            rests = [fragment(tail, known)]
        else:
            rests = ['(' + '|'.join(combinations(tail, known)) + ')']
        for rest in rests:
            combo = fragment(head, known) + joint + rest
            if combo not in out:
                out.append(combo)
    return out


_memo = {}


def fragment(find, known):
    if find in SINGLE:
        return SINGLE[find]
    if find not in _memo:
        if find == 't``':
            _memo[find] = 'ৎ'
        else:
            _memo[find] = group(SPELLINGS.get(find, []), combinations(find, known))
    return _memo[find]


def document():
    known = set(FINDS)
    patterns = []
    for find in FINDS:
        p = {'find': find, 'replace': fragment(find, known), 'rules': []}
        if find == 'o':
            p['rules'] = [O_RULE]
        patterns.append(p)
    return {
        'patterns': patterns,
        'vowel': 'aeiou',
        'consonant': 'bcdfghjklmnpqrstvwxyz',
        'casesensitive': '|()[]{}^$*+?.~!@#%&-_=\'";<>/\\,:`',
    }


if __name__ == '__main__':
    assert len(FINDS) == 168
    sys.stdout.write(json.dumps(document(), ensure_ascii=False, indent=2) + '\n')
