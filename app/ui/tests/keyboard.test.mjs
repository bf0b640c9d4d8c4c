// Keyboard: the mode cards, the stepper's ends, the counters and their
// Clear buttons, and what phonetic-only and smart-off disable.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerAt } from './harness.mjs';
import { openScreen, seedFolder, shoot, wholeRecord } from './seed.mjs';

const detail = (page, title) => page.textContent(`.setting-row:has(.setting-title:text-is("${title}")) .setting-detail`);
const control = (page, title, inner) => page.locator(`.setting-row:has(.setting-title:text-is("${title}")) ${inner}`);

test('the stepper stops at 3 and 9, cards save their mode, every save is the whole record', async (t) => {
  const seed = seedFolder({ 'settings.json': JSON.stringify({ maxSuggestions: 4 }) });
  const { page, saves, errors } = await openScreen(t, 'keyboard', { seed });
  assert.equal(await page.textContent('.page-title'), 'Keyboard');
  assert.deepEqual(await page.$$eval('.mode-card', (cards) => cards.map((c) => [c.dataset.mode, c.getAttribute('aria-checked')])),
    [['dictionary', 'true'], ['phoneticFirst', 'false'], ['phoneticOnly', 'false']]);
  assert.equal(await page.textContent('.mode-card.selected .badge'), 'Recommended');

  const down = control(page, 'Suggestions shown', 'button[aria-label=Fewer]');
  const up = control(page, 'Suggestions shown', 'button[aria-label=More]');
  await down.click();
  await page.waitForSelector('.stepper-value:text-is("3")');
  assert.equal(await down.isDisabled(), true);
  for (let v = 4; v <= 9; v++) {
    await up.click();
    await page.waitForSelector(`.stepper-value:text-is("${v}")`);
  }
  assert.equal(await up.isDisabled(), true);
  assert.deepEqual(saves.map((s) => s.maxSuggestions), [3, 4, 5, 6, 7, 8, 9]);

  // The selected card saves again when clicked.
  await page.click('.mode-card[data-mode=dictionary]');
  await page.click('.mode-card[data-mode=phoneticFirst]');
  await page.waitForSelector('.mode-card[data-mode=phoneticFirst].selected');
  assert.deepEqual(saves.slice(-2).map((s) => s.typingMode), ['dictionary', 'phoneticFirst']);
  assert.ok(wholeRecord(saves), 'every save carries 32 keys');
  assert.deepEqual(errors, []);
});

test('phonetic-only dims the stepper and three switches; smart off disables next word, shown as stored', async (t) => {
  const seed = seedFolder({ 'settings.json': JSON.stringify({ typingMode: 'phoneticOnly', maxSuggestions: 12 }) });
  const { page, saves } = await openScreen(t, 'keyboard', { seed });
  const disabled = async (title) => control(page, title, 'input[type=checkbox]').isDisabled();
  assert.equal(await page.locator('.setting-row.disabled-row .setting-title').textContent(), 'Suggestions shown');
  assert.equal(await page.textContent('.stepper-value'), '12');
  assert.equal(await control(page, 'Suggestions shown', 'button[aria-label=More]').isDisabled(), true);
  for (const title of ['English words in Bangla', 'Smart suggestions', 'Suggest the next word']) assert.equal(await disabled(title), true, title);
  for (const title of ['Remember my picks', 'Learn from my typing', 'Help improve Kiv', 'Bangla digits']) assert.equal(await disabled(title), false, title);

  await control(page, 'Bangla digits', '.switch').click();
  await page.waitForFunction(() => kiv.app.settings.banglaDigits === false);
  await page.click('.mode-card[data-mode=dictionary]');
  await page.waitForSelector('.mode-card[data-mode=dictionary].selected');
  await control(page, 'Smart suggestions', '.switch').click();
  await page.waitForSelector('.setting-row:has(.setting-title:text-is("Suggest the next word")) input:disabled');
  assert.equal(await disabled('English words in Bangla'), false);
  assert.equal(await control(page, 'Suggest the next word', 'input').isChecked(), true);
  assert.ok(wholeRecord(saves));
  await shoot(page, 'keyboard');
});

test('the counters: one pick, zero picks with Clear disabled, learned words and "Nothing yet."', async (t) => {
  const { page, context } = await openScreen(t, 'keyboard');
  assert.equal(await detail(page, 'Learned words'), 'Kiv remembers 1 pick.');
  assert.equal(await detail(page, 'What Kiv learned'), "2 words you use, 1 of them new to Kiv's dictionary.");
  await control(page, 'Learned words', '.pill').click();
  await page.waitForSelector('.setting-detail:text-is("Kiv remembers 0 picks.")');
  assert.equal(await control(page, 'Learned words', '.pill').isDisabled(), true);
  await control(page, 'What Kiv learned', '.pill').click();
  await page.waitForSelector('.setting-detail:text-is("Nothing yet.")');
  assert.equal(await control(page, 'What Kiv learned', '.pill').isDisabled(), true);

  // Zero words reads "Nothing yet." whatever the new-word count says.
  await answerAt(context, 'habits', { ok: { words: 0, newWords: 5 } });
  await page.evaluate(() => kiv.app.rerender());
  assert.equal(await detail(page, 'What Kiv learned'), 'Nothing yet.');
});
