// About, Check my PC and the Typing guide: three small pages.
import { api } from '../bridge/api.js';
import { element, icon, pageFrame, pill, replaceContent, rowGroup, section, settingRow } from '../blocks.js';
import { openExternal } from '../dialogs.js';
import './about.css';

const schemeSource = 'https://github.com/topics/bangla-phonetic';
const dataSource = 'https://github.com/topics/bangla-dictionary';

export function aboutPage(app) {
  const platform = app.about.platform === 'windows' ? 'Windows' : app.about.platform === 'macos' ? 'Mac' : 'Linux';
  return Promise.resolve(pageFrame('About Kiv', null, null,
    element('div.about-head',
      element('img', { src: '/bundled/KivLogo.png', alt: '' }),
      element('div',
        element('div.about-name', 'Kiv Keyboard'),
        element('div.about-by', `by Quorlen · Version ${app.about.version}`),
        element('div.about-line', 'Word model: Kiv Bangla LM2'),
        element('div.about-line', `কিয়ভ — phonetic Bangla typing for every ${platform} app.`))),
    section('Built on', rowGroup(
      settingRow('Kiv Phonetic', 'Typing rules of a published phonetic scheme, by its authors. MPL 2.0.',
        pill('Open', () => openExternal(schemeSource).catch(() => {}), 'plain')),
      settingRow('Language data', 'Bangla dictionary, autocorrect and suffix data, under their own licences.',
        pill('Open', () => openExternal(dataSource).catch(() => {}), 'plain')),
      settingRow('Licence', '© Quorlen. All rights reserved. Parts taken from published work keep their own licences.',
        pill('View', () => api.openCredits().catch(() => {}), 'plain'))))));
}

const statusIcons = { ok: ['circle-check', 'check-ok'], warn: ['triangle-alert', 'check-warn'] };

export function checkStatusLine(checks) {
  const problems = checks.filter((c) => c.status !== 'ok');
  if (!problems.length) return 'Everything Kiv needs is in place. Press Windows key + Space to switch to Kiv.';
  if (problems.some((c) => c.repairable)) return 'Repair fixes what Kiv can fix itself. Windows may ask for an administrator once.';
  if (problems.every((c) => c.status === 'warn')) return 'Kiv can type on this PC. The notes below may still get in its way.';
  return "Kiv can't fix these itself; each says what to do.";
}

export async function checkupPage(app) {
  let checks = await api.pcCheck();
  let busy = false;
  const status = element('p.section-note');
  const results = element('div.checkup-results');

  const draw = () => {
    status.textContent = checkStatusLine(checks);
    const repairable = checks.some((c) => c.status !== 'ok' && c.repairable);
    replaceContent(results,
      rowGroup(checks.map((c) => {
        const [name, cls] = statusIcons[c.status] ?? ['circle-x', 'check-fail'];
        return settingRow(c.title, c.detail, icon(name, 18, cls));
      })),
      element('div.checkup-actions',
        repairable ? pill('Repair', () => runAction(api.pcRepair, 'Repairing…'), 'primary') : null,
        pill('Check again', () => runAction(api.pcCheck, 'Checking…'), 'plain'),
        pill('Copy report', copyReport, 'plain')));
  };
  // One action at a time: a second press while one runs does nothing.
  async function runAction(command, text) {
    if (busy) return;
    busy = true;
    status.textContent = text;
    try {
      checks = await command();
      draw();
    } catch (error) {
      status.textContent = String(error?.message ?? error);
    } finally {
      busy = false;
      app.refreshSummary().catch(() => {});
    }
  }
  async function copyReport() {
    try {
      await api.writeClipboard(await api.pcReport());
    } catch {
      return;
    }
    status.textContent = 'Copied. Paste it in your message to Quorlen.';
  }
  draw();
  return pageFrame('Check my PC', "If Kiv doesn't type, this finds out why.", null,
    element('section.section', element('div.eyebrow', 'This PC'), status, results));
}

export const guideGroups = [
  ['Vowels', 'o a i I u U rri e OI O OU'],
  ['Vowel signs (with k)', 'ka ki kI ku kU krri ke kOI kO kOU'],
  ['Consonants', 'k kh g gh Ng c ch j jh NG T Th D Dh N t th d dh n p f b bh m z r l sh Sh s h R Rh y t``'],
  ['Signs and numbers', 'ng : ^ . $ kk k,, 123'],
  ['Joined letters', 'kSh jNG ng kt ndr str mb ddh rk rz ry kw'],
].map(([name, keys]) => ({ name, keys: keys.split(' ') }));

export const guideExamples = ['ami banglay gan gai.', 'tumi kemon acho?', 'amar sonar bangla, ami tomay bhalobasi.',
  'ekushe phebruyari', 'shuvo noboborSho', 'bangladesh'];

export async function guidePage() {
  const texts = [...guideGroups.flatMap((g) => g.keys), ...guideExamples];
  const answer = await api.phoneticMany(texts);
  const bangla = new Map(texts.map((text, i) => [text, Array.isArray(answer) ? answer[i] ?? '' : '']));
  return pageFrame('Typing guide', 'Kiv follows its phonetic rules. Capital letters make a different sound: t → ত, T → ট.', null,
    guideGroups.map((g) => section(g.name, element('div.key-grid', g.keys.map((k) => element('div.key-chip',
      element('span.key-bangla', bangla.get(k) ?? ''), element('span.key-roman', k)))))),
    section('Examples', rowGroup(guideExamples.map((e) => settingRow(e, null, element('span.example-bangla.selectable', bangla.get(e) ?? ''))))),
    section('Tips', rowGroup(
      settingRow('Stop letters joining', 'Put ` between them: k`h → কহ, not খ.'),
      settingRow('Choose another suggestion', 'Use ↑ ↓ or Tab, or click a word. Esc types exactly what you spelled.'),
      settingRow('Final o is silent', 'bhalo → ভাল. Type bhalO for ভালো.'))));
}
