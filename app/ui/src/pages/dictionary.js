// Dictionary: the user's own words (a typed spelling and the Bangla text
// offered first for it), listed, added, edited and deleted, with the
// phonetic converter for the Bangla side.
import { api } from '../bridge/api.js';
import { element, icon, openSheet, pageFrame, pill, rowGroup } from '../blocks.js';
import './dictionary.css';

const emptyWord = () => ({ id: '', roman: '', text: '' });

export function openWordSheet(app, word) {
  const edited = { ...word };
  let toSave = '';
  let ticket = 0;
  const romanField = element('input.text-field', { value: edited.roman, placeholder: 'e.g. qrl', spellcheck: 'false' });
  const textField = element('input.text-field', { value: edited.text, spellcheck: 'false' });
  const convert = element('input', { type: 'checkbox', checked: !edited.text });
  const preview = element('div.result', ' ');
  const saveButton = pill('Save', () => save(), 'primary');

  const show = () => {
    preview.textContent = toSave || ' ';
    saveButton.disabled = !romanField.value.trim() || !toSave.trim();
  };
  // The text to save is only ever what the preview shows: an answer for a
  // value the field no longer holds (or overtaken by a newer update) is
  // dropped, so Save cannot store an older conversion.
  async function update() {
    const converting = convert.checked;
    textField.placeholder = converting ? 'Type it the phonetic way, e.g. quorlen' : 'Paste Bangla text';
    const mine = ++ticket;
    const v = textField.value;
    let result = v;
    if (converting) {
      try {
        result = v ? await api.phonetic(v) : '';
      } catch {
        return;
      }
    }
    if (mine !== ticket || textField.value !== v) return;
    toSave = String(result ?? '');
    show();
  }
  async function save() {
    if (saveButton.disabled) return;
    try {
      await api.saveWord({ id: edited.id, roman: romanField.value.trim(), text: toSave.trim() });
    } catch {
      return;
    }
    close();
    app.rerender();
  }
  const onKey = (e) => {
    if (e.key === 'Enter') save();
  };
  for (const field of [romanField, textField]) {
    field.addEventListener('input', update);
    field.addEventListener('keydown', onKey);
  }
  convert.addEventListener('change', update);

  const sheet = element('div.sheet.word-sheet',
    element('h2', edited.roman ? 'Edit word' : 'Add a word'),
    element('div.field', element('label', 'When I type'), romanField),
    element('div.field', element('label', 'Kiv suggests'), textField,
      element('label.checkbox', convert, 'Convert from phonetic spelling')),
    preview,
    element('div.sheet-buttons', pill('Cancel', () => close(), 'plain'), saveButton));
  const close = openSheet(sheet);
  romanField.focus();
  update();
  return close;
}

function wordRow(app, word) {
  const edit = () => openWordSheet(app, word);
  return element('div.word-row', { ondblclick: edit },
    element('span.word-roman', word.roman),
    icon('arrow-right', 11, 'tertiary'),
    element('span.word-text', word.text),
    element('span.word-actions',
      element('button.icon-button', { type: 'button', title: 'Edit', onclick: edit }, icon('pencil', 14)),
      element('button.icon-button', {
        type: 'button', title: 'Delete',
        onclick: () => api.deleteWord(word.id).then(() => app.rerender(), () => {}),
      }, icon('trash-2', 14))));
}

export async function dictionaryPage(app) {
  const answer = await api.words();
  const words = Array.isArray(answer) ? answer : [];
  const add = () => openWordSheet(app, emptyWord());
  const body = words.length
    ? rowGroup(words.map((w) => wordRow(app, w)))
    : element('div.empty-state',
      icon('book-a', 30, 'tertiary'),
      element('div.empty-title', 'Your dictionary is empty'),
      element('div.empty-text',
        'Add a word and Kiv will offer it first whenever you type its spelling.\nFor example “qrl” → কুওরলেন, or “ssa” → সালাম ও শুভেচ্ছা।'),
      pill('Add your first word', add, 'accent'));
  return pageFrame('Dictionary', 'Names, places and shortcuts Kiv should always suggest first.', pill('Add new', add, 'primary'), body);
}
