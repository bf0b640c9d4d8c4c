// Before the page script has run, the window already shows its colour.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { openWindow, pngPixel, screenshotPath, startPageHost } from './harness.mjs';

test('the window is #F5F4F0 at 1080 x 720 before the page script runs', async (t) => {
  const host = await startPageHost(t);
  const held = [];
  const { page } = await openWindow(t, host, {
    waitUntil: 'commit',
    // The page script never arrives.
    beforeOpen: (context) => context.route(/\/assets\/index-[^/]*\.js$/, (route) => held.push(route)),
  });
  await page.waitForFunction(() => document.styleSheets.length === 1 && document.styleSheets[0].cssRules.length > 0);
  assert.equal(held.length, 1, 'the page script was asked for and held back');
  const png = await page.screenshot();
  writeFileSync(screenshotPath('first-paint.png'), png);
  assert.equal(png.readUInt32BE(16), 1080);
  assert.equal(png.readUInt32BE(20), 720);
  for (const [x, y] of [[0, 0], [540, 360], [1079, 719], [20, 700]]) {
    assert.deepEqual(pngPixel(png, x, y), [245, 244, 240, 255], `pixel ${x},${y}`);
  }
  for (const route of held) await route.abort();
});
