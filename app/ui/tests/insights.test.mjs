// Insights: the dashboard from the seeded folder's real record, the
// values the engine cannot give from one replaced answer (the gauge's
// ends, a 3 % category, a one-day streak), the calendar's paging, and the
// share sheet: slides, keys, Copy image, Download, posting and the toast.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { answerAt, screenshotThemes, scratch } from './harness.mjs';
import { openScreen, shoot } from './seed.mjs';

const columns = (page) => page.$$eval('.calendar-cell', (cells) => [...new Set(cells.map((c) => c.style.gridColumn))].length);
const firstDay = (page) => page.$eval('.calendar-cell', (c) => c.dataset.day);

test('the seeded record: both tabs, the calendar pages back and forth, the tab outlives a page switch', async (t) => {
  const { page, errors } = await openScreen(t, 'insights', { ready: '.calendar-cell' });
  const record = await page.evaluate(() => kiv.api.insights());
  assert.equal(await page.textContent('.insights-title'), 'Insights');
  assert.equal(await page.textContent('.big-value >> nth=2'), record.totalWords.toLocaleString('en-US'));
  assert.equal(await page.textContent('.card-head-meta >> nth=0'), `Total apps used | ${record.apps}`);
  assert.equal(await page.textContent('.card-head-title >> nth=1'), `${record.currentStreak} day streak`);
  assert.equal(await page.textContent('.card-head-meta >> nth=1'), `Longest streak | ${record.longestStreak} days`);
  assert.equal(await page.locator('.category').count(), 7);
  assert.equal(await columns(page), 17);
  assert.equal(await page.locator('.calendar-cell').count(), 119);
  const forward = page.locator('.calendar-nav button[aria-label=Later]');
  assert.equal(await forward.isDisabled(), true);
  await shoot(page, 'insights-usage');

  const newest = await firstDay(page);
  await page.click('.calendar-nav button[aria-label=Earlier]');
  await page.click('.calendar-nav button[aria-label=Earlier]');
  const back = new Date(`${newest}T12:00:00`);
  back.setDate(back.getDate() - 2 * 17 * 7);
  assert.equal(await firstDay(page), `${back.getFullYear()}-${String(back.getMonth() + 1).padStart(2, '0')}-${String(back.getDate()).padStart(2, '0')}`);
  assert.equal(await forward.isDisabled(), false);
  await forward.click();
  await forward.click();
  assert.equal(await firstDay(page), newest);
  assert.equal(await forward.isDisabled(), true);

  await page.click('.tab:has-text("Your words")');
  assert.equal(await page.textContent('.tab.selected'), 'Your words');
  assert.equal(await page.locator('.top-word').count(), record.topWords.length);
  assert.ok(record.topWords.length > 0);
  assert.equal(await page.textContent('.top-word >> nth=0 >> .top-word-count'), `${record.topWords[0].count}×`);
  await shoot(page, 'insights-words');
  await page.click('.nav-item:has-text("Home")');
  await page.waitForSelector('body[data-page=home]');
  await page.click('.nav-item:has-text("Insights")');
  await page.waitForSelector('body[data-page=insights] .tab.selected:text-is("Your words")');
  assert.deepEqual(errors, []);
});

test('a replaced record: no arc at 0, full at 90, a 3 % bar 46 px wide, "1 day", an empty Bangla share', async (t) => {
  const { page, context } = await openScreen(t, 'insights', { ready: '.calendar-cell' });
  const real = await page.evaluate(() => kiv.api.insights());
  const categories = real.categories.map((c, i) => ({ ...c, words: i === 0 ? 97 : i === 1 ? 3 : 0 }));
  const redraw = async (patch) => {
    await answerAt(context, 'insights', { ok: { ...real, categories, ...patch } });
    await page.evaluate(() => { document.querySelector('.insights').dataset.old = '1'; kiv.app.rerender(); });
    await page.waitForSelector('.insights:not([data-old])');
  };
  await redraw({ wpm: 0, longestStreak: 1, bangla: 0, english: 0 });
  assert.equal(await page.locator('.gauge-arcs path').count(), 1);
  assert.equal(await page.textContent('.card-head-meta >> nth=1'), 'Longest streak | 1 day');
  assert.equal(await page.$eval('.language-bangla', (n) => n.getBoundingClientRect().width), 70);
  const bar = await page.$$eval('.category-bar', (bars) => [bars[1].getBoundingClientRect().width, bars[1].textContent]);
  assert.deepEqual(bar, [46, '3%']);

  await redraw({ wpm: 90 });
  const arcs = await page.$$eval('.gauge-arcs path', (p) => p.map((n) => n.getAttribute('d')));
  assert.equal(arcs.length, 2);
  assert.equal(arcs[1], arcs[0], 'capped at 60 words per minute: the full half circle');
  assert.equal(await page.textContent('.big-value >> nth=0'), '90');
  await page.click('.tab:has-text("Your words")');
  await redraw({ busiestHour: null, topWords: [], bangla: 0, english: 0 });
  assert.equal(await page.textContent('.big-value >> nth=1'), '—');
  assert.equal(await page.textContent('.big-value >> nth=2'), '0%');
  assert.equal(await page.textContent('.insight-card .secondary'), 'Type with Kiv and your favourite words will appear here.');
});

test('at the window\'s width the cards hold their contents: the language bar, the gauge\'s texts off the arc, one-line labels', async (t) => {
  const { page, context } = await openScreen(t, 'insights', { ready: '.calendar-cell' });
  const real = await page.evaluate(() => kiv.api.insights());
  // The texts that overlap the gauge's arcs, sampled every pixel over their
  // line boxes; each card's labels that take more than one line; and how far
  // the language bar's segments reach past the card's inner edge.
  const measure = () => page.evaluate(() => {
    const svg = document.querySelector('.gauge-arcs');
    const toSvg = svg.getScreenCTM().inverse();
    const overArc = [];
    for (const text of document.querySelectorAll('.gauge-label, .gauge-level')) {
      const range = document.createRange();
      range.selectNodeContents(text);
      for (const r of range.getClientRects()) {
        for (let x = r.left; x <= r.right; x++) {
          for (let y = r.top; y <= r.bottom; y++) {
            const at = new DOMPoint(x, y).matrixTransform(toSvg);
            if ([...svg.querySelectorAll('path')].some((p) => p.isPointInStroke(at))) overArc.push(text.textContent);
          }
        }
      }
    }
    const card = document.querySelector('.language-bar').closest('.insight-card');
    const inner = card.getBoundingClientRect().right - parseFloat(getComputedStyle(card).paddingRight) - 1;
    return {
      overArc: [...new Set(overArc)],
      wrapped: [...document.querySelectorAll('.big-label')].filter((l) => l.getBoundingClientRect().height > 24).map((l) => l.textContent),
      pastCard: [...document.querySelectorAll('.language-bar, .language-bar > div')].map((n) => Math.max(0, Math.round(n.getBoundingClientRect().right - inner))),
    };
  });
  for (const [wpm, speedLevel] of [[0, 'Not enough typing yet'], [8, 'Getting started'], [45, 'Lightning fast']]) {
    await answerAt(context, 'insights', { ok: { ...real, wpm, speedLevel, bangla: 500, english: 0 } });
    await page.evaluate(() => { document.querySelector('.insights').dataset.old = '1'; kiv.app.rerender(); });
    await page.waitForSelector('.insights:not([data-old])');
    assert.deepEqual(await measure(), { overArc: [], wrapped: [], pastCard: [0, 0, 0] }, speedLevel);
  }
  await page.click('.tab:has-text("Your words")');
  assert.deepEqual(await page.$$eval('.big-label', (labels) => labels.filter((l) => l.getBoundingClientRect().height > 24).map((l) => l.textContent)), []);
});

test('the share sheet: six slides with wrapping arrows and keys, Copy image, Download, posting, the toast', async (t) => {
  const { page, context, host } = await openScreen(t, 'insights', {
    ready: '.calendar-cell',
    beforeOpen: (c) => c.clock.install(),
  });
  const bodies = [];
  context.on('request', (r) => {
    if (r.url().endsWith('/ipc/copy_image')) bodies.push({ length: r.postDataBuffer().length, headers: r.headers() });
  });
  await page.click('.share-badge');
  await page.waitForSelector('.share-sheet .share-dot.on');
  const on = () => page.$$eval('.share-dot', (d) => d.findIndex((n) => n.classList.contains('on')));
  assert.equal(await on(), 0);
  for (let i = 0; i < 6; i++) {
    await screenshotThemes(page, `share-slide-${i}`);
    await page.click('.share-arrow[aria-label=Next]');
  }
  assert.equal(await on(), 0, 'Next on slide 5 gives 0');
  await page.click('.share-arrow[aria-label=Previous]');
  assert.equal(await on(), 5);
  await page.keyboard.press('ArrowRight');
  assert.equal(await on(), 0);
  await page.keyboard.press('ArrowLeft');
  assert.equal(await on(), 5);
  await page.click('.share-dot >> nth=2');
  assert.equal(await on(), 2);

  await page.click('.share-copy');
  await page.waitForSelector('.share-toast:text-is("Image copied")');
  assert.equal(bodies[0].length, 3840000);
  assert.equal(bodies[0].headers.width, '1200');
  assert.equal(bodies[0].headers.height, '800');
  await page.clock.fastForward(3000);
  assert.equal(await page.textContent('.share-toast'), ' ');

  // Download into a folder with spaces and Bangla letters.
  const folder = join(scratch(t, 'saved'), 'আমার ছবি folder');
  mkdirSync(folder);
  const dialogs = host.records.length;
  host.send({ answer: 'save', value: join(folder, 'Kiv Words Typed.png') });
  await page.click('.share-round[title=Download]');
  await page.waitForSelector(`.share-toast:text-is("Saved to ${folder}")`);
  const asked = host.records.slice(dialogs).find((r) => r.dialog === 'save');
  // The host answers as Windows does, so the default path joins with a backslash.
  assert.ok(asked.defaultPath.endsWith('\\Kiv Words Typed.png'), asked.defaultPath);
  assert.ok(existsSync(join(folder, 'Kiv Words Typed.png')));
  assert.equal(readFileSync(join(folder, 'Kiv Words Typed.png')).subarray(1, 4).toString(), 'PNG');
  // A cancelled dialog says nothing.
  await page.clock.fastForward(3000);
  const before = host.records.length;
  await page.click('.share-round[title=Download]');
  await host.waitFor((r) => r.dialog === 'save' && host.records.indexOf(r) >= before);
  await page.waitForTimeout(100);
  assert.equal(await page.textContent('.share-toast'), ' ');

  // Posting with a copy that fails: the copy's error shows, the share page still opens.
  await answerAt(context, 'copy_image', { error: "Couldn't open the clipboard" });
  await page.click('.share-round[title="Post on X"]');
  const opened = await host.waitFor((r) => typeof r.opened === 'string' && r.opened.includes('intent/post'));
  assert.ok(opened.opened.startsWith('https://x.com/intent/post?text='));
  assert.match(decodeURIComponent(opened.opened.split('text=')[1]), /^I've typed [\d,]+ Bangla words with Kiv\. .* Free Bangla keyboard for Windows: /);
  await page.waitForSelector(".share-toast:text-is(\"Couldn't open the clipboard\")");
  await context.unroute(/\/ipc\/copy_image$/);
  await page.click('.share-round[title="Share on LinkedIn"]');
  await page.waitForSelector('.share-toast:text-is("Image copied — paste it into your post (Ctrl+V)")');
  const linked = await host.waitFor((r) => typeof r.opened === 'string' && r.opened.includes('linkedin'));
  assert.ok(linked.opened.startsWith('https://www.linkedin.com/feed/?shareActive=true&text='));

  await page.keyboard.press('Escape');
  await page.waitForSelector('.share-sheet', { state: 'detached' });
});


test('a share value at launch or in a navigate opens the sheet at that slide, clamped to 0-5', async (t) => {
  const { page, host } = await openScreen(t, 'home', { args: ['--share', '9'], ready: '.stat-value' });
  await page.waitForSelector('.share-sheet .share-dot.on');
  assert.equal(await page.$$eval('.share-dot', (d) => d.findIndex((n) => n.classList.contains('on'))), 5);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.share-sheet', { state: 'detached' });
  host.send({ emit: 'navigate', payload: { page: 'insights', share: -3 } });
  await page.waitForSelector('body[data-page=insights] .share-sheet .share-dot.on');
  assert.equal(await page.$$eval('.share-dot', (d) => d.findIndex((n) => n.classList.contains('on'))), 0);
});
