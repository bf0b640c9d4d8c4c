// Home, the page the window opens on: the greeting, the update card, four
// getting-started steps that tick themselves off from the program's real
// state, the suggestion style grid, and the typing counts.
import { api } from '../bridge/api.js';
import { element, eyebrow, icon, pill, rowGroup, settingRow } from '../blocks.js';
import { styleGrid } from '../candidates/grid.js';
import { compactCount } from '../formats.js';
import { updateCard } from '../shell/updates.js';
import './home.css';

function stepRow(done, title, detail, control) {
  const status = done ? icon('circle-check', 18, 'step-check done') : icon('circle', 18, 'step-check');
  return settingRow(title, detail, control, status);
}

function firstName(app) {
  if (app.account) return String(app.account.name ?? '').trim().split(/\s+/)[0] ?? '';
  return app.about.firstName ?? '';
}

async function turnOn(app, windows) {
  try {
    await api.openKeyboardSettings();
  } catch {
    return;
  }
  if (windows && (await api.keyboardEnabled().catch(() => null)) === false) {
    app.go('checkup');
    return;
  }
  app.rerender();
}

const stat = (value, label) => element('div.stat', element('span.stat-value', compactCount(value)), element('span.stat-label', label));

export async function homePage(app) {
  const [historyCount, enabled, grid] = await Promise.all([api.historyCount(), api.keyboardEnabled(), styleGrid(app, 2)]);
  await app.refreshSummary();
  const { total, today, streak } = app.summary;
  const windows = app.about.platform === 'windows';
  const keyboardOn = typeof enabled === 'boolean' ? enabled : total > 0 || historyCount > 0;
  const name = firstName(app);

  const steps = rowGroup(
    stepRow(Boolean(app.account), 'Sign in with Quorlen', 'Your Kiv account is your Quorlen account. New? Sign up free.',
      app.account ? null : pill('Sign in', () => app.signIn(false), 'primary')),
    stepRow(keyboardOn, 'Turn on Kiv',
      windows ? 'Adds Kiv to your keyboards in Windows Settings → Language & region.'
        : 'Adds Kiv to your input sources in Settings → Keyboard.',
      keyboardOn ? null : pill('Turn on', () => turnOn(app, windows), 'primary')),
    stepRow(total > 0, 'Switch to Kiv in any app',
      windows ? 'Press Windows key + Space to switch between Kiv and English.'
        : 'Press Super + Space to switch between Kiv and English.',
      null),
    stepRow(total >= 50, 'Type the way it sounds', 'ami banglay gan gai  →  আমি বাংলায় গান গাই',
      pill('Open guide', () => app.go('guide'), 'plain')));

  return element('div.home',
    element('div.home-main',
      element('h1.page-title', name ? `Welcome back, ${name}` : 'Welcome to Kiv'),
      updateCard(app),
      element('div.section', eyebrow('Get started'), steps),
      element('div.section',
        eyebrow('Suggestion style'),
        element('p.section-note', 'Pick how Kiv shows suggestions while you type. Use the arrow keys to move between them.'),
        grid)),
    element('aside.stat-card',
      element('div.stat-list', stat(total, 'total words'), stat(today, 'today'), stat(streak, 'day streak')),
      element('div.stat-fonts',
        element('div.stat-fonts-title', 'Bangla fonts, included'),
        element('div.stat-fonts-text', `Kiv installs free Bangla fonts for every app on your ${app.machine}.`),
        pill('See Bangla fonts', () => app.go('fonts'), 'accent'))));
}
