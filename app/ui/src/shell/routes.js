// The route table: page id to page builder. A builder takes `app` and
// resolves to the page's root element; it is called on every show. The
// `dictation` entry is never shown: every way to a page turns it into Home.
import { homePage } from '../pages/home.js';
import { keyboardPage } from '../pages/keyboard.js';
import { layoutsPage } from '../pages/layouts.js';
import { appearancePage } from '../pages/appearance.js';
import { historyPage } from '../pages/history.js';
import { dictionaryPage } from '../pages/dictionary.js';
import { spellPage } from '../pages/spell.js';
import { converterPage } from '../pages/converter.js';
import { insightsPage } from '../pages/insights.js';
import { fontsPage } from '../pages/fonts.js';
import { aboutPage, checkupPage, guidePage } from '../pages/about.js';

export const routes = {
  dictation: homePage,
  home: homePage,
  history: historyPage,
  insights: insightsPage,
  keyboard: keyboardPage,
  layouts: layoutsPage,
  appearance: appearancePage,
  fonts: fontsPage,
  dictionary: dictionaryPage,
  spell: spellPage,
  converter: converterPage,
  guide: guidePage,
  about: aboutPage,
  checkup: checkupPage,
};

// Opens the Insights share sheet at a slide (0..5) over the page shown,
// when the launch options or a `navigate` ask for it.
export { openShareSheet } from '../pages/share.js';
