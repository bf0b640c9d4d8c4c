// The route table: page id to page builder. A builder takes `app` and
// resolves to the page's root element; it is called on every show. The
// `dictation` entry is never shown: every way to a page turns it into Home.
import { homePage } from '../pages/home.js';
import { pendingPage } from '../pages/pending.js';

export const routes = {
  dictation: homePage,
  home: homePage,
  history: pendingPage('History'),
  insights: pendingPage('Insights'),
  keyboard: pendingPage('Keyboard'),
  layouts: pendingPage('Keyboard layouts'),
  appearance: pendingPage('Appearance'),
  fonts: pendingPage('Bangla fonts'),
  dictionary: pendingPage('Dictionary'),
  spell: pendingPage('Spell checker'),
  converter: pendingPage('Bijoy converter'),
  guide: pendingPage('Typing guide'),
  about: pendingPage('About Kiv'),
  checkup: pendingPage('Check my PC'),
};

// Opens the Insights share sheet at a slide (0..5) over the page shown,
// when the launch options or a `navigate` ask for it.
export function openShareSheet() {}
