#!/usr/bin/env python3
"""Tests extract.py's package cache on a package it builds itself: found
in the cache (never downloaded, never installed), unpacked once, its
absolute links kept inside its tree, the same outputs on every run."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

EXTRACT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'extract.py')
PACKAGE = 'kiv-test-catalogues'
DEB_NAME = PACKAGE + '_1%3a2.0-1_all.deb'
MESSAGES = [('Open', 'খুলুন'), ('Save the file', 'ফাইলটি সংরক্ষণ করুন')]


def mo_bytes(pairs):
    """A little-endian gettext catalogue of (msgid, msgstr) pairs."""
    n = len(pairs)
    table_at = 28
    strings_at = table_at + 16 * n
    out = struct.pack('<7I', 0x950412de, 0, n, table_at, table_at + 8 * n, 0, 0)
    originals, translations, text = b'', b'', b''
    for m, _ in pairs:
        originals += struct.pack('<2I', len(m.encode()), strings_at + len(text))
        text += m.encode() + b'\0'
    for _, t in pairs:
        translations += struct.pack('<2I', len(t.encode()), strings_at + len(text))
        text += t.encode() + b'\0'
    return out + originals + translations + text


def build_deb(folder, out_path, version='1:2.0-1'):
    root = os.path.join(folder, 'root')
    os.makedirs(os.path.join(root, 'DEBIAN'))
    with open(os.path.join(root, 'DEBIAN', 'control'), 'w') as f:
        f.write(f'Package: {PACKAGE}\nVersion: {version}\nArchitecture: all\n'
                'Maintainer: Kiv <kiv@example.invalid>\nDescription: test catalogues\n')
    bn = os.path.join(root, 'usr/share/locale/bn/LC_MESSAGES')
    os.makedirs(bn)
    with open(os.path.join(bn, 'app.mo'), 'wb') as f:
        f.write(mo_bytes(MESSAGES))
    # An absolute link, as packages ship them: it must not lead out of the
    # cache into the machine's own /usr.
    bn_in = os.path.join(root, 'usr/share/locale/bn_IN/LC_MESSAGES')
    os.makedirs(bn_in)
    os.symlink('/usr/share/locale/bn/LC_MESSAGES/app.mo', os.path.join(bn_in, 'app.mo'))
    subprocess.run(['dpkg-deb', '--root-owner-group', '--build', root, out_path], check=True,
                   capture_output=True)


class ExtractFromTheCache(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.cache = os.path.join(self.dir.name, 'cache')
        os.makedirs(os.path.join(self.cache, 'debs'))
        build_deb(os.path.join(self.dir.name, 'pkg'), os.path.join(self.cache, 'debs', DEB_NAME))
        self.manifest = os.path.join(self.dir.name, 'sources.tsv')
        with open(self.manifest, 'w') as f:
            f.write(f'# test\n{PACKAGE}\tcatalogues\tMIT\n')

    def tearDown(self):
        self.dir.cleanup()

    def extract(self, out):
        return subprocess.run([sys.executable, EXTRACT, self.manifest, out, self.cache],
                              capture_output=True, text=True)

    def read(self, out, name):
        with open(os.path.join(out, name), 'rb') as f:
            return f.read()

    def test_reads_the_unpacked_package_the_same_way_every_time(self):
        first = os.path.join(self.dir.name, 'out1')
        run = self.extract(first)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.read(first, 'sources.txt').decode(),
                         f'{PACKAGE}\t1:2.0-1\tMIT\t2 catalogues, 4 segments\n')
        self.assertEqual(self.read(first, 'corpus.txt').decode(), 'খুলুন\nফাইলটি সংরক্ষণ করুন\n')
        self.assertIn(f'Open\tখুলুন\t{PACKAGE}\n', self.read(first, 'pairs.tsv').decode())
        tree = os.path.join(self.cache, 'unpacked', DEB_NAME[:-4])
        link = os.path.join(tree, 'usr/share/locale/bn_IN/LC_MESSAGES/app.mo')
        self.assertFalse(os.path.isabs(os.readlink(link)))
        self.assertTrue(os.path.realpath(link).startswith(os.path.realpath(tree) + os.sep))

        second = os.path.join(self.dir.name, 'out2')
        run = self.extract(second)
        self.assertEqual(run.returncode, 0, run.stderr)
        for name in ('corpus.txt', 'pairs.tsv', 'sources.txt'):
            self.assertEqual(self.read(first, name), self.read(second, name), name)

    def test_two_versions_in_the_cache_stop_the_build(self):
        build_deb(os.path.join(self.dir.name, 'pkg2'),
                  os.path.join(self.cache, 'debs', PACKAGE + '_1%3a2.1-1_all.deb'), '1:2.1-1')
        run = self.extract(os.path.join(self.dir.name, 'out'))
        self.assertEqual(run.returncode, 1)
        self.assertIn(f'holds 2 versions of "{PACKAGE}"', run.stderr)


if __name__ == '__main__':
    unittest.main()
