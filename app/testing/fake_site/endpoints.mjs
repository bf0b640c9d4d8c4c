// Built-in behaviours of the fake site's endpoints, by path (no query).
// Each takes the request {method, target, headers, body (a Buffer)} and the
// site's state object (emptied by /__reset) and answers a scenario without
// its path: {status, body, headers, ...}. A scenario a test sets for the
// same path takes precedence.
import crypto from 'node:crypto';

export const endpoints = {};

// ---- Updates ------------------------------------------------------------------
// The update manifest and the installers it names. "/kiv-keyboard/latest.json"
// is the good manifest; "/update/VARIANT/kiv-keyboard/latest.json" is one of
// the variants below, so a test picks one by the site base it hands the
// program (https_base + "/update/VARIANT"). A manifest names its installer
// on the same host over https: "/files/KIND/Kiv-Keyboard-Setup-0.2.0.exe".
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

function installerAddress(req, kind) {
  return `https://${req.headers.host}/files/${kind}/${kInstallerName}`;
}

// The good manifest for an installer kind; `change` edits it in place.
function manifest(req, kind = 'good', change = () => {}) {
  const bytes = installer(kind === 'big' ? 'big' : 'small');
  const value = {
    windows: {
      version: kUpdateVersion,
      download: `https://${req.headers.host}/download`,
      file: installerAddress(req, kind),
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
for (const kind of ['stall', 'slow-head', '404', 'to-file', 'to-ftp', 'to-http']) {
  manifestVariants[`installer-${kind}`] = (req) => manifestReply(manifest(req, kind));
}

endpoints['/kiv-keyboard/latest.json'] = manifestVariants.good;
for (const [variant, answer] of Object.entries(manifestVariants)) {
  endpoints[`/update/${variant}/kiv-keyboard/latest.json`] = answer;
}
