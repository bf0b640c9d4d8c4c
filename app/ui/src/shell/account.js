// The account corner: the avatar on a round button and its menu card, the
// way to sign in with the maker's account through the browser, and the
// signed-in card. The sign-in finishes in the program and its outcome comes
// back as an `account` event (applyAccountEvent). Names come from the site
// and are shown as text only.
import { api } from '../bridge/api.js';
import { inApp } from '../bridge/transport.js';
import { element, pill, replaceContent } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import { siteBase } from '../site.js';
import { app } from './state.js';
import './account.css';

const signInLimit = 120 * 1000;

let corner = null;
let button = null;
let menu = null;
let menuOpen = false;
let drawnAccount;
let signInTimer = null;
// Counts what the user or a sign-in did to the account; a profile refresh
// that answers after one of them is older than what the page shows.
let accountChanges = 0;

function base64url(text) {
  let binary = '';
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The maker's avatar frame; the avatar rides in the fragment, which never
// reaches the site's server.
export function avatarUrl(profile) {
  const frame = `${siteBase}/kiv-avatar`;
  if (profile?.avatar === null || profile?.avatar === undefined) return frame;
  return `${frame}#c=${base64url(JSON.stringify(profile.avatar))}`;
}

// The initial under the picture, which shows wherever the picture draws
// nothing (while it loads, or when it fails).
export function accountAvatar(profile, size) {
  const hasAvatar = profile?.avatar !== null && profile?.avatar !== undefined;
  const initial = profile ? (Array.from(String(profile.name ?? ''))[0] ?? '').toUpperCase() : null;
  return element('span.account-avatar', {
    style: { width: `${size}px`, height: `${size}px`, '--initial-size': `${Math.round(size * 0.45)}px` },
  },
  profile ? element('span.account-initial', initial) : null,
  profile?.image && !hasAvatar
    ? element('img', { src: profile.image, alt: '', referrerpolicy: 'no-referrer' })
    : element('iframe', { src: avatarUrl(profile), title: '', tabindex: '-1', loading: 'lazy' }));
}

function loginButton(label, busy, action) {
  return element('button.quorlen-login', { type: 'button', disabled: busy, onclick: action },
    busy ? element('span.spinner') : element('img', { src: '/bundled/KivLogo.png', alt: '' }),
    element('span', label));
}

function signedOutCard() {
  return element('div.account-card.account-signin',
    element('div.account-heading', 'Sign in to Kiv'),
    element('p.account-note', 'Use your Quorlen account. New to Quorlen? Sign up free, it takes a minute.'),
    loginButton('Login with Quorlen', app.accountBusy, () => app.signIn(false)),
    loginButton('Sign up with Quorlen', false, () => app.signIn(true)),
    element('p.account-fine', 'Signing up? Quorlen emails you a link to finish. Then come back and click Login with Quorlen.'),
    app.accountError ? element('p.account-error', app.accountError) : null);
}

function signedInCard() {
  return element('div.account-card',
    element('div.account-who', accountAvatar(app.account, 60), element('span.account-name', app.account.name)),
    element('div.account-row',
      element('span', 'Your Quorlen account'),
      pill('Open', () => {
        openExternal(`${siteBase}/home`).catch(() => {});
        setMenuOpen(false);
      }, 'plain')),
    element('button.account-signout', {
      type: 'button',
      onclick: () => {
        app.signOut();
        setMenuOpen(false);
      },
    }, 'Sign out'));
}

// Builds the corner on the first call and brings it up to date on every
// call; answers its element.
export function renderAccountCorner() {
  if (!corner) {
    button = element('button.account-button', { type: 'button', onclick: () => setMenuOpen(!menuOpen) });
    menu = element('div.account-menu');
    corner = element('div.account-corner', button, menu);
  }
  const account = app?.account ?? null;
  // Redrawn only when the account changed, so the avatar frame does not
  // load again on every redraw.
  const text = JSON.stringify(account);
  if (text !== drawnAccount) {
    replaceContent(button, accountAvatar(account, 30));
    drawnAccount = text;
  }
  button.classList.toggle('open', menuOpen);
  button.title = account ? String(account.name) : 'Sign in with Quorlen';
  replaceContent(menu, menuOpen ? (account ? signedInCard() : signedOutCard()) : null);
  return corner;
}

export function setMenuOpen(open) {
  menuOpen = open;
  renderAccountCorner();
}

// Escape, or a press anywhere outside the corner, closes the open menu.
export function installAccountClosing() {
  document.addEventListener('keydown', (e) => {
    if (menuOpen && e.key === 'Escape') setMenuOpen(false);
  });
  document.addEventListener('mousedown', (e) => {
    if (menuOpen && !corner.contains(e.target)) setMenuOpen(false);
  });
}

// The outcome of a browser sign-in: {profile, error}.
export function applyAccountEvent(event) {
  accountChanges += 1;
  clearTimeout(signInTimer);
  signInTimer = null;
  app.account = event?.profile ?? null;
  app.accountBusy = false;
  app.accountError = event?.error ?? null;
  menuOpen = true;
  app.rerender();
}

export async function signIn(signup = false) {
  app.accountError = null;
  app.accountBusy = true;
  renderAccountCorner();
  // Every sign-in gets its own 120 s: an earlier one's limit must not end
  // this one's spinner.
  clearTimeout(signInTimer);
  signInTimer = setTimeout(() => {
    signInTimer = null;
    if (app.account) return;
    app.accountBusy = false;
    renderAccountCorner();
  }, signInLimit);
  try {
    await api.signIn(signup);
  } catch (error) {
    clearTimeout(signInTimer);
    signInTimer = null;
    app.accountBusy = false;
    app.accountError = String(error);
    renderAccountCorner();
    return;
  }
  // The preview has no events: it signs in at once.
  if (!inApp()) {
    app.account = (await api.account()) ?? null;
    app.accountBusy = false;
    app.rerender();
  }
}

export function signOut() {
  accountChanges += 1;
  api.signOut().catch(() => {});
  app.account = null;
  app.rerender();
}

// The start-up refresh of the stored profile from the site, which may take
// its time: its answer replaces the account only when nobody signed in or
// out meanwhile. A failure changes nothing.
export function refreshAccount() {
  const seen = accountChanges;
  api.refreshAccount().then((profile) => {
    if (seen !== accountChanges) return;
    app.account = profile ?? null;
    app.rerender();
  }, () => {});
}
