// The suggestion style previews: the grid drawn from the engine's own
// answer for "ado", the fallbacks for unknown settings, the selected row,
// fitting a window to its stage, the crown's motions, and the five styles
// in both looks as a person sees them.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { test } from 'node:test';
import { exposeModule, openWindow, screenshotPath, startPageHost } from './harness.mjs';

const styles = ['guided', 'whisper', 'spotlight', 'perched', 'cards'];

async function openWith(t, settings = {}) {
  const host = await startPageHost(t, { seed: { 'settings.json': JSON.stringify(settings) } });
  const { page, errors } = await openWindow(t, host);
  await exposeModule(page);
  await page.waitForSelector('body[data-page=home] .style-card');
  return { page, errors };
}

test('the grid asks the engine for "ado" once and draws the five styles from its answer', async (t) => {
  const { page, errors } = await openWith(t, { candidateStyle: 'spotlight', crownColor: 'coral' });
  const asked = [];
  page.on('request', (r) => r.url().endsWith('/ipc/suggestions') && asked.push(r.postDataJSON()));
  const drawn = await page.evaluate(async () => {
    const answer = await kiv.api.suggestions('ado');
    const grid = await kiv.styleGrid(kiv.app, 2);
    document.querySelector('.home-main').append(grid);
    return {
      answer,
      twoColumns: grid.classList.contains('two-columns'),
      cards: [...grid.querySelectorAll('.style-card')].map((card) => {
        const view = card.querySelector('.kiv-view');
        return {
          style: card.dataset.style,
          checked: card.getAttribute('aria-checked'),
          name: card.querySelector('.style-name').textContent,
          classes: view.className,
          size: getComputedStyle(view).fontSize,
          words: [...view.querySelectorAll('.kiv-word')].map((w) => w.textContent),
          on: [...view.querySelectorAll('.on .kiv-word')].map((w) => w.textContent),
          ink: getComputedStyle(view.querySelector('.kiv-ink')).backgroundColor,
        };
      }),
    };
  });
  // The test's own call and the grid's.
  assert.deepEqual(asked, [{ roman: 'ado' }, { roman: 'ado' }]);
  const words = drawn.answer.candidates;
  assert.ok(words.length > 4, `the engine offers more than four words for "ado": ${words}`);
  assert.equal(drawn.twoColumns, true);
  assert.deepEqual(drawn.cards.map((c) => [c.style, c.checked, c.name]), [
    ['guided', 'false', 'Guided Kiv'], ['whisper', 'false', 'Whisper'], ['spotlight', 'true', 'Spotlight'],
    ['perched', 'false', 'Perched'], ['cards', 'false', 'Lesson cards']]);
  for (const card of drawn.cards) {
    assert.equal(card.size, '15px', card.style);
    assert.equal(card.classes, `kiv-view kiv-${card.style}`);
    assert.equal(card.ink, 'rgb(229, 87, 75)', 'coral');
    // Spotlight's chips hold every word, the large one among them.
    assert.deepEqual(card.words, card.style === 'whisper' ? words.slice(0, 4) : words, card.style);
    assert.equal(card.on.at(-1), words[0], `${card.style} marks the first word`);
  }

  // A pick saves the style and redraws with that card checked.
  await page.click('.home .style-card[data-style=cards]');
  await page.waitForSelector('.home .style-card[data-style=cards][aria-checked=true]');
  assert.equal(await page.evaluate(() => kiv.app.settings.candidateStyle), 'cards');
  assert.deepEqual(errors, []);
});

test('an unknown style draws guided, an unknown colour navy; the selected row stays in the list', async (t) => {
  const { page } = await openWith(t, { candidateStyle: 'sparkly', crownColor: 'mauve' });
  assert.equal(await page.getAttribute('.home .style-card[aria-checked=true]', 'data-style'), 'guided');
  assert.equal(await page.$eval('.home .kiv-ink', (n) => getComputedStyle(n).backgroundColor), 'rgb(0, 74, 155)');

  const drawn = await page.evaluate(() => {
    const marked = (style, candidates, selectedIndex) => {
      const view = kiv.candidatePreview(style, { roman: 'ado', candidates, selectedIndex });
      return {
        classes: view.className,
        on: [...view.querySelectorAll('.on .kiv-word')].map((w) => w.textContent),
        best: view.querySelector('.kiv-best')?.textContent ?? null,
        chipRow: Boolean(view.querySelector('.kiv-spot-row')),
      };
    };
    const three = ['আদ', 'আড', 'এড'];
    return {
      unknown: marked('sparkly', three, 1).classes,
      past: marked('guided', three, 7).on,
      negative: marked('cards', three, -2).on,
      missing: marked('whisper', three, undefined).on,
      empty: marked('spotlight', [], 0),
      one: marked('spotlight', ['আদ'], 0),
      two: marked('spotlight', ['আদ', 'আড'], 5),
    };
  });
  assert.equal(drawn.unknown, 'kiv-view kiv-guided');
  assert.deepEqual(drawn.past, ['এড']);
  assert.deepEqual(drawn.negative, ['আদ']);
  assert.deepEqual(drawn.missing, ['আদ']);
  assert.deepEqual(drawn.empty, { classes: 'kiv-view kiv-spotlight', on: [], best: '', chipRow: false });
  assert.deepEqual(drawn.one, { classes: 'kiv-view kiv-spotlight', on: [], best: 'আদ', chipRow: false });
  assert.deepEqual(drawn.two, { classes: 'kiv-view kiv-spotlight', on: ['আড'], best: 'আড', chipRow: true });
});

test('spotlight and whisper keep on their stages the rows they draw on their own, on Home and Appearance', async (t) => {
  const { page } = await openWith(t);
  for (const screen of ['home', 'appearance']) {
    if (screen === 'appearance') {
      await page.evaluate(() => kiv.app.go('appearance'));
      await page.waitForSelector('body[data-page=appearance] .style-card');
    }
    const drawn = await page.evaluate(async () => {
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      // The same window with all the width it wants, for comparison.
      const free = document.createElement('div');
      free.style.cssText = 'position:fixed;left:0;top:0;width:3000px;visibility:hidden';
      document.body.append(free);
      const chips = (view) => [...view.querySelectorAll('.kiv-chip, .kiv-spot-chip')].map((c) => [c.offsetLeft, c.offsetTop]);
      const result = {};
      for (const style of ['spotlight', 'whisper']) {
        const view = document.querySelector(`.style-card[data-style=${style}] .kiv-view`);
        const copy = view.cloneNode(true);
        copy.style.position = 'absolute';
        free.append(copy);
        result[style] = { staged: chips(view), alone: chips(copy), row: view.querySelector('.kiv-spot-row')?.offsetWidth };
      }
      free.remove();
      return result;
    });
    for (const [style, { staged, alone }] of Object.entries(drawn)) {
      assert.deepEqual(staged, alone, `${screen}: ${style}'s chips lie as the window draws them`);
    }
    // Spotlight's row is as wide as it may be (15 × 18), which holds four
    // chips as the suggestion window's rows do; whisper's four share one.
    const tops = (list) => list.map(([, top]) => top);
    assert.equal(drawn.spotlight.row, 270, screen);
    assert.equal(new Set(tops(drawn.spotlight.staged.slice(0, 4))).size, 1, `${screen}: ${drawn.spotlight.staged}`);
    assert.equal(new Set(tops(drawn.whisper.staged)).size, 1, screen);
  }
});

test('a window is shrunk to its stage with 6 to spare, never enlarged; the crown moves in its layers', async (t) => {
  const { page } = await openWith(t);
  const fitted = await page.evaluate(async () => {
    const place = (width) => {
      const stage = document.createElement('div');
      stage.className = 'style-stage';
      stage.style.width = '300px';
      const view = kiv.candidatePreview('whisper', { roman: 'ado', candidates: Array(width).fill('আদর্শ'), selectedIndex: 0 }, { size: 15 });
      stage.append(view);
      document.querySelector('.home-main').append(stage);
      kiv.fitPreview(stage, view);
      return { stage, view };
    };
    const small = place(1);
    const wide = place(12);
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const scale = ({ view }) => new DOMMatrix(getComputedStyle(view).transform).a;
    const edges = ({ stage, view }) => {
      const s = stage.getBoundingClientRect();
      const v = view.getBoundingClientRect();
      return [Math.round(v.left - s.left), Math.round(s.right - v.right)];
    };
    return { small: scale(small), wide: scale(wide), wideEdges: edges(wide) };
  });
  assert.equal(fitted.small, 1);
  assert.ok(fitted.wide < 1, `a wide window is shrunk: ${fitted.wide}`);
  // The stage has no padding of its own: 6 on each side.
  assert.deepEqual(fitted.wideEdges, [6, 6]);

  const motions = await page.$eval('.home .kiv-crown', (crown) => Object.fromEntries(
    ['drift-x', 'drift-y', 'look', 'wander-x', 'wander-y', 'glance', 'eye'].map((layer) => {
      const style = getComputedStyle(crown.querySelector(`.kiv-${layer}`));
      return [layer, [style.animationDuration, style.animationIterationCount]];
    })));
  assert.deepEqual(motions, {
    'drift-x': ['10s', 'infinite'], 'drift-y': ['2.4s', 'infinite'], look: ['8s', 'infinite'],
    'wander-x': ['10s', 'infinite'], 'wander-y': ['5s', 'infinite'], glance: ['8s', 'infinite'], eye: ['8s', 'infinite'],
  });
  assert.match(await page.$eval('.home .kiv-ink', (n) => getComputedStyle(n).maskImage || getComputedStyle(n).webkitMaskImage),
    /\/bundled\/KivCrown\.png/);

  // Each redraw of Home draws a new grid; the stages it replaced let their
  // resize watchers go, leaving one for each stage shown.
  const watching = await page.evaluate(async () => {
    let live = 0;
    window.ResizeObserver = class extends ResizeObserver {
      constructor(callback) { super(callback); live += 1; }
      disconnect() { if (!this.gone) live -= 1; this.gone = true; super.disconnect(); }
    };
    for (let i = 0; i < 5; i++) await kiv.app.rerender();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const spotlight = document.querySelector('.style-card[data-style=spotlight] .kiv-view');
    return { live, stages: document.querySelectorAll('.style-stage').length, fitted: new DOMMatrix(getComputedStyle(spotlight).transform).a < 1 };
  });
  assert.deepEqual(watching, { live: 5, stages: 5, fitted: true });
});

test('the five styles in both looks, drawn from the engine\'s answer', async (t) => {
  const { page } = await openWith(t);
  // Room for all ten stages at once: five across, one row for each look.
  await page.setViewportSize({ width: 1800, height: 660 });
  await page.evaluate(async () => {
    const answer = await kiv.api.suggestions('ado');
    const gallery = document.createElement('div');
    gallery.id = 'gallery';
    gallery.style.cssText = 'position:fixed;inset:0;z-index:200;background:var(--window);display:flex;flex-wrap:wrap;gap:12px;padding:12px;align-content:flex-start';
    for (const dark of [false, true]) {
      for (const style of ['guided', 'whisper', 'spotlight', 'perched', 'cards']) {
        const stage = document.createElement('div');
        stage.className = 'style-stage';
        stage.id = `${style}-${dark ? 'dark' : 'light'}`;
        // A dark look on the dark theme's raised surface, as Home shows it.
        stage.style.cssText = `width:340px;height:300px;background:${dark ? '#000000' : '#FFFFFF'}`;
        const candidates = style === 'whisper' ? answer.candidates.slice(0, 4) : answer.candidates;
        const view = kiv.candidatePreview(style, { ...answer, candidates, selectedIndex: 1 }, { size: 18, dark });
        stage.append(view);
        gallery.append(stage);
        kiv.fitPreview(stage, view);
      }
    }
    document.body.append(gallery);
    await document.fonts.ready;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  });
  for (const style of styles) {
    for (const look of ['light', 'dark']) {
      const shot = await page.locator(`#${style}-${look}`).screenshot({ animations: 'disabled' });
      writeFileSync(screenshotPath(`style-${style}-${look}.png`), shot);
    }
  }
});
