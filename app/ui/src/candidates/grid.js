// The style grid: one selectable card per suggestion style, each with the
// style drawn from the engine's own suggestions for "ado". Picking a card
// saves the style (which redraws the page).
import { api } from '../bridge/api.js';
import { element } from '../blocks.js';
import { candidatePreview, fitPreview } from './preview.js';
import { candidateStyles, crownColorOf, knownStyle, previewIsDark } from './styles.js';

// columns: 2 for two equal columns (Home); anything else fills the width.
export async function styleGrid(app, columns) {
  const answer = await api.suggestions('ado');
  const chosen = knownStyle(app.settings.candidateStyle);
  const dark = previewIsDark(app);
  const color = crownColorOf(app.settings.crownColor);
  const all = Array.isArray(answer?.candidates) ? answer.candidates : [];
  return element('div.style-grid', { class: columns === 2 ? 'two-columns' : null, role: 'radiogroup' },
    candidateStyles.map(({ id, title, detail }) => {
      const view = candidatePreview(id, {
        roman: answer?.roman ?? 'ado',
        candidates: id === 'whisper' ? all.slice(0, 4) : all,
        selectedIndex: 0,
      }, { size: 15, dark, color });
      const stage = element('div.style-stage', view);
      fitPreview(stage, view);
      const selected = id === chosen;
      return element('button.style-card', {
        type: 'button',
        role: 'radio',
        'aria-checked': String(selected),
        class: selected ? 'selected' : null,
        'data-style': id,
        onclick: () => app.save({ candidateStyle: id }).catch(() => {}),
      },
      stage,
      element('div.style-name', element('span.style-radio'), element('span', title)),
      element('div.style-detail', detail));
    }));
}
