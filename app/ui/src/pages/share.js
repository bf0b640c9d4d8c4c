// The share sheet: six picture cards of the user's insights drawn on a
// 1200 × 800 canvas, flipped through, copied to the clipboard, saved as a
// PNG or posted (the picture goes to the clipboard and the network's share
// page opens with a ready-made text).
import { api } from '../bridge/api.js';
import { element, icon, openSheet, replaceContent } from '../blocks.js';
import { openExternal, pickSavePath } from '../dialogs.js';
import {
  dayKey, formatNumber, heatColors, heatLevel, maxCount, shortMonth, startOfDay, weekStarts, weekdays,
} from '../formats.js';
import { siteBase } from '../site.js';
import './share.css';

export const width = 1200;
export const height = 800;
const siteHost = new URL(siteBase).host;
const shareAddresses = {
  x: 'https://x.com/intent/post?text=',
  linkedin: 'https://www.linkedin.com/feed/?shareActive=true&text=',
};

export const slides = [
  { file: 'Kiv Highlights', title: 'Kiv Highlights', bg: '#DDF1FD', accent: '#C4E6FA', ink: '#063F66',
    post: (r) => `My Kiv highlights: ${formatNumber(r.totalWords)} Bangla words typed, ${r.wpm} words per minute.` },
  { file: 'Kiv Typing Speed', title: 'My Bangla typing speed', bg: '#FFF3C4', accent: '#FBE59A', ink: '#5C4300',
    post: (r) => `I type Bangla at ${r.wpm} words per minute with Kiv.` },
  { file: 'Kiv Words Typed', title: "Words I've typed", bg: '#DDF5EA', accent: '#C3EBD9', ink: '#0F4D36',
    post: (r) => `I've typed ${formatNumber(r.totalWords)} Bangla words with Kiv. ${r.comparison}` },
  { file: 'Kiv Streak', title: 'My typing streak', bg: '#DDF1FD', accent: '#C4E6FA', ink: '#063F66',
    post: (r) => `${r.currentStreak} day Bangla typing streak with Kiv!` },
  { file: 'Kiv Favourite Words', title: 'My favourite words', bg: '#FDE7DA', accent: '#F9D2BC', ink: '#6B2D0E',
    post: () => 'My most-typed Bangla words this year, thanks to Kiv.' },
  { file: 'Kiv Where I Type', title: 'Where I type Bangla', bg: '#EDE7FB', accent: '#DCD1F6', ink: '#35236B',
    post: () => 'Where I type Bangla, according to Kiv.' },
];

const sans = getComputedStyle(document.documentElement).getPropertyValue('--sans').trim() || 'sans-serif';
const display = '"Tiro Bangla", Georgia, serif';
const banglaFamily = '"Hind Siliguri", "Noto Sans Bengali", sans-serif';
const ink = '#1A1A1A';
const grey = '#71716E';

// Column c of the calendar gets its month's name when it starts a month
// (first column, or a new month) within that month's first week, and is
// not one of the last two columns.
export function monthLabelShown(columns, c) {
  const sunday = columns[c];
  const changed = c === 0 || sunday.getMonth() !== columns[c - 1].getMonth();
  return changed && sunday.getDate() <= 7 && c < columns.length - 2;
}

let logo = null;
function loadLogo() {
  if (!logo) {
    logo = new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve(image);
      image.onerror = () => resolve(image);
      image.src = '/bundled/KivLogo.png';
    });
  }
  return logo;
}

async function prepare() {
  await loadLogo();
  await Promise.all([
    document.fonts.load('400 54px "Hind Siliguri"', 'বাংলা'),
    document.fonts.load('600 54px "Hind Siliguri"', 'বাংলা'),
    document.fonts.load('56px "Tiro Bangla"', '0123'),
  ]).catch(() => {});
}

// Draws one text and gives its width. Tracking spaces the characters; a
// maximum width shrinks the size a pixel at a time down to size × scale.
export function drawText(ctx, text, x, y, size, { weight = 400, family = sans, color = ink, tracking = 0, maxWidth = null, minScale = 1, center = false } = {}) {
  const chars = [...String(text)];
  let px = size;
  const measure = () => {
    ctx.font = `${weight} ${px}px ${family}`;
    if (!tracking) return ctx.measureText(String(text)).width;
    return chars.reduce((w, ch) => w + ctx.measureText(ch).width + tracking, 0) - tracking;
  };
  let w = measure();
  if (maxWidth !== null) {
    while (w > maxWidth && px > size * minScale) {
      px -= 1;
      w = measure();
    }
  }
  ctx.fillStyle = color;
  ctx.textBaseline = 'top';
  let at = center ? x - w / 2 : x;
  if (!tracking) {
    ctx.fillText(String(text), at, y);
  } else {
    for (const ch of chars) {
      ctx.fillText(ch, at, y);
      at += ctx.measureText(ch).width + tracking;
    }
  }
  return w;
}

function box(ctx, x, y, w, h, r, color) {
  ctx.fillStyle = color;
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, r);
  ctx.fill();
}

function tile(ctx, x, y, w, value, label) {
  box(ctx, x, y, w, 186, 28, '#FCFCFB');
  drawText(ctx, value, x + 44, y + 38, 56, { family: display, maxWidth: w - 88, minScale: 0.6 });
  drawText(ctx, label.toUpperCase(), x + 44, y + 119, 24, { weight: 600, tracking: 2 });
}

const dayCount = (n) => (n === 1 ? `${n} Day` : `${n} Days`);

function bigGauge(ctx, x, y, wpm, level) {
  const cx = x + 220;
  const cy = y + 220;
  ctx.lineWidth = 39.6;
  ctx.lineCap = 'round';
  ctx.strokeStyle = 'rgba(216, 211, 200, 0.6)';
  ctx.beginPath();
  ctx.arc(cx, cy, 210, Math.PI, 2 * Math.PI);
  ctx.stroke();
  const d = Math.min(1, wpm / 60);
  if (d > 0) {
    ctx.strokeStyle = '#0B5D91';
    ctx.beginPath();
    ctx.arc(cx, cy, 210, Math.PI, Math.PI + Math.PI * d);
    ctx.stroke();
  }
  ctx.lineCap = 'butt';
  drawText(ctx, 'Speed', cx, y + 111, 30.8, { color: grey, center: true });
  drawText(ctx, level, cx, y + 147, 37.4, { weight: 500, maxWidth: 400, center: true });
}

function heatMap(ctx, x, y, daily) {
  const today = startOfDay(new Date());
  const columns = weekStarts(today, 16, 0);
  const max = maxCount(daily);
  const top = y + 28;
  weekdays.forEach((name, row) => drawText(ctx, name, x, top + row * 34 + 8, 11, { color: grey }));
  columns.forEach((sunday, c) => {
    const cx = x + 34 + 34 * c;
    if (monthLabelShown(columns, c)) drawText(ctx, shortMonth(sunday), cx, y + 9, 11, { color: grey });
    for (let row = 0; row < 7; row++) {
      const date = new Date(sunday.getFullYear(), sunday.getMonth(), sunday.getDate() + row);
      const level = heatLevel(Number(daily?.[dayKey(date)] ?? 0) || 0, max);
      box(ctx, cx, top + 34 * row, 30, 30, 3, date > today ? '#EDEAE3' : level < 0 ? '#D8D3C8' : heatColors[level]);
    }
  });
  let at = x + drawText(ctx, 'More', x, y + 282, 12, { color: grey }) + 8;
  for (const color of [...heatColors].reverse()) {
    box(ctx, at, y + 280, 18, 18, 3, color);
    at += 26;
  }
  drawText(ctx, 'Less', at, y + 282, 12, { color: grey });
}

export function drawSlide(ctx, i, r, image) {
  const s = slides[i];
  ctx.save();
  ctx.clearRect(0, 0, width, height);
  ctx.fillStyle = s.bg;
  ctx.fillRect(0, 0, width, height);
  ctx.fillStyle = s.accent;
  ctx.beginPath();
  ctx.arc(1000, 120, 380, 0, 2 * Math.PI);
  ctx.fill();
  ctx.strokeStyle = s.accent;
  ctx.lineWidth = 110;
  ctx.beginPath();
  ctx.arc(60, 700, 320, 0, 2 * Math.PI);
  ctx.stroke();
  ctx.save();
  ctx.translate(970, 710);
  ctx.rotate((28 * Math.PI) / 180);
  ctx.globalAlpha = 0.7;
  box(ctx, -210, -450, 420, 900, 200, s.accent);
  ctx.restore();

  drawText(ctx, s.title, 72, 80, 60, { weight: 600, color: s.ink });
  const top = 196;
  if (i === 0) {
    const w = (1056 - 26) / 2;
    tile(ctx, 72, top, w, dayCount(r.currentStreak), 'Daily streak');
    tile(ctx, 613, top, w, formatNumber(r.totalWords), 'Total Bangla words');
    tile(ctx, 72, 408, w, `${r.wpm} words per minute`, 'Average speed');
    tile(ctx, 613, 408, w, r.apps === 1 ? '1 app' : `${r.apps} apps`, 'Total apps used');
  } else if (i === 1) {
    const a = drawText(ctx, String(r.wpm), 72, top, 200, { family: display, color: s.ink });
    const b = drawText(ctx, 'words per minute', 72, 446, 44, { family: display, color: s.ink });
    drawText(ctx, String(r.speedLevel).toUpperCase(), 72, 531, 26, { weight: 600, tracking: 2, color: s.ink });
    bigGauge(ctx, 72 + Math.max(a, b) + 60, 254, r.wpm, r.speedLevel);
  } else if (i === 2) {
    drawText(ctx, formatNumber(r.totalWords), 72, top, 180, { family: display, color: s.ink, maxWidth: 1056 });
    drawText(ctx, 'Bangla words typed with Kiv', 72, 430, 40, { family: display, color: s.ink });
    drawText(ctx, r.comparison, 72, 524, 34, { weight: 500, color: s.ink, maxWidth: 1056, minScale: 0.6 });
  } else if (i === 3) {
    tile(ctx, 72, top, 380, dayCount(r.currentStreak), 'Current streak');
    tile(ctx, 72, 400, 380, dayCount(r.longestStreak), 'Longest streak');
    box(ctx, 492, top, 636, 354, 28, '#FFFFFF');
    heatMap(ctx, 520, 224, r.daily);
  } else if (i === 4) {
    const w = (1056 - 44) / 3;
    (r.topWords ?? []).slice(0, 6).forEach((word, k) => {
      const x = 72 + (k % 3) * (w + 22);
      const y = top + Math.floor(k / 3) * 186;
      box(ctx, x, y, w, 164, 28, '#FFFFFF');
      drawText(ctx, word.word, x + 30, y + 22, 54, { family: banglaFamily, maxWidth: w - 60, minScale: 0.5 });
      drawText(ctx, `#${k + 1} · ${word.count} ${word.count === 1 ? 'TIME' : 'TIMES'}`, x + 30, y + 116, 22, { weight: 600, tracking: 1.5 });
    });
  } else {
    const rows = (r.categories ?? []).filter((c) => c.words > 0).slice(0, 4);
    const total = Math.max(1, rows.reduce((sum, c) => sum + c.words, 0));
    rows.forEach((c, k) => {
      const y = top + 96 * k;
      const share = c.words / total;
      const bar = Math.max(120, 560 * share);
      box(ctx, 72, y, bar, 74, 16, s.ink);
      drawText(ctx, `${Math.round(share * 100)}%`, 72 + bar / 2, y + 17, 34, { weight: 600, color: '#FFFFFF', center: true });
      drawText(ctx, c.title, 72 + bar + 24, y + 15, 36, { weight: 500, color: s.ink });
    });
  }
  if (image && image.complete && image.naturalWidth > 0) ctx.drawImage(image, 72, 672, 64, 64);
  drawText(ctx, 'Kiv Keyboard', 144, 678, 44, { weight: 700, color: s.ink });
  ctx.font = `500 30px ${sans}`;
  drawText(ctx, siteHost, 1128 - ctx.measureText(siteHost).width, 686, 30, { weight: 500, color: s.ink });
  ctx.restore();
}

// The folder part of a chosen path: everything before the file name.
export function folderOf(path) {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  return cut < 0 ? path : path.slice(0, cut);
}

export async function openShareSheet(app, slide) {
  const [record] = await Promise.all([api.insights(), prepare()]);
  const image = await loadLogo();
  let index = Math.min(5, Math.max(0, slide | 0));
  const canvas = element('canvas.share-canvas', { width, height });
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  const dots = element('div.share-dots');
  const toast = element('div.share-toast', ' ');
  let toastTimer = null;
  const say = (text) => {
    toast.textContent = text;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.textContent = ' '; }, 3000);
  };
  const draw = () => {
    drawSlide(ctx, index, record, image);
    replaceContent(dots, slides.map((_, i) => element('button.share-dot', {
      type: 'button', 'aria-label': `Slide ${i + 1}`, class: i === index ? 'on' : null,
      onclick: () => { index = i; draw(); },
    })));
  };
  const move = (by) => {
    index = (index + by + 6) % 6;
    draw();
  };
  const copy = () => api.copyImage(new Uint8Array(ctx.getImageData(0, 0, width, height).data.buffer), width, height);
  const run = async (action, success) => {
    try {
      const text = await action();
      if (text ?? success) say(text ?? success);
    } catch (error) {
      say(String(error?.message ?? error));
    }
  };
  const download = async () => {
    const folder = String((await api.downloadsDir()) ?? '');
    const separator = app.about.platform === 'windows' ? '\\' : '/';
    const path = await pickSavePath(`${folder ? folder + separator : ''}${slides[index].file}.png`);
    if (!path) return '';
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    await api.savePng(new Uint8Array(await blob.arrayBuffer()), path);
    return `Saved to ${folderOf(path)}`;
  };
  // The picture goes to the clipboard first; when that fails the user is
  // told why, and the share page still opens so the text can be posted.
  const post = async (network) => {
    let copyError = null;
    await copy().catch((error) => { copyError = String(error?.message ?? error); });
    const system = app.about.platform === 'windows' ? 'Windows' : 'Linux';
    const text = `${slides[index].post(record)} Free Bangla keyboard for ${system}: ${siteHost}`;
    await openExternal(shareAddresses[network] + encodeURIComponent(text));
    return copyError ?? 'Image copied — paste it into your post (Ctrl+V)';
  };
  const onKey = (e) => {
    if (e.key === 'ArrowLeft') move(-1);
    else if (e.key === 'ArrowRight') move(1);
  };
  const sheet = element('div.share-sheet',
    element('button.share-close', { type: 'button', 'aria-label': 'Close', onclick: () => close() }, icon('x', 16)),
    element('div.share-carousel',
      element('button.share-arrow', { type: 'button', 'aria-label': 'Previous', onclick: () => move(-1) }, icon('chevron-left', 30)),
      canvas,
      element('button.share-arrow', { type: 'button', 'aria-label': 'Next', onclick: () => move(1) }, icon('chevron-right', 30))),
    dots,
    element('div.share-actions',
      element('button.share-copy', { type: 'button', onclick: () => run(async () => { await copy(); return null; }, 'Image copied') },
        icon('copy', 18), 'Copy image'),
      element('button.share-round', { type: 'button', title: 'Download', onclick: () => run(download, null) }, icon('arrow-down-to-line', 22)),
      element('button.share-round', { type: 'button', title: 'Post on X', onclick: () => run(() => post('x'), null) }, '𝕏'),
      element('button.share-round', { type: 'button', title: 'Share on LinkedIn', onclick: () => run(() => post('linkedin'), null) }, 'in')),
    toast);
  document.addEventListener('keydown', onKey);
  const close = openSheet(sheet, () => {
    document.removeEventListener('keydown', onKey);
    clearTimeout(toastTimer);
  }, 'share-backdrop');
  draw();
  return close;
}
