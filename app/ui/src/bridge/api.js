// The page's command table: every command the page calls, by the name the
// page uses, with the argument keys the command reads. The shell and the
// pages call commands only through it, except `broadcast_poll` and
// `broadcast_dismiss`, which their one caller calls by name.
import { callCommand } from './transport.js';

const call = (name, args) => callCommand(name, args);
const raw = (name, bytes, headers) => callCommand(name, bytes, { headers });

export const api = {
  launchOptions: () => call('launch_options'),
  about: () => call('about'),
  settings: () => call('get_settings'),
  saveSettings: (settings) => call('save_settings', { settings }),
  summary: () => call('summary'),
  account: () => call('account_profile'),
  accountEvent: () => call('account_event'),
  refreshAccount: () => call('account_refresh'),
  signIn: (signup) => call('sign_in', { signup: Boolean(signup) }),
  signOut: () => call('sign_out'),
  checkUpdate: (manual = false) => call('check_update', { manual: Boolean(manual) }),
  restartToUpdate: () => call('restart_to_update'),
  keyboardEnabled: () => call('keyboard_enabled'),
  openKeyboardSettings: () => call('open_keyboard_settings'),
  historyCount: () => call('history_count'),
  history: (query, limit) => call('history', { query, limit }),
  historyDelete: (id) => call('history_delete', { id }),
  historyDeleteAll: () => call('history_delete_all'),
  historyApps: () => call('history_apps'),
  insights: () => call('insights'),
  // RGBA pixels, 4 bytes a pixel, rows from the top.
  copyImage: (pixels, width, height) => raw('copy_image', pixels, { width: String(width), height: String(height) }),
  // The PNG file's bytes; the path is percent-encoded once, here.
  savePng: (bytes, path) => raw('save_png', bytes, { path: encodeURIComponent(path) }),
  downloadsDir: () => call('downloads_dir'),
  words: () => call('list_words'),
  saveWord: (word) => call('save_word', { word }),
  deleteWord: (id) => call('delete_word', { id }),
  phonetic: (text) => call('phonetic', { text }),
  phoneticMany: (texts) => call('phonetic_many', { texts }),
  spellWords: () => call('spell_words'),
  spellAdd: (word) => call('spell_add', { word }),
  spellRemove: (word) => call('spell_remove', { word }),
  spellCheck: (text) => call('spell_check', { text }),
  spellSuggest: (word) => call('spell_suggest', { word }),
  readClipboard: () => call('read_clipboard'),
  writeClipboard: (text) => call('write_clipboard', { text }),
  learnedCount: () => call('learned_count'),
  clearLearned: () => call('clear_learned'),
  habits: () => call('habits'),
  clearHabits: () => call('clear_habits'),
  layouts: () => call('layouts'),
  openOnscreenKeyboard: () => call('open_onscreen_keyboard'),
  suggestions: (roman) => call('suggestions', { roman }),
  fonts: () => call('fonts_list'),
  installFont: (name) => call('font_install', { name }),
  removeFont: (name) => call('font_remove', { name }),
  openFontSettings: () => call('open_font_settings'),
  toBijoy: (text) => call('to_bijoy', { text }),
  openCredits: () => call('open_credits'),
  pcCheck: () => call('pc_check'),
  pcRepair: () => call('pc_repair'),
  pcReport: () => call('pc_report'),
};
