// The page's number and date formats, without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  addDays, compactCount, dayKey, formatNumber, groupByDay, heatLevel, maxCount, percentOf, showChar, startOfDay, weekStarts,
} from '../src/formats.js';

test('compactCount keeps small counts whole and shortens the rest', () => {
  const cases = [[0, '0'], [999, '999'], [1000, '1.0K'], [1234, '1.2K'], [9999, '10.0K'], [10000, '10K'], [12345, '12K'], [10499, '10K'], [10500, '11K']];
  for (const [n, text] of cases) assert.equal(compactCount(n), text, String(n));
});

test('formatNumber groups thousands, whatever the locale', () => {
  assert.notEqual(formatNumber(1000), '1000');
  if (new Intl.NumberFormat().resolvedOptions().locale.startsWith('en')) assert.equal(formatNumber(12345), '12,345');
});

test('heatLevel, maxCount and percentOf', () => {
  const levels = [[0, 10, -1], [5, 0, -1], [-1, 10, -1], [10, 10, 3], [2.5, 10, 1], [2.4, 10, 0], [7.5, 10, 3], [7.4, 10, 2], [30, 10, 3]];
  for (const [value, max, level] of levels) assert.equal(heatLevel(value, max), level, `${value}/${max}`);
  // A count that is not a number counts as none.
  assert.equal(maxCount({ '2026-03-08': 3, '2026-03-09': '7', '2026-03-10': 'x' }), 7);
  assert.equal(maxCount(undefined), 0);
  assert.equal(percentOf(1, 3), 33);
  assert.equal(percentOf(5, 0), 500);
  assert.equal(percentOf(0, 0), 0);
});

test('weekStarts gives the Sundays of the weeks asked for, oldest first', () => {
  // Wednesday 11 March 2026; its week starts on Sunday the 8th.
  const wednesday = new Date(2026, 2, 11, 15, 30);
  assert.deepEqual(weekStarts(wednesday, 3, 0).map(dayKey), ['2026-02-22', '2026-03-01', '2026-03-08']);
  assert.deepEqual(weekStarts(wednesday, 3, 1).map(dayKey), ['2026-02-01', '2026-02-08', '2026-02-15']);
  // A Sunday starts its own week.
  assert.deepEqual(weekStarts(new Date(2026, 2, 8), 1, 0).map(dayKey), ['2026-03-08']);
  for (const day of weekStarts(wednesday, 17, 2)) {
    assert.equal(day.getDay(), 0);
    assert.equal(day.getHours(), 0);
  }
});

test('days are local calendar days', () => {
  assert.equal(dayKey(new Date(2026, 0, 5, 23, 59)), '2026-01-05');
  assert.equal(dayKey(addDays(new Date(2026, 0, 31, 12), 1)), '2026-02-01');
  assert.equal(dayKey(addDays(new Date(2026, 0, 1), -1)), '2025-12-31');
  assert.equal(startOfDay(new Date(2026, 5, 1, 18, 2)).getTime(), new Date(2026, 5, 1).getTime());
  const at = (y, m, d, h) => new Date(y, m, d, h).getTime() / 1000;
  // Newest first; a day that comes back after another forms a second group.
  const groups = groupByDay([
    { id: 4, ended: at(2026, 2, 9, 20) }, { id: 3, ended: at(2026, 2, 9, 8) },
    { id: 2, ended: at(2026, 2, 8, 23) }, { id: 1, ended: at(2026, 2, 9, 1) },
  ]);
  assert.deepEqual(groups.map((g) => [dayKey(g.day), g.entries.map((e) => e.id)]), [
    ['2026-03-09', [4, 3]], ['2026-03-08', [2]], ['2026-03-09', [1]],
  ]);
});

test('showChar names the joiners and puts marks on a dotted circle', () => {
  const cases = [['', ''], [undefined, ''], ['\u200C', 'ZWNJ'], ['\u200D', 'ZWJ'], ['\u09BE', '\u25CC\u09BE'],
    ['\u0981', '\u25CC\u0981'], ['\u09CD', '\u25CC\u09CD'], ['ক', 'ক'], ['\u09CE', '\u09CE'], ['a', 'a']];
  for (const [ch, shown] of cases) assert.equal(showChar(ch), shown, JSON.stringify(ch));
});
