// The page shell: reads the starting state, builds the window's layout,
// keeps the one state object `app` that every page builder gets (in
// state.js), switches pages, applies the theme and follows the program's
// events (`account`, `update`, `navigate`). Runs once, when the page script
// loads; the page has one thread, so everything here runs on it.
import { api } from '../bridge/api.js';
import { listen, setWindowTheme } from '../bridge/shell.js';
import { element } from '../blocks.js';
import {
  applyAccountEvent, installAccountClosing, refreshAccount, renderAccountCorner, signIn, signOut,
} from './account.js';
import { watchAnnouncements } from './announcements.js';
import { openShareSheet, routes } from './routes.js';
import { renderSidebar } from './sidebar.js';
import { app, connectShell, setApp } from './state.js';
import { notifyNewVersion, redrawUpdateState, renderUpdateCorner, runUpdateAction } from './updates.js';

let currentPage = 'home';
let renderSerial = 0;
let lastCheck = 0;
let layout = null;
// Saves run one at a time, each laid over the answer to the one before, so
// two quick changes cannot lose the first.
let saving = Promise.resolve();

const hour = 3600 * 1000;
const focusCheckAfter = 900 * 1000;
const darkScheme = () => window.matchMedia('(prefers-color-scheme: dark)');

const shownPage = () => currentPage;
const mainPanel = () => layout?.main ?? null;
// When the last automatic update check began; the focus rule counts from it.
export const lastUpdateCheck = () => lastCheck;

// "light", "dark", or "system" (the operating system's scheme).
export function applyTheme(appTheme) {
  const effective = appTheme === 'system' ? (darkScheme().matches ? 'dark' : 'light') : appTheme;
  document.documentElement.dataset.theme = effective === 'dark' ? 'dark' : 'light';
  const asked = appTheme === 'light' || appTheme === 'dark' ? appTheme : null;
  setWindowTheme(asked).catch(() => {});
}

function redrawSidebar() {
  if (layout) renderSidebar(layout.sidebar, app, currentPage);
}

// Builds the current page and shows it, unless a later build has started
// meanwhile. Resolves true when this build was shown.
async function showPage(keepScroll) {
  const serial = ++renderSerial;
  const top = layout.scroll.scrollTop;
  const id = currentPage;
  let page;
  try {
    page = await routes[id](app);
  } catch {
    return false;
  }
  if (serial !== renderSerial) return false;
  layout.scroll.replaceChildren(page);
  layout.scroll.scrollTop = keepScroll ? top : 0;
  document.body.dataset.page = id;
  return true;
}

connectShell({ shownPage, mainPanel, redrawSidebar, showPage });

const pageId = (id) => (id === 'dictation' ? 'home' : id);

function go(id) {
  if (!Object.hasOwn(routes, id)) return Promise.resolve(false);
  currentPage = pageId(id);
  redrawSidebar();
  return showPage(false);
}

function rerender() {
  renderUpdateCorner();
  redrawSidebar();
  renderAccountCorner();
  return showPage(true);
}

function save(patch) {
  const run = saving.then(async () => {
    let stored;
    try {
      stored = await api.saveSettings({ ...app.settings, ...patch });
    } catch (error) {
      // The control the user moved shows what is stored again, not what failed.
      rerender();
      throw error;
    }
    app.settings = stored;
    if (typeof patch.appTheme === 'string' && patch.appTheme) applyTheme(stored.appTheme);
    rerender();
    return stored;
  });
  saving = run.catch(() => {});
  return run;
}

async function refreshSummary() {
  app.summary = await api.summary();
  redrawSidebar();
  return app.summary;
}

// Launch options at start and every `navigate`: {page, tab, share, text}.
function navigate(options) {
  const { page, tab, share, text } = options ?? {};
  if (typeof page === 'string' && Object.hasOwn(routes, page)) currentPage = pageId(page);
  if (typeof tab === 'string' && tab) app.tab = tab === 'words' ? 1 : 0;
  if (typeof text === 'string' && text) app.incomingText = text;
  redrawSidebar();
  return showPage(false).then((shown) => {
    if (shown && typeof share === 'number') openShareSheet(app, Math.min(5, Math.max(0, Math.trunc(share))));
  });
}

let updateEvents = 0;

// An `update` event: the program's download has news.
function takeUpdate(status) {
  updateEvents += 1;
  app.update = status ?? null;
  redrawUpdateState();
}

async function automaticCheck() {
  const eventsBefore = updateEvents;
  let status;
  try {
    status = await api.checkUpdate(false);
  } catch {
    return;
  }
  // The download a check starts can finish, and say so, before the check's
  // own answer ("downloading") arrives: the event is the newer news.
  if (updateEvents !== eventsBefore) return;
  app.update = status ?? null;
  redrawUpdateState();
  notifyNewVersion(app);
}

function onFocus() {
  if (Date.now() - lastCheck > focusCheckAfter) {
    lastCheck = Date.now();
    automaticCheck();
  }
  // Behind any save under way, so an older record never replaces a newer one.
  saving = saving.then(() => api.settings().then((settings) => {
    app.settings = settings;
  }, () => {}));
  refreshSummary().catch(() => {});
}

function buildLayout() {
  const sidebar = element('nav.sidebar');
  const scroll = element('div.scroll');
  const main = element('main.main', scroll, renderAccountCorner(), renderUpdateCorner());
  return { root: element('div.app', sidebar, main), sidebar, main, scroll };
}

// Start-up, in this order. A failed read leaves the empty root: nothing is
// drawn and nothing is retried.
export async function start() {
  // The account listener is registered alongside the five reads, so that
  // opening the program's event stream costs no round trip of its own; an
  // event heard before the state exists waits for it.
  let early = [];
  const accountEvent = (payload) => {
    // Takes the stored outcome away, so it is not applied a second time.
    api.accountEvent().catch(() => {});
    if (early) early.push(payload);
    else applyAccountEvent(payload);
  };
  const accountListening = listen('account', ({ payload }) => accountEvent(payload)).then(() => true, () => false);

  let settings, summary, about, launch, account;
  try {
    [settings, summary, about, launch, account] = await Promise.all([
      api.settings(), api.summary(), api.about(), api.launchOptions(), api.account(),
    ]);
  } catch {
    return;
  }
  setApp({
    settings,
    summary,
    about,
    tab: launch?.tab === 'words' ? 1 : 0,
    incomingText: null,
    update: null,
    account: account ?? null,
    accountBusy: false,
    accountError: null,
    machine: about.platform === 'windows' ? 'PC' : about.platform === 'macos' ? 'Mac' : 'computer',
    save,
    go,
    rerender,
    refreshSummary,
    signIn,
    signOut,
    requestUpdate: runUpdateAction,
  });

  applyTheme(settings.appTheme);
  darkScheme().addEventListener('change', () => applyTheme(app.settings.appTheme));

  layout = buildLayout();
  const root = document.getElementById('app');
  if (root) root.replaceWith(layout.root);
  else document.body.append(layout.root);
  installAccountClosing();
  watchAnnouncements(app.requestUpdate);

  // Without the event stream the page still works; sign-ins then show when
  // the window next starts.
  await accountListening;
  const heard = early;
  early = null;
  heard.forEach(applyAccountEvent);
  api.accountEvent().then((event) => event && applyAccountEvent(event), () => {});
  refreshAccount();

  navigate(launch);
  listen('navigate', ({ payload }) => navigate(payload)).catch(() => {});

  lastCheck = Date.now();
  automaticCheck();
  listen('update', ({ payload }) => takeUpdate(payload)).catch(() => {});
  setInterval(() => {
    lastCheck = Date.now();
    automaticCheck();
  }, hour);
  window.addEventListener('focus', onFocus);
}
