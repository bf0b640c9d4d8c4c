// Keyboard: how roman keys turn into Bangla. Every control writes one
// settings key through `app.save`, which stores the whole record and redraws
// the page; the two learning counters are asked again on every build.
import { api } from '../bridge/api.js';
import { element, pageFrame, pill, rowGroup, section, settingRow, stepper, toggle } from '../blocks.js';
import './keyboard.css';

const modes = [
  ['dictionary', 'Classic style', 'Recommended',
    'Suggests the closest dictionary word, like classic phonetic keyboards. Type “bangla” and বাংলা is ready to commit.'],
  ['phoneticFirst', 'Phonetic first', null, 'Commits exactly what you spelled; dictionary words are listed underneath.'],
  ['phoneticOnly', 'Phonetic only', null, 'No suggestion window. Every key is converted straight away.'],
];

export function typingModeCard(app, mode, title, detail, badge = null) {
  const selected = app.settings.typingMode === mode;
  return element('button.mode-card', {
    type: 'button', role: 'radio', 'aria-checked': String(selected), class: selected ? 'selected' : null,
    'data-mode': mode, onclick: () => app.save({ typingMode: mode }).catch(() => {}),
  },
  element('span.radio'),
  element('span.mode-text',
    element('span.mode-title', title, badge ? element('span.badge', badge) : null),
    element('span.mode-detail', detail)));
}

const picksLine = (n) => (n === 1 ? 'Kiv remembers 1 pick.' : `Kiv remembers ${n} picks.`);

function habitsLine({ words, newWords }) {
  if (!words) return 'Nothing yet.';
  return `${words} words you use, ${newWords} of them new to Kiv's dictionary.`;
}

// A row whose control is greyed out as a whole (the stepper), or one that
// only disables its switch.
const dimmed = (row, disabled) => {
  if (disabled) row.classList.add('disabled-row');
  return row;
};

async function runThenRedraw(app, command) {
  try {
    await command();
  } catch {
    return;
  }
  app.rerender();
}

export async function keyboardPage(app) {
  const [picks, habits] = await Promise.all([api.learnedCount(), api.habits()]);
  const s = app.settings;
  const onlyPhonetic = s.typingMode === 'phoneticOnly';
  const set = (key) => (value) => app.save({ [key]: value }).catch(() => {});

  return pageFrame('Keyboard', 'How Kiv turns what you type into Bangla.', null,
    section('Typing mode',
      element('div.mode-cards', { role: 'radiogroup' },
        modes.map(([mode, title, badge, detail]) => typingModeCard(app, mode, title, detail, badge)))),
    section('Suggestions', rowGroup(
      dimmed(settingRow('Suggestions shown', 'Rows in the suggestion window.',
        stepper(s.maxSuggestions, 3, 9, set('maxSuggestions'), onlyPhonetic)), onlyPhonetic),
      settingRow('English words in Bangla',
        'Type the English spelling: thanks → থ্যাংকস, Bangladesh → বাংলাদেশ. Words that are also ordinary Bangla (hate → হাতে) keep the Bangla word first.',
        toggle(s.englishWords, set('englishWords'), onlyPhonetic)),
      settingRow('Remember my picks', 'Highlights the word you chose last time for the same spelling.',
        toggle(s.rememberPicks, set('rememberPicks'))),
      settingRow('Learned words', picksLine(picks),
        pill('Clear', () => runThenRedraw(app, api.clearLearned), 'plain', { disabled: picks === 0 })))),
    section('Smart typing', rowGroup(
      settingRow('Smart suggestions',
        'Ranks words by how Bangla is really written and by the words before, finishes long words (bhalob → ভালোবাসা), and understands loose spellings (abhineta → অভিনেতা).',
        toggle(s.smartSuggestions, set('smartSuggestions'), onlyPhonetic)),
      settingRow('Suggest the next word',
        'After a word, Kiv offers what usually comes next (আমি → ভালো · তোমাকে). Press Tab to pick one, then Space.',
        toggle(s.nextWord, set('nextWord'), onlyPhonetic || !s.smartSuggestions)),
      settingRow('Learn from my typing',
        'Learns your words, names and habits so suggestions fit you. Stays on this PC, and never learns in the apps you keep out of History.',
        toggle(s.learnFromTyping, set('learnFromTyping'))),
      settingRow('What Kiv learned', habitsLine(habits),
        pill('Clear', () => runThenRedraw(app, api.clearHabits), 'plain', { disabled: !habits.words })),
      settingRow('Help improve Kiv',
        'Off unless you turn it on. Sends Quorlen a sample of frequently typed Bangla words and word pairs, with a random installation ID. Full sentences and typing history are not sent. Apps excluded from History are not learned from.',
        toggle(s.shareLearning, set('shareLearning'))))),
    section('Numbers and punctuation', rowGroup(
      settingRow('Bangla digits', '2026 → ২০২৬', toggle(s.banglaDigits, set('banglaDigits'))),
      settingRow('Full stop as দাঁড়ি', 'ami. → আমি।  Turn off to keep the English full stop.',
        toggle(s.dariFullStop, set('dariFullStop'))),
      settingRow('Enter starts a new line', 'Off (the classic way): Enter only commits the word you are typing.',
        toggle(s.enterAddsNewline, set('enterAddsNewline'))))));
}
