// The sidebar: brand, the page entries, the restart pill when an update is
// ready, the typed-words promo and the two bottom entries. Rebuilt whole on
// every redraw.
import { element, icon, pill, replaceContent } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import { formatNumber } from '../formats.js';
import { siteBase } from '../site.js';

export const sidebarEntries = [
  { id: 'home', title: 'Home', icon: 'layout-grid' },
  { id: 'history', title: 'History', icon: 'history' },
  { id: 'insights', title: 'Insights', icon: 'chart-column' },
  { id: 'keyboard', title: 'Keyboard', icon: 'keyboard' },
  { id: 'layouts', title: 'Layouts', icon: 'grid-3x2' },
  { id: 'appearance', title: 'Appearance', icon: 'a-large-small' },
  { id: 'fonts', title: 'Bangla fonts', icon: 'type' },
  { id: 'dictionary', title: 'Dictionary', icon: 'book-a' },
  { id: 'spell', title: 'Spell checker', icon: 'badge-check' },
  { id: 'converter', title: 'Bijoy converter', icon: 'arrow-left-right' },
  { id: 'guide', title: 'Typing guide', icon: 'list-checks' },
];

export const bottomEntries = [
  { id: 'checkup', title: 'Check my PC', icon: 'stethoscope', windowsOnly: true },
  { id: 'about', title: 'About Kiv', icon: 'info' },
];

const navItem = (entry, app, current) => element('button.nav-item', {
  type: 'button',
  class: entry.id === current ? 'selected' : null,
  onclick: () => app.go(entry.id),
}, icon(entry.icon, 16), element('span', entry.title));

export function renderSidebar(nav, app, current) {
  const total = app.summary?.total ?? 0;
  const update = app.update;
  const windows = app.about.platform === 'windows';
  replaceContent(nav,
    element('div.brand',
      element('img', { src: '/bundled/KivLogo.png', alt: '' }),
      element('span.brand-name', 'Kiv'),
      element('span.beta', 'Beta')),
    sidebarEntries.map((entry) => navItem(entry, app, current)),
    element('div.sidebar-spacer'),
    update?.ready ? pill(`Restart to Update to Kiv ${update.version}`, () => app.requestUpdate(), 'accent') : null,
    element('div.promo',
      element('div.promo-count', element('b', formatNumber(total)), total === 1 ? ' word typed' : ' words typed'),
      element('div.promo-text', 'Kiv is free for everyone. Made by Quorlen for Bangla typists.'),
      pill('Visit Quorlen', () => openExternal(siteBase).catch(() => {}), 'primary')),
    element('div.sidebar-divider'),
    element('div.sidebar-bottom',
      bottomEntries.filter((e) => !e.windowsOnly || windows).map((entry) => navItem(entry, app, current))),
  );
}
