// What the browser tests share: the page host on a seeded data folder, the
// fake site, and Debian's Chromium driven by playwright-core. Every process
// a test starts is ended when the test ends, whatever the outcome; the
// browser reaches nothing but the page host (and the maker's site, which is
// routed to the fake site): any other request is aborted and fails the test.
//
//   const host = await startPageHost(t, { seed: { 'settings.json': '{...}' }, args: ['--page', 'fonts'] });
//   const { page } = await openWindow(t, host);
//   await page.evaluate(() => kiv().then((m) => m.api.about()));
//
// Environment (set by CTest): KIV_PAGE_HOST, KIV_PAGE_DIST, KIV_FAKE_SITE,
// KIV_TEST_TMP, and KIV_CHROMIUM (else /usr/bin/chromium).
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, dirname, extname } from 'node:path';
import { createInterface } from 'node:readline';
import { readFile } from 'node:fs/promises';
import { inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

export const siteBase = process.env.KIV_SITE_BASE ?? 'https://kiv.quorlen.example';
export const chromiumPath = process.env.KIV_CHROMIUM ?? '/usr/bin/chromium';
const chromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];

function freshFolder(name) {
  const base = process.env.KIV_TEST_TMP ?? '/tmp';
  mkdirSync(base, { recursive: true });
  return mkdtempSync(join(base, `page-${name}-`));
}

// Retried: a browser may still be letting go of its profile's last files.
const removeFolder = (dir) => rmSync(dir, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });

// A fresh folder for the test, removed when it ends.
export function scratch(t, name = 'scratch') {
  const dir = freshFolder(name);
  t.after(() => removeFolder(dir));
  return dir;
}

// Starts a program with pipes; it is killed when the test ends.
function startProgram(t, argv, env) {
  const child = spawn(argv[0], argv.slice(1), { stdio: ['pipe', 'pipe', 'pipe'], env: { ...process.env, ...env } });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  t.after(async () => {
    child.stdin.end();
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await ended;
    clearTimeout(timer);
  });
  const lines = createInterface({ input: child.stdout });
  return { child, lines, ended, stderr: () => stderr };
}

function firstLine(program, what) {
  return new Promise((resolve, reject) => {
    program.lines.once('line', (line) => resolve(JSON.parse(line)));
    program.ended.then((code) => reject(new Error(`${what} ended (${code}) before it was ready: ${program.stderr()}`)));
  });
}

// The fake site (app/src/testing/fake_site) with a certificate made for it.
export async function startFakeSite(t) {
  const dir = scratch(t, 'site');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', join(dir, 'key.pem'), '-out', join(dir, 'cert.pem'), '-days', '2', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const program = startProgram(t, [process.execPath, process.env.KIV_FAKE_SITE, '--cert', join(dir, 'cert.pem'),
    '--key', join(dir, 'key.pem')]);
  const ports = await firstLine(program, 'the fake site');
  const http = `http://127.0.0.1:${ports.http}`;
  const control = async (path, body) => {
    const response = await fetch(http + path, body === undefined ? {} : { method: 'POST', body: JSON.stringify(body) });
    if (!response.ok) throw new Error(`fake site ${path}: ${response.status} ${await response.text()}`);
    return response.json();
  };
  return {
    http,
    https: `https://127.0.0.1:${ports.https}`,
    scenario: (s) => control('/__scenario', s),
    requests: async () => (await control('/__requests')).requests,
    reset: () => control('/__reset', {}),
    // Modes of the site's endpoint behaviours (app/src/testing/fake_site/endpoints.mjs).
    modes: (m) => control('/__modes', m),
  };
}

// The page host on a data folder. `seed` maps file names to their text, laid
// into the folder first; `args` is the window's own command line. The
// host's records (dialogs, opened addresses, themes, ...) collect in
// `records`; `send` gives it an instruction; `waitFor` waits for a record.
export async function startPageHost(t, { seed = {}, args = [], site = null } = {}) {
  // Removed only once the host has ended (the hooks run in the order they
  // were added), so it never writes into a folder being removed.
  const home = freshFolder('home');
  const folder = join(home, 'Kiv');
  mkdirSync(folder, { recursive: true });
  // Everything the host keeps outside its data folder (locks, the runtime
  // folder, the registry mirror's root) stays in the test's own folder.
  const runtime = join(home, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  for (const [name, text] of Object.entries(seed)) {
    mkdirSync(dirname(join(folder, name)), { recursive: true });
    writeFileSync(join(folder, name), text);
  }
  const argv = [process.env.KIV_PAGE_HOST, '--folder', folder, '--', ...args];
  const program = startProgram(t, argv, {
    KIV_SITE: site ? site.http : 'http://127.0.0.1:9',
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_DOWNLOAD_DIR: join(home, 'Downloads'),
    // Fonts the page installs, and fontconfig's cache of them.
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CACHE_HOME: join(home, '.cache'),
  });
  t.after(() => removeFolder(home));
  const first = await firstLine(program, 'kiv-page-host');
  const records = [];
  const waiters = [];
  program.lines.on('line', (line) => {
    const record = JSON.parse(line);
    records.push(record);
    for (const w of [...waiters]) if (w.test(record)) w.resolve(record);
  });
  return {
    origin: first.origin,
    launch: first.launch,
    pid: program.child.pid,
    folder,
    records,
    send: (instruction) => program.child.stdin.write(JSON.stringify(instruction) + '\n'),
    waitFor: (test) => {
      const seen = records.find(test);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve) => waiters.push({ test, resolve }));
    },
    ended: program.ended,
  };
}

// Debian's Chromium, headless, ended with the test. `extraArgs` go to the
// browser's command line as well.
// The browser's own caches and settings (its toolkit's among them) go to
// a folder of the test's, never the user's home.
const browserEnv = (home) => ({ ...process.env, XDG_CACHE_HOME: join(home, 'cache'), XDG_CONFIG_HOME: join(home, 'config') });

export async function startBrowser(t, extraArgs = []) {
  const home = freshFolder('browser-home');
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, env: browserEnv(home),
    args: [...chromiumArgs, ...extraArgs] }).catch((e) => {
    removeFolder(home);
    throw e;
  });
  t.after(async () => {
    await browser.close();
    removeFolder(home);
  });
  return browser;
}

// Routes a context: the host's own origin passes, the maker's site goes to
// the fake site, everything else is aborted and remembered in `strays`,
// which the test's end checks.
async function route(t, context, host, site) {
  // The page carries its JSON calls over a socket that the driver's routes
  // never see; a routed window has none, so its calls go by POST, where a
  // test can answer, hold or count them.
  await context.addInitScript(() => { delete window.WebSocket; });
  const strays = [];
  await context.route('**/*', async (r) => {
    const url = new URL(r.request().url());
    if (host && url.origin === host.origin) return r.continue();
    if (site && url.origin === siteBase) {
      // A frame that loads late may ask after the test has ended its site.
      const response = await r.fetch({ url: site.http + url.pathname + url.search }).catch(() => null);
      return response ? r.fulfill({ response }) : r.abort('connectionrefused');
    }
    // Without a fake site, the account corner's avatar frame gets an empty
    // page of its own here, so that every window can draw the corner.
    if (!site && url.origin === siteBase && url.pathname === '/kiv-avatar') {
      return r.fulfill({ contentType: 'text/html', body: '<!doctype html><title>avatar</title>' });
    }
    strays.push(url.href);
    return r.abort('blockedbyclient');
  });
  t.after(() => {
    if (strays.length) throw new Error(`requests that reach neither the bridge nor the site: ${strays.join(', ')}`);
  });
  return strays;
}

// A window on the page host: a fresh context of `browser` (or of a new one)
// at the window's size, the launch address opened, the page loaded.
// `profile` gives a persistent browser profile folder instead, which
// keeps local storage between windows.
// `beforeOpen(context)` runs after the routes are set and before the page
// opens (to hold back a request, say). `routed: false` leaves the routes
// out, for timing: every routed request makes a round trip through the
// driver.
export async function openWindow(t, host, { browser = null, site = null, profile = null, waitUntil = 'load', beforeOpen = null, routed = true } = {}) {
  let context;
  if (profile) {
    const home = freshFolder('browser-home');
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath, headless: true, args: chromiumArgs, viewport: { width: 1080, height: 720 },
      env: browserEnv(home),
    }).catch((e) => {
      removeFolder(home);
      throw e;
    });
    const persistent = context;
    t.after(async () => {
      await persistent.close();
      removeFolder(home);
    });
  } else {
    context = await (browser ?? (await startBrowser(t))).newContext({ viewport: { width: 1080, height: 720 } });
  }
  t.after(() => context.close());
  if (routed) await route(t, context, host, site);
  if (beforeOpen) await beforeOpen(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (host.session) {
    // The launch key opens the host once; a later window of the same host
    // (a browser started again on its profile) comes back with the session.
    await context.addCookies(host.session);
    await page.goto(host.origin + '/', { waitUntil });
  } else {
    await page.goto(host.launch, { waitUntil: 'commit' });
    await page.waitForURL(host.origin + '/', { waitUntil });
    host.session = await context.cookies(host.origin);
  }
  return { context, page, errors };
}

// Evaluated in the page: the page script's module, whose exports (api,
// callCommand, listen, ...) a test calls.
export const pageModule = () => import(document.querySelector('script[type=module]').src);

// Puts the page script's module on the page as `kiv`, for later
// `page.evaluate(() => kiv.app.tab)`; resolves once the shell has drawn
// its first page.
export async function exposeModule(page) {
  await page.evaluate(async () => {
    window.kiv = await import(document.querySelector('script[type=module]').src);
  });
  await page.waitForSelector('body[data-page]');
}

// A plain static server over the built page, as a designer would open it.
export async function serveStatic(t, root = process.env.KIV_PAGE_DIST) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png', '.woff2': 'font/woff2' };
  const server = createServer(async (req, res) => {
    const pathname = new URL(req.url, 'http://x').pathname;
    const path = pathname === '/' ? '/index.html' : pathname;
    try {
      const body = await readFile(join(root, path));
      res.writeHead(200, { 'Content-Type': types[extname(path)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return { origin: `http://127.0.0.1:${server.address().port}` };
}

// The pixels of a PNG screenshot (8-bit RGBA or RGB, any filter), decoded
// once: `at(x, y)` answers [r, g, b, a]. Enough to check colours without a
// picture library.
export function pngPixels(png) {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const colourType = png[25];
  const channels = colourType === 6 ? 4 : colourType === 2 ? 3 : 0;
  if (png[24] !== 8 || !channels) throw new Error('only 8-bit RGB and RGBA screenshots are read');
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'IDAT') chunks.push(png.subarray(at + 8, at + 8 + length));
    at += length + 12;
  }
  const data = inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const rows = [];
  let previous = Buffer.alloc(stride);
  for (let row = 0; row < height; row++) {
    const filter = data[row * (stride + 1)];
    const line = Buffer.from(data.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      };
      const add = [0, left, up, (left + up) >> 1, paeth()][filter];
      line[i] = (line[i] + add) & 0xff;
    }
    rows.push(line);
    previous = line;
  }
  const at = (x, y) => {
    const px = rows[y].subarray(x * channels, x * channels + channels);
    return [px[0], px[1], px[2], channels === 4 ? px[3] : 255];
  };
  return { width, height, at };
}

// The pixel at (x, y) of a PNG screenshot as [r, g, b, a].
export const pngPixel = (png, x, y) => pngPixels(png).at(x, y);

// The largest difference of one colour channel between two screenshots of
// the same size.
export function pngDifference(a, b) {
  const [p, q] = [pngPixels(a), pngPixels(b)];
  if (p.width !== q.width || p.height !== q.height) throw new Error('screenshots of different sizes');
  let most = 0;
  for (let y = 0; y < p.height; y++) {
    for (let x = 0; x < p.width; x++) {
      const [u, v] = [p.at(x, y), q.at(x, y)];
      for (let c = 0; c < 4; c++) most = Math.max(most, Math.abs(u[c] - v[c]));
    }
  }
  return most;
}

// Where screenshots go for a person to look at.
export function screenshotPath(name) {
  const dir = join(process.env.KIV_TEST_TMP ?? '/tmp', 'page-screenshots');
  mkdirSync(dir, { recursive: true });
  return join(dir, name);
}

// Screenshots of the window in both looks, `{name}-light.png` and
// `{name}-dark.png`, for a person to look at; the page is left light.
export async function screenshotThemes(page, name) {
  for (const theme of ['light', 'dark']) {
    await page.evaluate((th) => { document.documentElement.dataset.theme = th; }, theme);
    writeFileSync(screenshotPath(`${name}-${theme}.png`), await page.screenshot({ animations: 'disabled' }));
  }
  await page.evaluate(() => { document.documentElement.dataset.theme = 'light'; });
}

// Replaces what the bridge answers to one command, for every later call of
// it in `context`: `{ ok: value }` answers the value, `{ error: text }`
// fails with the text. The command itself never runs.
export async function answerAt(context, name, answer) {
  await context.route(commandPath(name), (r) => fulfil(r, answer));
}

const commandPath = (name) => new RegExp(`/ipc/${name}$`);
const fulfil = (r, answer) => ('error' in answer
  ? r.fulfill({ status: 400, contentType: 'text/plain; charset=utf-8', body: answer.error })
  : r.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer.ok) }));

// Answers a command's calls in turn from `answers` (each `{ ok }` or
// `{ error }`); the last one answers every call after it.
export async function answersInTurn(context, name, answers) {
  let next = 0;
  await context.route(commandPath(name), (r) => fulfil(r, answers[Math.min(next++, answers.length - 1)]));
}

// Holds every call of a command until the test answers it. `next()`
// resolves to the next held call, `{ answer({ ok } | { error }), pass(),
// args }`: `pass()` lets the call go on to the program.
export async function holdCommand(context, name) {
  const held = [];
  const waiting = [];
  await context.route(commandPath(name), (r) => {
    const call = {
      args: r.request().postDataJSON(),
      answer: (answer) => fulfil(r, answer),
      pass: () => r.fallback(),
      abort: () => r.abort('connectionclosed'),
    };
    if (waiting.length) waiting.shift()(call);
    else held.push(call);
  });
  return { next: () => (held.length ? Promise.resolve(held.shift()) : new Promise((resolve) => waiting.push(resolve))) };
}

// The names of the commands the page calls, in order, as they are sent.
export function commandLog(page) {
  const names = [];
  page.on('request', (r) => {
    const match = /\/ipc\/([^/?]+)$/.exec(new URL(r.url()).pathname);
    if (match) names.push(decodeURIComponent(match[1]));
  });
  return names;
}

// The fake site with nothing new to tell: no newer version, no
// announcement, and an avatar frame that draws nothing.
export async function quietSite(site) {
  await site.scenario({ path: '/kiv-keyboard/latest.json', status: 404, body: '{}' });
  await site.modes({ broadcasts: { mode: 'null' } });
  await site.scenario({ path: '/kiv-avatar', headers: { 'Content-Type': 'text/html' },
    body: '<!doctype html><title>avatar</title>' });
  return site;
}
