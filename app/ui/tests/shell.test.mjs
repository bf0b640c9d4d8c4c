// The page shell: start-up, the sidebar, navigation and the render serial,
// saving, the theme, and the timed update checks.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  answerAt, commandLog, exposeModule, holdCommand, openWindow, screenshotThemes, startPageHost,
} from './harness.mjs';
import { openScreen, shoot } from './seed.mjs';

const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((n) => n.textContent));
const shown = (page) => page.evaluate(() => ({ page: document.body.dataset.page, title: document.querySelector('.scroll .page-title')?.textContent }));
const navigate = (host, payload) => host.send({ emit: 'navigate', payload: { page: null, tab: null, share: null, text: null, ...payload } });

test('the window opens on Home, with the sidebar; Dictation and unknown pages', async (t) => {
  const host = await startPageHost(t, { args: ['--page', 'dictation'] });
  const { page, errors } = await openWindow(t, host, {
    beforeOpen: (context) => answerAt(context, 'summary', { ok: { total: 1, today: 1, streak: 1 } }),
  });
  await exposeModule(page);
  await page.waitForSelector('body[data-page=home] .stat-value');
  assert.equal(await page.textContent('.brand'), 'KivBeta');
  assert.deepEqual(await texts(page, '.sidebar > .nav-item'), ['Home', 'History', 'Insights', 'Keyboard', 'Layouts',
    'Appearance', 'Bangla fonts', 'Dictionary', 'Spell checker', 'Bijoy converter', 'Typing guide']);
  assert.deepEqual(await texts(page, '.sidebar-bottom .nav-item'), ['Check my PC', 'About Kiv']);
  assert.deepEqual(await texts(page, '.nav-item.selected'), ['Home']);
  assert.equal(await page.textContent('.promo-count'), '1 word typed');
  assert.equal(await page.$('.sidebar > .pill-accent'), null, 'no restart pill without a ready update');

  await page.click('.nav-item:has-text("History")');
  await page.waitForSelector('body[data-page=history]');
  assert.deepEqual(await texts(page, '.nav-item.selected'), ['History']);
  navigate(host, { page: 'dictation' });
  await page.waitForSelector('body[data-page=home]');

  // An unknown page keeps the page, but takes the tab and the text and shows
  // the page again from the top; rerender keeps the place, go does not.
  await page.evaluate(() => { document.querySelector('.scroll').scrollTop = 300; });
  await page.evaluate(() => kiv.app.rerender());
  assert.equal(await page.evaluate(() => document.querySelector('.scroll').scrollTop), 300);
  navigate(host, { page: 'no-such-page', tab: 'words', text: 'আমি বাংলায়' });
  await page.waitForFunction(() => kiv.app.tab === 1 && document.querySelector('.scroll').scrollTop === 0);
  assert.deepEqual(await shown(page), { page: 'home', title: 'Welcome to Kiv' });
  assert.equal(await page.evaluate(() => kiv.app.incomingText), 'আমি বাংলায়');
  navigate(host, { page: 'keyboard', tab: 'usage' });
  await page.waitForSelector('body[data-page=keyboard]');
  assert.equal(await page.evaluate(() => kiv.app.tab), 0);
  navigate(host, { page: 'home', tab: '' });
  await page.waitForSelector('body[data-page=home]');
  assert.equal(await page.evaluate(() => kiv.app.tab), 0, 'an empty tab leaves it');
  assert.deepEqual(errors, []);
});

test('"About Kiv" shows without scrolling the sidebar: at 720 high, with the restart pill, at the smallest 620', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  await exposeModule(page);
  await page.waitForSelector('body[data-page=home] .stat-value');
  // Whether the whole entry is in sight and nothing covers it, and whether
  // anything in the sidebar is left to scroll to.
  const seen = () => page.evaluate(() => {
    const sidebar = document.querySelector('.sidebar');
    const about = [...sidebar.querySelectorAll('.nav-item')].find((n) => n.textContent === 'About Kiv');
    const r = about.getBoundingClientRect();
    const own = (y) => document.elementFromPoint(r.left + r.width / 2, y)?.closest('.nav-item') === about;
    return {
      scrolled: sidebar.scrollTop,
      about: r.bottom <= sidebar.getBoundingClientRect().bottom && own(r.top + 2) && own(r.bottom - 2),
      more: sidebar.scrollHeight > sidebar.clientHeight,
    };
  });
  assert.deepEqual(await seen(), { scrolled: 0, about: true, more: false }, 'at 720 the whole sidebar fits');
  await page.evaluate(() => {
    kiv.app.update = { version: '0.2.0', download: null, notes: '', ready: true, downloading: false };
    return kiv.app.rerender();
  });
  await page.waitForSelector('.sidebar > .pill-accent');
  assert.deepEqual(await seen(), { scrolled: 0, about: true, more: true }, 'with the restart pill');
  await page.setViewportSize({ width: 900, height: 620 });
  assert.deepEqual(await seen(), { scrolled: 0, about: true, more: true }, 'at 620');
  await screenshotThemes(page, 'sidebar-620');
});

test('a failed start-up read leaves the empty root', async (t) => {
  const host = await startPageHost(t);
  let log;
  const { page, errors } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      log = commandLog(context);
      await answerAt(context, 'about', { error: 'The data folder is gone.' });
    },
  });
  await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => e.name.endsWith('/ipc/account_profile')));
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  assert.deepEqual(await page.evaluate(() => [...document.body.children].map((n) => n.outerHTML)), ['<div id="app"></div>']);
  assert.deepEqual([...log].sort(), ['about', 'account_profile', 'get_settings', 'launch_options', 'summary']);
  assert.deepEqual(errors, []);
});

test('the last page asked for is the one shown; a failed build keeps the page', async (t) => {
  const host = await startPageHost(t, { args: ['--page', 'about'] });
  let homeCounts;
  const { page } = await openWindow(t, host, {
    beforeOpen: async (context) => { homeCounts = await holdCommand(context, 'keyboard_enabled'); },
  });
  await exposeModule(page);
  await page.waitForSelector('body[data-page=about]');
  // Home is slow to build; History, asked for next, is shown first and stays.
  await page.click('.nav-item:has-text("Home")');
  const slow = await homeCounts.next();
  await page.click('.nav-item:has-text("History")');
  await page.waitForSelector('body[data-page=history]');
  const built = page.waitForResponse((r) => r.url().endsWith('/ipc/summary'));
  await slow.answer({ ok: 3 });
  await built;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  assert.deepEqual(await shown(page), { page: 'history', title: 'History' });

  // A Home that cannot be built leaves History in place.
  const failed = page.evaluate(() => kiv.app.go('home'));
  (await homeCounts.next()).answer({ error: 'The keyboard list could not be read.' });
  assert.equal(await failed, false);
  assert.deepEqual(await shown(page), { page: 'history', title: 'History' });
});

test('saves run one after another, each on the answer to the one before', async (t) => {
  const host = await startPageHost(t);
  let saves;
  const { page } = await openWindow(t, host, {
    beforeOpen: async (context) => { saves = await holdCommand(context, 'save_settings'); },
  });
  await exposeModule(page);
  // Two quick changes: the second is sent only once the first has answered,
  // and carries the first.
  const both = page.evaluate(() => Promise.allSettled([kiv.app.save({ fontSize: 20 }), kiv.app.save({ crownColor: 'leaf' })])
    .then((r) => r.map((s) => s.status)));
  const first = await saves.next();
  assert.equal(first.args.settings.fontSize, 20);
  await first.pass();
  const second = await saves.next();
  assert.equal(second.args.settings.fontSize, 20);
  assert.equal(second.args.settings.crownColor, 'leaf');
  await second.pass();
  assert.deepEqual(await both, ['fulfilled', 'fulfilled']);
  const stored = JSON.parse(readFileSync(join(host.folder, 'settings.json'), 'utf8'));
  assert.equal(stored.fontSize, 20);
  assert.equal(stored.crownColor, 'leaf');

  // A failed save rejects to its caller and changes nothing; the next one
  // builds on what was stored.
  const failing = page.evaluate(() => kiv.app.save({ candidateStyle: 'cards' }).then(() => 'saved', String));
  const next = page.evaluate(() => kiv.app.save({ fontSize: 22 }).then((s) => s.candidateStyle));
  (await saves.next()).answer({ error: 'Couldn’t save your settings.' });
  assert.equal(await failing, 'Couldn’t save your settings.');
  const after = await saves.next();
  assert.equal(after.args.settings.candidateStyle, 'guided');
  await after.pass();
  assert.equal(await next, 'guided');
  assert.equal(await page.evaluate(() => kiv.app.settings.fontSize), 22);
});

test('the theme follows the setting and, for "system", the system', async (t) => {
  const host = await startPageHost(t, { seed: { 'settings.json': '{"appTheme": "dark"}' } });
  const { page } = await openWindow(t, host);
  await exposeModule(page);
  const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
  assert.equal(await theme(), 'dark');
  await host.waitFor((r) => r.theme === 'dark');
  const asked = () => host.records.filter((r) => 'theme' in r).length;
  const before = asked();
  await page.evaluate(() => kiv.app.save({ fontSize: 19 }));
  assert.equal(asked(), before, 'a save without appTheme leaves the theme');

  await page.emulateMedia({ colorScheme: 'light' });
  await page.evaluate(() => kiv.app.save({ appTheme: 'system' }));
  assert.equal(await theme(), 'light');
  await host.waitFor((r) => 'theme' in r && r.theme === null);
  await page.emulateMedia({ colorScheme: 'dark' });
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  await page.evaluate(() => kiv.app.save({ appTheme: 'light' }));
  assert.equal(await theme(), 'light');
  await page.emulateMedia({ colorScheme: 'light' });
  await page.emulateMedia({ colorScheme: 'dark' });
  assert.equal(await theme(), 'light', 'a fixed theme ignores the system');
});

test('updates are checked at start, hourly, and on focus after 900 s', async (t) => {
  const host = await startPageHost(t);
  let log;
  const { page } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      log = commandLog(context);
      await context.clock.install();
    },
  });
  await exposeModule(page);
  const count = (name) => log.filter((n) => n === name).length;
  const focus = () => page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.waitForFunction(() => document.querySelector('.stat-value'));
  assert.equal(count('check_update'), 1);
  const settingsReads = count('get_settings');

  // The clock stops 899 s after the start-up check, however long the start
  // took on a busy machine, and moves only when the test moves it.
  const started = await page.evaluate(() => kiv.lastUpdateCheck());
  await page.clock.pauseAt(started + 899 * 1000);
  const reread = page.waitForResponse((r) => r.url().endsWith('/ipc/summary'));
  await focus();
  await reread;
  assert.equal(count('get_settings'), settingsReads + 1, 'focus re-reads the settings');
  assert.equal(count('check_update'), 1, 'but does not check at 899 s');

  await page.clock.fastForward(2 * 1000);
  const checked = page.waitForRequest((r) => r.url().endsWith('/ipc/check_update'));
  const summed = page.waitForResponse((r) => r.url().endsWith('/ipc/summary'));
  await focus();
  assert.deepEqual((await checked).postDataJSON(), { manual: false });
  await summed;
  assert.equal(count('check_update'), 2, 'at 901 s it checks');
  assert.equal(count('get_settings'), settingsReads + 2);

  // The hour counts from start-up; a focus soon after it does not check again.
  const hourly = page.waitForRequest((r) => r.url().endsWith('/ipc/check_update'));
  // One second past the hour: the hourly timer was set just after the check.
  await page.clock.fastForward((3600 - 901 + 1) * 1000);
  await hourly;
  assert.equal(count('check_update'), 3);
  await page.clock.fastForward(10 * 1000);
  const quiet = page.waitForResponse((r) => r.url().endsWith('/ipc/summary'));
  await focus();
  await quiet;
  assert.equal(count('check_update'), 3);
});

test("the headers' own controls stay clear of the account and update corners", async (t) => {
  const { page, errors } = await openScreen(t, 'history', {
    beforeOpen: (c) => answerAt(c, 'check_update', { error: 'offline' }),
  });
  const boxes = () => page.evaluate(() => {
    const box = (node) => {
      const r = node.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    return {
      controls: [...document.querySelectorAll('.scroll .page-accessory, .scroll .share-badge')].map(box),
      corners: [...document.querySelectorAll('.account-corner, .update-corner')].map(box),
    };
  });
  const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  // From the widest label down to the narrowest window the program allows.
  const updates = [null, { version: '9.9.9', download: '', notes: '', ready: false, downloading: true }];
  const sizes = [[1600, 1000], [1080, 720], [900, 620]];
  for (const update of updates) {
    await page.evaluate((u) => { kiv.app.update = u; kiv.app.rerender(); }, update);
    for (const [width, height] of sizes) {
      await page.setViewportSize({ width, height });
      for (const id of ['history', 'layouts', 'spell', 'dictionary', 'insights']) {
        await page.evaluate((p) => kiv.app.go(p), id);
        await page.waitForSelector(`body[data-page=${id}] .scroll :is(.page-accessory, .share-badge)`);
        const { controls, corners } = await boxes();
        assert.equal(corners.length, 2);
        for (const control of controls) {
          for (const corner of corners) {
            assert.ok(!meet(control, corner), `${id} at ${width}×${height}, ${update ? 'downloading' : 'no update'}: `
              + `${JSON.stringify(control)} meets ${JSON.stringify(corner)}`);
          }
        }
      }
    }
  }
  await page.evaluate(() => kiv.app.go('layouts'));
  await page.waitForSelector('body[data-page=layouts] .page-accessory');
  await shoot(page, 'header-narrowest');
  assert.deepEqual(errors, []);
});
