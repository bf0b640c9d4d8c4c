// Spell checker: marks at UTF-16 offsets (emoji before a mistake), the
// status, the correction panel and its buttons, Change all's cursor, the
// skip switches, added words, Paste, Clear and Copy text.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { answersInTurn, holdCommand } from './harness.mjs';
import { clickAndSeeLabel, openScreen, shoot, wholeRecord } from './seed.mjs';

const text = '😀😀 আমি ভাত খাই। কখগঘ পাখী কখগঘ ঝটপটঝ কখগঘ।';

async function typeText(page, value, status) {
  await page.fill('.spell-editor textarea', value);
  await page.waitForSelector(`.spell-status:text-is("${status}")`);
}
const marks = (page) => page.$$eval('.spell-backdrop mark', (m) => m.map((n) => [n.textContent, n.classList.contains('current')]));

// Where a mark sits against where the same characters of the text area's
// text are drawn: the two must be the same box.
const alignment = (page) => page.evaluate(() => {
  const area = document.querySelector('.spell-editor textarea');
  const mark = document.querySelector('.spell-backdrop mark');
  const before = area.value.indexOf(mark.textContent);
  const mirror = document.querySelector('.spell-backdrop').cloneNode(false);
  mirror.style.visibility = 'hidden';
  const probe = document.createElement('span');
  probe.textContent = mark.textContent;
  mirror.append(area.value.slice(0, before), probe, area.value.slice(before + probe.textContent.length));
  area.parentNode.append(mirror);
  const a = probe.getBoundingClientRect();
  const b = mark.getBoundingClientRect();
  mirror.remove();
  return [a.left - b.left, a.top - b.top, a.width - b.width];
});

test('emoji before a mistake keep its underline exact; Change all on the second of three; Ignore; Ignore all', async (t) => {
  const { page, errors } = await openScreen(t, 'spell');
  assert.equal(await page.textContent('.spell-status'), '');
  assert.equal(await page.isHidden('.link-button:has-text("Clear")'), true);
  assert.equal(await page.isDisabled('.pill:has-text("Copy text")'), true);
  await typeText(page, text, '5 to check');
  assert.deepEqual(await marks(page), [['কখগঘ', true], ['পাখী', false], ['কখগঘ', false], ['ঝটপটঝ', false], ['কখগঘ', false]]);
  for (const d of await alignment(page)) assert.ok(Math.abs(d) < 0.5, `mark off by ${d}`);
  assert.equal(await page.textContent('.correction-head b'), 'কখগঘ');
  assert.equal(await page.textContent('.correction .secondary'), 'No suggestions');
  assert.equal(await page.isDisabled('.pill:has-text("Change all")'), true);
  await shoot(page, 'spell');

  // Ignore twice reaches the second of three; Change all replaces all three
  // and leaves the cursor after the second, so the word after it is next.
  await page.click('.pill:text-is("Ignore")');
  await page.waitForSelector('.correction-head b:text-is("পাখী")');
  assert.equal(await page.textContent('.word-chip.selected'), 'পাখি');
  await page.click('.pill:text-is("Ignore")');
  await page.waitForSelector('.correction-head b:text-is("কখগঘ")');
  await page.fill('.change-row input', 'কাজ');
  await page.click('.pill:has-text("Change all")');
  await page.waitForSelector('.spell-status:text-is("2 to check")');
  assert.equal(await page.inputValue('.spell-editor textarea'), text.replaceAll('কখগঘ', 'কাজ'));
  assert.deepEqual(await marks(page), [['পাখী', false], ['ঝটপটঝ', true]]);

  // The first suggestion is proposed; Change writes it. The issue before
  // the cursor stays underlined with no panel.
  assert.equal(await page.inputValue('.change-row input'), 'ঝটপট');
  await page.click('.pill:text-is("Change")');
  await page.waitForSelector('.spell-status:text-is("1 to check")');
  assert.ok((await page.inputValue('.spell-editor textarea')).includes('কাজ ঝটপট কাজ'));
  assert.deepEqual(await marks(page), [['পাখী', false]]);
  assert.equal(await page.$('.correction'), null);

  // Ignore all hides every mark of the word, and typing keeps it ignored.
  await page.click('.link-button:has-text("Clear")');
  await typeText(page, 'কখগঘ আর কখগঘ পাখী', '3 to check');
  await page.click('.pill:has-text("Ignore all")');
  await page.waitForSelector('.correction-head b:text-is("পাখী")');
  assert.deepEqual(await marks(page), [['পাখী', true]]);
  await page.type('.spell-editor textarea', ' ');
  await page.waitForSelector('.spell-status:text-is("1 to check")');
  assert.deepEqual(await marks(page), [['পাখী', true]]);
  assert.deepEqual(await page.$$eval('.correction .word-chips > *', (c) => c.map((n) => n.textContent)),
    ['পাখি', 'পাখই', 'পক্ষী', 'পক্ষই', 'পক্ষ্মই', 'More…']);
  await page.click('.more');
  assert.equal(await page.locator('.correction .word-chip').count(), 13);
  assert.equal(await page.$('.more'), null);
  // A double click changes at once.
  await page.dblclick('.correction .word-chip:text-is("পাখা")');
  await page.waitForSelector('.spell-status.clean');
  assert.equal(await page.inputValue('.spell-editor textarea'), 'কখগঘ আর কখগঘ পাখা ');
  assert.deepEqual(errors, []);
});

test('the text outlives a page switch; Add to dictionary and Remove; Paste, Clear and Copy text; a skip switch saves', async (t) => {
  const { page, saves, host } = await openScreen(t, 'spell', {
    beforeOpen: (c) => answersInTurn(c, 'read_clipboard', [{ ok: '' }, { ok: 'ঝটপটঝ আছে' }]),
  });
  assert.deepEqual(await page.$$eval('.word-chip.removable', (c) => c.map((n) => n.textContent)), await page.evaluate(() => kiv.api.spellWords()));
  assert.equal(await page.locator('.word-chip.removable').count(), 2);
  await typeText(page, 'ঝটপটঝ\n', '1 to check');
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.nav-item:has-text("Spell checker")');
  await page.waitForSelector('body[data-page=spell] .spell-status:text-is("1 to check")');
  assert.equal(await page.inputValue('.spell-editor textarea'), 'ঝটপটঝ\n');
  // The backdrop ends in a line break and a space, so a final line break keeps its line.
  assert.ok((await page.textContent('.spell-backdrop')).endsWith('\n\n '));

  await page.click('.pill:has-text("Add to dictionary")');
  await page.waitForSelector('.word-chip.removable:has-text("ঝটপটঝ")');
  await page.waitForSelector('.spell-status.clean');
  await page.click('.word-chip.removable:has-text("ঝটপটঝ") button[title=Remove]');
  await page.waitForSelector('.spell-status:text-is("1 to check")');

  // An empty clipboard keeps the text; a full one replaces it.
  await page.click('.pill:text-is("Paste")');
  await page.waitForTimeout(100);
  assert.equal(await page.inputValue('.spell-editor textarea'), 'ঝটপটঝ\n');
  await page.click('.pill:text-is("Paste")');
  await page.waitForFunction(() => document.querySelector('.spell-editor textarea').value === 'ঝটপটঝ আছে');
  await clickAndSeeLabel(page, '.pill:has-text("Copy text")', 'Copied');
  assert.equal(await page.evaluate(() => kiv.api.readClipboard()), 'ঝটপটঝ আছে');
  await page.click('.link-button:has-text("Clear")');
  await page.waitForFunction(() => document.querySelector('.spell-editor textarea').value === '');
  assert.equal(await page.isDisabled('.pill:has-text("Copy text")'), true);
  assert.equal(await page.textContent('.spell-status'), '');

  // Words with numbers are skipped until the user says otherwise, so the
  // switch starts on and the click stores off. The wait is for the click's
  // own value: one the record already held would pass before the save lands.
  const numbers = page.locator('.setting-row:has-text("Words with numbers") input[type=checkbox]');
  assert.equal(await numbers.isChecked(), true);
  await page.click('.setting-row:has-text("Words with numbers") .switch');
  await page.waitForFunction(() => kiv.app.settings.spellIgnoreNumbers === false);
  assert.equal(saves.at(-1).spellIgnoreNumbers, false);
  assert.equal(JSON.parse(readFileSync(join(host.folder, 'settings.json'), 'utf8')).spellIgnoreNumbers, false);
  assert.equal(await numbers.isChecked(), false);
  assert.ok(wholeRecord(saves));
});

test('a switch whose save fails shows what is stored again', async (t) => {
  let held;
  const { page } = await openScreen(t, 'spell', {
    beforeOpen: async (c) => { held = await holdCommand(c, 'save_settings'); },
  });
  const single = page.locator('.setting-row:has-text("Words with one letter") input[type=checkbox]');
  const before = await single.isChecked();
  await page.click('.setting-row:has-text("Words with one letter") .switch');
  assert.equal(await single.isChecked(), !before);
  (await held.next()).answer({ error: 'Couldn’t save your settings.' });
  // The page is drawn again from the stored record.
  await page.waitForFunction((stored) => [...document.querySelectorAll('.setting-row')]
    .find((row) => row.textContent.includes('Words with one letter'))
    ?.querySelector('input[type=checkbox]').checked === stored, before);
  assert.equal(await page.evaluate(() => kiv.app.settings.spellIgnoreSingle), before);
});
