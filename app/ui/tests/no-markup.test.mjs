// Texts from the site (announcements, names, release notes) and from the
// user's own files are shown as text: nothing in the page parses a string
// as markup or runs one as code.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { test } from 'node:test';

const src = new URL('../src/', import.meta.url).pathname;
const files = (dir) => readdirSync(dir).flatMap((name) => {
  const path = join(dir, name);
  return statSync(path).isDirectory() ? files(path) : path.endsWith('.js') ? [path] : [];
});

test('the page script never builds nodes from markup or runs strings', () => {
  const forbidden = /\b(innerHTML|outerHTML|insertAdjacentHTML|document\.write(ln)?|eval|createContextualFragment|DOMParser)\b|new\s+Function\b|srcdoc/;
  const found = [];
  for (const file of files(src)) {
    readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
      if (forbidden.test(line)) found.push(`${relative(src, file)}:${i + 1}: ${line.trim()}`);
    });
  }
  assert.ok(files(src).length > 10, 'the page script was found');
  assert.deepEqual(found, []);
});
