// The update corner, the sidebar's restart pill, the Home card, the
// new-version notification and the announcement overlay.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  answerAt, answersInTurn, commandLog, exposeModule, holdCommand, openWindow, pngDifference, quietSite, scratch, screenshotThemes,
  startFakeSite, startPageHost,
} from './harness.mjs';
import { openScreen } from './seed.mjs';

const status = (changes = {}) => ({ version: '0.2.0', download: 'https://kiv.quorlen.example/download', notes: 'Faster suggestions.', ready: false, downloading: false, ...changes });
const corner = (page) => page.evaluate(() => {
  const pill = document.querySelector('.update-corner .pill');
  return { label: pill.textContent, kind: pill.className.replace('pill pill-', ''), disabled: pill.disabled,
    feedback: document.querySelector('.update-feedback')?.textContent ?? null };
});
const restartPill = (page) => page.evaluate(() => document.querySelector('.sidebar > .pill-accent')?.textContent ?? null);
const card = (page) => page.evaluate(() => {
  const node = document.querySelector('.home .update-card');
  return node && [...node.querySelectorAll('.update-title, .update-notes, .pill')].map((n) => n.textContent);
});

test('a manual check: up to date, or straight on to the restart; failures show their text', async (t) => {
  const site = await quietSite(await startFakeSite(t));
  // Nothing newer than this program.
  await site.scenario({ path: '/kiv-keyboard/latest.json', body: JSON.stringify({
    windows: { version: '0.1.9', download: 'https://kiv.quorlen.example/download', file: 'https://kiv.quorlen.example/Kiv.exe', sha256: '0'.repeat(64) },
  }) });
  const host = await startPageHost(t, { site });
  let checks;
  const { context, page } = await openWindow(t, host, {
    site,
    beforeOpen: async (c) => { checks = await holdCommand(c, 'check_update'); },
  });
  await exposeModule(page);
  (await checks.next()).pass();
  assert.deepEqual(await corner(page), { label: 'Check for updates', kind: 'plain', disabled: false, feedback: null });
  await page.click('.update-corner .pill');
  const manual = await checks.next();
  assert.deepEqual(manual.args, { manual: true });
  assert.deepEqual(await corner(page), { label: 'Checking for updates…', kind: 'plain', disabled: true, feedback: null });
  await manual.pass();
  await page.waitForSelector('.update-feedback');
  assert.deepEqual(await corner(page), { label: 'Check for updates', kind: 'plain', disabled: false, feedback: 'Kiv 0.1.9 is up to date.' });
  await screenshotThemes(page, 'update-corner');

  // A check that finds the update ready goes on to the restart.
  const restarts = await holdCommand(context, 'restart_to_update');
  await page.click('.update-corner .pill');
  (await checks.next()).answer({ ok: status({ ready: true }) });
  const restart = await restarts.next();
  assert.deepEqual(await corner(page), { label: 'Restarting to update…', kind: 'accent', disabled: true, feedback: null });
  await restart.answer({ ok: null });
  await page.waitForFunction(() => !document.querySelector('.update-corner .pill').disabled);
  assert.deepEqual(await corner(page), { label: 'Restart to update', kind: 'accent', disabled: false, feedback: null });
  assert.equal(await restartPill(page), 'Restart to Update to Kiv 0.2.0');

  // A restart that fails forgets the update and says why.
  await page.click('.sidebar > .pill-accent');
  (await restarts.next()).answer({ error: 'The update isn\'t downloaded yet.' });
  await page.waitForSelector('.update-feedback');
  assert.deepEqual(await corner(page), { label: 'Check for updates', kind: 'plain', disabled: false, feedback: 'The update isn\'t downloaded yet.' });
  assert.equal(await restartPill(page), null);
  assert.equal(await page.evaluate(() => kiv.app.update), null);

  // The program closes the window once the installer runs: the page keeps
  // saying it is restarting.
  await page.click('.update-corner .pill');
  (await checks.next()).answer({ ok: status({ ready: true }) });
  const gone = page.waitForEvent('requestfailed', (r) => r.url().endsWith('/ipc/restart_to_update'));
  (await restarts.next()).abort();
  await gone;
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.deepEqual(await corner(page), { label: 'Restarting to update…', kind: 'accent', disabled: true, feedback: null });
});

test('an update on its way: downloading, then ready, on the corner, the sidebar and Home', async (t) => {
  const host = await startPageHost(t);
  let log;
  const { page } = await openWindow(t, host, {
    beforeOpen: async (c) => {
      log = commandLog(c);
      await answerAt(c, 'check_update', { ok: status({ downloading: true }) });
    },
  });
  await exposeModule(page);
  await page.waitForSelector('.home .update-card');
  assert.deepEqual(await corner(page), { label: 'Downloading update…', kind: 'plain', disabled: true, feedback: null });
  assert.deepEqual(await card(page), ['Kiv 0.2.0 is here', 'Faster suggestions.', 'Later', 'Downloading…']);
  assert.equal(await restartPill(page), null);
  await page.evaluate(() => kiv.app.requestUpdate());
  assert.equal(log.filter((n) => n === 'check_update' || n === 'restart_to_update').length, 1, 'nothing runs while downloading');

  host.send({ emit: 'update', payload: status({ notes: null, ready: true }) });
  await page.waitForSelector('.update-card .pill-accent');
  assert.deepEqual(await card(page), ['Kiv 0.2.0 is ready', 'A new version of Kiv Keyboard is ready.', 'Later', 'Restart to update']);
  assert.deepEqual(await corner(page), { label: 'Restart to update', kind: 'accent', disabled: false, feedback: null });
  assert.equal(await restartPill(page), 'Restart to Update to Kiv 0.2.0');
  await screenshotThemes(page, 'update-ready');
});

test('an update event that overtakes the check\'s own answer stands', async (t) => {
  const host = await startPageHost(t);
  let checks;
  const { page } = await openWindow(t, host, { beforeOpen: async (c) => { checks = await holdCommand(c, 'check_update'); } });
  await exposeModule(page);
  const check = await checks.next();
  host.send({ emit: 'update', payload: status({ ready: true }) });
  await page.waitForFunction(() => kiv.app.update?.ready);
  const answered = page.waitForResponse((r) => r.url().endsWith('/ipc/check_update'));
  await check.answer({ ok: status({ downloading: true }) });
  await answered;
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.deepEqual(await corner(page), { label: 'Restart to update', kind: 'accent', disabled: false, feedback: null });
});

test('the program\'s own download ends in a ready card', async (t) => {
  const site = await quietSite(await startFakeSite(t));
  await site.reset();
  await site.modes({ broadcasts: { mode: 'null' } });
  // The good manifest of the site, with its installer over plain http.
  const host = await startPageHost(t, { site: { http: `${site.http}/update-http/good` } });
  const { page } = await openWindow(t, host, { site });
  await exposeModule(page);
  await page.waitForSelector('.update-card .pill-accent');
  assert.deepEqual(await card(page), ['Kiv 0.2.0 is ready', 'Faster suggestions and a new layout.', 'Later', 'Restart to update']);
});

test('"Later" hides the card for that version, also after the browser starts again', async (t) => {
  const host = await startPageHost(t);
  const profile = scratch(t, 'profile');
  const open = async (version) => {
    const window = await openWindow(t, host, {
      profile,
      beforeOpen: (c) => answerAt(c, 'check_update', { ok: status({ version }) }),
    });
    await exposeModule(window.page);
    await window.page.waitForFunction(() => kiv.app.update);
    await window.page.waitForSelector('.home .step-check');
    return window;
  };
  const first = await open('0.2.0');
  assert.deepEqual(await card(first.page), ['Kiv 0.2.0 is here', 'Faster suggestions.', 'Later', 'Download']);
  await first.page.click('.update-card .pill:has-text("Download")');
  await host.waitFor((r) => r.opened === 'https://kiv.quorlen.example/download');
  await first.page.click('.update-card .pill:has-text("Later")');
  await first.page.waitForFunction(() => !document.querySelector('.update-card'));
  await first.context.close();

  const again = await open('0.2.0');
  assert.equal(await card(again.page), null);
  host.send({ emit: 'update', payload: status({ version: '0.3.0' }) });
  await again.page.waitForSelector('.update-card');
  assert.deepEqual((await card(again.page))[0], 'Kiv 0.3.0 is here');
});

test('off Windows, a new version is told once by a notification', async (t) => {
  const host = await startPageHost(t);
  const profile = scratch(t, 'profile');
  for (let run = 0; run < 2; run++) {
    const { page, context } = await openWindow(t, host, {
      profile,
      beforeOpen: async (c) => {
        await answerAt(c, 'about', { ok: { version: '0.1.9', platform: 'linux', firstName: null, userDir: host.folder } });
        await answerAt(c, 'check_update', { ok: status() });
      },
    });
    await exposeModule(page);
    await page.waitForFunction(() => kiv.app.update);
    if (run === 0) await host.waitFor((r) => r.notified);
    await context.close();
  }
  assert.deepEqual(host.records.filter((r) => r.notified).map((r) => [r.notified, r.body]),
    [['Kiv 0.2.0 is here', 'Faster suggestions. Open Kiv to download the new version.']]);
});

test('an announcement shows at the next poll; dismissed, it stays away; a null poll removes it', async (t) => {
  const site = await quietSite(await startFakeSite(t));
  const host = await startPageHost(t, { site });
  const { page } = await openWindow(t, host, { site, beforeOpen: (c) => c.clock.install() });
  await exposeModule(page);
  const polled = () => page.waitForResponse((r) => r.url().endsWith('/ipc/broadcast_poll'));
  const nextPoll = async () => {
    const answered = polled();
    await page.clock.fastForward(30 * 1000);
    await answered;
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  };
  const overlay = () => page.evaluate(() => {
    const node = document.querySelector('.main > .broadcast-overlay');
    return node && [...node.querySelectorAll('h2, p, .pill, .link-button')].map((n) => n.textContent);
  });
  await nextPoll();
  assert.equal(await overlay(), null);
  const now = Math.floor(Date.now() / 1000);
  await site.modes({ broadcasts: { mode: 'valid', now } });
  await nextPoll();
  assert.deepEqual(await overlay(), ['Kiv 0.2.0 is here', 'Faster suggestions and a new layout.', 'Kiv 0.2.0 for Windows',
    'Update now', 'Remind me later', 'Notification settings']);
  await site.modes({ broadcasts: { mode: 'null' } });
  await nextPoll();
  assert.equal(await overlay(), null);
  await site.modes({ broadcasts: { mode: 'valid', now } });
  await nextPoll();
  assert.notEqual(await overlay(), null);
  await screenshotThemes(page, 'announcement');

  await page.click('.broadcast-overlay .pill:has-text("Remind me later")');
  await page.waitForFunction(() => !document.querySelector('.broadcast-overlay'));
  const focused = polled();
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await focused;
  await nextPoll();
  assert.equal(await overlay(), null, 'the dismissed announcement stays away');
  assert.match(readFileSync(join(host.folder, 'broadcasts.json'), 'utf8'), /0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10/);
});

test('the overlay shows remote text as text; Update now dismisses, then checks', async (t) => {
  const host = await startPageHost(t);
  const broadcast = { id: 'b-1', title: '<b>Kiv</b> & you', body: 'First line\nSecond line <img src=x onerror=alert(1)>', targetVersion: '0.3.0' };
  let dismissals;
  const { page } = await openWindow(t, host, {
    beforeOpen: async (c) => {
      await answersInTurn(c, 'broadcast_poll', [{ ok: broadcast }]);
      await answersInTurn(c, 'check_update', [{ ok: null }]);
      dismissals = await holdCommand(c, 'broadcast_dismiss');
    },
  });
  await exposeModule(page);
  await page.waitForSelector('.broadcast-overlay');
  const shown = await page.evaluate(() => {
    const node = document.querySelector('.broadcast-overlay');
    return { title: node.querySelector('h2').textContent, lines: node.querySelector('.broadcast-message p').innerText,
      elements: node.querySelectorAll('b, img').length, labelled: node.getAttribute('aria-labelledby'), role: node.getAttribute('role') };
  });
  assert.deepEqual(shown, { title: '<b>Kiv</b> & you', lines: 'First line\nSecond line <img src=x onerror=alert(1)>',
    elements: 0, labelled: 'broadcast-title', role: 'dialog' });
  await page.click('.broadcast-overlay .link-button');
  await host.waitFor((r) => r.opened === 'ms-settings:notifications');

  // A dismissal that fails leaves the overlay and the pill usable.
  await page.click('.broadcast-overlay .pill:has-text("Update now")');
  const failing = await dismissals.next();
  assert.deepEqual(failing.args, { id: 'b-1' });
  assert.equal(await page.isDisabled('.broadcast-overlay .pill:has-text("Update now")'), true);
  await failing.answer({ error: 'Couldn’t remember that.' });
  await page.waitForSelector('.broadcast-overlay .pill:has-text("Update now"):enabled');
  await page.click('.broadcast-overlay .pill:has-text("Update now")');
  (await dismissals.next()).answer({ ok: null });
  await page.waitForSelector('.update-feedback');
  assert.equal(await page.$('.broadcast-overlay'), null);
  assert.equal(await page.textContent('.update-feedback'), 'Kiv 0.1.9 is up to date.');
});

test('over a scrolled page the corner\'s button keeps its backdrop; its feedback line covers no header control', async (t) => {
  const { page, context } = await openScreen(t, 'history', { ready: '.history-row' });
  const checks = await holdCommand(context, 'check_update');
  await page.click('.update-corner .pill');
  const check = await checks.next();
  // The busy button, faded, over two different stretches of the list: what
  // lies under it shows neither through it nor at its rounded corners.
  const clip = await page.$eval('.update-corner .pill:disabled', (n) => {
    const r = n.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const shots = [];
  for (const top of [300, 1000]) {
    await page.evaluate((y) => { document.querySelector('.scroll').scrollTop = y; }, top);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    shots.push(await page.screenshot({ clip, animations: 'disabled' }));
  }
  // (The ring's edge against the button's lets a level or two through.)
  assert.ok(pngDifference(shots[0], shots[1]) <= 4, 'the list shows under the corner\'s button');

  // A long failure: its feedback line stays clear of the header's controls
  // on every page (History's search, the Insights share badge).
  await check.answer({ error: 'Couldn\'t check for updates: the maker\'s site didn\'t answer. Check your connection and try again.' });
  await page.waitForSelector('.update-feedback');
  const overlaps = (control) => page.evaluate((selector) => {
    document.querySelector('.scroll').scrollTop = 0;
    const a = document.querySelector('.update-feedback').getBoundingClientRect();
    const b = document.querySelector(selector).getBoundingClientRect();
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }, control);
  assert.equal(await overlaps('.page-accessory'), false, 'History\'s search');
  await page.evaluate(() => kiv.app.go('insights'));
  await page.waitForSelector('body[data-page=insights] .share-badge');
  assert.equal(await overlaps('.share-badge'), false, 'the share badge');
  await screenshotThemes(page, 'update-feedback-insights');
});
