// The announcement overlay: the program's current announcement, polled at
// once, every 30 s and on every window focus, shown over the main panel
// until the user dismisses it (the program then keeps it away for good) or
// a later poll answers another one or none. Titles and bodies come from the
// maker's site and are shown as text only. Only inside the window.
import { callCommand, inApp } from '../bridge/transport.js';
import { element, pill } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import { mainPanel } from './state.js';

const every = 30 * 1000;

let shownId = null;
let inFlight = false;

const removeOverlays = () => document.querySelectorAll('.broadcast-overlay').forEach((node) => node.remove());

function overlay(broadcast, updateAction) {
  const dismiss = async () => {
    await callCommand('broadcast_dismiss', { id: broadcast.id });
    removeOverlays();
    shownId = null;
  };
  // Each pill is disabled while its dismissal runs and enabled again, with
  // the overlay left in place, when it fails.
  const dismissing = (then) => async (e) => {
    const button = e.currentTarget;
    button.disabled = true;
    try {
      await dismiss();
    } catch {
      button.disabled = false;
      return;
    }
    if (then) then();
  };
  return element('div.broadcast-overlay', { role: 'dialog', 'aria-modal': 'true', 'aria-labelledby': 'broadcast-title' },
    element('div.broadcast-card',
      element('div.broadcast-message',
        element('h2', { id: 'broadcast-title' }, broadcast.title),
        element('p', broadcast.body),
        element('p.broadcast-version', `Kiv ${broadcast.targetVersion} for Windows`)),
      element('div.broadcast-footer',
        element('div.broadcast-actions',
          pill('Update now', dismissing(updateAction), 'accent'),
          pill('Remind me later', dismissing(null), 'plain')),
        element('button.link-button', {
          type: 'button',
          onclick: () => openExternal('ms-settings:notifications').catch(() => {}),
        }, 'Notification settings'))));
}

async function poll(updateAction) {
  if (inFlight) return;
  inFlight = true;
  try {
    const broadcast = await callCommand('broadcast_poll');
    const id = broadcast?.id ?? null;
    if (id === shownId) return;
    removeOverlays();
    shownId = id;
    if (!broadcast) return;
    mainPanel()?.append(overlay(broadcast, updateAction));
  } catch {
    // The next turn asks again.
  } finally {
    inFlight = false;
  }
}

export function watchAnnouncements(updateAction) {
  if (!inApp()) return;
  poll(updateAction);
  setInterval(() => poll(updateAction), every);
  window.addEventListener('focus', () => poll(updateAction));
}
