// The window shell's own operations, for the page: listening to the
// program's events, the window theme, message and file dialogs,
// notifications and opening addresses outside the window. The window
// admits each one for its own page only; a refused call rejects with the
// shell's text.
//
// Outside the window (the preview) the page listens to nothing, shows no
// notifications and leaves the theme alone; dialogs and links take their
// browser forms.
import { inApp } from './transport.js';

const internals = () => globalThis.__KIV_INTERNALS__;
export const shellCall = (operation, args = {}) => internals().shell(operation, args);

// Listens to one of the program's events; resolves, once listening, to the
// function that stops it. `handler` gets {event, payload}.
export async function listen(event, handler) {
  if (!inApp()) return () => {};
  return internals().listen(event, handler);
}

// "light", "dark", or null to follow the system.
export async function setWindowTheme(theme) {
  if (!inApp()) return;
  const { setTheme } = await import('./window.js');
  return setTheme(theme);
}

// Opens an address with the system's default handler ("https://...",
// "ms-settings:notifications").
export async function openUrl(address) {
  if (!inApp()) {
    window.open(address, '_blank', 'noopener');
    return;
  }
  const { open } = await import('./opener.js');
  return open(address);
}

// A message box; with a cancel label it has two buttons. Resolves true for
// the OK button.
export async function message({ title = 'Kiv', message: text, kind = 'info', okLabel = 'OK', cancelLabel = null }) {
  if (!inApp()) {
    if (cancelLabel) return window.confirm(`${title}\n\n${text}`);
    window.alert(`${title}\n\n${text}`);
    return true;
  }
  return shellCall('dialog.message', { title, message: text, kind, okLabel, cancelLabel });
}

// The system's save and open dialogs; resolve to the chosen path or null.
// `filters` is a list of {name, extensions} (extensions without the dot).
export async function saveDialog({ title = null, defaultPath = null, filters = [] } = {}) {
  if (!inApp()) return null;
  return shellCall('dialog.save', { title, defaultPath, filters });
}

export async function openDialog({ title = null, defaultPath = null, filters = [] } = {}) {
  if (!inApp()) return null;
  return shellCall('dialog.open', { title, defaultPath, filters });
}

export async function notificationPermitted() {
  if (!inApp()) return false;
  const { isPermissionGranted } = await import('./notification.js');
  return isPermissionGranted();
}

// Resolves to "granted" or "denied".
export async function requestNotificationPermission() {
  if (!inApp()) return 'denied';
  const { requestPermission } = await import('./notification.js');
  return requestPermission();
}

export async function sendNotification({ title, body = '' }) {
  if (!inApp()) return;
  const { notify } = await import('./notification.js');
  return notify(title, body);
}
