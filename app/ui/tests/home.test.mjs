// Home: the greeting, the four getting-started steps and their done rules,
// "Turn on", the stat card, and the whole window as a person sees it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  answerAt, answersInTurn, commandLog, exposeModule, openWindow, screenshotThemes, startPageHost,
} from './harness.mjs';

const steps = (page) => page.$$eval('.home-main .row-group > .setting-row', (rows) => rows.map((r) => ({
  title: r.querySelector('.setting-title').textContent,
  done: r.querySelector('.step-check').classList.contains('done'),
  controls: [...r.querySelectorAll('.setting-control .pill')].map((p) => p.textContent),
})));
const stats = (page) => page.$$eval('.stat', (nodes) => nodes.map((n) => n.textContent));

async function openHome(t, { summary, enabled = { ok: false }, seed = {} }) {
  const host = await startPageHost(t, { seed });
  let log;
  const { page, errors } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      log = commandLog(context);
      await answerAt(context, 'summary', { ok: summary });
      if (Array.isArray(enabled)) await answersInTurn(context, 'keyboard_enabled', enabled);
      else await answerAt(context, 'keyboard_enabled', enabled);
    },
  });
  await exposeModule(page);
  await page.waitForSelector('body[data-page=home] .stat-value');
  return { host, page, errors, log };
}

test('the steps tick themselves off: 49 words leave step 4 open, 50 close it', async (t) => {
  const { page, errors } = await openHome(t, { summary: { total: 49, today: 3, streak: 2 } });
  assert.equal(await page.textContent('.page-title'), 'Welcome to Kiv');
  assert.deepEqual(await steps(page), [
    { title: 'Sign in with Quorlen', done: false, controls: ['Sign in'] },
    { title: 'Turn on Kiv', done: false, controls: ['Turn on'] },
    { title: 'Switch to Kiv in any app', done: true, controls: [] },
    { title: 'Type the way it sounds', done: false, controls: ['Open guide'] },
  ]);
  assert.equal(await page.textContent('.home-main .row-group > .setting-row:nth-child(2) .setting-detail'),
    'Adds Kiv to your keyboards in Windows Settings → Language & region.');
  assert.equal(await page.textContent('.home-main .row-group > .setting-row:nth-child(4) .setting-detail'),
    'ami banglay gan gai  →  আমি বাংলায় গান গাই');
  assert.deepEqual(await stats(page), ['49total words', '3today', '2day streak']);
  assert.equal(await page.textContent('.stat-fonts-text'), 'Kiv installs free Bangla fonts for every app on your PC.');

  await page.route(/\/ipc\/summary$/, (r) => r.fulfill({ contentType: 'application/json', body: '{"total":50,"today":4,"streak":2}' }));
  await page.evaluate(() => kiv.app.rerender());
  await page.waitForSelector('.stat-value:has-text("50")');
  assert.deepEqual((await steps(page))[3], { title: 'Type the way it sounds', done: true, controls: ['Open guide'] });

  await page.click('.pill:has-text("Open guide")');
  await page.waitForSelector('body[data-page=guide]');
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.pill:has-text("See Bangla fonts")');
  await page.waitForSelector('body[data-page=fonts]');
  assert.deepEqual(errors, []);
});

test('a signed-in user is greeted by the first word of the name; large counts are short', async (t) => {
  const profile = { name: 'Nusrat Jahan Chowdhury', email: 'n@example.com', image: null, avatar: null };
  const { page, errors } = await openHome(t, {
    summary: { total: 12345, today: 0, streak: 0 },
    enabled: { ok: null },
    seed: { 'account-token': 'known-token', 'account.json': JSON.stringify(profile) },
  });
  assert.equal(await page.textContent('.page-title'), 'Welcome back, Nusrat');
  // No boolean from keyboard_enabled: words typed mean the keyboard is on.
  assert.deepEqual((await steps(page)).map((s) => [s.done, s.controls]),
    [[true, []], [true, []], [true, []], [true, ['Open guide']]]);
  assert.deepEqual(await stats(page), ['12Ktotal words', '0today', '0day streak']);
  assert.equal(await page.textContent('.promo-count'), '12,345 words typed');
  await screenshotThemes(page, 'home-signed-in');
  assert.deepEqual(errors, []);
});

test('"Turn on" opens the settings, then lands on Check my PC or redraws with the step done', async (t) => {
  const { page, errors, log } = await openHome(t, { summary: { total: 0, today: 0, streak: 0 } });
  assert.equal(await page.textContent('.promo-count'), '0 words typed');
  assert.deepEqual((await steps(page)).map((s) => s.done), [false, false, false, false]);
  await screenshotThemes(page, 'home-new-user');
  await page.click('.pill:has-text("Turn on")');
  await page.waitForSelector('body[data-page=checkup]');
  assert.ok(log.includes('open_keyboard_settings'));

  // Once the keyboard is in the list, "Turn on" just redraws Home.
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.route(/\/ipc\/keyboard_enabled$/, (r) => r.fulfill({ contentType: 'application/json', body: 'true' }));
  await page.click('.pill:has-text("Turn on")');
  await page.waitForFunction(() => document.querySelectorAll('.step-check.done').length === 1);
  assert.equal(await page.$('.pill:has-text("Turn on")'), null);
  assert.equal(await page.evaluate(() => document.body.dataset.page), 'home');

  // A failed open does nothing further.
  await page.unroute(/\/ipc\/keyboard_enabled$/);
  await page.route(/\/ipc\/open_keyboard_settings$/, (r) => r.fulfill({ status: 400, body: 'Couldn’t open Settings.' }));
  await page.evaluate(() => kiv.app.rerender());
  await page.waitForSelector('.pill:has-text("Turn on")');
  const before = log.length;
  const refused = page.waitForResponse(/\/ipc\/open_keyboard_settings$/);
  await page.click('.pill:has-text("Turn on")');
  await refused;
  // One more round trip lets the page act on the refusal, if it would.
  await page.evaluate(() => kiv.api.about());
  assert.deepEqual(log.slice(before).filter((name) => name !== 'about'), ['open_keyboard_settings']);
  assert.equal(await page.evaluate(() => document.body.dataset.page), 'home');
  assert.deepEqual(errors, []);
});

test('a failed read fails the build and keeps the page shown before', async (t) => {
  const { page } = await openHome(t, { summary: { total: 5, today: 1, streak: 1 } });
  await page.click('.nav-item:has-text("History")');
  await page.waitForSelector('body[data-page=history]');
  await page.route(/\/ipc\/history_count$/, (r) => r.fulfill({ status: 400, body: 'The history is locked.' }));
  assert.equal(await page.evaluate(() => kiv.app.go('home')), false);
  assert.equal(await page.evaluate(() => document.body.dataset.page), 'history');
});

test('the page draws in its own faces and tokens; text is selectable only where offered', async (t) => {
  const { page } = await openHome(t, { summary: { total: 3, today: 3, streak: 1 } });
  const seen = await page.evaluate(async () => {
    await document.fonts.ready;
    const token = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
    const look = () => ({
      window: token('--window'), blue: token('--blue'), yellow: token('--yellow'), strong: token('--strong'),
      accent: [getComputedStyle(document.querySelector('.pill-accent')).backgroundColor,
        getComputedStyle(document.querySelector('.pill-accent')).color],
    });
    const light = look();
    document.documentElement.dataset.theme = 'dark';
    const dark = look();
    document.documentElement.dataset.theme = 'light';
    const loaded = [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, ''));
    const selectable = document.createElement('div');
    selectable.className = 'selectable';
    document.body.append(selectable);
    return {
      light, dark, loaded: [...new Set(loaded)].sort(),
      title: getComputedStyle(document.querySelector('.page-title')).fontFamily.split(',')[0],
      bangla: getComputedStyle(document.querySelector('.kiv-word')).fontFamily.split(',')[0],
      select: [getComputedStyle(document.querySelector('.page-title')).userSelect, getComputedStyle(selectable).userSelect],
    };
  });
  const lilac = ['rgb(240, 215, 255)', 'rgb(26, 26, 26)'];
  assert.deepEqual(seen.light, { window: '#F5F4F0', blue: '#1A1A1A', yellow: '#F0D7FF', strong: '#0B5D91', accent: lilac });
  // Dark redefines its column; accent pills and the insights bars keep theirs.
  assert.deepEqual(seen.dark, { window: '#202020', blue: '#E9E8E1', yellow: '#F0D7FF', strong: '#0B5D91', accent: lilac });
  assert.equal(seen.title, '"EB Garamond"');
  assert.equal(seen.bangla, '"Hind Siliguri"');
  // The title, the Bangla words and the sans text came from the page itself.
  for (const family of ['EB Garamond', 'Figtree', 'Hind Siliguri']) assert.ok(seen.loaded.includes(family), family);
  assert.deepEqual(seen.select, ['none', 'text']);
});
