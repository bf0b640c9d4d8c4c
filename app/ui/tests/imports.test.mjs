// No module of the page imports itself through others: a circle of static
// imports lets a module run before one it needs has finished loading.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { test } from 'node:test';

const src = new URL('../src/', import.meta.url).pathname;
const files = (dir) => readdirSync(dir).flatMap((name) => {
  const path = join(dir, name);
  return statSync(path).isDirectory() ? files(path) : path.endsWith('.js') ? [path] : [];
});

// Module (relative to src) -> the page modules it imports or re-exports
// statically; bundler names (`kiv:...`), packages and styles are not modules
// of the page.
function importGraph() {
  const graph = {};
  const statement = /^\s*(?:import|export)\b[^'"]*?(?:\bfrom\s*)?['"](\.{1,2}\/[^'"]+\.js)['"]/gm;
  for (const file of files(src)) {
    const text = readFileSync(file, 'utf8');
    graph[relative(src, file)] = [...text.matchAll(statement)].map((m) => relative(src, resolve(dirname(file), m[1])));
  }
  return graph;
}

// Every circle, as the modules along it with the first repeated at the end.
export function circles(graph) {
  const found = [];
  const state = new Map();
  const visit = (module, path) => {
    state.set(module, 'open');
    for (const next of graph[module] ?? []) {
      if (state.get(next) === 'open') found.push([...path.slice(path.indexOf(next)), next]);
      else if (!state.has(next)) visit(next, [...path, next]);
    }
    state.set(module, 'done');
  };
  for (const module of Object.keys(graph).sort()) if (!state.has(module)) visit(module, [module]);
  return found;
}

test('the page has no import circle', () => {
  const graph = importGraph();
  assert.ok(graph['index.js'].includes('shell/app.js'), 'the imports were read');
  assert.deepEqual(circles(graph), []);
});

test('a circle is found and told along its modules', () => {
  const graph = { 'a.js': ['b.js'], 'b.js': ['c.js', 'd.js'], 'c.js': ['a.js'], 'd.js': [] };
  assert.deepEqual(circles(graph), [['a.js', 'b.js', 'c.js', 'a.js']]);
});
