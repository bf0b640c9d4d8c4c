// Insights: one `insights` record drawn as a dashboard (speed, fixes,
// words, apps, a day-by-day calendar, the most-typed words), with the
// share badge that opens the share sheet. Nothing is computed here beyond
// shares, bar sizes and calendar levels.
import { api } from '../bridge/api.js';
import { element, icon, replaceContent, svgElement as svg } from '../blocks.js';
import {
  dayKey, formatNumber, heatColors, heatLevel, hourLabel, maxCount, percentOf, shortMonth, startOfDay, weekStarts, weekdays,
} from '../formats.js';
import { monthLabelShown, openShareSheet } from './share.js';
import './insights.css';

const categoryIcons = {
  ai: 'sparkles', personal: 'message-circle', work: 'message-square-text', email: 'mail',
  documents: 'file-text', web: 'globe', other: 'infinity',
};

function arcPath(g) {
  const angle = Math.PI * (1 - g);
  return `M 20 110 A 100 100 0 0 1 ${120 + 100 * Math.cos(angle)} ${110 - 100 * Math.sin(angle)}`;
}

function gauge(wpm, level) {
  const arcs = svg('svg', { viewBox: '0 0 240 132', class: 'gauge-arcs' },
    svg('path', { d: arcPath(1), class: 'gauge-track', fill: 'none', 'stroke-opacity': 0.6, 'stroke-width': 18, 'stroke-linecap': 'round' }));
  if (wpm > 0) {
    arcs.append(svg('path', { d: arcPath(Math.min(1, wpm / 60)), class: 'gauge-value', fill: 'none', 'stroke-width': 18, 'stroke-linecap': 'round' }));
  }
  return element('div.gauge', arcs,
    element('div.gauge-text', element('div.gauge-label', 'Speed'), element('div.gauge-level', level)));
}

const info = (tip, size) => element('span.info', { title: tip }, icon('info', size));
const card = (...children) => element('div.insight-card', children);
const ratioRow = (fractions, ...cards) => element('div.ratio-row',
  { style: { gridTemplateColumns: fractions.map((f) => `minmax(0, ${f}fr)`).join(' ') } }, cards);
const bigValue = (value, label, tip = null) => [
  element('div.big-value', typeof value === 'number' ? formatNumber(value) : value),
  element('div.big-label', label, tip ? info(tip, 12) : null),
];
const infoLine = (text, tip) => element('div.info-line', element('span', text), info(tip, 15));
const divider = () => element('div.card-divider');
const cardHead = (title, meta) => element('div.card-head', element('div.card-head-title', title), element('div.card-head-meta', meta));

function languageBar(bangla, english) {
  const total = Math.max(1, bangla + english);
  return element('div.language-bar',
    element('div.language-bangla', { style: { flex: `0 0 max(70px, calc((100% - 4px) * ${bangla / total}))` } },
      icon('languages', 14), element('span', 'বাংলা')),
    element('div.language-english', icon('type', 14), element('span', 'English')));
}

function categoryBars(categories) {
  const total = Math.max(1, categories.reduce((sum, c) => sum + (Number(c.words) || 0), 0));
  return element('div.category-bars', categories.map((c) => {
    const share = (Number(c.words) || 0) / total;
    return element('div.category',
      element('span.category-icon', icon(categoryIcons[c.category] ?? 'infinity', 17)),
      element('div.category-track',
        element('div.category-bar', {
          style: { width: `max(46px, ${share * 100}%)`, background: share >= 0.2 ? 'var(--strong)' : 'var(--light)' },
        }, `${Math.round(share * 100)}%`)),
      element('div.category-label', `${formatNumber(c.words)} words · ${c.title}`));
  }));
}

function calendar(daily) {
  let offset = 0;
  const holder = element('div.calendar');
  const today = startOfDay(new Date());
  const max = maxCount(daily);
  const tooltipDate = (d) => d.toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' });
  const draw = () => {
    const columns = weekStarts(today, 17, offset);
    const grid = element('div.calendar-grid',
      weekdays.map((name, row) => element('div.calendar-day', { style: { gridRow: String(row + 2), gridColumn: '1' } }, name)),
      columns.map((sunday, c) => [
        monthLabelShown(columns, c)
          ? element('div.calendar-month', { style: { gridRow: '1', gridColumn: String(c + 2) } }, shortMonth(sunday))
          : null,
        weekdays.map((_, row) => {
          const date = new Date(sunday.getFullYear(), sunday.getMonth(), sunday.getDate() + row);
          const count = Number(daily?.[dayKey(date)] ?? 0) || 0;
          const level = heatLevel(count, max);
          const color = date > today ? 'var(--heat-future)' : level < 0 ? 'var(--heat-empty)' : heatColors[level];
          return element('div.calendar-cell', {
            title: `${tooltipDate(date)}: ${count} words`, 'data-day': dayKey(date),
            style: { gridRow: String(row + 2), gridColumn: String(c + 2), background: color },
          });
        }),
      ]));
    const back = element('button.icon-button', { type: 'button', 'aria-label': 'Earlier', onclick: () => { offset += 1; draw(); } },
      icon('chevron-left', 16));
    const forward = element('button.icon-button', {
      type: 'button', 'aria-label': 'Later', disabled: offset === 0, style: { opacity: offset === 0 ? '0.3' : '1' },
      onclick: () => { offset = Math.max(0, offset - 1); draw(); },
    }, icon('chevron-right', 16));
    replaceContent(holder,
      element('div.calendar-nav', back, forward),
      grid,
      element('div.legend', element('span', 'More'), [...heatColors].reverse().map((c) => element('span.sq', { style: { background: c } })),
        element('span', 'Less')));
  };
  draw();
  return holder;
}

function usageTab(r) {
  return [
    ratioRow([1, 1, 2],
      card(...bigValue(r.wpm, 'Words per minute', 'Measured over your typing in History.'), gauge(r.wpm, r.speedLevel)),
      card(...bigValue(r.fixes + r.picks, 'Fixes made by Kiv'), divider(),
        infoLine(`${formatNumber(r.fixes)} spellings fixed`, "Words where Kiv's dictionary suggestion replaced the phonetic spelling."),
        infoLine(`${formatNumber(r.picks)} suggestions you picked`, 'Words where you chose another suggestion with ↑ ↓ or a click.')),
      card(...bigValue(r.totalWords, 'Total Bangla words typed'), divider(),
        element('div.comparison', r.comparison), languageBar(r.bangla, r.english))),
    ratioRow([1, 1],
      card(cardHead('App usage', `Total apps used | ${r.apps}`), categoryBars(r.categories ?? [])),
      card(cardHead(`${r.currentStreak} day streak`,
        `Longest streak | ${r.longestStreak} ${r.longestStreak === 1 ? 'day' : 'days'}`), calendar(r.daily))),
  ];
}

function wordsTab(r) {
  const top = r.topWords ?? [];
  const first = Math.max(1, top[0]?.count ?? 1);
  return [
    ratioRow([1, 1, 1],
      card(...bigValue(r.uniqueWords, 'Different Bangla words')),
      card(...bigValue(r.busiestHour === null || r.busiestHour === undefined ? '—' : hourLabel(r.busiestHour), 'Your busiest hour')),
      card(...bigValue(`${percentOf(r.bangla, r.bangla + r.english)}%`, 'Of your words are Bangla'))),
    card(element('div.card-head-title.top-words-title', 'Your most-typed words'),
      top.length
        ? element('div.top-words', top.map((w, i) => element('div.top-word',
          element('span.top-word-rank', i + 1),
          element('span.top-word-text', { title: w.word }, w.word),
          element('span.top-word-bar', { style: { width: `${8 + (48 * w.count) / first}px`, opacity: String(0.15 + (0.85 * w.count) / first) } }),
          element('span.top-word-count', `${w.count}×`))))
        : element('div.secondary', 'Type with Kiv and your favourite words will appear here.')),
  ];
}

function shareBadge(app) {
  const ring = svg('svg', { viewBox: '0 0 96 96', class: 'ring' },
    ...[...'SHARE • SHARE • SHARE • '].map((ch, i) => svg('text', {
      x: 48, y: 14, 'text-anchor': 'middle', 'dominant-baseline': 'central', transform: `rotate(${(i / 24) * 360} 48 48)`,
    }, ch)));
  return element('button.share-badge', { type: 'button', title: 'Share your highlights', onclick: () => openShareSheet(app, 0) },
    ring, element('span.share-icon', icon('share', 20)));
}

export async function insightsPage(app) {
  const record = await api.insights();
  const body = element('div.tab-body');
  const tabs = element('div.tabs');
  const draw = () => {
    replaceContent(tabs, ['Your usage', 'Your words'].map((label, i) => element('button.tab', {
      type: 'button', class: app.tab === i ? 'selected' : null,
      onclick: () => { app.tab = i; draw(); },
    }, label)));
    replaceContent(body, app.tab === 1 ? wordsTab(record) : usageTab(record));
  };
  draw();
  return element('div.insights',
    element('div.insights-header', element('h1.insights-title', 'Insights'), shareBadge(app)),
    tabs, body);
}
