// The building blocks that every screen uses: the element builder, the
// controls' class names and actions, and the modal sheet's closing.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { exposeModule, openWindow, startPageHost } from './harness.mjs';

test('the element builder, the controls and the sheet', async (t) => {
  const host = await startPageHost(t);
  const { page, errors } = await openWindow(t, host);
  await exposeModule(page);
  const built = await page.evaluate(() => {
    const { element, stepper, selectBox, segmented, settingRow, toggle, pill, icon } = kiv;
    const heard = [];
    const listed = element('div.a.b', ['one', element('i', 'two'), [0, [false, null, 'three']]]);
    const attributed = element('input.field', {
      class: 'extra more', disabled: true, checked: false, value: 7, 'data-x': 5, hidden: true, title: null,
      style: { width: '20px', '--gap': '3px' },
    });
    element('span', { onclick: () => heard.push('clicked') }).click();
    const markup = element('p', '<b>bold</b> & <script>x()</script>');
    const atMax = stepper(5, 1, 5, (v) => heard.push(['stepper', v]));
    atMax.querySelectorAll('button')[1].click();
    const numbers = selectBox(2, [[1, 'One'], [2, 'Two'], [3, 'Three']], (v) => heard.push(['select', v]));
    numbers.selectedIndex = 2;
    numbers.dispatchEvent(new Event('change'));
    const choices = segmented('b', [['a', 'A'], ['b', 'B']], (v) => heard.push(['segment', v]));
    choices.querySelector('.segment').click();
    const disabledSwitch = toggle(true, () => heard.push('toggled'), true);
    const bare = settingRow('Title', null);
    document.body.append(bare);
    return {
      listed: [listed.className, listed.textContent, listed.childNodes.length],
      attributed: [attributed.className, attributed.disabled, attributed.checked, attributed.value,
        attributed.getAttribute('data-x'), attributed.getAttribute('hidden'), attributed.hasAttribute('title'),
        attributed.style.width, attributed.style.getPropertyValue('--gap')],
      markup: [markup.children.length, markup.textContent],
      stepper: [...atMax.querySelectorAll('button')].map((b) => [b.textContent, b.getAttribute('aria-label'), b.disabled]),
      select: [numbers.style.width, numbers.value],
      segments: [...choices.children].map((b) => [b.getAttribute('role'), b.getAttribute('aria-checked'), b.className]),
      switch: [disabledSwitch.querySelector('input').checked, disabledSwitch.querySelector('input').disabled],
      bare: [bare.querySelector('.setting-detail'), bare.querySelector('.setting-control').children.length,
        getComputedStyle(bare.querySelector('.setting-control')).display],
      pill: pill('Go', null, 'accent').outerHTML,
      icon: [icon('check', 18, 'done big').getAttribute('class'), icon('check').getAttribute('width'),
        icon('check').getAttribute('stroke-width')],
      heard,
    };
  });
  assert.deepEqual(built.listed, ['a b', 'onetwo0three', 4]);
  assert.deepEqual(built.attributed, ['field extra more', true, false, '7', '5', '', false, '20px', '3px']);
  assert.deepEqual(built.markup, [0, '<b>bold</b> & <script>x()</script>']);
  assert.deepEqual(built.stepper, [['▲', 'More', true], ['▼', 'Fewer', false]]);
  assert.deepEqual(built.select, ['140px', '3']);
  assert.deepEqual(built.segments, [['radio', 'false', 'segment'], ['radio', 'true', 'segment selected']]);
  assert.deepEqual(built.switch, [true, true]);
  assert.deepEqual(built.bare, [null, 0, 'none']);
  assert.equal(built.pill, '<button class="pill pill-accent" type="button">Go</button>');
  assert.deepEqual(built.icon, ['icon done big', '16', '1.75']);
  // The number stays a number; the disabled stepper button never fired.
  assert.deepEqual(built.heard, ['clicked', ['stepper', 4], ['select', 3], ['segment', 'a']]);

  // The sheet: presses inside keep it, a press on the backdrop closes it,
  // and Escape closes it wherever the focus is.
  await page.evaluate(() => {
    window.sheetsClosed = 0;
    const open = () => kiv.openSheet(kiv.element('div.sheet', kiv.element('h2', 'Sheet'), kiv.element('input#inside')),
      () => { window.sheetsClosed += 1; }, 'extra');
    window.openAgain = open;
    open();
  });
  assert.equal(await page.getAttribute('.modal-backdrop', 'class'), 'modal-backdrop extra');
  await page.click('.sheet h2');
  assert.equal(await page.evaluate(() => window.sheetsClosed), 0);
  await page.mouse.click(5, 5);
  assert.equal(await page.evaluate(() => [window.sheetsClosed, document.querySelectorAll('.modal-backdrop').length].join()), '1,0');
  await page.evaluate(() => window.openAgain());
  await page.focus('.nav-item');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => [window.sheetsClosed, document.querySelectorAll('.modal-backdrop').length].join()), '2,0');
  // A closed sheet no longer hears Escape.
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.sheetsClosed), 2);
  assert.deepEqual(errors, []);
});
