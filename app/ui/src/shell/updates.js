// The update state as the page shows it: the update corner (a pill and its
// feedback line), the update action that every update control runs, the
// Home card, and on platforms other than Windows a system notification.
// All of them read `app.update`; the checking, downloading and installing
// happen in the program. Release notes are shown as text only.
import { api } from '../bridge/api.js';
import { notificationPermitted, requestNotificationPermission, sendNotification } from '../bridge/shell.js';
import { windowGone } from '../bridge/transport.js';
import { element, pill } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import { app, redrawSidebar, showPage, shownPage } from './state.js';
import './updates.css';

let corner = null;
let busy = false;
let restarting = false;
let feedback = '';

// The page's own memory across runs; storage that fails counts as empty.
export function readStored(key) {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Ignored: the card then shows on every build.
  }
}

function cornerLabel(update) {
  if (update?.downloading) return 'Downloading update…';
  if (busy && restarting) return 'Restarting to update…';
  if (busy) return 'Checking for updates…';
  if (update?.ready) return 'Restart to update';
  return 'Check for updates';
}

// Builds the corner anew and puts it in place of the one shown; answers it.
export function renderUpdateCorner() {
  const update = app?.update ?? null;
  const next = element('div.update-corner',
    pill(cornerLabel(update), () => runUpdateAction(), update?.ready ? 'accent' : 'plain', {
      disabled: busy || Boolean(update?.downloading),
      title: 'Check for a newer Kiv and install it if available',
    }),
    feedback ? element('div.update-feedback', { role: 'status' }, feedback) : null);
  if (corner?.isConnected) corner.replaceWith(next);
  corner = next;
  // The corner grows with its feedback line: the page's header keeps its
  // controls below it (--update-corner in the styles).
  next.parentElement?.style.setProperty('--update-corner', `${next.offsetHeight}px`);
  return next;
}

// One update action at a time, whichever control starts it: a restart into
// a ready update, else a manual check (which goes straight on to the
// restart when it finds one ready).
export async function runUpdateAction() {
  if (busy || app.update?.downloading) return;
  busy = true;
  restarting = Boolean(app.update?.ready);
  feedback = '';
  renderUpdateCorner();
  try {
    if (app.update?.ready) {
      await api.restartToUpdate();
    } else {
      const status = await api.checkUpdate(true);
      app.update = status ?? null;
      if (!status) {
        feedback = `Kiv ${app.about.version} is up to date.`;
      } else if (status.ready) {
        restarting = true;
        renderUpdateCorner();
        await api.restartToUpdate();
      }
    }
  } catch (error) {
    // The program closes the window as the installer starts; the page
    // keeps saying so until it is gone.
    if (restarting && error === windowGone) return;
    app.update = null;
    feedback = String(error);
  }
  busy = false;
  restarting = false;
  redrawUpdateState();
}

// Redraws every place that shows `app.update`: the corner, the sidebar's
// restart pill and, when Home is shown, its card.
export function redrawUpdateState() {
  renderUpdateCorner();
  redrawSidebar();
  if (shownPage() === 'home') showPage(true);
}

// The Home page's card, or null.
export function updateCard(app) {
  const update = app.update;
  if (!update || readStored('dismissedUpdate') === update.version) return null;
  let action;
  if (update.ready) action = pill('Restart to update', () => app.requestUpdate(), 'accent');
  else if (update.downloading) action = element('span.update-notes', 'Downloading…');
  else action = pill('Download', () => openExternal(update.download).catch(() => {}), 'accent');
  return element('div.update-card',
    element('div.update-text',
      element('div.update-title', update.ready ? `Kiv ${update.version} is ready` : `Kiv ${update.version} is here`),
      element('div.update-notes', update.notes || 'A new version of Kiv Keyboard is ready.')),
    pill('Later', () => {
      writeStored('dismissedUpdate', update.version);
      app.rerender();
    }, 'plain'),
    action);
}

// After an automatic check, where Windows does not tell of new versions by
// itself: one notification attempt per version.
export function notifyNewVersion(app) {
  const update = app.update;
  if (app.about.platform === 'windows' || !update || update.ready || update.downloading) return;
  if (update.version === readStored('notifiedUpdate')) return;
  writeStored('notifiedUpdate', update.version);
  (async () => {
    let permitted = await notificationPermitted();
    if (!permitted) permitted = (await requestNotificationPermission()) === 'granted';
    if (!permitted) return;
    const body = (update.notes ? `${update.notes} ` : '') + 'Open Kiv to download the new version.';
    await sendNotification({ title: `Kiv ${update.version} is here`, body });
  })().catch(() => {});
}
