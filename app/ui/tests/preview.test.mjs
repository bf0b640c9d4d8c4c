// The page opened from a plain static server, as in design work: every
// command answers from the preview's sample data and nothing reaches the
// program, which is not even running.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openWindow, serveStatic, startBrowser } from './harness.mjs';

test('outside the window the page answers from the preview', async (t) => {
  const server = await serveStatic(t);
  const browser = await startBrowser(t);
  // The static server stands where the bridge would.
  const { page } = await openWindow(t, { origin: server.origin, launch: server.origin + '/' }, { browser });
  const answers = await page.evaluate(async () => {
    const m = await import(document.querySelector('script[type=module]').src);
    const settle = (p) => p.then((ok) => ({ ok }), (error) => ({ error: String(error) }));
    const results = {};
    for (const [name, call] of Object.entries(m.api)) {
      const args = { saveSettings: [{ appTheme: 'dark' }], history: ['', 10], saveWord: [{ id: '', roman: 'ami', text: 'আমি' }],
        copyImage: [new Uint8Array(24), 2, 3], savePng: [new Uint8Array(8), 'C:\\\\Users\\\\a b\\\\ছবি.png'],
        phoneticMany: [['ami', 'bangla']], installFont: ['Tiro Bangla'], removeFont: ['Tiro Bangla'] }[name] ?? ['ado'];
      results[name] = await settle(call(...args));
    }
    results.broadcast_poll = await settle(m.callCommand('broadcast_poll'));
    results.wrongSize = await settle(m.api.copyImage(new Uint8Array(23), 2, 3));
    results.emptyWord = await settle(m.api.saveWord({ id: '', roman: '  ', text: 'আমি' }));
    return { inApp: m.inApp(), internals: typeof window.__KIV_INTERNALS__, entries: Object.keys(m.api).length, results };
  });
  assert.equal(answers.inApp, false);
  assert.equal(answers.internals, 'undefined');
  const failed = Object.entries(answers.results).filter(([name, r]) => 'error' in r && !['wrongSize', 'emptyWord'].includes(name));
  assert.deepEqual(failed, []);
  // The command table: 51 entries, each answered (so none is an English or
  // dictation command, which the preview does not know).
  assert.equal(answers.entries, 51);
  assert.equal(answers.results.about.ok.firstName, 'Ayesha');
  assert.equal(answers.results.saveSettings.ok.appTheme, 'dark');
  assert.ok(answers.results.layouts.ok.length >= 5, 'the built-in layouts');
  assert.deepEqual(answers.results.phoneticMany.ok, ['আমি', 'বাংলা']);
  assert.deepEqual(answers.results.wrongSize, { error: "Image size doesn't match" });
  assert.deepEqual(answers.results.emptyWord, { error: 'Both fields are needed' });
});
