// The page host under the browser, in short: also run in the sanitizer
// build, where the host is built with the sanitizers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { answerAt, openWindow, startPageHost } from './harness.mjs';

test('the window opens, answers, refuses and hears events', async (t) => {
  const host = await startPageHost(t, { args: ['--tab', 'words'] });
  const { context, page, errors } = await openWindow(t, host);
  await answerAt(context, 'check_update', { error: 'Couldn’t check for updates.' });
  await answerAt(context, 'summary', { ok: { total: 1, today: 1, streak: 1 } });
  const result = await page.evaluate(async () => {
    const m = await import(document.querySelector('script[type=module]').src);
    window.heard = [];
    await m.listen('update', (e) => window.heard.push(e.payload));
    const refused = await window.__KIV_INTERNALS__.shell('window.close', {}).catch(String);
    return {
      options: await m.api.launchOptions(),
      settings: await m.api.settings(),
      refused,
      update: await m.api.checkUpdate().catch(String),
      summary: await m.api.summary(),
    };
  });
  assert.equal(result.options.tab, 'words');
  assert.equal(result.settings.appTheme, 'light');
  assert.match(result.refused, /doesn't allow window\.close/);
  assert.equal(result.update, 'Couldn’t check for updates.');
  assert.deepEqual(result.summary, { total: 1, today: 1, streak: 1 });
  host.send({ emit: 'update', payload: { version: '0.2.0', download: null, notes: '', ready: true, downloading: false } });
  await page.waitForFunction(() => window.heard.length === 1);
  assert.equal(await page.evaluate(() => window.heard[0].version), '0.2.0');
  assert.deepEqual(errors, []);
});
