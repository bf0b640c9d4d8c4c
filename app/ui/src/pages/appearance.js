// Appearance: the look of the suggestion window (style, crown colour, text
// size, light or dark) and the theme of this window, with a likeness of
// the suggestion window under a sample sentence.
import { api } from '../bridge/api.js';
import { element, pageFrame, rowGroup, section, segmented, settingRow } from '../blocks.js';
import { styleGrid } from '../candidates/grid.js';
import { candidatePreview } from '../candidates/preview.js';
import { crownColorOf, crownColors, knownStyle, previewIsDark, textInset } from '../candidates/styles.js';
import './appearance.css';

export const themeChoices = [['system', 'System'], ['light', 'Light'], ['dark', 'Dark']];

// Puts the first candidate about under the underlined word of the sample.
export const previewPadding = (style, size) => Math.max(0, size * 5.6 - textInset(style, size));

function previewBox(app, answer) {
  const size = Number(app.settings.fontSize);
  const style = knownStyle(app.settings.candidateStyle);
  return element('div.appearance-preview',
    element('div.preview-text', { style: { fontSize: `${size}px` } }, 'আমি বাংলায় গান ', element('u', 'গাই')),
    element('div.preview-window', { style: { paddingLeft: `${previewPadding(style, size)}px` } },
      candidatePreview(style, answer, { size, dark: previewIsDark(app), color: crownColorOf(app.settings.crownColor) })));
}

function swatches(app) {
  const chosen = app.settings.crownColor || 'navy';
  return element('div.swatches', { role: 'radiogroup' }, crownColors.map(({ id, title, color }) => element('button.swatch', {
    type: 'button', role: 'radio', title, 'aria-label': title, 'aria-checked': String(id === chosen),
    class: id === chosen ? 'selected' : null, style: { backgroundColor: color },
    onclick: () => app.save({ crownColor: id }).catch(() => {}),
  })));
}

function sizeSlider(app) {
  const size = Number(app.settings.fontSize);
  return element('div.size-slider',
    element('span.size-small', 'অ'),
    element('input', {
      type: 'range', min: '13', max: '28', step: '1', value: String(Math.round(size)),
      onchange: (e) => app.save({ fontSize: Number(e.target.value) }).catch(() => {}),
    }),
    element('span.size-large', 'অ'));
}

export async function appearancePage(app) {
  const answer = await api.suggestions('gai');
  const grid = await styleGrid(app, 0);
  const s = app.settings;
  const desktop = app.about.platform === 'windows' ? 'Windows' : 'your desktop';
  const set = (key) => (value) => app.save({ [key]: value }).catch(() => {});
  return pageFrame('Appearance', 'The suggestion window that appears while you type.', null,
    section('Preview', previewBox(app, answer)),
    section('Style', grid),
    section("Kiv's color", rowGroup(
      settingRow('Crown', "Kiv's color in every suggestion style. Navy is the original.", swatches(app)))),
    section('Suggestion window', rowGroup(
      settingRow('Text size', `${Math.round(Number(s.fontSize))} pt · for fonts in other apps, see Bangla fonts`, sizeSlider(app)),
      settingRow('Window theme', `The suggestion window: follow ${desktop}, or always light or dark.`,
        segmented(s.candidateTheme, themeChoices, set('candidateTheme'))))),
    section('Kiv window', rowGroup(
      settingRow('Theme', "This window's look. Light keeps the calm paper look of a notes app.",
        segmented(s.appTheme, themeChoices, set('appTheme'))))));
}
