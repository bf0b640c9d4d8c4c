// Bangla fonts: the heading count, one row per family with its status and
// button, Install and Remove on the host's own fonts folder (into the test's
// HOME) redrawing from the answer, a failed install falling back to a fresh
// list, the other fonts and "Want more?".
import assert from 'node:assert/strict';
import { existsSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { answerAt, answersInTurn, holdCommand } from './harness.mjs';
import { openScreen, shoot } from './seed.mjs';

const family = (name, status, about = '') => ({ name, fileNames: [`${name}.ttf`], about, licence: 'SIL Open Font License', styles: '1 style', status });
const rows = (page) => page.$$eval('.font-row', (all) => all.map((r) => [
  r.querySelector('.font-name b').textContent, r.querySelector('.status').textContent,
  r.querySelector('.font-side .pill')?.textContent ?? null, r.querySelector('.font-sample').classList.contains('removed')]));

// The shipped families as the host finds them on this machine: Noto Sans
// Bengali comes with the system, the others are there to install.
const shipped = [
  ['Baloo Da 2', 'Not installed', 'Install', true],
  ['Hind Siliguri', 'Not installed', 'Install', true],
  ['Noto Sans Bengali', 'Already on your PC', null, false],
  ['Tiro Bangla', 'Not installed', 'Install', true],
];

test(`the host's own answer: the shipped families, the other Bangla fonts on this computer, "Want more?"`, async (t) => {
  const { page, errors, host } = await openScreen(t, 'fonts', { ready: '.font-row' });
  const reply = await page.evaluate(() => kiv.api.fonts());
  assert.equal(reply.folder, join(dirname(host.folder), '.local', 'share', 'fonts'));
  assert.deepEqual(await rows(page), shipped);
  assert.equal(await page.textContent('.section .eyebrow >> nth=0'), '0 fonts installed by Kiv');
  assert.deepEqual(await page.$$eval('.other-name', (n) => n.map((x) => x.textContent)), reply.other);
  assert.equal(await page.textContent('.setting-row:has-text("Word, PowerPoint") .setting-detail'),
    "Select your Bangla text, open the app's font menu and choose a font above.");
  await page.click('.pill:text-is("Browse")');
  const opened = await host.waitFor((r) => typeof r.opened === 'string');
  assert.equal(new URL(opened.opened).searchParams.get('subset'), 'bengali');
  assert.deepEqual(errors, []);
});

test('Install and Remove copy into the user\'s fonts folder and take out again, one button disabled per click', async (t) => {
  let held;
  const { page, host } = await openScreen(t, 'fonts', {
    ready: '.font-row',
    beforeOpen: async (c) => {
      held = { install: await holdCommand(c, 'font_install'), remove: await holdCommand(c, 'font_remove') };
    },
  });
  const folder = join(dirname(host.folder), '.local', 'share', 'fonts');
  const copies = () => (existsSync(folder) ? readdirSync(folder).filter((f) => f.startsWith('TiroBangla-')).sort() : []);
  const row = page.locator('.font-row:has(.font-name b:text-is("Tiro Bangla"))');
  assert.equal(await row.locator('.font-about').textContent(), '· Traditional book style, with italics.');
  assert.match(await row.locator('.font-sample').evaluate((n) => n.style.fontFamily), /^"?Tiro Bangla"?$/);
  // Each sample in its own face, for the person looking.
  await page.evaluate(() => document.fonts.ready);
  await shoot(page, 'fonts');
  await row.locator('.pill:text-is("Install")').click();
  const install = await held.install.next();
  assert.deepEqual(install.args, { name: 'Tiro Bangla' });
  assert.equal(await row.locator('.pill').isDisabled(), true);
  assert.equal(await page.locator('.font-row >> nth=0 >> .pill').isDisabled(), false);
  install.pass();
  await row.locator('.status span:text-is("Installed by Kiv")').waitFor();
  assert.equal(await page.textContent('.section .eyebrow >> nth=0'), '1 font installed by Kiv');
  assert.deepEqual(copies(), ['TiroBangla-Italic.ttf', 'TiroBangla-Regular.ttf']);
  assert.deepEqual((await rows(page)).filter(([name]) => name !== 'Tiro Bangla'), shipped.slice(0, 3));

  await row.locator('.pill:text-is("Remove")').click();
  (await held.remove.next()).pass();
  await row.locator('.status span:text-is("Not installed")').waitFor();
  assert.deepEqual(copies(), []);
  assert.equal(await row.locator('.font-sample').evaluate((n) => n.classList.contains('removed')), true);
  assert.equal(await page.textContent('.section .eyebrow >> nth=0'), '0 fonts installed by Kiv');
});

test('statuses, counts and sections from replaced answers; a failed install redraws from a fresh list', async (t) => {
  const first = { families: [family('Kalpurush', 'alreadyInstalled', 'Classic.'), family('Tiro Bangla', 'removed'), family('Plain', 'installedByKiv')],
    other: ['Mukti', 'Lohit Bengali'], folder: '/home/u/.local/share/fonts' };
  const fresh = { ...first, families: [first.families[0], family('Tiro Bangla', 'installedByKiv'), first.families[2]], other: [] };
  const { page } = await openScreen(t, 'fonts', {
    ready: '.font-row',
    beforeOpen: async (c) => {
      await answersInTurn(c, 'fonts_list', [{ ok: first }, { ok: fresh }]);
      await answerAt(c, 'font_install', { error: "Couldn't copy Tiro Bangla into /fonts" });
    },
  });
  assert.deepEqual(await rows(page), [
    ['Kalpurush', 'Already on your PC', null, false],
    ['Tiro Bangla', 'Not installed', 'Install', true],
    ['Plain', 'Installed by Kiv', 'Remove', false],
  ]);
  assert.equal(await page.textContent('.section .eyebrow >> nth=0'), '1 font installed by Kiv');
  // A family without a description shows only its name.
  assert.equal(await page.$('.font-row >> nth=2 >> .font-about'), null);
  assert.deepEqual(await page.$$eval('.other-name', (n) => n.map((x) => x.textContent)), ['Mukti', 'Lohit Bengali']);
  assert.equal(await page.textContent('.section:has(.eyebrow:text-is("Other Bangla fonts on this PC")) .other-font >> nth=0 >> .other-sample'), 'বাংলা');
  assert.equal(await page.textContent('.setting-row:has-text("Font settings") .setting-detail'), 'See and manage every font on your PC.');
  await page.click('.font-row >> nth=1 >> .pill');
  await page.waitForSelector('.section .eyebrow:text-is("2 fonts installed by Kiv")');
  assert.equal(await page.textContent('.font-row >> nth=1 >> .status'), 'Installed by Kiv');
  // Without other Bangla fonts there is no such section.
  assert.equal(await page.$('.other-fonts'), null);
});
