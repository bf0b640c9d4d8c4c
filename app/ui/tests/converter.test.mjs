// Bijoy converter: live conversion behind a ticket, Paste, Clear, Copy,
// the placeholders, SutonnyMJ found or not, and the typed text kept over
// a redraw but not over a page switch.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answersInTurn, holdCommand } from './harness.mjs';
import { clickAndSeeLabel, openScreen, shoot } from './seed.mjs';

const input = 'textarea.text-box.bangla';
const output = 'textarea.text-box.bijoy';

test('placeholders, live conversion, Paste, Copy and Clear; a redraw keeps the input, a page switch empties it', async (t) => {
  const written = [];
  const { page, errors } = await openScreen(t, 'converter', {
    beforeOpen: async (c) => {
      await answersInTurn(c, 'read_clipboard', [{ ok: '' }, { ok: 'আমি বাংলায় গান গাই।' }]);
      c.on('request', (r) => { if (r.url().endsWith('/ipc/write_clipboard')) written.push(r.postDataJSON().text); });
    },
  });
  assert.equal(await page.getAttribute(input, 'placeholder'), 'আমি বাংলায় গান গাই।');
  assert.equal(await page.getAttribute(output, 'placeholder'), 'Avwg evsjvq Mvb MvB|');
  assert.equal(await page.isDisabled('.pill:text-is("Clear")'), true);
  assert.equal(await page.isDisabled('.pill:text-is("Copy")'), true);
  assert.equal(await page.textContent('.note'),
    'Paste the copied text into a document and set its font to SutonnyMJ (or another Bijoy font) to read it as Bangla.');
  assert.equal(await page.$eval(output, (n) => n.classList.contains('sutonny')), false);

  await page.click('.pill:text-is("Paste")');
  await page.waitForTimeout(100);
  assert.equal(await page.inputValue(input), '');
  await page.click('.pill:text-is("Paste")');
  await page.waitForFunction((o) => document.querySelector(o).value === 'Avwg evsjvq Mvb MvB|', output);
  await clickAndSeeLabel(page, '.pill:text-is("Copy")', 'Copied');
  assert.deepEqual(written, ['Avwg evsjvq Mvb MvB|']);
  await shoot(page, 'converter');

  // An account event or an update redraws the window: the input stays.
  await page.evaluate(() => kiv.app.rerender());
  await page.waitForFunction((o) => document.querySelector(o).value === 'Avwg evsjvq Mvb MvB|', output);
  assert.equal(await page.inputValue(input), 'আমি বাংলায় গান গাই।');

  await page.click('.pill:text-is("Clear")');
  await page.waitForFunction((o) => document.querySelector(o).value === '', output);
  assert.equal(await page.isDisabled('.pill:text-is("Copy")'), true);
  await page.fill(input, 'গান');
  await page.waitForFunction((o) => document.querySelector(o).value !== '', output);
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.nav-item:has-text("Bijoy converter")');
  await page.waitForSelector('body[data-page=converter]');
  assert.equal(await page.inputValue(input), '');
  assert.deepEqual(errors, []);
});

test('only the newest conversion reaches the output', async (t) => {
  let held;
  const { page } = await openScreen(t, 'converter', { beforeOpen: async (c) => { held = await holdCommand(c, 'to_bijoy'); } });
  await page.type(input, 'আম');
  const first = await held.next();
  const second = await held.next();
  second.answer({ ok: 'new' });
  await page.waitForFunction((o) => document.querySelector(o).value === 'new', output);
  first.answer({ ok: 'old' });
  await page.waitForTimeout(100);
  assert.equal(await page.inputValue(output), 'new');
});

test('a face registered as SutonnyMJ is found: the output is set in it and the note says so', async (t) => {
  const { page } = await openScreen(t, 'home', { ready: '.stat-value' });
  const registered = await page.evaluate(async () => {
    const face = [...document.fonts].find((f) => /Tiro Bangla/.test(f.family));
    if (!face) return false;
    await face.load();
    const sheet = [...document.styleSheets].flatMap((s) => [...s.cssRules]).find((r) => r instanceof CSSFontFaceRule && /Tiro Bangla/.test(r.style.fontFamily));
    const url = /url\("?([^")]+)"?\)/.exec(sheet.style.getPropertyValue('src'))[1];
    const stand = new FontFace('SutonnyMJ', await (await fetch(url)).arrayBuffer());
    await stand.load();
    document.fonts.add(stand);
    return true;
  });
  assert.ok(registered);
  await page.evaluate(() => kiv.app.go('converter'));
  await page.waitForSelector('body[data-page=converter]');
  assert.equal(await page.$eval(output, (n) => n.classList.contains('sutonny')), true);
  assert.equal(await page.textContent('.note'), 'Shown in SutonnyMJ. Paste it into a document set in a Bijoy font.');
});

test('a text handed in shows converted at once, once; a later visit starts empty', async (t) => {
  const { page, host } = await openScreen(t, 'converter', { args: ['--text', 'আমি বাংলায় গান গাই।'], ready: '.text-box' });
  await page.waitForFunction((o) => document.querySelector(o).value === 'Avwg evsjvq Mvb MvB|', output);
  assert.equal(await page.evaluate(() => kiv.app.incomingText), null);
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.nav-item:has-text("Bijoy converter")');
  await page.waitForSelector('body[data-page=converter]');
  assert.equal(await page.inputValue(input), '');
  host.send({ emit: 'navigate', payload: { page: 'converter', text: 'গান' } });
  await page.waitForFunction((i) => document.querySelector(i).value === 'গান', input);
});
