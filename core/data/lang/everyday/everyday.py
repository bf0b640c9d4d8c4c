#!/usr/bin/env python3
"""Adds sentences to the everyday Bangla corpus and checks it.

The corpus is one sentence a line in build/<topic>.txt, and the held-out
part in heldout/<topic>.tsv (roman typing, tab, the Bangla sentence). A
sentence is held out when its SHA-256 taken as a number is divisible by 10,
so the split follows from the text alone and can be checked at any time.

  everyday.py add TOPIC FILE      files FILE's sentences under TOPIC by the rule
  everyday.py pending TOPIC       prints the held-out sentences with no roman yet
  everyday.py roman TOPIC FILE    fills those romans in order, one line of FILE each
  everyday.py replace TOPIC OLD NEW
                                  replaces text in the topic's sentences and
                                  files again any sentence the rule now moves
  everyday.py check [--lists DIR] checks every file and prints the figures; with
                                  the build's extracted sources folder, also lists
                                  the words that no word list, the interface
                                  corpus or reviewed-words.txt holds
"""

import argparse
import collections
import hashlib
import os
import re
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, 'build')
HELDOUT = os.path.join(HERE, 'heldout')
REVIEWED = os.path.join(HERE, 'reviewed-words.txt')
LISTS = ('words-hunspell.txt', 'words-aspell.txt', 'words-tesseract.txt')

ZWNJ, ZWJ, NUKTA = '\u200c', '\u200d', '\u09bc'
PUNCTUATION = set('।,?!;:-"\'()')
ROMAN = re.compile(r"[a-z .,?!;:\-\"'()]+")
TOPIC = re.compile(r'[a-z]+')


def held_out(sentence):
    return int(hashlib.sha256(sentence.encode('utf-8')).hexdigest(), 16) % 10 == 0


def normalize(text):
    """The build's normalisation: no joiners, nukta letters and split vowel
    signs written as one character."""
    text = text.replace(ZWJ, '')
    for a, b in (('\u09a1\u09bc', '\u09dc'), ('\u09a2\u09bc', '\u09dd'), ('\u09af\u09bc', '\u09df'),
                 ('\u09c7\u09be', '\u09cb'), ('\u09c7\u09d7', '\u09cc')):
        text = text.replace(a, b)
    return text


def is_word_char(c):
    o = ord(c)
    return 0x0980 <= o <= 0x09E5 or 0x09F0 <= o <= 0x09FF or c in (ZWNJ, ZWJ)


def words(text):
    """The Bangla words of a text, split as the build splits them."""
    out, run = [], []
    for c in normalize(text) + ' ':
        if is_word_char(c):
            run.append(c)
        elif run:
            w = ''.join(run).strip(ZWNJ)
            if w:
                out.append(w)
            run = []
    return out


SIGNS = set('\u09be\u09bf\u09c0\u09c1\u09c2\u09c3\u09c4\u09c7\u09c8\u09cb\u09cc\u09d7')
VIRAMA = '\u09cd'


def is_consonant(c):
    return len(c) == 1 and ('\u0995' <= c <= '\u09b9' or c in '\u09ce\u09dc\u09dd\u09df')


def is_vowel(c):
    return '\u0985' <= c <= '\u0994'


def well_formed(word):
    """A word the build keeps, and more: it starts with a letter, every vowel
    sign follows a consonant, every virama stands between two consonants
    (the অ্যা and এ্যা spellings of English words aside), and the candrabindu,
    anusvara and visarga follow a letter or a vowel sign."""
    if not (is_consonant(word[0]) or is_vowel(word[0])):
        return False
    prev = ''
    for i, c in enumerate(word):
        nxt = word[i + 1] if i + 1 < len(word) else ''
        if c in SIGNS and not is_consonant(prev):
            return False
        if c == VIRAMA:
            if not is_consonant(nxt):
                return False
            if not is_consonant(prev) and not (prev and prev in '\u0985\u098f' and nxt == '\u09af'):
                return False
        if c in '\u0981\u0982\u0983' and not (is_consonant(prev) or is_vowel(prev) or prev in SIGNS
                                            or (c != '\u0981' and prev == '\u0981')):
            return False
        prev = c
    return True


def sentence_faults(s):
    faults = []
    if s != s.strip() or '  ' in s:
        faults.append('spaces at an end or doubled')
    if normalize(s) != s or NUKTA in s:
        faults.append('not in the normalised form (nukta or split vowel sign)')
    for c in set(s):
        o = ord(c)
        if c == ' ' or c in PUNCTUATION:
            continue
        if c in (ZWNJ, ZWJ):
            faults.append('zero-width joiner or non-joiner')
        elif 0x09E6 <= o <= 0x09EF:
            faults.append('a digit (write numbers as words)')
        elif not (0x0980 <= o <= 0x09FF) or unicodedata.category(c) == 'Cn':
            faults.append('character U+%04X' % o)
    if not words(s):
        faults.append('no Bangla word')
    for w in words(s):
        if not well_formed(w):
            faults.append('not a well-formed word: ' + w)
    return faults


def read_lines(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n') for line in f]


def write_lines(path, lines):
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.writelines(line + '\n' for line in lines)
    os.replace(tmp, path)


def topics():
    names = set()
    for folder, ext in ((BUILD, '.txt'), (HELDOUT, '.tsv')):
        if os.path.isdir(folder):
            names.update(n[:-len(ext)] for n in os.listdir(folder) if n.endswith(ext))
    return sorted(names)


def load(topic):
    """The build sentences and the held-out (roman, Bangla) pairs of a topic."""
    b = os.path.join(BUILD, topic + '.txt')
    h = os.path.join(HELDOUT, topic + '.tsv')
    build = read_lines(b) if os.path.exists(b) else []
    pairs = [tuple(line.split('\t', 1)) if '\t' in line else ('', line)
             for line in (read_lines(h) if os.path.exists(h) else [])]
    return build, pairs


def save(topic, build, pairs):
    os.makedirs(BUILD, exist_ok=True)
    os.makedirs(HELDOUT, exist_ok=True)
    write_lines(os.path.join(BUILD, topic + '.txt'), build)
    write_lines(os.path.join(HELDOUT, topic + '.tsv'), ['%s\t%s' % p for p in pairs])


def all_sentences():
    seen = {}
    for t in topics():
        build, pairs = load(t)
        for s in build + [p[1] for p in pairs]:
            seen.setdefault(s, t)
    return seen


def cmd_add(args):
    if not TOPIC.fullmatch(args.topic):
        sys.exit('topic names are lower-case letters')
    seen = all_sentences()
    build, pairs = load(args.topic)
    bad, added, held, dup = 0, 0, 0, 0
    for n, line in enumerate(read_lines(args.file), 1):
        # Typed text often holds ড, ঢ or য with the nukta: file the one-letter form.
        s = normalize(' '.join(line.split()))
        if not s:
            continue
        faults = sentence_faults(s)
        if faults:
            print('%s:%d: %s: %s' % (args.file, n, '; '.join(faults), s))
            bad += 1
            continue
        if s in seen:
            print('%s:%d: already under %s: %s' % (args.file, n, seen[s], s))
            dup += 1
            continue
        seen[s] = args.topic
        if held_out(s):
            pairs.append(('', s))
            held += 1
        else:
            build.append(s)
        added += 1
    if bad:
        sys.exit('%d faulty lines; nothing added' % bad)
    save(args.topic, build, pairs)
    print('%s: added %d (%d held out), %d duplicates skipped' % (args.topic, added, held, dup))


def cmd_pending(args):
    _, pairs = load(args.topic)
    for roman, s in pairs:
        if not roman:
            print(s)


def cmd_roman(args):
    build, pairs = load(args.topic)
    romans = [line.strip() for line in read_lines(args.file) if line.strip()]
    todo = [i for i, p in enumerate(pairs) if not p[0]]
    if len(romans) != len(todo):
        sys.exit('%d romans for %d pending sentences' % (len(romans), len(todo)))
    for i, r in zip(todo, romans):
        pairs[i] = (r, pairs[i][1])
    save(args.topic, build, pairs)
    print('%s: %d romans filled' % (args.topic, len(romans)))


def cmd_replace(args):
    build, pairs = load(args.topic)
    old, new = normalize(args.old), normalize(args.new)
    items = [(None, s) for s in build] + pairs
    changed = 0
    out_build, out_pairs = [], []
    for roman, s in items:
        t = s.replace(old, new)
        if t != s:
            changed += 1
            print(t)
        if held_out(t):
            out_pairs.append((roman or '', t) if held_out(s) else ('', t))
        else:
            out_build.append(t)
    save(args.topic, out_build, out_pairs)
    print('%s: %d sentences changed' % (args.topic, changed))


def list_words(folder):
    known = set()
    for name in LISTS:
        for line in read_lines(os.path.join(folder, name)):
            known.update(words(line))
    for line in read_lines(os.path.join(folder, 'corpus.txt')):
        known.update(words(line))
    return known


def cmd_check(args):
    faults = 0

    def fault(where, what):
        nonlocal faults
        faults += 1
        print('%s: %s' % (where, what))

    seen = {}
    counts = collections.Counter()
    first = {}
    figures = []
    total_build = total_held = 0
    split_words = 0
    for t in topics():
        build, pairs = load(t)
        for part, items in (('build', [(None, s) for s in build]), ('heldout', pairs)):
            path = '%s/%s.%s' % (part, t, 'txt' if part == 'build' else 'tsv')
            for n, (roman, s) in enumerate(items, 1):
                where = '%s:%d' % (path, n)
                for f in sentence_faults(s):
                    fault(where, f)
                if s in seen:
                    fault(where, 'also at ' + seen[s])
                seen.setdefault(s, where)
                if held_out(s) != (part == 'heldout'):
                    fault(where, 'belongs in the other part by the split rule')
                if roman is not None:
                    if not roman:
                        fault(where, 'no roman')
                    elif not ROMAN.fullmatch(roman) or roman != roman.strip() or '  ' in roman:
                        fault(where, 'roman holds other than lower-case letters and punctuation')
                    else:
                        split_words += max(0, len(re.findall(r"[a-z']+", roman)) - len(words(s)))
                for w in words(s):
                    counts[w] += 1
                    first.setdefault(w, where)
        total_build += len(build)
        total_held += len(pairs)
        tokens = sum(len(words(s)) for s in build + [p[1] for p in pairs])
        figures.append((t, len(build), len(pairs), tokens))

    print('%-10s %7s %7s %7s' % ('topic', 'build', 'heldout', 'tokens'))
    for t, b, h, k in figures:
        print('%-10s %7d %7d %7d' % (t, b, h, k))
    print('sentences %d (build %d, held out %d), tokens %d, distinct words %d'
          % (total_build + total_held, total_build, total_held, sum(counts.values()), len(counts)))
    print('roman words beyond the Bangla word count (a suffix typed apart): %d' % split_words)

    if args.lists:
        known = list_words(args.lists)
        reviewed = [w for w in read_lines(REVIEWED) if w and not w.startswith('#')] \
            if os.path.exists(REVIEWED) else []
        missing = [w for w in counts if w not in known]
        print('distinct words in no list or interface corpus: %d (%d tokens)'
              % (len(missing), sum(counts[w] for w in missing)))
        for w in sorted(set(reviewed) - set(missing)):
            fault(REVIEWED, '%s is not needed (a list holds it or the corpus lacks it)' % w)
        for w in sorted(set(missing) - set(reviewed), key=lambda w: first[w]):
            fault(first[w], 'unreviewed word %s (%d times)' % (w, counts[w]))
    if faults:
        sys.exit('%d faults' % faults)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest='cmd', required=True)
    a = sub.add_parser('add')
    a.add_argument('topic')
    a.add_argument('file')
    a.set_defaults(run=cmd_add)
    a = sub.add_parser('pending')
    a.add_argument('topic')
    a.set_defaults(run=cmd_pending)
    a = sub.add_parser('roman')
    a.add_argument('topic')
    a.add_argument('file')
    a.set_defaults(run=cmd_roman)
    a = sub.add_parser('replace')
    a.add_argument('topic')
    a.add_argument('old')
    a.add_argument('new')
    a.set_defaults(run=cmd_replace)
    a = sub.add_parser('check')
    a.add_argument('--lists', help="the build's extracted sources folder")
    a.set_defaults(run=cmd_check)
    args = p.parse_args()
    args.run(args)


if __name__ == '__main__':
    main()
