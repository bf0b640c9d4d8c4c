// Dialogs and outside links, through the window's own operations (in the
// browser preview their browser forms). A cancelled dialog answers null or
// false; it never rejects.
import { message, openDialog, openUrl, saveDialog } from './bridge/shell.js';

// An address or a system link ("ms-settings:notifications") opened with
// the system's default handler. Rejects when nothing can open it.
export const openExternal = (address) => openUrl(address);

// A warning with the OK label and "Cancel"; true for OK.
export async function confirmAction(text, title, okLabel) {
  return (await message({ title, message: text, kind: 'warning', okLabel, cancelLabel: 'Cancel' })) === true;
}

export const pickSavePath = (defaultPath) =>
  saveDialog({ defaultPath, filters: [{ name: 'PNG image', extensions: ['png'] }] });

export async function pickProgram() {
  const path = await openDialog({ filters: [{ name: 'Programs', extensions: ['exe'] }] });
  return path === null || path === undefined ? null : String(path);
}
