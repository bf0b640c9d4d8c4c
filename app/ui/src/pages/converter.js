// Bijoy converter: Unicode Bangla converted live into the Bijoy encoding,
// for documents set in SutonnyMJ or another Bijoy font.
import { api } from '../bridge/api.js';
import { element, eyebrow, pageFrame, pill } from '../blocks.js';
import { copyAndSay } from './copied.js';
import './converter.css';

const sample = 'Avwg evsjvq Mvb MvB|';

// Whether text in the family measures differently from the monospace
// fallback, i.e. whether the family is there to draw it.
export function fontIsAvailable(family) {
  const context = document.createElement('canvas').getContext('2d');
  context.font = '18px monospace';
  const fallback = context.measureText(sample).width;
  context.font = `18px "${family}", monospace`;
  return context.measureText(sample).width !== fallback;
}

export async function converterPage(app) {
  // A redraw of this page (an account event, an update) keeps what was
  // typed; coming here from another page starts empty.
  const shown = document.querySelector('textarea.text-box.bangla');
  let start = shown ? shown.value : '';
  if (app.incomingText) {
    start = app.incomingText;
    app.incomingText = null;
  }
  const sutonny = fontIsAvailable('SutonnyMJ');
  const input = element('textarea.text-box.bangla', { placeholder: 'আমি বাংলায় গান গাই।', spellcheck: 'false' });
  input.value = start;
  const output = element('textarea.text-box.bijoy', { class: sutonny ? 'sutonny' : null, readonly: true, placeholder: sample });
  let ticket = 0;

  const clear = pill('Clear', () => {
    input.value = '';
    convert();
  }, 'plain');
  const copy = pill('Copy', () => copyAndSay(copy, output.value), 'primary');

  // Only the newest conversion reaches the output, however the answers arrive.
  async function convert() {
    const mine = ++ticket;
    const text = input.value;
    const result = text ? await api.toBijoy(text) : '';
    if (mine !== ticket) return;
    output.value = String(result ?? '');
    clear.disabled = !text;
    copy.disabled = !text;
  }
  const paste = pill('Paste', async () => {
    const text = await api.readClipboard().catch(() => '');
    if (text) input.value = text;
    convert().catch(() => {});
  }, 'plain');
  input.addEventListener('input', () => convert().catch(() => {}));

  await convert();
  return pageFrame('Bijoy converter',
    'Turn Unicode Bangla into Bijoy text for SutonnyMJ and other Bijoy fonts, for print shops and older documents.', null,
    element('section.section',
      element('div.section-head', eyebrow('Unicode Bangla'), element('span.spacer'), paste, clear),
      input),
    element('section.section',
      element('div.section-head', eyebrow('Bijoy (SutonnyMJ)'), element('span.spacer'), copy),
      output,
      element('div.note', sutonny
        ? 'Shown in SutonnyMJ. Paste it into a document set in a Bijoy font.'
        : 'Paste the copied text into a document and set its font to SutonnyMJ (or another Bijoy font) to read it as Bangla.')));
}
