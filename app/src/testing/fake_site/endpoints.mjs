// Built-in behaviours of the fake site's endpoints, by path (no query).
// Each takes the request {method, target, headers, body (a Buffer)} and the
// site's state object (emptied by /__reset) and answers a scenario without
// its path: {status, body, headers, ...}. A scenario a test sets for the
// same path takes precedence.
import crypto from 'node:crypto';

export const endpoints = {};

// ---- Modes ------------------------------------------------------------------
// POST /__modes with a JSON object merges it into state.modes, which the
// behaviours below read (the request is recorded like any other):
//   broadcasts  {mode, now}: the announcement reply, built from the test's
//               clock `now` (seconds since 1970); modes listed at the reply
//   token       "403", "500", "no-token", "no-email", "trailing", "slow"
//   me          "401", "500", "no-email", "image-number", "oversized", "slow"
//   delayMs     how long "slow" waits before its head (2000 when absent)
function modes(state) {
  state.modes ??= {};
  return state.modes;
}

endpoints['/__modes'] = (req, state) => {
  Object.assign(modes(state), JSON.parse(req.body.toString('utf8') || '{}'));
  return { body: '{}' };
};

function json(value, extra = {}) {
  return { body: JSON.stringify(value), ...extra };
}

function slow(state) {
  return { delayMs: modes(state).delayMs ?? 2000 };
}

// ---- Announcements ------------------------------------------------------------
export const kBroadcastId = '0b6f6d9e-3c55-4e8f-9a51-2f7c1d3e4a10';

function dateTime(seconds) {
  return new Date(seconds * 1000).toISOString();
}

function announcement(now, changes = {}) {
  return {
    id: kBroadcastId,
    title: 'Kiv 0.2.0 is here',
    body: 'Faster suggestions and a new layout.',
    targetVersion: '0.2.0',
    publishedAt: dateTime(now - 60),
    expiresAt: dateTime(now + 86400),
    ...changes,
  };
}

// A reply padded with spaces after the object to exactly `size` bytes.
function padded(value, size) {
  const text = JSON.stringify(value);
  return text + ' '.repeat(Math.max(0, size - Buffer.byteLength(text)));
}

endpoints['/api/kiv/broadcasts'] = (req, state) => {
  const { mode = 'valid', now = Math.floor(Date.now() / 1000) } = modes(state).broadcasts ?? {};
  const feed = (broadcast, changes = {}) => ({
    protocol: 1, serverTime: dateTime(now), platform: 'windows', broadcast, ...changes,
  });
  switch (mode) {
    case 'valid': return json(feed(announcement(now)));
    case 'expired': return json(feed(announcement(now, { publishedAt: dateTime(now - 7200), expiresAt: dateTime(now - 1) })));
    case 'future': return json(feed(announcement(now, { publishedAt: dateTime(now + 301) })));
    case 'long-title': return json(feed(announcement(now, { title: 'x'.repeat(121) })));
    case 'protocol-2': return json(feed(announcement(now), { protocol: 2 }));
    case 'platform-Windows': return json(feed(announcement(now), { platform: 'Windows' }));
    case 'no-platform': {
      const reply = feed(announcement(now));
      delete reply.platform;
      return json(reply);
    }
    case 'key-missing': {
      const broadcast = announcement(now);
      delete broadcast.expiresAt;
      return json(feed(broadcast));
    }
    case 'null': return json(feed(null));
    case 'size-65536': return { body: padded(feed(announcement(now)), 65536) };
    case 'size-65537': return { body: padded(feed(announcement(now)), 65537) };
    case 'gzip-65537': return { body: padded(feed(announcement(now)), 65537), gzip: true };
    case '500': return { status: 500, body: '{}' };
    case 'slow': return { ...json(feed(announcement(now))), ...slow(state) };
    default: return { status: 400, body: JSON.stringify({ error: `no broadcasts mode ${mode}` }) };
  }
};

// ---- Sign-in ------------------------------------------------------------------
// The start page remembers the challenge and state and sends the browser on
// to the program's link; the token exchange checks the verifier against
// that challenge and takes each code once.
function signIn(state) {
  state.signIn ??= { codes: new Map(), tokens: new Set(), next: 1 };
  return state.signIn;
}

function base64url(buffer) {
  return buffer.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export const kProfile = {
  name: 'Rahim Uddin',
  email: 'rahim@example.com',
  image: 'https://example.com/rahim.png',
  avatar: { z: 1, m: { y: true, b: null }, a: 'first' },
};

endpoints['/api/kiv/start'] = (req, state) => {
  const query = new URL(req.target, 'http://site').searchParams;
  const challenge = query.get('challenge');
  const sent = query.get('state');
  if (!challenge || !sent) return { status: 400, body: '{"error":"challenge and state are needed"}' };
  const s = signIn(state);
  const code = `code-${s.next++}`;
  s.codes.set(code, { challenge, used: false });
  const location = `kiv://signed-in?code=${encodeURIComponent(code)}&state=${encodeURIComponent(sent)}`;
  return { status: 302, headers: { Location: location }, body: '' };
};

endpoints['/api/kiv/token'] = (req, state) => {
  const mode = modes(state).token;
  if (mode === '403') return { status: 403, body: '{}' };
  if (mode === '500') return { status: 500, body: '{}' };
  let sent;
  try {
    sent = JSON.parse(req.body.toString('utf8'));
  } catch {
    return { status: 400, body: '{"error":"not JSON"}' };
  }
  const s = signIn(state);
  const issued = s.codes.get(sent.code);
  const challenge = base64url(crypto.createHash('sha256').update(String(sent.verifier)).digest());
  if (!issued || issued.used || issued.challenge !== challenge) {
    return { status: 400, body: '{"error":"invalid_grant"}' };
  }
  issued.used = true;
  const token = `token-${s.next++}`;
  s.tokens.add(token);
  const profile = { ...kProfile };
  if (mode === 'no-email') delete profile.email;
  const reply = mode === 'no-token' ? { profile } : { token, profile };
  if (mode === 'trailing') return { body: `${JSON.stringify(reply)} and more` };
  if (mode === 'slow') return { ...json(reply), ...slow(state) };
  return json(reply);
};

// The profile for a token that the exchange gave out (or "known-token").
endpoints['/api/kiv/me'] = (req, state) => {
  const mode = modes(state).me;
  const bearer = (req.headers.authorization ?? '').replace(/^Bearer /, '');
  if (mode === '401' || !(signIn(state).tokens.has(bearer) || bearer === 'known-token')) {
    return { status: 401, body: '{}' };
  }
  if (mode === '500') return { status: 500, body: '{}' };
  // The avatar's keys come in descending order, to be stored sorted.
  const profile = { ...kProfile, avatar: { z: 1, m: { y: true, b: null }, a: 'refreshed' } };
  if (mode === 'no-email') delete profile.email;
  if (mode === 'image-number') profile.image = 7;
  if (mode === 'oversized') profile.name = 'n'.repeat(1 << 20);
  if (mode === 'slow') return { ...json({ profile }), ...slow(state) };
  return json({ profile });
};

// ---- Usage ping and learning report: recorded, answered with nothing --------
endpoints['/api/kiv/ping'] = () => ({ body: '{}' });
endpoints['/api/kiv/learn'] = () => ({ body: '{}' });
// ---- Updates ------------------------------------------------------------------
// The update manifest and the installers it names. "/kiv-keyboard/latest.json"
// is the good manifest; "/update/VARIANT/kiv-keyboard/latest.json" is one of
// the variants below, so a test picks one by the site base it hands the
// program (https_base + "/update/VARIANT"). A manifest names its installer
// on the host and port it was asked on, "/files/KIND/Kiv-Keyboard-Setup-
// 0.2.0.exe", over https; under "/update-http/VARIANT" over plain http, for
// programs that a test points at the site's http port.
export const kUpdateVersion = '0.2.0';
const kInstallerName = `Kiv-Keyboard-Setup-${kUpdateVersion}.exe`;
const kNotes = 'Faster suggestions and a new layout.';

// Installer bytes that no two runs of the site disagree on: a simple
// generator's output, so the file is not all one byte.
function installerBytes(size) {
  const bytes = Buffer.alloc(size);
  let x = 0x2545f491;
  for (let i = 0; i < size; i += 1) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}

function sha256Hex(bytes) {
  return crypto.createHash('sha256').update(bytes).digest('hex');
}

// Three and a bit 64 KiB blocks for the tests; 50 MiB for the benchmark,
// made on first use.
const installers = {
  small: { size: 3 * 65536 + 4321 },
  big: { size: 50 * 1024 * 1024 },
};

function installer(which) {
  const entry = installers[which];
  if (!entry.bytes) {
    entry.bytes = installerBytes(entry.size);
    entry.sha256 = sha256Hex(entry.bytes);
  }
  return entry;
}

// How each kind of installer address answers. serve() copies a Buffer body
// as it is.
const installerKinds = {
  good: () => ({ body: installer('small').bytes, headers: { 'Content-Type': 'application/octet-stream' } }),
  big: () => ({ body: installer('big').bytes, headers: { 'Content-Type': 'application/octet-stream' } }),
  stall: () => ({ body: installer('small').bytes, stallAfter: 100000 }),
  endless: () => ({ body: installer('small').bytes, endless: true, headers: { 'Content-Type': 'application/octet-stream' } }),
  gzip: () => ({ body: installer('small').bytes, gzip: true, headers: { 'Content-Type': 'application/octet-stream' } }),
  'slow-head': () => ({ body: installer('small').bytes, delayMs: 3000 }),
  404: () => ({ status: 404, body: '{}' }),
  'to-file': () => ({ status: 302, headers: { Location: 'file:///etc/passwd' }, body: '' }),
  'to-ftp': () => ({ status: 302, headers: { Location: `ftp://127.0.0.1:21/${kInstallerName}` }, body: '' }),
  // Its redirect to the site's plain-http port is a scenario the test sets:
  // a behaviour cannot know that port.
  'to-http': () => ({ status: 400, body: '{"error":"set a redirectTo scenario for this path"}' }),
};
for (const [kind, answer] of Object.entries(installerKinds)) {
  endpoints[`/files/${kind}/${kInstallerName}`] = answer;
}

// The good manifest for an installer kind; `change` edits it in place.
function manifest(req, kind = 'good', change = () => {}) {
  const bytes = installer(kind === 'big' ? 'big' : 'small');
  const scheme = req.target.startsWith('/update-http/') ? 'http' : 'https';
  const value = {
    windows: {
      version: kUpdateVersion,
      download: `${scheme}://${req.headers.host}/download`,
      file: `${scheme}://${req.headers.host}/files/${kind}/${kInstallerName}`,
      sha256: bytes.sha256,
    },
    notes: kNotes,
  };
  change(value);
  return value;
}

function manifestReply(value, extra = {}) {
  return { body: JSON.stringify(value), ...extra };
}

const manifestVariants = {
  good: (req) => manifestReply(manifest(req)),
  'no-notes': (req) => manifestReply(manifest(req, 'good', (m) => { delete m.notes; })),
  'no-file': (req) => manifestReply(manifest(req, 'good', (m) => { delete m.windows.file; })),
  'no-sha256': (req) => manifestReply(manifest(req, 'good', (m) => { delete m.windows.sha256; })),
  'upper-digest': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.sha256 = m.windows.sha256.toUpperCase(); })),
  'wrong-digest': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.sha256 = sha256Hex(Buffer.from('not the installer')); })),
  'notes-in-windows': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.notes = m.notes; delete m.notes; })),
  'version-number': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.version = 0.2; })),
  'version-0.01': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.version = '0.01'; })),
  'five-parts': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.version = '0.2.0.0.1'; })),
  'not-newer': (req) => manifestReply(manifest(req, 'good', (m) => { m.windows.version = '0.1.9'; })),
  'no-download': (req) => manifestReply(manifest(req, 'good', (m) => { delete m.windows.download; })),
  404: () => ({ status: 404, body: '{}' }),
  500: () => ({ status: 500, body: '{}' }),
  array: (req) => manifestReply([manifest(req)]),
  trailing: (req) => ({ body: `${JSON.stringify(manifest(req))} more` }),
  slow: (req) => manifestReply(manifest(req), { delayMs: 3000 }),
  html: (req) => manifestReply(manifest(req), { headers: { 'Content-Type': 'text/html' } }),
  big: (req) => manifestReply(manifest(req, 'big')),
};
// Manifests whose installer address answers as its kind does.
for (const kind of ['stall', 'endless', 'gzip', 'slow-head', '404', 'to-file', 'to-ftp', 'to-http']) {
  manifestVariants[`installer-${kind}`] = (req) => manifestReply(manifest(req, kind));
}

endpoints['/kiv-keyboard/latest.json'] = manifestVariants.good;
for (const [variant, answer] of Object.entries(manifestVariants)) {
  endpoints[`/update/${variant}/kiv-keyboard/latest.json`] = answer;
  endpoints[`/update-http/${variant}/kiv-keyboard/latest.json`] = answer;
}
