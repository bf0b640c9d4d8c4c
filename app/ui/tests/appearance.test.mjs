// Appearance: the preview's padding per style and size, swatches, the
// text size saved on release, and both themes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openScreen, seedFolder, shoot, wholeRecord } from './seed.mjs';

const padding = (page) => page.$eval('.preview-window', (n) => Number.parseFloat(n.style.paddingLeft));

test('the preview padding follows the style and the size', async (t) => {
  const { page } = await openScreen(t, 'appearance');
  const expected = {
    18: { guided: 25, whisper: 40, spotlight: 27.4, perched: 82.8, cards: 34.8 },
    13: { guided: 7.5, whisper: 20, spotlight: 10.9, perched: 54.8, cards: 16.8 },
  };
  assert.ok(Math.abs((await padding(page)) - 25) < 0.01);
  for (const size of [18, 13]) {
    for (const [style, want] of Object.entries(expected[size])) {
      await page.evaluate(([s, z]) => kiv.app.save({ candidateStyle: s, fontSize: z }), [style, size]);
      await page.waitForFunction(([s]) => document.querySelector(`.style-card[data-style=${s}].selected`), [style]);
      assert.ok(Math.abs((await padding(page)) - want) < 0.01, `${style} at ${size}: ${await padding(page)}`);
    }
  }
});

test('swatches, the size slider on release, and the two themes', async (t) => {
  const seed = seedFolder({ 'settings.json': JSON.stringify({ fontSize: 18.4, crownColor: '' }) });
  const { page, saves, host, errors } = await openScreen(t, 'appearance', { seed });
  assert.equal(await page.textContent('.preview-text'), 'আমি বাংলায় গান গাই');
  assert.equal(await page.textContent('.preview-text u'), 'গাই');
  assert.deepEqual(await page.$$eval('.swatch', (s) => s.map((n) => [n.title, n.getAttribute('aria-checked')])),
    [['Navy', 'true'], ['Sky', 'false'], ['Leaf', 'false'], ['Grape', 'false'], ['Coral', 'false'], ['Ink', 'false']]);
  assert.equal(await page.textContent('.setting-row:has-text("Text size") .setting-detail'),
    '18 pt · for fonts in other apps, see Bangla fonts');
  assert.equal(await page.inputValue('.size-slider input'), '18');
  await shoot(page, 'appearance');

  await page.click('.swatch[title=Grape]');
  await page.waitForSelector('.swatch[title=Grape][aria-checked=true]');
  // Moving the slider saves nothing; letting go saves its number.
  const before = saves.length;
  await page.$eval('.size-slider input', (n) => { n.value = '24'; n.dispatchEvent(new Event('input')); });
  assert.equal(saves.length, before);
  await page.$eval('.size-slider input', (n) => n.dispatchEvent(new Event('change')));
  await page.waitForSelector('.setting-detail:text-is("24 pt · for fonts in other apps, see Bangla fonts")');
  assert.equal(saves.at(-1).fontSize, 24);
  assert.equal(await page.$eval('.preview-text', (n) => n.style.fontSize), '24px');

  // The suggestion window's theme darkens the previews only; the window's
  // own theme applies at once.
  await page.click('.setting-row:has-text("Window theme") .segment:has-text("Dark")');
  await page.waitForSelector('.setting-row:has-text("Window theme") .segment.selected:has-text("Dark")');
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'light');
  await page.click('.setting-row:has(.setting-title:text-is("Theme")) .segment:has-text("Dark")');
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
  await host.waitFor((r) => r.theme === 'dark');
  assert.ok(wholeRecord(saves));
  assert.deepEqual(errors, []);
});
