// The page script. It carries the command bridge (the command table, the
// shell's operations) for the page shell and its screens.
import './index.css';

export { api } from './bridge/api.js';
export { callCommand, inApp } from './bridge/transport.js';
export {
  listen,
  message,
  notificationPermitted,
  openDialog,
  openUrl,
  requestNotificationPermission,
  saveDialog,
  sendNotification,
  setWindowTheme,
} from './bridge/shell.js';
export { icons } from './icons.js';
export { siteBase } from './site.js';
