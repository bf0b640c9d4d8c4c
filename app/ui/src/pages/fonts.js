// Bangla fonts: the families the program carries, whether each is
// installed for the user, Install and Remove, the other Bangla fonts on
// the computer, and where to find more.
import { api } from '../bridge/api.js';
import { element, icon, pageFrame, pill, replaceContent, rowGroup, section, settingRow, svgElement } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import './fonts.css';

export const fontSampleText = 'আমার সোনার বাংলা, আমি তোমায় ভালোবাসি';
const googleFonts = 'https://fonts.google.com/?subset=bengali';

function statusIcon(status) {
  if (status === 'installedByKiv') {
    return svgElement('svg', { width: 14, height: 14, viewBox: '0 0 24 24', 'aria-hidden': 'true', class: 'icon' },
      svgElement('circle', { cx: 12, cy: 12, r: 10, fill: 'currentColor' }),
      svgElement('path', { d: 'm8 12 3 3 5-6', fill: 'none', stroke: 'var(--card)', 'stroke-width': 2, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' }));
  }
  return icon(status === 'alreadyInstalled' ? 'circle' : 'circle-dashed', 14);
}

export function fontStatusBadge(family, machine) {
  const text = family.status === 'installedByKiv' ? 'Installed by Kiv'
    : family.status === 'alreadyInstalled' ? `Already on your ${machine}` : 'Not installed';
  const kind = ['installedByKiv', 'alreadyInstalled'].includes(family.status) ? family.status : 'removed';
  return element('div.status', { class: kind }, statusIcon(family.status), element('span', text));
}

function fontRow(app, family, redraw) {
  const act = (button, command) => async () => {
    button.disabled = true;
    let reply;
    try {
      reply = await command(family.name);
    } catch {
      reply = await api.fonts().catch(() => null);
    }
    if (reply) redraw(reply);
  };
  let action = null;
  if (family.status === 'installedByKiv') {
    action = pill('Remove', null, 'plain');
    action.addEventListener('click', act(action, api.removeFont));
  } else if (family.status !== 'alreadyInstalled') {
    action = pill('Install', null, 'primary');
    action.addEventListener('click', act(action, api.installFont));
  }
  return element('div.font-row',
    element('div.font-info',
      element('div.font-sample', {
        class: family.status === 'removed' ? 'removed' : null, style: { fontFamily: `"${family.name}"` },
      }, fontSampleText),
      element('div.font-name', element('b', family.name), family.about ? element('span.font-about', `· ${family.about}`) : null),
      element('div.font-meta', `${family.styles} · ${family.licence}`)),
    element('div.font-side', fontStatusBadge(family, app.machine), action));
}

export function fontSections(app, reply, redraw) {
  const windows = app.about.platform === 'windows';
  const families = reply.families ?? [];
  const mine = families.filter((f) => f.status === 'installedByKiv').length;
  const other = reply.other ?? [];
  return [
    section(mine === 1 ? '1 font installed by Kiv' : `${mine} fonts installed by Kiv`,
      rowGroup(families.map((f) => fontRow(app, f, redraw)))),
    section('How to use them', rowGroup(
      settingRow(windows ? 'Word, PowerPoint, Notepad, Canva…' : 'LibreOffice, GIMP, Inkscape, text editors…',
        "Select your Bangla text, open the app's font menu and choose a font above."),
      settingRow('Websites and Google Docs',
        `Web pages choose their own fonts. Fonts installed on your ${app.machine} are used where a site lets you pick.`))),
    other.length ? section(`Other Bangla fonts on this ${app.machine}`, element('div.other-fonts', other.map((name) =>
      element('div.other-font', element('div.other-sample', { style: { fontFamily: `"${name}"` } }, 'বাংলা'),
        element('div.other-name', name))))) : null,
    section('Want more?', rowGroup(
      settingRow('All free Bangla fonts on Google Fonts',
        windows ? 'Download a font, then right-click the file and choose Install.' : 'Download a font, then open the file and choose Install.',
        pill('Browse', () => openExternal(googleFonts).catch(() => {}), 'plain')),
      windows
        ? settingRow('Font settings', 'See and manage every font on your PC.', pill('Open', () => api.openFontSettings().catch(() => {}), 'plain'))
        : settingRow('Your fonts folder', reply.folder, pill('Open', () => api.openFontSettings().catch(() => {}), 'plain')))),
  ];
}

export async function fontsPage(app) {
  const reply = await api.fonts();
  const holder = element('div.font-sections');
  const redraw = (next) => replaceContent(holder, fontSections(app, next, redraw));
  redraw(reply);
  return pageFrame('Bangla fonts', 'Kiv installs these free fonts for you. Pick them from the font menu in any app.', null, holder);
}
