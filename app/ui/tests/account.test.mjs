// The account corner: sign-in through the browser and its outcome, the
// avatar, the menu and its closing, and the sign-in's time limit.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  answersInTurn, exposeModule, holdCommand, openWindow, quietSite, screenshotThemes, siteBase, startFakeSite, startPageHost,
} from './harness.mjs';

const rahim = { name: 'Rahim Uddin', email: 'rahim@example.com', image: null, avatar: null };
const signedIn = (profile) => ({ 'account-token': 'known-token', 'account.json': JSON.stringify(profile) });
// The start's own profile refresh, held: answered late (a loaded machine),
// it would put the stored account back over what the test has done since.
const holdRefresh = (context) => context.route(/\/ipc\/account_refresh$/, () => {});
// The card's lines, one for each of its children.
const menuText = (page) => page.evaluate(() => [...document.querySelector('.account-card').children].map((n) => n.textContent));

// The browser's end of a sign-in: the site's start page sends the browser
// on to the program's link, which the program receives as a later start.
async function completeInBrowser(host) {
  const opened = await host.waitFor((r) => r.opened?.includes('/api/kiv/start?'));
  host.records.splice(host.records.indexOf(opened), 1);
  const start = await fetch(opened.opened, { redirect: 'manual' });
  assert.equal(start.status, 302);
  host.send({ link: start.headers.get('location') });
}

test('signing in through the browser: spinner, round trip, the menu opens with the name; a refusal shows its text', async (t) => {
  const site = await quietSite(await startFakeSite(t));
  const host = await startPageHost(t, { site });
  const { page, errors } = await openWindow(t, host, { site, beforeOpen: holdRefresh });
  await exposeModule(page);
  assert.equal(await page.getAttribute('.account-button', 'title'), 'Sign in with Quorlen');
  await page.click('.account-button');
  assert.deepEqual(await menuText(page), ['Sign in to Kiv',
    'Use your Quorlen account. New to Quorlen? Sign up free, it takes a minute.',
    'Login with Quorlen', 'Sign up with Quorlen',
    'Signing up? Quorlen emails you a link to finish. Then come back and click Login with Quorlen.']);
  await page.click('.quorlen-login:has-text("Login with Quorlen")');
  await page.waitForSelector('.quorlen-login:has-text("Login with Quorlen") .spinner');
  assert.equal(await page.isDisabled('.quorlen-login:has-text("Login with Quorlen")'), true);
  assert.equal(await page.isEnabled('.quorlen-login:has-text("Sign up with Quorlen")'), true);
  // The menu may be closed meanwhile: the outcome opens it again.
  await page.keyboard.press('Escape');
  await completeInBrowser(host);
  await page.waitForSelector('.account-name');
  assert.equal(await page.textContent('.account-name'), 'Rahim Uddin');
  assert.equal(await page.getAttribute('.account-button', 'title'), 'Rahim Uddin');
  assert.equal(await page.evaluate(() => kiv.app.accountBusy), false);
  await page.waitForSelector('.page-title:has-text("Welcome back, Rahim")');
  await screenshotThemes(page, 'account-signed-in');

  // Sign out, then a sign-in the site refuses: the text shows under the
  // buttons of the opened menu. The page does not wait for the program to
  // forget the account; the test does, before it looks at the files.
  const signedOut = page.waitForResponse((r) => r.url().endsWith('/ipc/sign_out'));
  await page.click('.account-signout');
  assert.equal(await page.$('.account-card'), null, 'signing out closes the menu');
  await signedOut;
  assert.equal(existsSync(join(host.folder, 'account.json')), false);
  await site.modes({ token: '403' });
  await page.click('.account-button');
  await page.click('.quorlen-login:has-text("Sign up with Quorlen")');
  await page.waitForSelector('.quorlen-login .spinner');
  await page.click('.page-title');
  assert.equal(await page.$('.account-card'), null, 'a press outside closes the menu');
  await completeInBrowser(host);
  await page.waitForSelector('.account-error');
  assert.equal(await page.textContent('.account-error'),
    'This Quorlen account can\'t sign in yet. Check your email to finish signing up.');
  assert.equal(await page.$('.spinner'), null);
  assert.equal(await page.evaluate(() => kiv.app.account), null);
  await screenshotThemes(page, 'account-refused');
  assert.deepEqual(errors, []);
});

test('the avatar: a picture, the site\'s frame or the initial; a redraw keeps the frame', async (t) => {
  const host = await startPageHost(t);
  const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
  const { page } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      await holdRefresh(context);
      await context.route('https://images.example/**', (r) => r.fulfill({ body: png, contentType: 'image/png' }));
    },
  });
  await exposeModule(page);
  const fragment = (value) => '#c=' + Buffer.from(JSON.stringify(value)).toString('base64url');
  const cases = [
    [null, { initial: null, img: null, frame: siteBase + '/kiv-avatar' }],
    [{ ...rahim, name: 'rahim uddin', image: 'https://images.example/r.png' }, { initial: 'R', img: 'https://images.example/r.png no-referrer', frame: null }],
    [{ ...rahim, image: 'https://images.example/r.png', avatar: { z: 1, a: 'x' } },
      { initial: 'R', img: null, frame: siteBase + '/kiv-avatar' + fragment({ z: 1, a: 'x' }) }],
    [{ ...rahim, name: 'ঋতু রায়', avatar: { shape: 'ঋ', size: [1, 2] } },
      { initial: 'ঋ', img: null, frame: siteBase + '/kiv-avatar' + fragment({ shape: 'ঋ', size: [1, 2] }) }],
    [{ ...rahim, name: '' }, { initial: '', img: null, frame: siteBase + '/kiv-avatar' }],
  ];
  for (const [profile, expected] of cases) {
    const drawn = await page.evaluate(async (p) => {
      kiv.app.account = p;
      await kiv.app.rerender();
      const avatar = document.querySelector('.account-button .account-avatar');
      return {
        initial: avatar.querySelector('.account-initial')?.textContent ?? null,
        img: avatar.querySelector('img') ? `${avatar.querySelector('img').getAttribute('src')} ${avatar.querySelector('img').referrerPolicy}` : null,
        frame: avatar.querySelector('iframe')?.src ?? null,
      };
    }, profile);
    assert.deepEqual(drawn, expected, JSON.stringify(profile));
  }
  // The same account again: the frame is the one already loaded.
  const kept = await page.evaluate(async () => {
    const frame = document.querySelector('.account-button iframe');
    kiv.app.account = { ...kiv.app.account };
    await kiv.app.rerender();
    await kiv.app.save({ fontSize: 19 });
    return frame === document.querySelector('.account-button iframe') && frame.isConnected;
  });
  assert.equal(kept, true);
});

test('the menu closes on Escape and outside presses; Open and Sign out close it themselves', async (t) => {
  const host = await startPageHost(t, { seed: signedIn(rahim) });
  const { page } = await openWindow(t, host, { beforeOpen: holdRefresh });
  await exposeModule(page);
  await page.click('.account-button');
  await page.waitForSelector('.account-name');
  assert.equal(await page.getAttribute('.account-button', 'class'), 'account-button open');
  assert.deepEqual(await menuText(page), ['RRahim Uddin', 'Your Quorlen accountOpen', 'Sign out']);
  await page.click('.account-name');
  await page.click('.account-row span');
  assert.notEqual(await page.$('.account-card'), null, 'presses inside the card keep it');
  await page.keyboard.press('Escape');
  assert.equal(await page.$('.account-card'), null);
  await page.click('.account-button');
  await page.click('.account-button');
  assert.equal(await page.$('.account-card'), null, 'the button toggles the menu');
  await page.click('.account-button');
  await page.click('.account-row .pill:has-text("Open")');
  assert.equal(await page.$('.account-card'), null);
  await host.waitFor((r) => r.opened === siteBase + '/home');
  await page.click('.account-button');
  await page.click('.account-signout');
  assert.equal(await page.$('.account-card'), null);
  assert.equal(await page.getAttribute('.account-button', 'title'), 'Sign in with Quorlen');
  assert.equal(await page.evaluate(() => kiv.app.account), null);
});

test('each sign-in has 120 s of its own; a failed start shows its text', async (t) => {
  const host = await startPageHost(t);
  const { page } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      await context.clock.install();
      await answersInTurn(context, 'sign_in', [{ ok: null }, { ok: null }, { error: 'Couldn\'t open your browser.' }]);
    },
  });
  await exposeModule(page);
  const busy = () => page.evaluate(() => kiv.app.accountBusy);
  await page.click('.account-button');
  await page.click('.quorlen-login:has-text("Login with Quorlen")');
  await page.waitForSelector('.spinner');
  await page.clock.fastForward(60 * 1000);
  await page.click('.quorlen-login:has-text("Sign up with Quorlen")');
  await page.clock.fastForward(61 * 1000);
  assert.equal(await busy(), true, 'the first sign-in\'s limit does not end the second');
  assert.notEqual(await page.$('.spinner'), null);
  await page.clock.fastForward(60 * 1000);
  assert.equal(await busy(), false);
  assert.equal(await page.$('.spinner'), null);
  assert.equal(await page.$('.account-error'), null, 'running out of time shows nothing');

  await page.click('.quorlen-login:has-text("Login with Quorlen")');
  await page.waitForSelector('.account-error');
  assert.equal(await page.textContent('.account-error'), 'Couldn\'t open your browser.');
  assert.equal(await busy(), false);
});

test('a sign-in that ends while the window is still starting is shown once it has started', async (t) => {
  // Signed in already, so that the start's own profile refresh agrees with
  // the event: only the event opens the menu.
  const host = await startPageHost(t, { seed: signedIn(rahim) });
  let reads;
  let listening;
  const { page, errors } = await openWindow(t, host, {
    waitUntil: 'commit',
    beforeOpen: async (context) => {
      // Awaited from before the page opens: the stream may open before the
      // held read reaches the test.
      listening = context.waitForEvent('response', (r) => r.url().endsWith('/events'));
      reads = await holdCommand(context, 'get_settings');
    },
  });
  const held = await reads.next();
  // The page listens before its first reads have answered: the event comes
  // (and takes its stored outcome away) while they are still held.
  await listening;
  const heard = page.waitForRequest((r) => r.url().endsWith('/ipc/account_event'));
  host.send({ emit: 'account', payload: { profile: rahim, error: null } });
  await heard;
  await held.pass();
  await page.waitForSelector('.account-button.open .account-name, .account-menu .account-name');
  assert.equal(await page.textContent('.account-name'), 'Rahim Uddin');
  assert.equal(await page.getAttribute('.account-button', 'class'), 'account-button open');
  assert.deepEqual(errors, []);
});

test('a start-up refresh that answers after the user signed out leaves the user signed out', async (t) => {
  const host = await startPageHost(t, { seed: signedIn(rahim) });
  let refreshes;
  const { page, errors } = await openWindow(t, host, {
    beforeOpen: async (context) => {
      refreshes = await holdCommand(context, 'account_refresh');
    },
  });
  await exposeModule(page);
  const refresh = await refreshes.next();
  await page.click('.account-button');
  await page.click('.account-signout');
  assert.equal(await page.getAttribute('.account-button', 'title'), 'Sign in with Quorlen');
  // The refresh the start asked for before the sign-out answers only now,
  // with the profile the site gave it then (it may take up to 15 s).
  const answered = page.waitForResponse((r) => r.url().endsWith('/ipc/account_refresh'));
  await refresh.answer({ ok: rahim });
  await answered;
  // A turn of the page's own tasks: the answer's handler has run.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.equal(await page.evaluate(() => kiv.app.account), null);
  assert.equal(await page.getAttribute('.account-button', 'title'), 'Sign in with Quorlen');
  assert.equal(await page.$('.page-title:has-text("Welcome back")'), null);
  assert.deepEqual(errors, []);
});
