// About, Check my PC and the Typing guide.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerAt, answersInTurn, commandLog, holdCommand } from './harness.mjs';
import { openScreen, shoot } from './seed.mjs';

const line = (status, title, repairable = false) => ({ status, title, detail: `${title} detail`, repairable });

test('About shows the version and the credits open', async (t) => {
  const { page, host } = await openScreen(t, 'about');
  assert.equal(await page.textContent('.about-name'), 'Kiv Keyboard');
  assert.equal(await page.textContent('.about-by'), 'by Quorlen · Version 0.1.9');
  assert.deepEqual(await page.$$eval('.about-line', (n) => n.map((x) => x.textContent)),
    ['Word model: Kiv Bangla LM2', 'কিয়ভ — phonetic Bangla typing for every Windows app.']);
  await shoot(page, 'about');
  await page.click('.setting-row:has-text("Kiv Phonetic") .pill');
  await host.waitFor((r) => typeof r.opened === 'string');
});

test('Check my PC: the four status lines, Repair only when repairable, one action at a time, Copy report', async (t) => {
  const statusLine = (page) => page.textContent('.section-note');
  const { page, context } = await openScreen(t, 'checkup', { ready: '.checkup-actions' });
  const log = commandLog(context);
  const real = await page.evaluate(() => kiv.api.pcCheck());
  assert.equal(await page.locator('.checkup-results .setting-row').count(), real.length);
  await shoot(page, 'checkup');

  const cases = [
    [[line('ok', 'A'), line('ok', 'B')], 'Everything Kiv needs is in place. Press Windows key + Space to switch to Kiv.', false],
    [[line('ok', 'A'), line('fail', 'B'), line('warn', 'C', true)], 'Repair fixes what Kiv can fix itself. Windows may ask for an administrator once.', true],
    [[line('warn', 'A'), line('warn', 'B')], 'Kiv can type on this PC. The notes below may still get in its way.', false],
    [[line('fail', 'A'), line('warn', 'B')], "Kiv can't fix these itself; each says what to do.", false],
    // A repairable line that is fine offers no repair.
    [[line('ok', 'A', true), line('fail', 'B')], "Kiv can't fix these itself; each says what to do.", false],
  ];
  for (const [checks, text, repair] of cases) {
    await answerAt(context, 'pc_check', { ok: checks });
    await page.evaluate(() => kiv.app.rerender());
    await page.waitForSelector(`.section-note:text-is("${text.replaceAll('"', '\\"')}")`);
    assert.equal(Boolean(await page.$('.pill:text-is("Repair")')), repair, text);
  }
  assert.deepEqual(await page.$$eval('.checkup-results svg', (s) => s.map((n) => n.classList[1])), ['check-ok', 'check-fail']);

  // Check again twice quickly runs one check; Copy report overwrites the busy line.
  await context.unroute(/\/ipc\/pc_check$/);
  const held = await holdCommand(context, 'pc_check');
  await answerAt(context, 'pc_report', { ok: 'the report' });
  const before = log.filter((n) => n === 'pc_check').length;
  await page.click('.pill:text-is("Check again")');
  await page.click('.pill:text-is("Check again")');
  assert.equal(await statusLine(page), 'Checking…');
  await page.click('.pill:text-is("Copy report")');
  await page.waitForSelector('.section-note:text-is("Copied. Paste it in your message to Quorlen.")');
  assert.equal(await page.evaluate(() => kiv.api.readClipboard()), 'the report');
  (await held.next()).answer({ error: 'The check could not run.' });
  await page.waitForSelector('.section-note:text-is("The check could not run.")');
  assert.equal(log.filter((n) => n === 'pc_check').length - before, 1);
  assert.equal(await page.locator('.checkup-results .setting-row').count(), 2, 'the old list stays');
});

test('Typing guide: five groups from one phonetic_many call, 36 consonants ending "t``", the same Bangla twice', async (t) => {
  const calls = [];
  const { page } = await openScreen(t, 'guide', {
    ready: '.key-chip',
    beforeOpen: (c) => c.on('request', (r) => { if (r.url().endsWith('/ipc/phonetic_many')) calls.push(r.postDataJSON().texts.length); }),
  });
  // Every sequence of the five groups (77, "ng" twice) and the six examples.
  assert.deepEqual(calls, [83]);
  const groups = await page.$$eval('.section', (s) => s.map((n) => [n.querySelector('.eyebrow').textContent, n.querySelectorAll('.key-chip').length]));
  assert.deepEqual(groups, [['Vowels', 11], ['Vowel signs (with k)', 10], ['Consonants', 36], ['Signs and numbers', 8],
    ['Joined letters', 12], ['Examples', 0], ['Tips', 0]]);
  assert.equal(await page.textContent('.section >> nth=2 >> .key-chip:last-child .key-roman'), 't``');
  const ng = await page.$$eval('.key-chip', (c) => c.filter((n) => n.querySelector('.key-roman').textContent === 'ng').map((n) => n.querySelector('.key-bangla').textContent));
  assert.equal(ng.length, 2);
  assert.equal(ng[0], ng[1]);
  assert.ok(ng[0].length > 0);
  assert.equal(await page.textContent('.setting-row:has-text("bangladesh") .example-bangla'), 'বাংলাদেশ');
  await shoot(page, 'guide');
});

test('a failed first check or conversion keeps the page shown before', async (t) => {
  const { page } = await openScreen(t, 'home', {
    ready: '.stat-value',
    beforeOpen: async (c) => {
      await answerAt(c, 'pc_check', { error: 'no' });
      await answersInTurn(c, 'phonetic_many', [{ error: 'no' }]);
    },
  });
  await page.click('.nav-item:has-text("Typing guide")');
  await page.click('.nav-item:has-text("Check my PC")');
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => document.body.dataset.page), 'home');
});
