// The window as the page sees it: the entry page at every unknown path,
// its policy, the command bridge and the shell's operations.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { request as httpRequest } from 'node:http';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { openWindow, pageModule, siteBase, startBrowser, startFakeSite, startPageHost } from './harness.mjs';

// Saves `bytes` as a picture at `path` through the page's command table,
// after the page's save dialog when `dialog` (the host answers it).
const savePicture = (page, bytes, path, { dialog = false } = {}) =>
  page.evaluate(async ([body, x, ask]) => {
    const m = await import(document.querySelector('script[type=module]').src);
    if (ask) await m.saveDialog({ defaultPath: x, filters: [{ name: 'PNG image', extensions: ['png'] }] });
    try {
      return { ok: await m.api.savePng(new Uint8Array(body), x) };
    } catch (error) {
      return { error: String(error) };
    }
  }, [bytes, path, dialog]);

const call = (page, name, args, options) =>
  page.evaluate(async ([n, a, o]) => {
    const m = await import(document.querySelector('script[type=module]').src);
    try {
      return { ok: await m.callCommand(n, a, o) };
    } catch (error) {
      return { error: String(error) };
    }
  }, [name, args, options]);

test('every path of the page origin serves the entry page with the policy', async (t) => {
  const host = await startPageHost(t);
  const { context, page } = await openWindow(t, host);
  const index = await context.request.get(host.origin + '/index.html');
  const entry = await index.text();
  for (const path of ['/', '/settings', '/assets/missing.js', '/INDEX.HTML']) {
    const response = await context.request.get(host.origin + path);
    assert.equal(response.status(), 200, path);
    assert.equal(response.headers()['content-type'], 'text/html; charset=utf-8', path);
    assert.equal(await response.text(), entry, path);
    const policy = response.headers()['content-security-policy'];
    assert.ok(policy.startsWith("default-src 'self' ipc:"), policy);
    assert.ok(policy.endsWith("font-src 'self' data:"), policy);
    assert.match(policy, /'sha256-[A-Za-z0-9+/]{43}='/);
    assert.equal(response.headers()['x-frame-options'], 'DENY');
  }
  // The page's script ran under that policy and found the bridge.
  assert.equal(await page.evaluate(() => typeof window.__KIV_INTERNALS__.invoke), 'function');
  const script = await context.request.get(host.origin + (await page.evaluate(() => new URL(document.querySelector('script[type=module]').src).pathname)));
  assert.equal(script.headers()['content-type'], 'text/javascript; charset=utf-8');
  assert.equal(script.headers()['content-security-policy'], undefined);
});

test('frames load only from the maker\'s site', async (t) => {
  const site = await startFakeSite(t);
  await site.scenario({ path: '/kiv-avatar', body: '<!doctype html><title>avatar</title><p id=a>A</p>', headers: { 'Content-Type': 'text/html' } });
  const host = await startPageHost(t, { site });
  const { page } = await openWindow(t, host, { site });
  const framed = await page.evaluate(async ([own, other]) => {
    const blocked = [];
    document.addEventListener('securitypolicyviolation', (e) => blocked.push(e.blockedURI));
    const load = (src) => new Promise((resolve) => {
      const frame = document.createElement('iframe');
      frame.src = src;
      frame.onload = () => resolve(src);
      document.body.append(frame);
      setTimeout(() => resolve(null), 3000);
    });
    await load(own);
    await load(other);
    return { blocked, frames: [...document.querySelectorAll('iframe')].map((f) => f.src) };
  }, [siteBase + '/kiv-avatar?probe', 'https://elsewhere.example/frame']);
  // The browser reports a blocked frame of another origin by its origin.
  assert.deepEqual(framed.blocked, ['https://elsewhere.example']);
  // The maker's frame came from the (fake) site; the other was never asked
  // for (the harness fails on any request that reaches elsewhere). The
  // account corner's own avatar frame comes from there too.
  const served = await site.requests();
  assert.deepEqual(served.filter((r) => r.target === '/kiv-avatar?probe').map((r) => r.target), ['/kiv-avatar?probe']);
});

test('images come from any https origin; fonts from outside the page are blocked', async (t) => {
  const host = await startPageHost(t);
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
  const { page } = await openWindow(t, host, {
    // Stand-ins for two outside hosts, answered here without reaching them.
    beforeOpen: (context) => context.route('https://images.example/**', (r) => r.fulfill({ body: png, contentType: 'image/png' })),
  });
  const seen = await page.evaluate(async () => {
    const blocked = [];
    document.addEventListener('securitypolicyviolation', (e) => blocked.push(e.effectiveDirective));
    const image = (src) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(img.naturalWidth);
      img.onerror = () => resolve(0);
      img.src = src;
    });
    const font = async (src) => {
      const face = new FontFace('Probe', `url(${src})`);
      return face.load().then(() => 'loaded', () => 'refused');
    };
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 1;
    const blob = URL.createObjectURL(await new Promise((resolve) => canvas.toBlob(resolve)));
    return {
      https: await image('https://images.example/a.png'),
      data: await image(canvas.toDataURL()),
      blob: await image(blob),
      outsideFont: await font('https://fonts.example/f.woff2'),
      pageFont: await font('/bundled/fonts/NotoSansBengali-bengali.woff2'),
      blocked,
    };
  });
  assert.deepEqual(seen, { https: 1, data: 1, blob: 1, outsideFont: 'refused', pageFont: 'loaded', blocked: ['font-src'] });
});

test('the shell admits the page\'s own operations and refuses the rest', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  const shell = (op, args) => page.evaluate(async ([o, a]) => {
    try {
      return { ok: await window.__KIV_INTERNALS__.shell(o, a) };
    } catch (error) {
      return { error: String(error) };
    }
  }, [op, args]);

  // The page's own start-up asks for its stored theme first.
  await host.waitFor((r) => r.theme === 'light');
  const themed = await page.evaluate(async () => {
    const m = await import(document.querySelector('script[type=module]').src);
    return m.setWindowTheme('dark');
  });
  assert.equal(themed, null);
  await host.waitFor((r) => r.theme === 'dark');
  assert.deepEqual(await shell('window.theme', {}), { ok: 'dark' });

  const title = await shell('window.set_title', { title: 'Not Kiv' });
  assert.match(title.error, /doesn't allow window\.set_title/);
  const file = await shell('opener.open_url', { url: 'file:///etc/passwd' });
  assert.match(file.error, /doesn't open file:\/\/\/etc\/passwd/);
  assert.match((await shell('opener.reveal_item_in_dir', { path: '/home' })).error, /doesn't allow/);

  await page.evaluate(async (url) => {
    const m = await import(document.querySelector('script[type=module]').src);
    await m.openUrl(url);
  }, siteBase + '/home');
  await host.waitFor((r) => r.opened);
  assert.deepEqual(host.records.filter((r) => r.opened).map((r) => r.opened), [siteBase + '/home']);
});

test('dialogs and notifications go through the desktop', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  host.send({ answer: 'message', value: true });
  host.send({ answer: 'save', value: '/home/ayesha/Kiv insights.png' });
  const answers = await page.evaluate(async () => {
    const m = await import(document.querySelector('script[type=module]').src);
    return [
      await m.message({ title: 'Delete all history?', message: 'This cannot be undone.', kind: 'warning', okLabel: 'Delete', cancelLabel: 'Cancel' }),
      await m.saveDialog({ defaultPath: '/home/ayesha/Downloads/insights.png', filters: [{ name: 'PNG image', extensions: ['png'] }] }),
      await m.openDialog({ filters: [{ name: 'Programs', extensions: ['exe'] }] }),
      await m.notificationPermitted(),
      await m.sendNotification({ title: 'Kiv 0.2.0 is here', body: 'Open Kiv to download the new version.' }),
    ];
  });
  assert.deepEqual(answers, [true, '/home/ayesha/Kiv insights.png', null, true, null]);
  const dialogs = host.records.filter((r) => r.dialog);
  assert.deepEqual(dialogs.map((d) => d.dialog), ['message', 'save', 'open']);
  assert.equal(dialogs[0].okLabel, 'Delete');
  assert.deepEqual(dialogs[1].filters, [{ name: 'PNG image', extensions: ['png'] }]);
  assert.ok(host.records.some((r) => r.notified === 'Kiv 0.2.0 is here'));
});

// Unrouted, the page's calls go over its socket; routed (as most tests
// are), by POST.
for (const routed of [false, true]) {
  test(`commands answer through the bridge, at once and in any order (${routed ? 'by POST' : 'over the socket'})`, async (t) => {
    const host = await startPageHost(t, { args: ['--page', 'fonts'] });
    const { page } = await openWindow(t, host, { routed });
    const posted = [];
    page.on('request', (r) => r.url().includes('/ipc/') && posted.push(r.url()));
    const answers = await page.evaluate(async () => {
      const { api } = await import(document.querySelector('script[type=module]').src);
      // The five reads of start-up, all under way together.
      return Promise.all([api.launchOptions(), api.settings(), api.about().catch(String), api.summary().catch(String),
        api.account().catch(String)]);
    });
    assert.deepEqual(answers[0], { page: 'fonts', tab: null, share: null, text: null });
    assert.equal(answers[1].typingMode, 'dictionary');
    assert.equal(typeof answers[2].version, 'string');
    assert.deepEqual(await call(page, 'no_such_command', {}), { error: 'command `no_such_command` not found' });
    assert.match((await call(page, 'save_settings', { settings: 'not a record' })).error, /invalid args `settings`/);
    // Arguments and answers in Bangla come through whole.
    const bangla = await call(page, 'phonetic_many', { texts: ['ami', 'tumi'] });
    assert.equal(bangla.ok.length, 2);
    assert.match(bangla.ok.join(' '), /^[\u0980-\u09FF]+ [\u0980-\u09FF]+$/);
    assert.equal(posted.length > 0, routed, posted.join());
    if (routed) return;
    // Once the program has gone, a call fails as it does by POST.
    process.kill(host.pid);
    await host.ended;
    assert.deepEqual(await call(page, 'about', {}), { error: "Kiv's window isn't answering. Close it and open Kiv again." });
  });
}

test('the program\'s events reach the page\'s listeners', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  await page.evaluate(async () => {
    const m = await import(document.querySelector('script[type=module]').src);
    window.heard = [];
    await m.listen('navigate', (e) => window.heard.push(e));
  });
  host.send({ emit: 'navigate', payload: { page: 'history', tab: null, share: null, text: null } });
  await page.waitForFunction(() => window.heard.length === 1);
  assert.deepEqual(await page.evaluate(() => window.heard), [
    { event: 'navigate', payload: { page: 'history', tab: null, share: null, text: null } },
  ]);
});

test('nobody but the window\'s page reaches a command', async (t) => {
  const site = await startFakeSite(t);
  const host = await startPageHost(t, { site });
  // The browser would hold back a call from a site's page to loopback by
  // itself; without that check the call reaches the bridge, which refuses.
  const browser = await startBrowser(t, ['--disable-features=LocalNetworkAccessChecks']);
  const { context, page } = await openWindow(t, host, { browser, site });
  const cookie = (await context.cookies(host.origin)).map((c) => `${c.name}=${c.value}`).join('; ');
  assert.ok(cookie.startsWith('kiv-'));
  const port = new URL(host.origin).port;
  const post = (headers) => new Promise((resolve, reject) => {
    const request = httpRequest({ host: '127.0.0.1', port, path: '/ipc/about', method: 'POST', headers }, (response) => {
      response.resume();
      resolve({ status: response.statusCode });
    });
    request.on('error', reject);
    request.end('{}');
  });
  assert.equal((await post({ Origin: host.origin })).status, 403, 'without the cookie');
  assert.equal((await post({ Origin: host.origin, Cookie: cookie, Host: `localhost:${port}` })).status, 403, 'another Host');
  assert.equal((await post({ Origin: siteBase, Cookie: cookie })).status, 403, 'another origin');
  assert.equal((await fetch(host.launch)).status, 403, 'the launch key a second time');

  // The avatar frame is the maker's page: no internals, and its calls are
  // refused even with the browser's cookie jar behind them.
  await site.scenario({
    path: '/kiv-avatar',
    headers: { 'Content-Type': 'text/html' },
    body: `<!doctype html><script>
      parent.postMessage({ internals: typeof window.__KIV_INTERNALS__ }, '*');
      fetch('${host.origin}/ipc/about', { method: 'POST', credentials: 'include', mode: 'no-cors', body: '{}' })
        .then(() => parent.postMessage({ sent: true }, '*'), (e) => parent.postMessage({ sent: String(e) }, '*'));
    </script>`,
  });
  // The frame's call, not the window's own start-up reads.
  const refused = new Promise((resolve) => page.on('response', (r) => r.url().endsWith('/ipc/about')
    && r.frame() !== page.mainFrame() && resolve(r.status())));
  const messages = await page.evaluate((src) => new Promise((resolve) => {
    const seen = [];
    const frame = document.createElement('iframe');
    // This frame's messages only: the account corner's own avatar frame
    // loads the same page and may post its own meanwhile.
    window.addEventListener('message', (e) => {
      if (e.source !== frame.contentWindow) return;
      seen.push(e.data);
      if (seen.length === 2) resolve(seen);
    });
    frame.src = src;
    document.body.append(frame);
  }), siteBase + '/kiv-avatar');
  assert.deepEqual(messages[0], { internals: 'undefined' });
  assert.equal(await refused, 403);
});

test('raw bodies reach their commands intact', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  const target = join(dirname(host.folder), 'ছবি ও নকশা', 'Kiv insights ১.png');
  mkdirSync(dirname(target), { recursive: true });
  const bytes = [137, 80, 78, 71, 13, 10, 26, 10, 0, 255, 1, 2, 128, 127];
  const sent = new Promise((resolve) => page.on('request', (r) => r.url().endsWith('/ipc/save_png') && resolve(r)));
  host.send({ answer: 'save', value: target });
  const saved = await savePicture(page, bytes, target, { dialog: true });
  const request = await sent;
  // The path is percent-encoded once, and the body is the bytes as they are.
  assert.equal((await request.allHeaders()).path, encodeURIComponent(target));
  assert.deepEqual([...request.postDataBuffer()], bytes);
  const copied = await page.evaluate(async (pixels) => {
    const { api } = await import(document.querySelector('script[type=module]').src);
    return api.copyImage(new Uint8Array(pixels), 2, 3).then((ok) => ({ ok }), (error) => ({ error: String(error) }));
  }, new Array(23).fill(7));
  assert.deepEqual(saved, { ok: null });
  assert.deepEqual([...readFileSync(target)], bytes);
  assert.deepEqual(copied, { error: "Image size doesn't match" });
});

test('a picture is saved only where the save dialog chose, once, and only as a PNG', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host);
  const folder = join(dirname(host.folder), 'saved');
  mkdirSync(folder);
  const target = join(folder, 'card.png');
  const png = [137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3];
  const refused = { error: "Choose where to save the picture in Kiv's save dialog first." };

  // No dialog: nothing is written, wherever the call points.
  assert.deepEqual(await savePicture(page, png, target), refused);
  assert.deepEqual(await savePicture(page, png, join(dirname(host.folder), '.bashrc')), refused);
  assert.deepEqual(readdirSync(folder), []);

  // One dialog, one save, to its path alone.
  host.send({ answer: 'save', value: target });
  assert.deepEqual(await savePicture(page, png, join(folder, 'other.png'), { dialog: true }), refused);
  assert.deepEqual(await savePicture(page, png, target), { ok: null });
  assert.deepEqual(await savePicture(page, [...png, 4], target), refused);
  assert.deepEqual([...readFileSync(target)], png);

  // Bytes that are no PNG file replace nothing, even where the dialog chose.
  host.send({ answer: 'save', value: target });
  const script = [...Buffer.from('#!/bin/sh\nrm -rf ~\n')];
  assert.deepEqual(await savePicture(page, script, target, { dialog: true }), { error: "The picture to save isn't a PNG image." });
  assert.deepEqual([...readFileSync(target)], png);
  assert.deepEqual(readdirSync(folder), ['card.png']);
});
