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
