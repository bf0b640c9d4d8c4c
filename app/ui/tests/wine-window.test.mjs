// The Windows companion window under wine, end to end: the Windows kiv.exe
// serves its bridge on loopback (wine's Winsock is the host's), its
// browser is kiv-browser-stand-in.exe (KIV_BROWSER), which records how it
// was started and hands over the forwarding page, and Debian's Chromium
// opens the bridge as Edge would. Run by the cross build's tests, alone
// (the data folder and the single-instance mutex are the prefix's).
//
// Environment (set by CTest): KIV_WINE_RUN (cmake/wine/run.sh), KIV_EXE,
// KIV_STAND_IN, WINEPREFIX, KIV_FAKE_SITE, KIV_CHROMIUM, KIV_TEST_TMP.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { exposeModule, openWindow, quietSite, screenshotPath, startBrowser, startFakeSite } from './harness.mjs';
import { stats } from './seed.mjs';

const windowsPath = (unix) => 'Z:' + unix.replaceAll('/', '\\');
const prefix = process.env.WINEPREFIX;
// Wine names the prefix's user after the Unix one.
const dataFolder = join(prefix, 'drive_c', 'users', userInfo().username, 'AppData', 'Roaming', 'Kiv');
const shippedFamilies = ['Noto Sans Bengali', 'Hind Siliguri', 'Tiro Bangla', 'Baloo Da 2'];

// kiv.exe under wine, ended with the test whatever the outcome.
function startKiv(t, args, env) {
  const child = spawn(process.env.KIV_WINE_RUN, [process.env.KIV_EXE, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...env },
  });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  // Wine's helper programs that a start brings up (its desktop, its
  // services) may keep the output open after kiv.exe has gone; its end is
  // its exit.
  const ended = new Promise((resolve) => child.on('exit', (code, signal) => {
    child.stdout.destroy();
    child.stderr.destroy();
    resolve(code ?? signal);
  }));
  t.after(async () => {
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    await ended;
    clearTimeout(timer);
  });
  return { child, ended, output: () => output };
}

// Waits for a line of the stand-in's record that passes `test`.
async function recorded(folder, test, what, kiv) {
  const file = join(folder, 'stand-in.jsonl');
  for (let i = 0; i < 600; i++) {
    if (existsSync(file)) {
      const lines = readFileSync(file, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
      const found = lines.find(test);
      if (found) return found;
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the stand-in never recorded ${what}; kiv said: ${kiv.output()}`);
}

// One raw request to the bridge, with the headers given as they are.
function raw(origin, { method = 'GET', path = '/', headers = {}, body = '' }) {
  const url = new URL(origin);
  return new Promise((resolve, reject) => {
    const req = request({ host: url.hostname, port: url.port, method, path, headers, setHost: false }, (res) => {
      let text = '';
      res.on('data', (d) => (text += d));
      res.on('end', () => resolve({ status: res.statusCode, text }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

test('kiv.exe shows its page through Edge\'s command line, and the page works', async (t) => {
  const site = await quietSite(await startFakeSite(t));
  // The stand-in's folder. The stand-in goes whatever the outcome (the
  // person closes the window), and with it kiv.exe, before the folder goes.
  const record = mkdtempSync(join(process.env.KIV_TEST_TMP ?? '/tmp', 'wine-stand-in-'));
  t.after(async () => {
    writeFileSync(join(record, 'close'), '');
    const file = join(record, 'stand-in.jsonl');
    for (let i = 0; i < 100 && existsSync(file) && !readFileSync(file, 'utf8').includes('"closed"'); i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    rmSync(record, { recursive: true, force: true });
  });
  // The prefix's own data folder, seeded: the dark theme, three days of
  // typing, and the shipped fonts removed, so that nothing is installed
  // into the prefix's fonts.
  rmSync(dataFolder, { recursive: true, force: true });
  mkdirSync(dataFolder, { recursive: true });
  t.after(() => rmSync(dataFolder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }));
  writeFileSync(join(dataFolder, 'settings.json'), JSON.stringify({ appTheme: 'dark' }));
  writeFileSync(join(dataFolder, 'stats.json'), stats(3, { today: 120 }));
  writeFileSync(join(dataFolder, 'fonts.json'), JSON.stringify({ installedByKiv: [], removedByUser: shippedFamilies }));
  const env = {
    KIV_BROWSER: windowsPath(process.env.KIV_STAND_IN),
    KIV_STAND_IN_RECORD: windowsPath(record),
    KIV_SITE: site.http,
    KIV_SHELL: '',
  };
  // As the text service starts it.
  const kiv = startKiv(t, ['--page', 'dictation'], env);
  const started = await recorded(record, (r) => r.argv, 'its start', kiv);

  // Edge's command line: app mode on the data folder's profile, the
  // window's size and place, and no key on it.
  const args = started.argv.slice(1);
  const app = args.find((a) => a.startsWith('--app='));
  assert.match(app, /^--app=file:\/\/\/C:\/users\/[^/]+\/Temp\/Kiv\/kiv-window-\d+\.html$/);
  assert.ok(args.includes('--window-size=1080,720'), args.join(' '));
  assert.ok(args.some((a) => /^--window-position=-?\d+,-?\d+$/.test(a)), args.join(' '));
  assert.ok(args.includes(`--user-data-dir=C:\\users\\${userInfo().username}\\AppData\\Roaming\\Kiv\\browser-profile`));
  assert.ok(args.includes('--no-first-run'));
  assert.ok(!started.argv.join(' ').includes('key='), 'the launch key stays off the command line');
  // The forwarding page, painted dark before anything else.
  assert.match(started.page, /^<!doctype html><html style="background:#202020;color-scheme:dark">/);
  const launch = started.page.match(/url=(http:\/\/127\.0\.0\.1:\d+\/__launch\?key=[A-Za-z0-9_-]+)"/)[1];
  const host = { origin: new URL(launch).origin, launch };

  // Before the launch, the bridge lets nobody in.
  assert.equal((await raw(host.origin, { headers: { Host: new URL(launch).host } })).status, 403);

  const { context, page, errors } = await openWindow(t, host, { site });
  await exposeModule(page);
  // The entry page came in the stored theme, and the text service's page
  // ("dictation" shows Home) drew with the folder's data.
  await page.waitForSelector('body[data-page=home] .stat-value');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'dark');
  writeFileSync(screenshotPath('wine-window-home.png'), await page.screenshot());
  const statCard = await page.$$eval('.stat', (nodes) => nodes.map((n) => n.textContent));
  assert.ok(statCard.includes('120today'), statCard.join(' | '));
  assert.ok(statCard.includes('3day streak'), statCard.join(' | '));

  // Calls through the Windows dispatcher, a save into the prefix's folder,
  // and a shell operation the page may not use.
  const result = await page.evaluate(async () => {
    const m = kiv;
    const settings = await m.api.settings();
    const saved = await m.api.saveSettings({ ...settings, appTheme: 'light', historyRetentionDays: 30 });
    return {
      options: await m.api.launchOptions(),
      theme: settings.appTheme,
      saved: { appTheme: saved.appTheme, days: saved.historyRetentionDays },
      again: (await m.api.settings()).historyRetentionDays,
      about: await m.api.about(),
      refused: await window.__KIV_INTERNALS__.shell('window.close', {}).catch(String),
    };
  });
  assert.deepEqual(result.options, { page: 'dictation', tab: null, share: null, text: null });
  assert.equal(result.theme, 'dark');
  assert.deepEqual(result.saved, { appTheme: 'light', days: 30 });
  assert.equal(result.again, 30);
  assert.equal(result.about.platform, 'windows');
  assert.equal(result.about.userDir, `C:\\users\\${userInfo().username}\\AppData\\Roaming\\Kiv`);
  assert.match(result.refused, /doesn't allow window\.close/);
  const stored = JSON.parse(readFileSync(join(dataFolder, 'settings.json'), 'utf8'));
  assert.equal(stored.appTheme, 'light');
  assert.equal(stored.historyRetentionDays, 30);
  // The forwarding page went once the key was spent.
  const forwarding = app.slice(app.lastIndexOf('/') + 1);
  assert.ok(!readdirSync(join(prefix, 'drive_c', 'users', userInfo().username, 'Temp', 'Kiv')).includes(forwarding));

  // A request without the cookie, with another Host or from another Origin
  // is refused; the page's own gets through.
  const [session] = await context.cookies(host.origin);
  const cookie = `${session.name}=${session.value}`;
  const call = (headers) => raw(host.origin, { method: 'POST', path: '/ipc/get_settings', body: '{}', headers: {
    Host: new URL(host.origin).host, Origin: host.origin, 'Content-Type': 'application/json', Cookie: cookie, ...headers,
  } });
  assert.equal((await call({})).status, 200);
  assert.equal((await call({ Cookie: 'other=1' })).status, 403);
  assert.equal((await call({ Host: `localhost:${new URL(host.origin).port}` })).status, 403);
  assert.equal((await call({ Origin: 'https://elsewhere.example' })).status, 403);

  // An unrouted window's calls go over the call socket of wine's Winsock;
  // its browser resolves no host, so the avatar frame reaches nothing.
  const unrouted = await startBrowser(t, ['--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1']);
  const socketWindow = await openWindow(t, host, { browser: unrouted, routed: false });
  const posted = [];
  socketWindow.page.on('request', (r) => r.url().includes('/ipc/') && posted.push(r.url()));
  const overSocket = await socketWindow.page.evaluate(async () => {
    const { api, callCommand } = await import(document.querySelector('script[type=module]').src);
    const [about, settings] = await Promise.all([api.about(), api.settings()]);
    return { platform: about.platform, days: settings.historyRetentionDays, unknown: await callCommand('nope').catch(String) };
  });
  assert.deepEqual(overSocket, { platform: 'windows', days: 30, unknown: 'command `nope` not found' });
  assert.deepEqual(posted, []);

  // A second start hands its command line to the first, which raises its
  // window and navigates the page.
  const raises = () => readFileSync(join(record, 'stand-in.jsonl'), 'utf8').split('\n').filter((l) => l.includes('"raised"')).length;
  const before = raises();
  const second = startKiv(t, ['--page', 'fonts'], env);
  assert.equal(await second.ended, 0, second.output());
  await page.waitForSelector('body[data-page=fonts]');
  assert.ok(raises() > before, 'the browser window came forward');

  // Closing the browser window ends the window role.
  writeFileSync(join(record, 'close'), '');
  assert.equal(await kiv.ended, 0, kiv.output());
  assert.deepEqual(errors, []);
});
