#!/usr/bin/env python3
"""Pulls the Bangla text and word lists out of Debian packages.

The build runs this once per build tree. The packages named in sources.tsv
are not installed: each is fetched with `apt-get download` into a package
cache (CACHE, beside the build tree) and unpacked there with `dpkg-deb -x`,
which runs none of its scripts and brings in none of its dependencies.
Only the files of each package's own unpacked tree are read, so nothing
installed on the machine can change the result. It writes into OUTDIR:

  corpus.txt          one distinct text segment a line, in first-seen order
  pairs.tsv           English source text, Bangla translation, package
  words-<name>.txt    one word-list source each, one word a line, sorted
  sources.txt         the packages read, their versions and what each gave

The same package versions give byte-identical outputs: every list is sorted
or kept in the packages' own file order, and nothing records a time or a
path. A package already in the cache is used as it is; delete the cache to
take newer versions.
"""

import argparse
import fcntl
import glob
import gzip
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

BANGLA = re.compile('[\u0980-\u09ff]')
# Mnemonic and accelerator markers that translators put inside words.
MNEMONIC = re.compile('[~_&](?=[\u0980-\u09ff])')
BN_LOCALE_MO = re.compile(r'/(bn|bn_BD|bn_IN)/LC_MESSAGES/[^/]+\.mo$')


class SourceError(Exception):
    pass


def run(args, **kw):
    try:
        return subprocess.run(args, check=True, capture_output=True, **kw).stdout
    except FileNotFoundError:
        raise SourceError(f'the program "{args[0]}" is not installed; run scripts/install-deps.sh')
    except subprocess.CalledProcessError as e:
        msg = e.stderr.decode('utf-8', 'replace').strip().splitlines()
        raise SourceError(f'"{" ".join(args)}" failed: {msg[-1] if msg else "no message"}')


class PackageCache:
    """Downloaded .deb files (CACHE/debs) and their unpacked trees
    (CACHE/unpacked/NAME_VERSION_ARCH). Builds that share the cache take its
    lock while they fetch or unpack."""

    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.debs = os.path.join(self.root, 'debs')
        self.unpacked = os.path.join(self.root, 'unpacked')
        os.makedirs(self.debs, exist_ok=True)
        os.makedirs(self.unpacked, exist_ok=True)

    def package(self, pkg):
        """Gives the package's version and the paths of its files in its
        unpacked tree, sorted."""
        with open(os.path.join(self.root, '.lock'), 'w') as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            deb = self._deb(pkg)
            version = run(['dpkg-deb', '-f', deb, 'Version']).decode().strip()
            tree = os.path.join(self.unpacked, os.path.basename(deb)[:-len('.deb')])
            if not os.path.isdir(tree):
                self._unpack(deb, tree)
        return version, tree_files(tree)

    def _deb(self, pkg):
        found = glob.glob(os.path.join(glob.escape(self.debs), glob.escape(pkg) + '_*.deb'))
        if len(found) > 1:
            raise SourceError(f'the package cache {self.debs} holds {len(found)} versions of '
                              f'"{pkg}"; delete all but one')
        if found:
            return found[0]
        with tempfile.TemporaryDirectory(dir=self.root) as work:
            try:
                subprocess.run(['apt-get', 'download', pkg], cwd=work, check=True,
                               capture_output=True)
            except FileNotFoundError:
                raise SourceError('apt-get is not on this machine; the language data needs '
                                  'Debian\'s package tools')
            except subprocess.CalledProcessError as e:
                msg = e.stderr.decode('utf-8', 'replace').strip().splitlines()
                raise SourceError(f'"apt-get download {pkg}" failed: '
                                  f'{msg[-1] if msg else "no message"} (after "apt-get update" '
                                  'it may find the package)')
            fetched = glob.glob(os.path.join(glob.escape(work), '*.deb'))
            if len(fetched) != 1:
                raise SourceError(f'"apt-get download {pkg}" gave no package file')
            deb = os.path.join(self.debs, os.path.basename(fetched[0]))
            os.replace(fetched[0], deb)
        return deb

    def _unpack(self, deb, tree):
        work = tempfile.mkdtemp(dir=self.unpacked)
        try:
            run(['dpkg-deb', '-x', deb, work])
            keep_links_inside(work)
            os.rename(work, tree)
        except BaseException:
            shutil.rmtree(work, ignore_errors=True)
            raise


def keep_links_inside(tree):
    """Points each absolute symbolic link of an unpacked tree at the same
    path inside the tree, where an installed package's link would point."""
    for folder, dirs, names in os.walk(tree):
        for name in dirs + names:
            path = os.path.join(folder, name)
            target = os.readlink(path) if os.path.islink(path) else None
            if target and os.path.isabs(target):
                os.unlink(path)
                os.symlink(os.path.relpath(os.path.join(tree, target.lstrip('/')), folder), path)


def tree_files(tree):
    """The regular files of an unpacked tree (links to files inside it
    included), sorted."""
    inside = os.path.realpath(tree) + os.sep
    files = []
    for folder, _, names in os.walk(tree):
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and os.path.realpath(path).startswith(inside):
                files.append(path)
    return sorted(files)


def read_mo(path):
    """Gives the (msgid, msgstr) pairs of a compiled gettext catalogue."""
    data = open(path, 'rb').read()
    if len(data) < 28:
        raise SourceError(f'{path} is too short to be a message catalogue')
    magic = struct.unpack('<I', data[:4])[0]
    order = '<' if magic == 0x950412de else '>'
    if struct.unpack(order + 'I', data[:4])[0] != 0x950412de:
        raise SourceError(f'{path} is not a message catalogue')
    count, ids_at, strs_at = struct.unpack(order + '3I', data[8:20])
    pairs = []
    for i in range(count):
        n1, o1 = struct.unpack(order + '2I', data[ids_at + 8 * i:ids_at + 8 * i + 8])
        n2, o2 = struct.unpack(order + '2I', data[strs_at + 8 * i:strs_at + 8 * i + 8])
        msgid = data[o1:o1 + n1].decode('utf-8', 'replace')
        msgstr = data[o2:o2 + n2].decode('utf-8', 'replace')
        if not msgid:
            continue  # the header entry
        msgid = msgid.split('\x04')[-1]  # drop the message context
        pairs.append((msgid.split('\x00')[0], msgstr.split('\x00')))
    return pairs


def clean(text):
    return MNEMONIC.sub('', text)


def lines_of(text):
    return [ln.strip() for ln in clean(text).splitlines() if BANGLA.search(ln)]


class Output:
    def __init__(self):
        self.corpus = []
        self.pairs = []
        self.words = {}
        self.report = []


def take_catalogues(pkg, files, out):
    mos = [f for f in files if BN_LOCALE_MO.search(f)]
    segments = 0
    for path in mos:
        for msgid, forms in read_mo(path):
            for form in forms:
                ls = lines_of(form)
                out.corpus.extend(ls)
                segments += len(ls)
            first = clean(forms[0]).strip()
            if BANGLA.search(first) and '\n' not in first and '\n' not in msgid:
                out.pairs.append((msgid.strip(), first, pkg))
    if not mos:
        raise SourceError(f'the package "{pkg}" holds no Bangla message catalogue')
    return f'{len(mos)} catalogues, {segments} segments'


FTL_VALUE = re.compile(r'^\s*(?:[-.\w]+\s*=\s*)?(.*)$')
PROPERTIES_VALUE = re.compile(r'^\s*[^#!=:\s][^=:]*[=:]\s*(.*)$')
DTD_VALUE = re.compile(r'<!ENTITY\s+\S+\s+"([^"]*)"')


def take_langpack(pkg, files, out):
    packs = [f for f in files if f.endswith('.xpi')]
    if not packs:
        raise SourceError(f'the package "{pkg}" holds no language pack')
    segments = 0
    for path in packs:
        with zipfile.ZipFile(path) as z:
            for name in sorted(z.namelist()):
                if not name.endswith(('.ftl', '.properties', '.dtd')):
                    continue
                text = z.read(name).decode('utf-8', 'replace')
                if name.endswith('.dtd'):
                    values = DTD_VALUE.findall(text)
                else:
                    pat = FTL_VALUE if name.endswith('.ftl') else PROPERTIES_VALUE
                    values = [m.group(1) for ln in text.splitlines()
                              if not ln.lstrip().startswith('#') and (m := pat.match(ln))]
                for v in values:
                    ls = lines_of(v.replace('\\n', '\n'))
                    out.corpus.extend(ls)
                    segments += len(ls)
    return f'{len(packs)} language packs, {segments} segments'


def take_hunspell(pkg, files, out):
    dics = [f for f in files if re.search(r'/bn_BD\.dic$', f)]
    if not dics:
        raise SourceError(f'the package "{pkg}" holds no bn_BD.dic')
    words = set()
    with open(dics[0], encoding='utf-8') as f:
        next(f)  # the word count
        for ln in f:
            w = ln.strip().split('/')[0]
            if w:
                words.add(w)
    out.words['hunspell'] = words
    return f'{len(words)} words'


def take_aspell(pkg, files, out):
    cwls = [f for f in files if f.endswith('/bn.cwl.gz')]
    if not cwls:
        raise SourceError(f'the package "{pkg}" holds no bn.cwl.gz')
    packed = gzip.open(cwls[0]).read()
    text = run(['prezip-bin', '-d'], input=packed).decode('utf-8', 'replace')
    words = {w.strip() for w in text.splitlines() if w.strip()}
    out.words['aspell'] = words
    return f'{len(words)} words'


def take_tesseract(pkg, files, out, workdir):
    data = [f for f in files if f.endswith('/ben.traineddata')]
    if not data:
        raise SourceError(f'the package "{pkg}" holds no ben.traineddata')
    prefix = os.path.join(workdir, 'ben.')
    run(['combine_tessdata', '-u', data[0], prefix])
    listing = os.path.join(workdir, 'ben.words')
    run(['dawg2wordlist', prefix + 'lstm-unicharset', prefix + 'lstm-word-dawg', listing])
    with open(listing, encoding='utf-8') as f:
        words = {w.strip() for w in f if w.strip()}
    out.words['tesseract'] = words
    return f'{len(words)} words'


def cldr_names(root):
    """Gives {(kind, code): text} for the display names and cities of one locale file."""
    names = {}
    ldn = root.find('localeDisplayNames')
    if ldn is not None:
        for group, kind in (('languages', 'language'), ('territories', 'territory'),
                            ('scripts', 'script')):
            el = ldn.find(group)
            for item in (el if el is not None else []):
                if item.get('alt') is None and item.text:
                    names[(kind, item.get('type'))] = item.text.strip()
    for zone in root.iter('zone'):
        city = zone.find('exemplarCity')
        if city is not None and city.text and city.get('alt') is None:
            names[('city', zone.get('type'))] = city.text.strip()
    for cur in root.iter('currency'):
        dn = cur.find('displayName')
        if dn is not None and dn.text and dn.get('count') is None:
            names[('currency', cur.get('type'))] = dn.text.strip()
    return names


def cldr_annotations(root):
    notes = {}
    for a in root.iter('annotation'):
        if a.get('type') == 'tts' and a.text:
            notes[a.get('cp')] = a.text.strip()
    return notes


def take_cldr(pkg, files, out):
    def find(suffix):
        hits = [f for f in files if f.endswith(suffix)]
        if not hits:
            raise SourceError(f'the package "{pkg}" holds no {suffix}')
        return ET.parse(hits[0]).getroot()
    bn, en = cldr_names(find('/common/main/bn.xml')), cldr_names(find('/common/main/en.xml'))
    for (kind, code), text in sorted(bn.items()):
        out.corpus.extend(lines_of(text))
        english = en.get((kind, code))
        if english is None and kind == 'city':
            english = code.split('/')[-1].replace('_', ' ')
        if english:
            out.pairs.append((english, text, pkg))
    bn_notes = find('/common/annotations/bn.xml')
    for a in bn_notes.iter('annotation'):
        if a.text:
            for part in a.text.split('|'):
                out.corpus.extend(lines_of(part))
    en_notes = cldr_annotations(find('/common/annotations/en.xml'))
    for cp, text in sorted(cldr_annotations(bn_notes).items()):
        if cp in en_notes:
            out.pairs.append((en_notes[cp], text, pkg))
    return f'{len(bn)} names'


KINDS = {
    'catalogues': take_catalogues,
    'langpack': take_langpack,
    'hunspell': take_hunspell,
    'aspell': take_aspell,
    'tesseract': take_tesseract,
    'cldr': take_cldr,
}


def read_manifest(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for n, ln in enumerate(f, 1):
            ln = ln.rstrip('\n')
            if not ln or ln.startswith('#'):
                continue
            cols = ln.split('\t')
            if len(cols) != 3 or cols[1] not in KINDS:
                raise SourceError(f'{path} line {n}: expected "package<TAB>kind<TAB>licence" '
                                  f'with kind one of {", ".join(sorted(KINDS))}')
            rows.append(cols)
    return rows


def write_lines(path, lines):
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        for ln in lines:
            f.write(ln + '\n')


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('manifest')
    ap.add_argument('outdir')
    ap.add_argument('cache', help='the package cache, shared by build trees')
    args = ap.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    out = Output()
    try:
        rows = read_manifest(args.manifest)
        cache = PackageCache(args.cache)
        with tempfile.TemporaryDirectory(dir=args.outdir) as work:
            for pkg, kind, licence in rows:
                version, files = cache.package(pkg)
                if kind == 'tesseract':
                    what = take_tesseract(pkg, files, out, work)
                else:
                    what = KINDS[kind](pkg, files, out)
                out.report.append(f'{pkg}\t{version}\t{licence}\t{what}')
    except (SourceError, OSError, ET.ParseError, zipfile.BadZipFile) as e:
        print(f'extract: {e}', file=sys.stderr)
        return 1
    # A message that several catalogues share (a package's bn and bn_IN
    # catalogues, common button texts) says nothing new the second time.
    write_lines(os.path.join(args.outdir, 'corpus.txt'), dict.fromkeys(out.corpus))
    write_lines(os.path.join(args.outdir, 'pairs.tsv'),
                sorted({f'{e}\t{b}\t{p}' for e, b, p in out.pairs if '\t' not in e + b}))
    for name, words in out.words.items():
        write_lines(os.path.join(args.outdir, f'words-{name}.txt'), sorted(words))
    write_lines(os.path.join(args.outdir, 'sources.txt'), out.report)
    return 0


if __name__ == '__main__':
    sys.exit(main())
