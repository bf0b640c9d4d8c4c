#!/usr/bin/env python3
"""Writes the autocorrect document core/data/rules/autocorrect.json.

Each member maps a roman word, in the form the pipeline looks it up (the
letters whose case the phonetic rules read keep their case, all others are
lower case), to the phonetic notation that the engine converts in its
place. The members are the fixed ones below and the common misspellings of
core/data/lang/autocorrect-words.tsv.

  python3 make_autocorrect.py ../../lang/autocorrect-words.tsv > ../../rules/autocorrect.json
"""

import json
import sys

FIXED = {
    '1st': '1m', '2nd': '2y', '3rd': '3y', '4th': '4rrth',
    '.com': '.`kom', '.bd': '.`biDi',
    'coronavirus': 'korOnavairas', 'zoom': 'jum',
    'Nirupon': 'nirUpoN', 'nirupon': 'nirUpoN', 'nirupoN': 'nirUpoN',
    'abdullah': 'abdullah,,',
    # Kept as typed.
    'dr.': 'dr.', 'mr.': 'mr.', 'mrs.': 'mrs.', 'vs.': 'vs.', 'etc.': 'etc.',
    'OwO': 'OwO', 'UwU': 'UwU', 'OK': 'OK',
}


def main():
    members = dict(FIXED)
    with open(sys.argv[1], encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            roman, notation, _word = line.rstrip('\n').split('\t')
            members.setdefault(roman, notation)
    body = ',\n'.join(f'  {json.dumps(k)}: {json.dumps(v)}' for k, v in sorted(members.items()))
    sys.stdout.write('{\n' + body + '\n}\n')


if __name__ == '__main__':
    main()
