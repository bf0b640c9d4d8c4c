// History: the count line, search with its timer and limits, day groups,
// copy and delete of one entry, the paused notice, and Privacy (saving,
// retention, excluded apps, delete all behind the confirm).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { commandLog } from './harness.mjs';
import { historyDatabase, openScreen, seedFolder, shoot, wholeRecord } from './seed.mjs';

const countText = (page) => page.textContent('.setting-row:has-text("Delete all history") .setting-detail');
const historyCalls = (page) => {
  const calls = [];
  page.on('request', (r) => {
    if (/\/ipc\/history$/.test(new URL(r.url()).pathname)) calls.push(r.postDataJSON());
  });
  return calls;
};

test('10,000 entries: the newest 150 by day, search after 150 ms with 500, no matches, spaces are no search', async (t) => {
  const { page, errors } = await openScreen(t, 'history', { ready: '.history-row' });
  assert.equal(await countText(page), '10,000 entries saved.');
  assert.equal(await page.locator('.history-row').count(), 150);
  const groups = await page.$$eval('.day-group', (g) => g.map((n) => [n.querySelector('.eyebrow').textContent, n.querySelectorAll('.history-row').length]));
  assert.equal(groups.reduce((sum, [, n]) => sum + n, 0), 150);
  assert.equal(new Set(groups.map(([day]) => day)).size, groups.length);
  assert.match(await page.textContent('.history-row >> nth=0 >> .history-text'), /^\S.* 0$/);
  await shoot(page, 'history');

  const calls = historyCalls(page);
  await page.fill('.search input', 'telegram');
  await page.waitForFunction(() => [...document.querySelectorAll('.history-app')].every((n) => n.textContent === 'Telegram'));
  assert.deepEqual(calls, [{ query: 'telegram', limit: 500 }]);
  assert.equal(await page.locator('.history-row').count(), 500);

  await page.fill('.search input', '  zzz  ');
  await page.waitForSelector('.notice-title:text-is("No matches for “zzz”")');
  assert.equal(await page.textContent('.notice-detail'), 'Try another word, or search for an app name.');
  await page.fill('.search input', '   ');
  await page.waitForFunction(() => document.querySelectorAll('.history-row').length === 150);
  assert.deepEqual(calls.at(-1), { query: '', limit: 150 });
  assert.deepEqual(errors, []);
});

test('one entry: markup shows as text, copy ticks only when the clipboard took it, delete empties the page', async (t) => {
  const now = Date.now() / 1000;
  const seed = seedFolder({
    'history.sqlite': historyDatabase(0, { extra: [{ ended: now - 100, appId: 'notepad.exe', appName: 'Notepad', text: '<img src=x onerror=alert(1)>' }] }),
  });
  const { page, saves } = await openScreen(t, 'history', { seed, ready: '.history-row' });
  assert.equal(await countText(page), '1 entry saved.');
  assert.equal(await page.textContent('.history-text'), '<img src=x onerror=alert(1)>');
  assert.equal(await page.$('.history-text img'), null);

  const copyIcon = () => page.$eval('.history-actions button[title=Copy] svg', (s) => s.innerHTML.length);
  const plain = await copyIcon();
  await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error('refused')); });
  await page.hover('.history-row');
  await page.click('button[title=Copy]');
  await page.waitForTimeout(50);
  assert.equal(await copyIcon(), plain, 'a refused copy keeps the copy icon');
  await page.evaluate(() => { window.copied = []; navigator.clipboard.writeText = (text) => { window.copied.push(text); return Promise.resolve(); }; });
  await page.click('button[title=Copy]');
  await page.waitForFunction((n) => document.querySelector('button[title=Copy] svg').innerHTML.length !== n, plain);
  assert.deepEqual(await page.evaluate(() => window.copied), ['<img src=x onerror=alert(1)>']);
  await page.mouse.move(5, 5);
  await page.waitForFunction((n) => document.querySelector('button[title=Copy] svg').innerHTML.length === n, plain);

  await page.hover('.history-row');
  await page.click('button[title=Delete]');
  await page.waitForSelector('.notice-title:text-is("Nothing here yet")');
  assert.equal(await countText(page), '0 entries saved.');
  assert.equal(await page.isDisabled('.pill:has-text("Delete all…")'), true);
  assert.equal(saves.length, 0);
});

test('Privacy: paused notice, retention, exclusions by any letter case, delete all behind the confirm', async (t) => {
  const seed = seedFolder({ 'settings.json': JSON.stringify({ saveHistory: false, historyRetentionDays: 45, excludedApps: ['keepass.exe', 'Notepad.exe'] }) });
  const { page, saves, host, context } = await openScreen(t, 'history', { seed, ready: '.history-row' });
  const log = commandLog(context);
  assert.equal(await page.textContent('.notice-title'), 'History is paused');
  assert.equal(await page.inputValue('select.select'), '0');
  assert.equal(saves.length, 0, 'showing an unknown retention saves nothing');
  assert.deepEqual(await page.$$eval('.chip', (c) => c.map((n) => [n.querySelector('span').textContent, n.title])),
    [['keepass.exe', 'keepass.exe'], ['Notepad', 'Notepad.exe']]);

  await page.click('.pill:has-text("Add app…")');
  const items = await page.$$eval('.menu-item small', (s) => s.map((n) => n.textContent));
  assert.ok(!items.includes('notepad.exe') && items.includes('chrome.exe'), items.join());
  await page.fill('.menu-add input', ' NOTEPAD.EXE ');
  await page.press('.menu-add input', 'Enter');
  await page.waitForSelector('.menu', { state: 'detached' });
  assert.equal(saves.length, 0);
  await page.click('.pill:has-text("Add app…")');
  await page.fill('.menu-add input', '  Signal.exe ');
  await page.click('.menu-add .pill:has-text("Add")');
  await page.waitForSelector('.chip[title="Signal.exe"]');
  await page.click('.pill:has-text("Add app…")');
  await page.click('.menu-item:has-text("chrome.exe")');
  await page.waitForSelector('.chip[title="chrome.exe"] span:text-is("Chrome")');
  // Browse… adds the chosen program's file name in lower case.
  host.send({ answer: 'open', value: 'C:\\Apps\\Vault\\Vault.EXE' });
  await page.click('.pill:has-text("Add app…")');
  await page.click('.menu-add .pill:has-text("Browse…")');
  await page.waitForSelector('.chip[title="vault.exe"]');
  // A press outside closes the menu.
  await page.click('.pill:has-text("Add app…")');
  await page.waitForSelector('.menu');
  await page.mouse.click(400, 120);
  await page.waitForSelector('.menu', { state: 'detached' });
  await page.click('.chip[title="Notepad.exe"] button[title=Remove]');
  await page.waitForSelector('.chip[title="Notepad.exe"]', { state: 'detached' });
  assert.deepEqual(saves.at(-1).excludedApps, ['keepass.exe', 'Signal.exe', 'chrome.exe', 'vault.exe']);

  await page.selectOption('select.select', '30');
  await page.waitForFunction(() => kiv.app.settings.historyRetentionDays === 30);
  await page.click('.setting-row:has-text("Save typing history") .switch');
  await page.waitForSelector('.notice-title:text-is("History is paused")', { state: 'detached' });
  assert.ok(wholeRecord(saves));

  host.send({ answer: 'message', value: false });
  await page.click('.pill:has-text("Delete all…")');
  const asked = await host.waitFor((r) => r.dialog === 'message');
  // The 30-day limit took the older entries away: the count is the one shown.
  const left = (await countText(page)).replace(' entries saved.', '');
  assert.notEqual(left, '10,000');
  assert.equal(asked.message, `This removes all ${left} entries from this PC. It can't be undone.`);
  assert.equal(asked.title, 'Delete all typing history?');
  assert.equal(asked.okLabel, 'Delete');
  await page.waitForTimeout(100);
  assert.ok(!log.includes('history_delete_all'));
  host.send({ answer: 'message', value: true });
  await page.click('.pill:has-text("Delete all…")');
  await page.waitForSelector('.notice-title:text-is("Nothing here yet")');
  assert.equal(await countText(page), '0 entries saved.');
});

test('the exclusion menu opens over the page, inside the window, and its field scrolls nothing', async (t) => {
  const { page } = await openScreen(t, 'history', { ready: '.history-row' });
  // Where the menu lies, whether anything covers or clips it, and how far
  // the Privacy box has scrolled.
  const opened = async () => {
    await page.click('.pill:has-text("Add app…")');
    await page.waitForSelector('.menu');
    const seen = await page.evaluate(() => {
      const menu = document.querySelector('.menu');
      const box = menu.getBoundingClientRect();
      const button = document.querySelector('.menu-holder > .pill').getBoundingClientRect();
      const field = document.querySelector('.menu-add input');
      const f = field.getBoundingClientRect();
      // Points just inside the menu's corners and the field's middle: each is
      // the menu's own when nothing clips or covers it.
      const inset = 3;
      const corners = [[box.left + inset, box.top + inset], [box.right - inset, box.top + inset],
        [box.left + inset, box.bottom - inset], [box.right - inset, box.bottom - inset]];
      return {
        box: [box.left, box.top, box.right, box.bottom],
        below: box.top >= button.bottom,
        above: box.bottom <= button.top,
        rightAligned: Math.abs(box.right - button.right) < 1,
        privacyScroll: menu.closest('.row-group').scrollTop,
        cornersOwn: corners.every(([x, y]) => menu.contains(document.elementFromPoint(x, y))),
        fieldShown: document.elementFromPoint(f.left + f.width / 2, f.top + f.height / 2) === field,
        focused: document.activeElement === field,
      };
    });
    await page.click('.pill:has-text("Add app…")');
    await page.waitForSelector('.menu', { state: 'detached' });
    return seen;
  };

  // At the end of the long list the menu has no room below its button; on
  // a tall window over a short page (a search without matches) it has.
  for (const [where, height, side] of [['the end of the list', 720, 'above'], ['a short page', 1000, 'below']]) {
    await page.setViewportSize({ width: 1080, height });
    if (side === 'below') {
      await page.fill('.search input', 'zzz');
      await page.waitForSelector('.notice-title:text-is("No matches for “zzz”")');
    }
    await page.evaluate(() => { const scroll = document.querySelector('.scroll'); scroll.scrollTop = scroll.scrollHeight; });
    const seen = await opened();
    const [left, top, right, bottom] = seen.box;
    assert.ok(left >= 0 && top >= 0 && right <= 1080 && bottom <= height, `${where}: the menu lies at ${seen.box}`);
    assert.equal(seen[side], true, `${where}: the menu opens ${side} its button`);
    assert.equal(seen.rightAligned, true, where);
    assert.equal(seen.privacyScroll, 0, `${where}: the Privacy box keeps its rows in place`);
    assert.equal(seen.cornersOwn, true, `${where}: nothing clips or covers the menu`);
    assert.equal(seen.fieldShown, true, `${where}: the field shows`);
    assert.equal(seen.focused, true, where);
  }

  // The menu follows its button while the page scrolls, and closes once the
  // button has scrolled out of sight.
  await page.setViewportSize({ width: 1080, height: 720 });
  await page.fill('.search input', '');
  await page.waitForSelector('.history-row');
  await page.evaluate(() => { const scroll = document.querySelector('.scroll'); scroll.scrollTop = scroll.scrollHeight; });
  await page.click('.pill:has-text("Add app…")');
  const gap = () => page.evaluate(() => document.querySelector('.menu').getBoundingClientRect().top
    - document.querySelector('.menu-holder').getBoundingClientRect().top);
  const before = await gap();
  await page.evaluate(() => { document.querySelector('.scroll').scrollTop -= 40; });
  await page.waitForFunction((g) => Math.abs(document.querySelector('.menu').getBoundingClientRect().top
    - document.querySelector('.menu-holder').getBoundingClientRect().top - g) < 1, before);
  await page.evaluate(() => { document.querySelector('.scroll').scrollTop = 0; });
  await page.waitForSelector('.menu', { state: 'detached' });
});
