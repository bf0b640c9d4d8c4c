// Dictionary: the empty state, the rows, and the word sheet (conversion,
// preview, Save's rules, a late conversion that must not be saved).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { holdCommand } from './harness.mjs';
import { openScreen, seedFolder, shoot } from './seed.mjs';

const sheetFields = (page) => ({ roman: page.locator('.word-sheet input.text-field >> nth=0'), text: page.locator('.word-sheet input.text-field >> nth=1') });

test('empty: the empty state; a new word converts as it is typed, Save waits for both sides, spaces trimmed', async (t) => {
  const seed = seedFolder({ 'user-dictionary.json': '[]' });
  const { page, errors } = await openScreen(t, 'dictionary', { seed, ready: '.empty-state' });
  assert.equal(await page.textContent('.empty-title'), 'Your dictionary is empty');
  assert.equal(await page.textContent('.empty-text'),
    'Add a word and Kiv will offer it first whenever you type its spelling.\nFor example “qrl” → কুওরলেন, or “ssa” → সালাম ও শুভেচ্ছা।');
  await shoot(page, 'dictionary-empty');

  await page.click('.pill:has-text("Add your first word")');
  const { roman, text } = sheetFields(page);
  assert.equal(await page.textContent('.word-sheet h2'), 'Add a word');
  assert.equal(await page.isChecked('.word-sheet input[type=checkbox]'), true);
  assert.equal(await text.getAttribute('placeholder'), 'Type it the phonetic way, e.g. quorlen');
  const save = page.locator('.word-sheet .pill:has-text("Save")');
  assert.equal(await save.isDisabled(), true);
  await roman.fill('  ami ');
  await roman.press('Enter');
  assert.equal(await save.isDisabled(), true);
  await text.fill('ami');
  await page.waitForSelector('.word-sheet .result:text-is("আমি")');
  assert.equal(await save.isDisabled(), false);
  await text.press('Enter');
  await page.waitForSelector('.word-row');
  const words = await page.evaluate(() => kiv.api.words());
  assert.equal(words.length, 1);
  assert.equal(words[0].roman, 'ami');
  assert.equal(words[0].text, 'আমি');
  assert.match(words[0].id, /^[0-9A-F]{32}$/);
  assert.deepEqual(errors, []);
});

test('a late phonetic answer no longer changes what Save stores', async (t) => {
  let held;
  const { page } = await openScreen(t, 'dictionary', { beforeOpen: async (c) => { held = await holdCommand(c, 'phonetic'); } });
  await page.click('.pill:has-text("Add new")');
  const { roman, text } = sheetFields(page);
  await roman.fill('bn');
  await text.type('b');
  const older = await held.next();
  await text.type('n');
  const newer = await held.next();
  assert.deepEqual([older.args, newer.args], [{ text: 'b' }, { text: 'bn' }]);
  newer.answer({ ok: 'বন' });
  await page.waitForSelector('.word-sheet .result:text-is("বন")');
  older.answer({ ok: 'ব' });
  await page.waitForTimeout(100);
  assert.equal(await page.textContent('.word-sheet .result'), 'বন');
  await page.click('.word-sheet .pill:has-text("Save")');
  await page.waitForSelector('.word-row:has-text("bn")');
  assert.equal((await page.evaluate(() => kiv.api.words())).at(-1).text, 'বন');
});

test('rows: edit keeps the id with conversion off, a double click edits, delete asks nothing', async (t) => {
  const { page, context } = await openScreen(t, 'dictionary', { ready: '.word-row' });
  const log = [];
  context.on('request', (r) => { if (r.url().includes('/ipc/save_word')) log.push(r.postDataJSON().word); });
  assert.deepEqual(await page.$$eval('.word-row', (rows) => rows.map((r) => [r.querySelector('.word-roman').textContent, r.querySelector('.word-text').textContent])),
    [['qrl', 'কুওরলেন'], ['ssa', 'সালাম ও শুভেচ্ছা']]);
  await shoot(page, 'dictionary');
  await page.dblclick('.word-row >> nth=0');
  assert.equal(await page.textContent('.word-sheet h2'), 'Edit word');
  assert.equal(await page.isChecked('.word-sheet input[type=checkbox]'), false);
  const { text } = sheetFields(page);
  assert.equal(await text.getAttribute('placeholder'), 'Paste Bangla text');
  assert.equal(await page.textContent('.word-sheet .result'), 'কুওরলেন');
  await text.fill('   ');
  assert.equal(await page.isDisabled('.word-sheet .pill:has-text("Save")'), true);
  await text.fill('qorlen');
  await page.check('.word-sheet input[type=checkbox]');
  await page.waitForFunction(() => document.querySelector('.word-sheet .result').textContent !== 'qorlen');
  await page.click('.word-sheet .pill:has-text("Save")');
  await page.waitForSelector('.word-sheet', { state: 'detached' });
  assert.equal(log[0].id, 'A'.repeat(32));
  assert.notEqual(log[0].text, 'qorlen');

  // Escape discards the sheet's edits.
  await page.click('.word-row >> nth=1 >> button[title=Edit]', { force: true });
  await page.keyboard.press('Escape');
  await page.waitForSelector('.word-sheet', { state: 'detached' });
  await page.click('.word-row >> nth=1 >> button[title=Delete]', { force: true });
  await page.waitForFunction(() => document.querySelectorAll('.word-row').length === 1);
  assert.equal(log.length, 1);
});
