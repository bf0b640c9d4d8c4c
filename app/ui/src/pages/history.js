// History: what the user typed, newest first and grouped by day, with
// search, copy and delete of single entries, and the privacy settings
// (saving, how long entries stay, apps kept out, delete everything).
import { api } from '../bridge/api.js';
import { element, icon, notice, pageFrame, pill, replaceContent, rowGroup, section, selectBox, settingRow, toggle } from '../blocks.js';
import { confirmAction, pickProgram } from '../dialogs.js';
import { clockTime, formatNumber, groupByDay, longDate } from '../formats.js';
import './history.css';

const searchDelay = 150;
const retention = [[0, 'Forever'], [365, '1 year'], [90, '90 days'], [30, '30 days'], [7, '7 days']];

export const countLine = (n) => (n === 1 ? '1 entry saved.' : `${formatNumber(n)} entries saved.`);

async function copyEntry(button, text) {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    // Refused: the copy icon stays, so the user does not believe it worked.
    return;
  }
  replaceContent(button, icon('check', 15));
}

function historyRow(entry, onDelete) {
  const copy = element('button.icon-button', { type: 'button', title: 'Copy', onclick: () => copyEntry(copy, entry.text) },
    icon('copy', 15));
  return element('div.history-row', {
    onmouseleave: () => replaceContent(copy, icon('copy', 15)),
  },
  element('div.history-time', clockTime(entry.ended)),
  element('div.history-text.selectable', entry.text),
  element('div.history-side',
    element('span.history-app', entry.appName),
    element('div.history-actions',
      copy,
      element('button.icon-button', { type: 'button', title: 'Delete', onclick: () => onDelete(entry) }, icon('trash-2', 15)))));
}

function historyList(entries, onDelete) {
  return element('div.history-list', groupByDay(entries).map(({ day, entries: rows }) => element('div.day-group',
    element('div.eyebrow', longDate(day)),
    rowGroup(rows.map((e) => historyRow(e, onDelete))))));
}

// The exclusion menu lies over the page rather than in the Privacy box,
// which clips what overflows it: at the holder's right edge, 38 below its
// top, or above the holder when the page's visible area has no room below;
// never past that area's edges. Answers false when the holder is out of
// sight.
const menuMargin = 8;
function placeMenu(menu, holder) {
  const anchor = holder.getBoundingClientRect();
  const area = holder.closest('.scroll')?.getBoundingClientRect()
    ?? { top: 0, left: 0, bottom: window.innerHeight, right: window.innerWidth };
  if (anchor.bottom <= area.top || anchor.top >= area.bottom) return false;
  menu.style.maxHeight = '';
  const height = menu.offsetHeight;
  const below = area.bottom - menuMargin - (anchor.top + 38);
  const above = anchor.top - 4 - (area.top + menuMargin);
  let top;
  if (height <= below || below >= above) {
    top = anchor.top + 38;
    if (height > below) menu.style.maxHeight = `${Math.max(0, below)}px`;
  } else {
    top = anchor.top - 4 - Math.min(height, above);
    if (height > above) menu.style.maxHeight = `${above}px`;
  }
  menu.style.top = `${top}px`;
  menu.style.left = `${Math.max(area.left + menuMargin, anchor.right - menu.offsetWidth)}px`;
  return true;
}

function excludedApps(app, known) {
  const excluded = Array.isArray(app.settings.excludedApps) ? app.settings.excludedApps : [];
  const nameOf = (id) => known.find((k) => String(k.id).toLowerCase() === id.toLowerCase())?.name ?? id;
  const holder = element('div.menu-holder');
  let menu = null;
  let outside = null;

  // Kept in place while the page scrolls under it; closed once its button
  // has scrolled out of sight.
  const follow = (e) => {
    if (menu && !menu.contains(e.target) && !placeMenu(menu, holder)) close();
  };
  const close = () => {
    if (!menu) return;
    menu.remove();
    menu = null;
    if (outside) document.removeEventListener('mousedown', outside);
    outside = null;
    document.removeEventListener('scroll', follow, true);
    window.removeEventListener('resize', follow);
  };
  const add = (candidate) => {
    close();
    const id = String(candidate ?? '').trim();
    if (!id || excluded.some((e) => e.toLowerCase() === id.toLowerCase())) return;
    app.save({ excludedApps: [...excluded, id] }).catch(() => {});
  };
  const open = () => {
    const left = known.filter((k) => !excluded.some((e) => e.toLowerCase() === String(k.id).toLowerCase()));
    const field = element('input.text-field', {
      spellcheck: 'false',
      placeholder: app.about.platform === 'windows' ? 'Program, e.g. keepass.exe' : 'Program, e.g. keepassxc',
      onkeydown: (e) => {
        if (e.key === 'Enter') add(field.value);
      },
    });
    menu = element('div.menu',
      left.length ? element('div.menu-heading', 'Apps you typed in') : null,
      left.map((k) => element('button.menu-item', { type: 'button', onclick: () => add(k.id) },
        element('span', k.name), element('small', k.id))),
      element('div.menu-add', field,
        pill('Add', () => add(field.value), 'primary'),
        app.about.platform === 'windows' ? pill('Browse…', async () => {
          const path = await pickProgram().catch(() => null);
          if (path) add(path.split(/[\\/]/).pop().toLowerCase());
          else close();
        }, 'plain') : null));
    holder.append(menu);
    placeMenu(menu, holder);
    document.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    // The menu is placed already: focusing must scroll nothing under it.
    field.focus({ preventScroll: true });
    // Attached on the next turn, so the press that opened the menu does not close it.
    setTimeout(() => {
      if (!menu) return;
      outside = (e) => {
        if (!holder.contains(e.target)) close();
      };
      document.addEventListener('mousedown', outside);
    }, 0);
  };
  holder.append(pill('Add app…', () => (menu ? close() : open()), 'plain'));

  return element('div.excluded-wrap',
    settingRow('Never save from these apps', 'Password managers are on the list from the start.', holder),
    element('div.chips', excluded.map((id) => element('div.chip', { title: id },
      element('span', nameOf(id)),
      element('button.chip-remove', {
        type: 'button', title: 'Remove',
        onclick: () => app.save({ excludedApps: excluded.filter((e) => e !== id) }).catch(() => {}),
      }, icon('x', 11))))));
}

export async function historyPage(app) {
  let query = '';
  let [count, first, known] = await Promise.all([api.historyCount(), api.history(query, 150), api.historyApps()]);
  const machine = app.machine;
  const results = element('div.history-results');
  const countText = element('div.setting-detail', countLine(count));
  const deleteAll = pill('Delete all…', async () => {
    const ok = await confirmAction(`This removes all ${formatNumber(count)} entries from this ${machine}. It can't be undone.`,
      'Delete all typing history?', 'Delete');
    if (!ok) return;
    await api.historyDeleteAll().catch(() => {});
    app.rerender();
  }, 'plain', { disabled: count === 0 });

  let drawn = 0;
  const draw = (entries) => {
    if (entries.length) replaceContent(results, historyList(entries, remove));
    else if (query) replaceContent(results, notice('history', `No matches for “${query}”`, 'Try another word, or search for an app name.'));
    else replaceContent(results, notice('history', 'Nothing here yet', 'Type with Kiv in any app and it will show up here, grouped by day.'));
  };
  // Only the newest search draws, whatever order the answers come in.
  const refresh = async () => {
    const serial = ++drawn;
    const entries = await api.history(query, query ? 500 : 150).catch(() => null);
    if (entries && serial === drawn) draw(entries);
  };
  async function remove(entry) {
    try {
      await api.historyDelete(entry.id);
      count = await api.historyCount();
    } catch {
      return;
    }
    countText.textContent = countLine(count);
    deleteAll.disabled = count === 0;
    await refresh();
  }
  draw(first);

  let timer = null;
  const search = element('label.search', icon('search', 14, 'tertiary'),
    element('input', {
      type: 'search', placeholder: 'Search your history', spellcheck: 'false',
      oninput: (e) => {
        clearTimeout(timer);
        timer = setTimeout(() => {
          query = e.target.value.trim();
          refresh();
        }, searchDelay);
      },
    }));

  const s = app.settings;
  const deleteRow = settingRow('Delete all history', null, deleteAll);
  deleteRow.querySelector('.setting-text').append(countText);
  return pageFrame('History', `Everything you typed with Kiv, saved only on this ${machine}.`, search,
    s.saveHistory ? null : notice('circle-pause', 'History is paused', "Kiv isn't saving what you type. Turn it back on below."),
    results,
    section('Privacy', rowGroup(
      settingRow('Save typing history', `Stored only on this ${machine}. Password fields are never seen by keyboards.`,
        toggle(s.saveHistory, (on) => app.save({ saveHistory: on }).catch(() => {}))),
      settingRow('Keep history for', 'Older entries are deleted automatically.',
        selectBox(retention.some(([v]) => v === s.historyRetentionDays) ? s.historyRetentionDays : 0, retention,
          (days) => app.save({ historyRetentionDays: days }).catch(() => {}), 140)),
      excludedApps(app, Array.isArray(known) ? known : []),
      deleteRow)));
}
