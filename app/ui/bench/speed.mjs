// The window's speed, measured by hand against kiv-page-host in headless
// Chromium (never a test): the first paint of the page over 200 loads, Home
// drawn with its data over 100 loads, the round trip of a page command over
// 2,000 calls, the largest font the page carries over 200 fetches, and a
// sidebar click to each screen drawn with its data on a seeded folder
// (Insights also over 100,000 history entries). Prints p50, p99 and the
// worst of each.
//
//   node app/ui/bench/speed.mjs [--build build/release]
//
// The first contentful paint needs something on the page to paint; while the
// page draws nothing of its own, the first paint of the window's colour is
// given in its place.
import { readdirSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

const { values } = parseArgs({ options: { build: { type: 'string', default: 'build/release' } } });
const build = resolve(values.build);
process.env.KIV_PAGE_HOST ??= join(build, 'app/src/programs/kiv-page-host');
process.env.KIV_PAGE_DIST ??= join(build, 'app/src/window/page');
process.env.KIV_TEST_TMP ??= join(build, 'test-tmp');
const { openWindow, startBrowser, startPageHost } = await import('../tests/harness.mjs');

// What the harness ends when a test ends, ended here when the run does.
const cleanups = [];
const run = { after: (fn) => cleanups.push(fn) };

function report(name, samples, limit) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  const p99 = at(0.99);
  console.log(`${name.padEnd(34)} n=${String(sorted.length).padStart(5)}  p50 ${at(0.5).toFixed(2).padStart(7)} ms` +
    `  p99 ${p99.toFixed(2).padStart(7)} ms  worst ${sorted.at(-1).toFixed(2).padStart(7)} ms` +
    `  (target p99 < ${limit} ms${p99 < limit ? '' : ', MISSED'})`);
}

function largestFont(dist) {
  let best = null;
  for (const folder of ['fonts', 'ui-fonts']) {
    for (const name of readdirSync(join(dist, 'bundled', folder))) {
      const size = statSync(join(dist, 'bundled', folder, name)).size;
      if (!best || size > best.size) best = { path: `/bundled/${folder}/${name}`, size };
    }
  }
  return best;
}

// In the page: clicks a sidebar entry and resolves, in milliseconds, once
// the page is shown with its data (`ready` found in it) and painted.
const clickToDrawn = ([title, id, ready]) => new Promise((resolve) => {
  const entry = [...document.querySelectorAll('.nav-item')].find((n) => n.textContent.trim() === title);
  const start = performance.now();
  const done = () => document.body.dataset.page === id && document.querySelector(`.scroll ${ready}`);
  const finish = () => requestAnimationFrame(() => resolve(performance.now() - start));
  const watch = new MutationObserver(() => {
    if (done()) {
      watch.disconnect();
      finish();
    }
  });
  watch.observe(document.body, { subtree: true, childList: true, attributes: true });
  entry.click();
});

const screens = [
  ['History', 'history', '.history-row'], ['Insights', 'insights', '.calendar-cell'], ['Keyboard', 'keyboard', '.mode-card'],
  ['Layouts', 'layouts', '.keycap'], ['Appearance', 'appearance', '.style-card'], ['Bangla fonts', 'fonts', '.section'],
  ['Dictionary', 'dictionary', '.word-row'], ['Spell checker', 'spell', '.spell-editor'],
  ['Bijoy converter', 'converter', '.text-box'], ['Typing guide', 'guide', '.key-chip'], ['Check my PC', 'checkup', '.checkup-actions'],
  ['About Kiv', 'about', '.about-head'],
];

// Every screen on the seeded folder (10,000 history entries, 400 days of
// counts), then Insights over 100,000 history entries.
async function screenSwitches(browser) {
  const { historyDatabase, seedFolder } = await import('../tests/seed.mjs');
  const seeded = await startPageHost(run, { seed: seedFolder() });
  const { page } = await openWindow(run, seeded, { browser, routed: false });
  await page.waitForSelector('body[data-page=home]');
  for (const screen of screens) {
    const samples = [];
    for (let i = 0; i < 60; i++) {
      // From another page each time, so the entry is a real switch.
      await page.evaluate(clickToDrawn, screen[1] === 'about' ? ['Home', 'home', '.stat-value'] : ['About Kiv', 'about', '.about-head']);
      const ms = await page.evaluate(clickToDrawn, screen);
      if (i >= 10) samples.push(ms);
    }
    report(`sidebar to ${screen[1]} drawn`, samples, 150);
  }
  const big = await startPageHost(run, { seed: seedFolder({ 'history.sqlite': historyDatabase(100000) }) });
  const window = await openWindow(run, big, { browser, routed: false });
  await window.page.waitForSelector('body[data-page=home]');
  const samples = [];
  for (let i = 0; i < 25; i++) {
    await window.page.evaluate(clickToDrawn, ['About Kiv', 'about', '.about-head']);
    const ms = await window.page.evaluate(clickToDrawn, screens[1]);
    if (i >= 5) samples.push(ms);
  }
  report('insights, 100,000 entries', samples, 500);
}

try {
  const host = await startPageHost(run);
  // No route at all: with one route, even for another site, the driver
  // holds every request of the page until it lets it go (playwright pauses
  // them all and matches them itself), a millisecond or more on each round
  // trip that the window never pays. The browser resolves no host instead,
  // so nothing leaves the machine: the account corner's avatar frame, the
  // one thing the page asks of the maker's site, fails at once.
  const browser = await startBrowser(run, ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1']);
  const { context, page } = await openWindow(run, host, { browser, routed: false });

  const paints = [];
  let contentful = true;
  for (let i = 0; i < 200; i++) {
    await page.goto(host.origin + '/', { waitUntil: 'load' });
    const entry = await page.evaluate(() => new Promise((resolve) => {
      const pick = () => {
        const all = performance.getEntriesByType('paint');
        return all.find((e) => e.name === 'first-contentful-paint') ?? all.find((e) => e.name === 'first-paint');
      };
      const seen = pick();
      if (seen) return resolve({ name: seen.name, startTime: seen.startTime });
      new PerformanceObserver(() => {
        const e = pick();
        if (e) resolve({ name: e.name, startTime: e.startTime });
      }).observe({ type: 'paint', buffered: true });
    }));
    if (entry.name !== 'first-contentful-paint') contentful = false;
    paints.push(entry.startTime);
  }
  report(contentful ? 'first contentful paint' : 'first paint (nothing contentful yet)', paints, 300);

  // From the start of the navigation (the page's time origin) to Home shown
  // with its data: the body names the page and the stat card holds numbers.
  await page.addInitScript(() => {
    const drawn = () => document.body?.dataset.page === 'home' && document.querySelector('.stat-card .stat-value');
    new MutationObserver((_, observer) => {
      if (!drawn()) return;
      window.__homeDrawn = performance.now();
      observer.disconnect();
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  const homes = [];
  for (let i = 0; i < 100; i++) {
    await page.goto(host.origin + '/', { waitUntil: 'commit' });
    await page.waitForFunction(() => window.__homeDrawn !== undefined, null, { polling: 50 });
    homes.push(await page.evaluate(() => window.__homeDrawn));
  }
  report('Home drawn with its data', homes, 600);

  const trips = await page.evaluate(async () => {
    const { callCommand } = await import(document.querySelector('script[type=module]').src);
    const out = [];
    for (let i = 0; i < 2000; i++) {
      const start = performance.now();
      await callCommand('about').catch(() => {});
      out.push(performance.now() - start);
    }
    return out;
  });
  report('about round trip', trips, 3);

  // The same calls by POST (the path of the page's raw-body calls) from a
  // plain keep-alive client: the bridge and the dispatcher without the
  // browser. The page's own calls above go over its call socket.
  const cookie = (await context.cookies(host.origin)).map((c) => `${c.name}=${c.value}`).join('; ');
  const direct = [];
  for (let i = 0; i < 2000; i++) {
    const start = performance.now();
    const response = await fetch(host.origin + '/ipc/about', { method: 'POST', body: '{}', headers: { Cookie: cookie, Origin: host.origin, 'Content-Type': 'application/json' } });
    await response.text();
    direct.push(performance.now() - start);
  }
  report('about round trip, bridge only', direct, 3);

  const font = largestFont(process.env.KIV_PAGE_DIST);
  const fetches = await page.evaluate(async (path) => {
    const out = [];
    for (let i = 0; i < 200; i++) {
      const start = performance.now();
      const bytes = await (await fetch(path, { cache: 'no-store' })).arrayBuffer();
      if (bytes.byteLength === 0) throw new Error('empty font');
      out.push(performance.now() - start);
    }
    return out;
  }, font.path);
  report(`largest font (${font.path.split('/').pop()}, ${font.size} B)`, fetches, 20);

  await screenSwitches(browser);
} finally {
  for (const fn of cleanups.reverse()) await fn();
}
