// The page script: starts the page shell when it loads. Its exports are
// what the browser tests call: the command bridge, the building blocks,
// dialogs and formats, the style previews, and the shell's state `app`.
import './index.css';
import { start } from './shell/app.js';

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
export * from './blocks.js';
export * from './dialogs.js';
export * from './formats.js';
export * from './candidates/styles.js';
export { candidatePreview, crownMark, fitPreview } from './candidates/preview.js';
export { styleGrid } from './candidates/grid.js';
export { lastUpdateCheck } from './shell/app.js';
export { app } from './shell/state.js';

start();
