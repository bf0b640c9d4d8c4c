// The preview backend: answers every command the page calls from sample
// data held in memory, so the page can be opened from a plain static
// server and worked on in any browser. Never part of what Kiv does; the
// program itself never loads it.
import { sampleLayouts } from 'kiv:sample-layouts';

const clone = (value) => (value === undefined ? null : JSON.parse(JSON.stringify(value)));
const day = 86400;
const now = Math.floor(Date.now() / 1000);
const dayKey = (secondsAgo) => new Date((now - secondsAgo) * 1000).toISOString().slice(0, 10);

const state = {
  settings: {
    typingMode: 'dictionary', maxSuggestions: 7, rememberPicks: true, englishWords: true, banglaDigits: true,
    dariFullStop: true, enterAddsNewline: false, saveHistory: true, historyRetentionDays: 0,
    excludedApps: ['1password.exe', 'bitwarden.exe', 'keepass.exe', 'keepassxc.exe'], fontSize: 18,
    candidateTheme: 'system', candidateStyle: 'guided', crownColor: 'navy', appTheme: 'light',
    keyboardLayout: 'phonetic', fixedVowelForming: true, fixedOldReph: true, fixedChandraFix: true,
    fixedOldKarOrder: false, fixedTraditionalKar: false, spellIgnoreSingle: true, spellIgnoreNumbers: true,
    spellIgnoreAssamese: true, spellIgnoreAncient: true, richSuggestions: true, smartSuggestions: true,
    nextWord: true, learnFromTyping: true, shareLearning: false, checkWriting: true, checkEnglish: true,
  },
  account: null,
  history: [
    { id: 4, started: now - 600, ended: now - 540, appId: 'winword.exe', appName: 'Microsoft Word', text: 'আমি বাংলায় গান গাই' },
    { id: 3, started: now - 4000, ended: now - 3900, appId: 'chrome.exe', appName: 'Google Chrome', text: 'আজকের আবহাওয়া খুব সুন্দর' },
    { id: 2, started: now - day - 300, ended: now - day - 200, appId: 'outlook.exe', appName: 'Outlook', text: 'ধন্যবাদ, কাল দেখা হবে' },
    { id: 1, started: now - 3 * day, ended: now - 3 * day + 90, appId: 'chatgpt.exe', appName: 'ChatGPT', text: 'একটি কবিতা লেখো' },
  ],
  words: [{ id: '0000000100000000000000000000A1B2', roman: 'kiv', text: 'কিভ' }],
  spellWords: ['কিভ'],
  clipboard: '',
  learned: 42,
  habits: { words: 318, newWords: 12 },
  installed: new Set(['Noto Sans Bengali']),
};

const phoneticSamples = {
  ami: 'আমি', banglay: 'বাংলায়', gan: 'গান', gai: 'গাই', ado: 'আদ', kiv: 'কিভ', bangla: 'বাংলা', valo: 'ভালো',
  dhonnobad: 'ধন্যবাদ', amar: 'আমার', sonar: 'সোনার',
};
const phonetic = (roman) =>
  String(roman).split(/(\s+)/).map((w) => phoneticSamples[w.toLowerCase()] ?? w).join('');

const fontFamilies = [
  ['Kalpurush', ['kalpurush.ttf'], 'The classic font many Bangla readers know.', 'SIL Open Font License', '1 style'],
  ['Tiro Bangla', ['TiroBangla-Regular.ttf', 'TiroBangla-Italic.ttf'], 'Traditional book style, with italics.', 'SIL Open Font License', '2 styles'],
  ['Noto Sans Bengali', ['NotoSansBengali.ttf'], "Google's clean, modern font. Great for documents and the web.", 'SIL Open Font License', 'All weights'],
  ['Baloo Da 2', ['BalooDa2.ttf'], 'Rounded and playful. Good for headings and posters.', 'SIL Open Font License', 'All weights'],
  ['Siyam Rupali', ['Siyamrupali.ttf'], 'Another classic, light and clear.', 'GPL with font exception', '1 style'],
  ['Hind Siliguri', ['HindSiliguri-Light.ttf', 'HindSiliguri-Regular.ttf', 'HindSiliguri-Medium.ttf', 'HindSiliguri-SemiBold.ttf', 'HindSiliguri-Bold.ttf'], 'Friendly and very readable on screens.', 'SIL Open Font License', '5 styles'],
];
const fontsReply = () => ({
  families: fontFamilies.map(([name, fileNames, about, licence, styles]) => ({
    name, fileNames, about, licence, styles,
    status: state.installed.has(name) ? 'installedByKiv' : name === 'Kalpurush' ? 'alreadyInstalled' : 'removed',
  })),
  other: ['Vrinda', 'Shonar Bangla'],
  folder: 'C:\\Users\\Ayesha\\AppData\\Local\\Microsoft\\Windows\\Fonts',
});
const knownFont = (name) => {
  if (!fontFamilies.some(([n]) => n === name)) throw 'No such font';
};

const checks = () => [
  { status: 'ok', title: 'Keyboard installed', detail: 'Kiv Keyboard 0.1.9 is installed.', repairable: false },
  { status: 'ok', title: 'Keyboard registered', detail: 'Windows knows the keyboard.', repairable: false },
  { status: 'warn', title: 'Keyboard in your list', detail: 'Kiv is not in your keyboard list yet.', repairable: true },
];

const dailyCounts = Object.fromEntries([0, 1, 2, 3, 5, 8, 13].map((ago, i) => [dayKey(ago * day), 120 + 37 * i]));
const categoryTitles = [['ai', 'AI chats'], ['personal', 'Personal'], ['work', 'Work'], ['email', 'Email'],
  ['documents', 'Documents'], ['web', 'Web'], ['other', 'Other']];

const handlers = {
  launch_options: () => ({ page: null, tab: null, share: null, text: null }),
  about: () => ({ version: '0.1.9', platform: 'windows', firstName: 'Ayesha', userDir: 'C:\\Users\\Ayesha\\AppData\\Roaming\\Kiv' }),
  get_settings: () => state.settings,
  save_settings: ({ settings }) => (state.settings = { ...state.settings, ...settings }),
  summary: () => ({ total: 12345, today: 321, streak: 5 }),
  account_profile: () => state.account,
  account_event: () => null,
  account_refresh: () => state.account,
  sign_in: () => {
    state.account = { name: 'Ayesha Rahman', email: 'ayesha@example.com', image: null, avatar: null };
    return null;
  },
  sign_out: () => (state.account = null),
  check_update: () => null,
  restart_to_update: () => null,
  broadcast_poll: () => null,
  broadcast_dismiss: () => null,
  keyboard_enabled: () => true,
  open_keyboard_settings: () => null,
  history_count: () => state.history.length,
  history: ({ query = '', limit = 50 }) => {
    const q = String(query).trim();
    return state.history.filter((e) => !q || e.text.includes(q) || e.appName.includes(q)).slice(0, limit);
  },
  history_delete: ({ id }) => {
    state.history = state.history.filter((e) => e.id !== id);
    return null;
  },
  history_delete_all: () => {
    state.history = [];
    return null;
  },
  history_apps: () => [...new Map(state.history.map((e) => [e.appId.toLowerCase(), { id: e.appId, name: e.appName }])).values()]
    .sort((a, b) => (a.id.toLowerCase() < b.id.toLowerCase() ? -1 : 1)),
  insights: () => ({
    wpm: 27, speedLevel: 'Fast', totalWords: 12345,
    comparison: 'That is about as many words as a short novel.',
    currentStreak: 5, longestStreak: 12, fixes: 87, picks: 1450, apps: 4,
    categories: categoryTitles.map(([category, title], i) => ({ category, title, words: 900 - i * 120, entries: 30 - i * 4 })),
    bangla: 10123, english: 2222,
    topWords: [['আমি', 320], ['এবং', 210], ['কিন্তু', 150], ['বাংলা', 120], ['ধন্যবাদ', 90]].map(([word, count]) => ({ word, count })),
    uniqueWords: 2304, busiestHour: 21, daily: dailyCounts,
  }),
  copy_image: (body, headers) => {
    const width = Number(headers?.width), height = Number(headers?.height);
    if (!(ArrayBuffer.isView(body) || body instanceof ArrayBuffer)) throw 'Expected image bytes';
    if (body.byteLength !== width * height * 4) throw "Image size doesn't match";
    return null;
  },
  save_png: () => null,
  downloads_dir: () => 'C:\\Users\\Ayesha\\Downloads',
  list_words: () => state.words,
  save_word: ({ word }) => {
    const roman = String(word?.roman ?? '').trim(), text = String(word?.text ?? '').trim();
    if (!roman || !text) throw 'Both fields are needed';
    const at = state.words.findIndex((w) => w.id && w.id === word.id);
    const saved = { id: at >= 0 ? word.id : crypto.randomUUID().replaceAll('-', '').toUpperCase(), roman, text };
    if (at >= 0) state.words[at] = saved;
    else state.words.push(saved);
    return state.words;
  },
  delete_word: ({ id }) => (state.words = state.words.filter((w) => w.id !== id)),
  phonetic: ({ text }) => phonetic(text),
  phonetic_many: ({ texts }) => texts.map(phonetic),
  spell_words: () => [...state.spellWords].sort(),
  spell_add: ({ word }) => {
    if (!state.spellWords.includes(word)) state.spellWords.push(word);
    return [...state.spellWords].sort();
  },
  spell_remove: ({ word }) => {
    state.spellWords = state.spellWords.filter((w) => w !== word);
    return [...state.spellWords].sort();
  },
  spell_check: ({ text }) => {
    const issues = [];
    for (const bad of ['বাংলাই', 'সুন্দোর']) {
      for (let at = text.indexOf(bad); at >= 0; at = text.indexOf(bad, at + 1)) issues.push({ start: at, end: at + bad.length, word: bad });
    }
    return issues.sort((a, b) => a.start - b.start);
  },
  spell_suggest: ({ word }) => (word === 'সুন্দোর'
    ? { suggestions: ['সুন্দর'], all: ['সুন্দর', 'সুন্দরী'] }
    : { suggestions: ['বাংলায়'], all: ['বাংলায়', 'বাংলা'] }),
  read_clipboard: () => state.clipboard,
  write_clipboard: ({ text }) => {
    state.clipboard = text;
    return null;
  },
  learned_count: () => state.learned,
  clear_learned: () => {
    state.learned = 0;
    return null;
  },
  habits: () => state.habits,
  clear_habits: () => {
    state.habits = { words: 0, newWords: 0 };
    return null;
  },
  layouts: () => sampleLayouts,
  open_onscreen_keyboard: () => null,
  suggestions: ({ roman }) => ({
    roman, candidates: roman === 'ado' ? ['আদ', 'আড', 'এড', 'অ্যাড', 'আদ্য', 'আদও'] : [phonetic(roman)],
    selectedIndex: 0, phonetic: phonetic(roman), notStandard: false,
  }),
  fonts_list: () => fontsReply(),
  font_install: ({ name }) => {
    knownFont(name);
    state.installed.add(name);
    return fontsReply();
  },
  font_remove: ({ name }) => {
    knownFont(name);
    state.installed.delete(name);
    return fontsReply();
  },
  open_font_settings: () => null,
  to_bijoy: ({ text }) => text,
  open_credits: () => null,
  pc_check: () => checks(),
  pc_repair: () => checks().map((c) => ({ ...c, status: 'ok', repairable: false })),
  pc_report: () => checks().map((c) => `[${c.status}] ${c.title}: ${c.detail}`).join('\n'),
};

// Answers like the program: the value, or a rejection with the error text.
export async function invoke(name, args, options) {
  const handler = handlers[name];
  if (!handler) throw `command \`${name}\` not found`;
  return clone(options?.headers ? handler(args, options.headers) : handler(args ?? {}));
}
