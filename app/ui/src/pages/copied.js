// Puts a text on the clipboard through the program and, once it is there,
// has the button read "Copied" for a moment; a refused copy leaves the
// button as it was.
import { api } from '../bridge/api.js';

export async function copyAndSay(button, text) {
  button.dataset.label ??= button.textContent;
  const label = button.dataset.label;
  try {
    await api.writeClipboard(text);
  } catch {
    return;
  }
  button.textContent = 'Copied';
  setTimeout(() => { button.textContent = label; }, 1500);
}
