// Number and date formats the pages share. Dates are local time throughout;
// history times are Unix seconds. No DOM here, so `node --test` runs it.

// 999 -> "999", 1234 -> "1.2K", 9999 -> "10.0K", 12345 -> "12K".
export function compactCount(n) {
  if (n < 1000) return String(n);
  if (n >= 10000) return `${Math.round(n / 1000)}K`;
  return `${(n / 1000).toFixed(1)}K`;
}

let grouping = null;

// Grouped by the user's locale; a locale that writes 1000 without any
// grouping gets the en-US form instead, so big counts stay readable.
export function formatNumber(n) {
  if (!grouping) {
    const local = new Intl.NumberFormat();
    grouping = /^\p{Nd}+$/u.test(local.format(1000)) ? new Intl.NumberFormat('en-US') : local;
  }
  return grouping.format(n);
}

export function startOfDay(date) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

// Calendar days, so a day across a daylight-saving change is still one day.
export function addDays(date, n) {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + n);
}

const two = (n) => String(n).padStart(2, '0');

// "2026-03-09", the key of the statistics file's daily counts.
export function dayKey(date) {
  return `${String(date.getFullYear()).padStart(4, '0')}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

// Runs of consecutive entries whose end times fall on the same local day:
// [{day, entries}], in the entries' own order.
export function groupByDay(entries) {
  const groups = [];
  for (const entry of entries) {
    const day = startOfDay(new Date(entry.ended * 1000));
    const last = groups.at(-1);
    if (last && last.day.getTime() === day.getTime()) last.entries.push(entry);
    else groups.push({ day, entries: [entry] });
  }
  return groups;
}

export function longDate(date) {
  return date.toLocaleDateString(undefined, { year: 'numeric', month: 'long', day: 'numeric' });
}

const timeOfDay = (date) => date.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' }).toLowerCase();

export function clockTime(seconds) {
  return timeOfDay(new Date(seconds * 1000));
}

export function hourLabel(hour) {
  const today = startOfDay(new Date());
  today.setHours(hour);
  return timeOfDay(today);
}

// The n Sundays, oldest first, that start the n weeks ending with the week
// `pagesBack` × n weeks before the date's own week.
export function weekStarts(date, n, pagesBack = 0) {
  const sunday = addDays(startOfDay(date), -date.getDay());
  const last = addDays(sunday, -7 * n * pagesBack);
  return Array.from({ length: n }, (_, i) => addDays(last, -7 * (n - 1 - i)));
}

export const weekdays = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

export const shortMonth = (date) => date.toLocaleDateString(undefined, { month: 'short' });

// The calendars' colours of heat levels 0..3, lightest first.
export const heatColors = ['#C9E8FA', '#7EC5EE', '#2C93D6', '#0B5D91'];

// The largest of a day-key → count record; 0 for none.
export const maxCount = (daily) => Object.values(daily ?? {}).reduce((m, v) => Math.max(m, Number(v) || 0), 0);

// -1 for nothing to show, else 0..3.
export function heatLevel(value, maximum) {
  if (value <= 0 || maximum <= 0) return -1;
  return Math.min(3, Math.floor((value / maximum) * 4));
}

export function percentOf(part, whole) {
  return Math.round((part / Math.max(whole, 1)) * 100);
}

// A character as a key cap or a table shows it: the joiners by name, a
// combining mark on a dotted circle.
export function showChar(ch) {
  if (!ch) return '';
  if (ch === '\u200C') return 'ZWNJ';
  if (ch === '\u200D') return 'ZWJ';
  if (/^\p{M}/u.test(ch)) return `\u25CC${ch}`;
  return ch;
}
