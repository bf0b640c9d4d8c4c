// Layouts: the cards, the key map and its glyphs, the view picker that
// outlives builds, Use, the five switches and the on-screen keyboard.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerAt, answersInTurn } from './harness.mjs';
import { openScreen, seedFolder, shoot, wholeRecord } from './seed.mjs';

const cards = (page) => page.$$eval('.layout-card', (all) => all.map((c) => [
  c.querySelector('.mode-title').textContent, c.getAttribute('aria-checked')]));

test('phonetic active: the first layout is shown, viewing another outlives a page switch, Use activates it', async (t) => {
  const { page, saves, errors } = await openScreen(t, 'layouts');
  const layouts = await page.evaluate(() => kiv.api.layouts());
  assert.equal(layouts.length, 5);
  assert.deepEqual((await cards(page)).map(([, on]) => on), ['true', 'false', 'false', 'false', 'false', 'false']);
  assert.equal((await cards(page))[0][0], 'Kiv Phonetic');
  assert.equal(await page.textContent('.diagram-head .eyebrow'), `${layouts[0].name} layout`);
  assert.equal(await page.textContent('.diagram-head .pill'), `Use ${layouts[0].name}`);
  assert.deepEqual(await page.$$eval('.diagram-row', (rows) => rows.map((r) => r.querySelectorAll('.keycap').length)), [13, 13, 11, 10]);
  assert.equal(await page.textContent('.keycap >> nth=0 >> .key-label'), '`');
  assert.match(await page.textContent('.legend-row'), /With AltGr \(right Alt\)/);

  // Each keycap is one unit: (inner width − 12 gaps of 6) / 13.5.
  const widths = await page.evaluate(() => {
    const map = document.querySelector('.diagram');
    const inner = map.clientWidth - 28;
    return { key: document.querySelector('.keycap').getBoundingClientRect().width, unit: (inner - 72) / 13.5 };
  });
  assert.ok(Math.abs(widths.key - widths.unit) < 0.5, JSON.stringify(widths));
  await shoot(page, 'layouts');

  await page.selectOption('select[aria-label="View layout"]', layouts[2].id);
  await page.waitForSelector(`.diagram-head .eyebrow:text-is("${layouts[2].name} layout")`);
  assert.ok((await page.textContent('.view-picker')).startsWith(`View: ${layouts[2].name}`));
  assert.equal((await cards(page))[0][1], 'true');
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.nav-item:has-text("Layouts")');
  await page.waitForSelector(`body[data-page=layouts] .diagram-head .eyebrow:text-is("${layouts[2].name} layout")`);
  assert.equal(saves.length, 0);

  await page.click('.diagram-head .pill');
  await page.waitForSelector(`.layout-card.selected:has-text("${layouts[2].name}")`);
  assert.equal(saves.at(-1).keyboardLayout, layouts[2].id);
  assert.equal(await page.$('.diagram-head .pill'), null);
  // Activating clears the viewed choice: a card shows its own map.
  await page.click(`.layout-card:has-text("${layouts[3].name}")`);
  await page.waitForSelector(`.diagram-head .eyebrow:text-is("${layouts[3].name} layout")`);

  await page.locator('.setting-row:has-text("Traditional kar joining") .switch').click();
  await page.waitForFunction(() => kiv.app.settings.fixedTraditionalKar === true);
  assert.ok(wholeRecord(saves));
  assert.deepEqual(errors, []);
});

test('glyphs go through showChar: ZWNJ named, ZWJ not, marks on a dotted circle; details join with " · "', async (t) => {
  const layout = {
    id: 'test', name: 'Test', version: '1', developer: 'Dev', comment: 'Note',
    keys: { Q: { normal: '\u200C', shift: '\u200D', altGr: 'া', shiftAltGr: null }, W: { normal: 'ক' } },
  };
  const bare = { id: 'bare', name: 'Bare', version: '1', developer: '', comment: '', keys: {} };
  const { page } = await openScreen(t, 'layouts', { beforeOpen: (c) => answerAt(c, 'layouts', { ok: [layout, bare] }) });
  const q = (corner) => page.$eval(`.diagram-row >> nth=1`, (row, c) => {
    const g = row.querySelector(`.keycap .key-glyph.${c}`);
    return g && [g.textContent, g.classList.contains('named')];
  }, corner);
  assert.deepEqual(await q('normal'), ['ZWNJ', true]);
  assert.deepEqual(await q('shift'), ['ZWJ', false]);
  assert.deepEqual(await q('altgr'), ['\u25CCা', false]);
  assert.equal(await q('shift-altgr'), null);
  assert.deepEqual(await page.$$eval('.layout-card .mode-detail', (d) => d.map((n) => n.textContent)),
    ['Type the way it sounds: ami → আমি', 'Dev · Note', '']);
  // A viewed id that has gone shows the first layout, not the active one.
  await page.selectOption('select[aria-label="View layout"]', 'bare');
  await page.waitForSelector('.diagram-head .eyebrow:text-is("Bare layout")');
  await answerAt(page.context(), 'layouts', { ok: [layout] });
  await page.evaluate(() => kiv.app.rerender());
  await page.waitForSelector('.diagram-head .eyebrow:text-is("Test layout")');
});

test('an empty answer shows the phonetic card only; the on-screen keyboard notes', async (t) => {
  const { page } = await openScreen(t, 'layouts', {
    beforeOpen: async (c) => {
      await answerAt(c, 'layouts', { ok: [] });
      await answersInTurn(c, 'open_onscreen_keyboard', [{ error: 'not-installed' }, { error: 'Access is denied.' }, { ok: null }]);
    },
  });
  assert.deepEqual(await cards(page), [['Kiv Phonetic', 'true']]);
  assert.equal(await page.$('.diagram'), null);
  const open = page.locator('.pill:has-text("Open on-screen keyboard")');
  await open.click();
  await page.waitForSelector(".osk-note:text-is(\"The on-screen keyboard comes with Kiv Keyboard, which isn't installed.\")");
  await open.click();
  await page.waitForSelector('.osk-note:text-is("Couldn\'t open it: Access is denied.")');
  await open.click();
  await page.waitForFunction(() => document.querySelector('.osk-note').textContent === '');
});
