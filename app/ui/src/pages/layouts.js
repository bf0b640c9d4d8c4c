// Keyboard layouts: the phonetic scheme or one of the fixed layouts, the key
// map of a fixed layout, the options fixed layouts use, and the on-screen
// keyboard.
import { api } from '../bridge/api.js';
import { element, icon, pageFrame, pill, rowGroup, section, settingRow, toggle, eyebrow } from '../blocks.js';
import { showChar } from '../formats.js';
import './layouts.css';

// A layout the user looks at without switching to it; it outlives page
// builds until a layout is activated here.
let viewedLayout = null;

const digits = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'].map((d) => [d, d]);
const letters = (text) => [...text].map((c) => [c, c]);

export const keyMapRows = [
  { indent: 0, keys: [['OEM3', '`'], ...digits, ['MINUS', '-'], ['PLUS', '=']] },
  { indent: 0.5, keys: [...letters('QWERTYUIOP'), ['OEM4', '['], ['OEM6', ']'], ['OEM5', '\\']] },
  { indent: 0.75, keys: [...letters('ASDFGHJKL'), ['OEM1', ';'], ['OEM7', "'"]] },
  { indent: 1.25, keys: [...letters('ZXCVBNM'), ['COMMA', ','], ['PERIOD', '.'], ['OEM2', '/']] },
];

export function layoutCard(title, detail, selected, action) {
  return element('button.mode-card.layout-card', {
    type: 'button', role: 'radio', 'aria-checked': String(selected), class: selected ? 'selected' : null,
    onclick: action,
  },
  element('span.radio'),
  element('span.mode-text', element('span.mode-title', title), element('span.mode-detail', detail)));
}

export function keyGlyph(output, corner) {
  const shown = showChar(output);
  if (!shown) return null;
  return element('span.key-glyph', { class: [corner, [...shown].length > 3 ? 'named' : ''].join(' ') }, shown);
}

export function keycapView(outputs, label) {
  const o = outputs ?? {};
  return element('div.keycap',
    element('span.key-label', label),
    keyGlyph(o.shift, 'shift'),
    keyGlyph(o.shiftAltGr, 'shift-altgr'),
    keyGlyph(o.normal, 'normal'),
    keyGlyph(o.altGr, 'altgr'));
}

export function keyMap(layout) {
  const keys = layout.keys ?? {};
  return element('div.diagram', keyMapRows.map(({ indent, keys: row }) => element('div.diagram-row',
    indent ? element('span.diagram-indent', { style: { width: `calc(var(--unit) * ${indent})` } }) : null,
    row.map(([name, label]) => keycapView(Object.hasOwn(keys, name) ? keys[name] : null, label)))));
}

function activate(app, id) {
  viewedLayout = null;
  app.save({ keyboardLayout: id }).catch(() => {});
}

async function openKeyboard(note) {
  note.textContent = '';
  try {
    await api.openOnscreenKeyboard();
  } catch (error) {
    const text = String(error?.message ?? error);
    note.textContent = text === 'not-installed'
      ? "The on-screen keyboard comes with Kiv Keyboard, which isn't installed."
      : `Couldn't open it: ${text}`;
  }
}

const fixedOptions = [
  ['Automatic vowel forming', 'A vowel sign typed at the start of a word becomes the vowel: া → আ.', 'fixedVowelForming'],
  ['Old style reph', 'Type র্ after the consonant and it moves in front: ক + র্ → র্ক.', 'fixedOldReph'],
  ['Fix chandrabindu position', 'A vowel sign typed after ঁ goes before it: কঁ + া → কাঁ.', 'fixedChandraFix'],
  ['Old style kar order', 'Type ি ে ৈ before the consonant, the way they are written.', 'fixedOldKarOrder'],
  ['Traditional kar joining', 'Keep ু ূ ৃ apart from the consonant instead of joining into one shape.', 'fixedTraditionalKar'],
];

function diagramSection(app, layouts, active) {
  const shown = layouts.find((l) => l.id === (viewedLayout ?? active)) ?? layouts[0];
  const picker = element('label.view-picker',
    `View: ${shown.name}`, icon('chevron-down', 13),
    element('select', {
      'aria-label': 'View layout',
      onchange: (e) => {
        viewedLayout = e.target.value;
        app.rerender();
      },
    }, layouts.map((l) => element('option', { value: l.id, selected: l.id === shown.id }, l.name))));
  const altGr = app.about.platform === 'windows' ? 'With AltGr (right Alt)' : 'With AltGr';
  return element('section.section',
    element('div.diagram-head',
      eyebrow(`${shown.name} layout`),
      shown.id === active ? null : pill(`Use ${shown.name}`, () => activate(app, shown.id), 'plain'),
      element('span.spacer'),
      picker),
    keyMap(shown),
    element('div.legend-row',
      element('span.legend-item', element('span.legend-normal', 'ক'), 'Key alone'),
      element('span.legend-item', element('span.legend-shift', 'খ'), 'With Shift'),
      element('span.legend-item', element('span.legend-altgr', 'ঌ'), altGr)));
}

export async function layoutsPage(app) {
  const answer = await api.layouts();
  const layouts = Array.isArray(answer) ? answer : [];
  const active = app.settings.keyboardLayout;
  const note = element('div.osk-note');
  const accessory = element('div.osk-box', pill('Open on-screen keyboard', () => openKeyboard(note), 'plain'), note);
  const set = (key) => (value) => app.save({ [key]: value }).catch(() => {});

  return pageFrame('Keyboard layouts', 'Type with Kiv Phonetic or one of the fixed layouts. Switch any time on this page.', accessory,
    section('Layout', element('div.layout-cards', { role: 'radiogroup' },
      layoutCard('Kiv Phonetic', 'Type the way it sounds: ami → আমি', active === 'phonetic', () => activate(app, 'phonetic')),
      layouts.map((l) => layoutCard(l.name, [l.developer, l.comment].filter(Boolean).join(' · '), active === l.id,
        () => activate(app, l.id))))),
    layouts.length ? diagramSection(app, layouts, active) : null,
    section('Fixed layout typing', rowGroup(fixedOptions.map(([title, detail, key]) =>
      settingRow(title, detail, toggle(app.settings[key], set(key)))))));
}
