// The page's own likeness of the suggestion window, drawn from a real
// Suggestions answer in any of the five styles: the animated crown, the
// window itself, and keeping a drawn window fitted to its stage.
import { element } from '../blocks.js';
import { knownStyle } from './styles.js';
import './candidates.css';

// The crown figure, `size` pixels square: nested layers that each carry one
// endless motion, the crown's shape painted in `color` through its mask.
export function crownMark(size, color) {
  const layer = (name, ...children) => element(`div.kiv-${name}`, children);
  return element('div.kiv-crown', { 'aria-hidden': 'true', style: { width: `${size}px`, height: `${size}px` } },
    layer('drift-x', layer('drift-y', layer('look',
      element('div.kiv-ink', { style: { backgroundColor: color } }),
      layer('wander-x', layer('wander-y', layer('glance',
        element('div.kiv-eye.kiv-eye-left'),
        element('div.kiv-eye.kiv-eye-right'))))))));
}

const number = (i) => element('span.kiv-num', i + 1);
const word = (text) => element('span.kiv-word', text);
const roman = (text) => element('div.kiv-roman', text);
const tail = (side, style = null) => element(`span.kiv-tail-${side}`, { style });

function rows(candidates, selected) {
  return element('div.kiv-list', candidates.map((text, i) =>
    element('div.kiv-row', { class: i === selected ? 'on' : null }, number(i), word(text))));
}

const chips = (candidates, selected, kind) =>
  candidates.map((text, i) => element(`span.${kind}`, { class: i === selected ? 'on' : null }, number(i), word(text)));

const drawers = {
  guided: ({ size, color, candidates, selected, text }) => [
    crownMark(size * 2.1, color),
    element('div.kiv-bubble.kiv-guided-bubble', tail('left'), rows(candidates, selected), roman(text)),
  ],
  whisper: ({ size, color, candidates, selected }) => [
    crownMark(size * 1.6, color),
    element('div.kiv-bubble.kiv-pill', tail('left'), chips(candidates, selected, 'kiv-chip')),
  ],
  spotlight: ({ size, color, candidates, selected, text }) => [
    element('div.kiv-spot-top',
      crownMark(size * 2.3, color),
      element('div.kiv-bubble.kiv-spot-bubble', tail('left'),
        element('span.kiv-best', candidates[selected] ?? ''),
        roman(text))),
    candidates.length >= 2 ? element('div.kiv-spot-row', chips(candidates, selected, 'kiv-spot-chip')) : null,
  ],
  perched: ({ size, color, candidates, selected, text }) => [
    element('div.kiv-perch', crownMark(size * 1.9, color)),
    element('div.kiv-bubble.kiv-navy', tail('top', { left: `${6 + size * 0.95 - 8}px` }),
      rows(candidates, selected), roman(text)),
  ],
  cards: ({ size, color, candidates, selected, text }) => [
    crownMark(size * 2, color),
    element('div.kiv-cards-col',
      element('div.kiv-bubble.kiv-said', tail('left'), text),
      element('div.kiv-card-list', candidates.map((t, i) =>
        element('div.kiv-card', { class: i === selected ? 'on' : null }, number(i), word(t))))),
  ],
};

// One drawn window. Of the answer only roman, candidates and selectedIndex
// are read; an index outside the list marks its nearest end.
export function candidatePreview(style, suggestions, { size = 18, dark = false, color = '#004A9B' } = {}) {
  const id = knownStyle(style);
  const candidates = Array.isArray(suggestions?.candidates) ? suggestions.candidates.map(String) : [];
  const index = Number.isFinite(suggestions?.selectedIndex) ? Math.trunc(suggestions.selectedIndex) : 0;
  const selected = Math.max(0, Math.min(candidates.length - 1, index));
  return element(`div.kiv-view.kiv-${id}`, { class: dark ? 'dark' : null, style: { '--s': `${size}px` } },
    drawers[id]({ size, color, candidates, selected, text: String(suggestions?.roman ?? '') }));
}

// Keeps a drawn window centred on its stage and shrunk to fit it with 6
// pixels to spare on each side; a small window is never enlarged.
export function fitPreview(stage, view) {
  const fit = () => {
    const width = view.offsetWidth;
    const height = view.offsetHeight;
    if (!width || !height) return;
    const box = getComputedStyle(stage);
    const innerWidth = stage.clientWidth - parseFloat(box.paddingLeft) - parseFloat(box.paddingRight);
    const innerHeight = stage.clientHeight - parseFloat(box.paddingTop) - parseFloat(box.paddingBottom);
    const scale = Math.min(1, (innerWidth - 12) / width, (innerHeight - 12) / height);
    view.style.transform = `translate(-50%, -50%) scale(${scale})`;
  };
  requestAnimationFrame(fit);
  // Released with the stage: a redraw that replaces the grid takes the stage
  // out of the page, which the watcher hears as one last change of size.
  // A stage is watched before its page is shown, so only one that has been
  // in the page can have left it.
  let shown = false;
  const watcher = new ResizeObserver(() => {
    if (stage.isConnected) {
      shown = true;
      fit();
    } else if (shown) {
      watcher.disconnect();
    }
  });
  watcher.observe(stage);
}
