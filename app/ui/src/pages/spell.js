// Spell checker: a text is checked as the user types or pastes it; unknown
// words are underlined on a backdrop laid exactly under the text area, and
// the first one at or after the reading position is offered for
// correction. All offsets are UTF-16 code units, the unit both the page's
// strings and `spell_check` use.
import { api } from '../bridge/api.js';
import { element, icon, pageFrame, pill, replaceContent, rowGroup, section, settingRow, toggle } from '../blocks.js';
import { copyAndSay } from './copied.js';
import './spell.css';

const typingDelay = 150;

// Lives as long as the page script: leaving the page keeps the text, the
// reading position and the ignored words.
export const spellState = {
  text: '',
  cursor: 0,
  ignored: new Set(),
  marks: [],
  checked: '',
  suggestions: { suggestions: [], all: [] },
  suggestionsFor: null,
  showAll: false,
  changeTo: '',
};

function loadText(text) {
  spellState.text = text;
  spellState.cursor = 0;
  spellState.ignored = new Set();
}

export function shownIssues() {
  if (spellState.checked !== spellState.text) return [];
  return spellState.marks.filter((m) => !spellState.ignored.has(m.word));
}

export const currentIssue = () => shownIssues().find((m) => m.start >= spellState.cursor) ?? null;

// The text with its shown issues marked, then a line break and a space so
// a final line break keeps its line.
export function backdropParts(text, issues, current) {
  const parts = [];
  let at = 0;
  for (const issue of issues) {
    if (issue.start < at || issue.end > text.length) continue;
    parts.push(text.slice(at, issue.start));
    parts.push(element('mark', { class: issue === current ? 'current' : null }, text.slice(issue.start, issue.end)));
    at = issue.end;
  }
  parts.push(text.slice(at), '\n ');
  return parts;
}

// The text after "Change all": every shown issue of the same word replaced
// by `r`, last first, and the cursor right after the current one's
// replacement.
export function changeAll(text, issues, current, r) {
  const same = issues.filter((m) => m.word === current.word);
  let out = text;
  for (const m of [...same].reverse()) out = out.slice(0, m.start) + r + out.slice(m.end);
  const before = same.filter((m) => m.start < current.start).length;
  const cursor = current.start + before * (r.length - (current.end - current.start)) + r.length;
  return { text: out, cursor };
}

export async function spellPage(app) {
  if (app.incomingText) {
    loadText(app.incomingText);
    app.incomingText = null;
  }
  let added = await api.spellWords();
  let sequence = 0;
  let timer = null;
  const s = spellState;

  const status = element('span.spell-status');
  const backdrop = element('div.spell-backdrop');
  const area = element('textarea', {
    placeholder: 'Paste Bangla text here, or type it with Kiv.', spellcheck: 'false',
  });
  area.value = s.text;
  const clear = element('button.link-button', { type: 'button', onclick: () => clearText() }, 'Clear');
  const copy = pill('Copy text', () => copyAndSay(copy, s.text), 'primary', { disabled: !s.text });
  const panel = element('div.correction-holder');
  const addedHolder = element('div.added-holder');

  const drawBackdrop = () => {
    replaceContent(backdrop, backdropParts(s.text, shownIssues(), currentIssue()));
    backdrop.scrollTop = area.scrollTop;
  };
  const drawStatus = () => {
    const n = shownIssues().length;
    status.classList.toggle('clean', Boolean(s.text) && n === 0);
    status.textContent = !s.text ? '' : n === 0 ? 'No spelling mistakes' : `${n} to check`;
    clear.hidden = !s.text;
  };
  const scrollToCurrent = () => {
    const mark = backdrop.querySelector('mark.current');
    if (!mark) return;
    const top = mark.offsetTop;
    const bottom = top + mark.offsetHeight;
    if (top < area.scrollTop || bottom > area.scrollTop + area.clientHeight) {
      area.scrollTop = Math.max(0, top - area.clientHeight / 3);
      backdrop.scrollTop = area.scrollTop;
    }
  };
  const refresh = () => {
    drawBackdrop();
    drawStatus();
    drawPanel();
    scrollToCurrent();
  };

  async function check() {
    const mine = ++sequence;
    const text = s.text;
    let issues = [];
    if (text) {
      try {
        issues = await api.spellCheck(text);
      } catch {
        return;
      }
    }
    if (mine !== sequence || text !== s.text) return;
    s.marks = Array.isArray(issues) ? issues : [];
    s.checked = text;
    refresh();
  }

  const setText = (text) => {
    area.value = text;
    copy.disabled = !text;
    drawBackdrop();
    drawStatus();
  };
  function change(all) {
    const issue = currentIssue();
    const r = s.changeTo.trim();
    if (!issue || !r) return;
    if (all) {
      const next = changeAll(s.text, shownIssues(), issue, r);
      s.text = next.text;
      s.cursor = next.cursor;
    } else {
      s.text = s.text.slice(0, issue.start) + r + s.text.slice(issue.end);
      s.cursor = issue.start + r.length;
    }
    setText(s.text);
    drawPanel();
    clearTimeout(timer);
    check();
  }

  async function drawPanel() {
    const issue = currentIssue();
    if (!issue) {
      panel.replaceChildren();
      return;
    }
    if (s.suggestionsFor !== issue.word) {
      let answer;
      try {
        answer = await api.spellSuggest(issue.word);
      } catch {
        return;
      }
      s.suggestions = { suggestions: answer?.suggestions ?? [], all: answer?.all ?? [] };
      s.suggestionsFor = issue.word;
      s.showAll = false;
      s.changeTo = s.suggestions.suggestions[0] ?? s.suggestions.all[0] ?? '';
      if (currentIssue() !== issue) return;
    }
    const list = s.showAll ? s.suggestions.all : s.suggestions.suggestions;
    const field = element('input.text-field', {
      value: s.changeTo, spellcheck: 'false',
      oninput: (e) => {
        s.changeTo = e.target.value;
        const blank = !s.changeTo.trim();
        changeOne.disabled = blank;
        changeEvery.disabled = blank;
      },
      onkeydown: (e) => {
        if (e.key === 'Enter' && s.changeTo.trim()) change(false);
      },
    });
    const blank = !s.changeTo.trim();
    const changeOne = pill('Change', () => change(false), 'primary', { disabled: blank });
    const changeEvery = pill('Change all', () => change(true), 'plain', { disabled: blank });
    replaceContent(panel, element('div.correction',
      element('div.correction-head', 'Not in the dictionary', element('b', issue.word)),
      list.length
        ? element('div.word-chips',
          list.map((word) => element('button.word-chip', {
            type: 'button', class: word === s.changeTo ? 'selected' : null,
            onclick: () => {
              s.changeTo = word;
              drawPanel();
            },
            ondblclick: () => {
              s.changeTo = word;
              change(false);
            },
          }, word)),
          !s.showAll && s.suggestions.all.length > s.suggestions.suggestions.length
            ? element('button.link-button.more', {
              type: 'button',
              onclick: () => {
                s.showAll = true;
                drawPanel();
              },
            }, 'More…')
            : null)
        : element('div.secondary', 'No suggestions'),
      element('div.change-row', element('span', 'Change to'), field),
      element('div.correction-buttons',
        changeOne, changeEvery, element('span.gap'),
        pill('Ignore', () => {
          s.cursor = issue.end;
          refresh();
        }, 'plain'),
        pill('Ignore all', () => {
          s.ignored.add(issue.word);
          refresh();
        }, 'plain'),
        pill('Add to dictionary', async () => {
          try {
            added = await api.spellAdd(issue.word);
          } catch {
            return;
          }
          drawAdded();
          check();
        }, 'plain'))));
  }

  function drawAdded() {
    const words = Array.isArray(added) ? added : [];
    if (!words.length) {
      addedHolder.replaceChildren();
      return;
    }
    replaceContent(addedHolder, section('Words you added', element('div.word-chips', words.map((word) =>
      element('span.word-chip.removable', word, element('button', {
        type: 'button', title: 'Remove',
        onclick: async () => {
          try {
            added = await api.spellRemove(word);
          } catch {
            return;
          }
          drawAdded();
          check();
        },
      }, icon('x', 11)))))));
  }

  async function paste() {
    const text = await api.readClipboard().catch(() => '');
    if (!text) return;
    loadText(text);
    setText(text);
    check();
  }
  function clearText() {
    loadText('');
    setText('');
    check();
  }

  area.addEventListener('input', () => {
    s.text = area.value;
    drawBackdrop();
    drawStatus();
    copy.disabled = !s.text;
    clearTimeout(timer);
    timer = setTimeout(check, typingDelay);
  });
  area.addEventListener('scroll', () => { backdrop.scrollTop = area.scrollTop; });

  const set = (key) => (on) => app.save({ [key]: on }).catch(() => {});
  const page = pageFrame('Spell checker',
    "Kiv's Bangla spell checker. Paste or type your text, fix each word it doesn't know, then copy the text back.",
    element('div.section-head', pill('Paste', paste, 'plain'), copy),
    element('section.section',
      element('div.section-head', element('div.eyebrow', 'Your text'), element('span.spacer'), status, clear),
      element('div.spell-editor', backdrop, area)),
    panel,
    section('Skip these words', rowGroup(
      settingRow('Words with one letter', 'Such as ও and ক.', toggle(app.settings.spellIgnoreSingle, set('spellIgnoreSingle'))),
      settingRow('Words with numbers', 'Such as ২টি and ১০ম.', toggle(app.settings.spellIgnoreNumbers, set('spellIgnoreNumbers'))),
      settingRow('Words with Assamese letters', 'ৰ and ৱ.', toggle(app.settings.spellIgnoreAssamese, set('spellIgnoreAssamese'))),
      settingRow('Words with old Bangla letters', 'Such as ঌ, ৠ and the old currency signs.',
        toggle(app.settings.spellIgnoreAncient, set('spellIgnoreAncient'))))),
    addedHolder);
  drawBackdrop();
  drawStatus();
  drawAdded();
  await check();
  return page;
}
