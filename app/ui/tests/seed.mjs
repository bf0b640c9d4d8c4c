// The seeded data folder the screens' tests run on: settings, 400 days of
// typing statistics, 10,000 history entries across many apps, user words,
// spelling words, remembered picks and learned words. `seedFolder()` gives
// the map `startPageHost` lays into the folder; parts can be replaced.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { dayKey, addDays } from '../src/formats.js';

export const apps = [
  ['notepad.exe', 'Notepad'], ['winword.exe', 'Word'], ['chrome.exe', 'Chrome'], ['outlook.exe', 'Outlook'],
  ['whatsapp.exe', 'WhatsApp'], ['telegram.exe', 'Telegram'], ['slack.exe', 'Slack'], ['chatgpt.exe', 'ChatGPT'],
  ['excel.exe', 'Excel'], ['firefox.exe', 'Firefox'], ['code.exe', 'Visual Studio Code'], ['teams.exe', 'Teams'],
];
const texts = ['আমি বাংলায় গান গাই', 'তুমি কেমন আছো?', 'আমার সোনার বাংলা', 'শুভ সকাল', 'ধন্যবাদ, ভালো থেকো',
  'কাল দেখা হবে', 'বাংলাদেশ', 'আজকের সভা বিকেল চারটায়'];

// The newest entry is "now" minus a minute; each entry is 7 minutes older
// than the one after it, so 10,000 entries span about 49 days.
export function historyDatabase(count, { now = Date.now() / 1000, extra = [] } = {}) {
  const dir = mkdtempSync(join(process.env.KIV_TEST_TMP ?? '/tmp', 'page-seed-'));
  try {
    const file = join(dir, 'history.sqlite');
    const appValues = apps.map(([id, name], i) => `(${i}, '${id}', '${name}')`).join(',');
    const textValues = texts.map((t, i) => `(${i}, '${t}')`).join(',');
    const extras = extra.map((e) => `INSERT INTO entries (started, ended, app_id, app_name, text) VALUES (${e.ended - 20}, ${e.ended}, '${e.appId}', '${e.appName}', '${e.text.replaceAll("'", "''")}');`).join('\n');
    const sql = `PRAGMA journal_mode = WAL;
CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, started REAL NOT NULL, ended REAL NOT NULL,
  app_id TEXT NOT NULL, app_name TEXT NOT NULL, text TEXT NOT NULL);
CREATE INDEX entries_ended ON entries(ended);
CREATE TEMP TABLE a(i, id, name); INSERT INTO a VALUES ${appValues};
CREATE TEMP TABLE t(i, text); INSERT INTO t VALUES ${textValues};
WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k + 1 < ${count})
INSERT INTO entries (started, ended, app_id, app_name, text)
  SELECT ${now} - 60 - k * 420 - 30, ${now} - 60 - k * 420, a.id, a.name, t.text || ' ' || k
  FROM n JOIN a ON a.i = (k * 7) % ${apps.length} JOIN t ON t.i = k % ${texts.length} WHERE k < ${count} ORDER BY k DESC;
${extras}
PRAGMA journal_mode = DELETE;`;
    execFileSync('sqlite3', [file], { input: sql });
    return readFileSync(file);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// `days` days of counts ending today; today's count is `today`.
export function stats(days, { today = 120, fixes = 321, picks = 45 } = {}) {
  const daily = {};
  const now = new Date();
  for (let i = 0; i < days; i++) daily[dayKey(addDays(now, -i))] = i === 0 ? today : 50 + ((i * 37) % 400);
  return JSON.stringify({ daily, fixes, picks });
}

let cachedHistory = null;

export function seedFolder(overrides = {}) {
  cachedHistory ??= historyDatabase(10000);
  return {
    'settings.json': JSON.stringify({ typingMode: 'dictionary', keyboardLayout: 'phonetic', appTheme: 'light' }),
    'stats.json': stats(400),
    'history.sqlite': cachedHistory,
    'user-dictionary.json': JSON.stringify([
      { id: 'A'.repeat(32), roman: 'qrl', text: 'কুওরলেন' },
      { id: 'B'.repeat(32), roman: 'ssa', text: 'সালাম ও শুভেচ্ছা' },
    ]),
    'spelling-words.json': JSON.stringify(['কিয়ভ', 'কুওরলেন']),
    'selections.json': JSON.stringify({ ami: 'আমার' }),
    'learned.json': JSON.stringify({ words: { 'আমি': 3, 'তুমি': 2 }, pairs: {}, newWords: { 'কিয়ভ': 2, 'ঝাল': 1 } }),
    ...overrides,
  };
}

// Opens the window on a seeded host at a page (`--page id`) and waits for
// it to be drawn. `saves` collects every `save_settings` record sent.
export async function openScreen(t, id, { seed = seedFolder(), args = [], beforeOpen = null, ready = null } = {}) {
  const { exposeModule, openWindow, startPageHost } = await import('./harness.mjs');
  const host = await startPageHost(t, { seed, args: ['--page', id, ...args] });
  const saves = [];
  const { context, page, errors } = await openWindow(t, host, {
    beforeOpen: async (c) => {
      c.on('request', (r) => {
        if (/\/ipc\/save_settings$/.test(new URL(r.url()).pathname)) saves.push(r.postDataJSON().settings);
      });
      // The account refresh redraws the window once it answers; held, it
      // leaves the page as first drawn, so a test sees one build.
      await c.route(/\/ipc\/account_refresh$/, () => {});
      if (beforeOpen) await beforeOpen(c);
    },
  });
  await exposeModule(page);
  await page.waitForSelector(`body[data-page=${id}] ${ready ?? '.page'}`);
  return { host, context, page, errors, saves };
}

// Every save carries the whole settings record.
export const wholeRecord = (saves) => saves.every((s) => Object.keys(s).length === 32);

// Both looks of the window from the top of the page, for a person to look at.
export async function shoot(page, name) {
  const { screenshotThemes } = await import('./harness.mjs');
  await page.evaluate(() => { document.querySelector('.scroll').scrollTop = 0; });
  await screenshotThemes(page, name);
}

// Clicks a button and waits until its label has read `label` at least
// once: a label shown for a moment cannot slip between two looks.
export async function clickAndSeeLabel(page, selector, label) {
  await page.$eval(selector, (button) => {
    window.labelsSeen = [];
    new MutationObserver(() => window.labelsSeen.push(button.textContent))
      .observe(button, { childList: true, characterData: true, subtree: true });
  });
  await page.click(selector);
  await page.waitForFunction((l) => window.labelsSeen.includes(l), label);
}
