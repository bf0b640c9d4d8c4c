#!/usr/bin/env node
// The maker's site as the tests see it: an http and an https server on
// loopback, answering each path the way the running test asked for. See
// README.md beside this file for the control requests.
//
//   node fake_site.mjs --cert cert.pem --key key.pem [--host 127.0.0.1]
//
// Prints one line {"http":PORT,"https":PORT} once both servers listen, and
// ends when its standard input closes or on SIGTERM, so that it never
// outlives the test that started it.
import http from 'node:http';
import https from 'node:https';
import fs from 'node:fs';
import zlib from 'node:zlib';
import { endpoints } from './endpoints.mjs';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  if (at < 0 || at + 1 >= process.argv.length) {
    if (fallback !== undefined) return fallback;
    console.error(`fake site: ${name} is required`);
    process.exit(2);
  }
  return process.argv[at + 1];
}

const host = option('--host', '127.0.0.1');
const tls = { cert: fs.readFileSync(option('--cert')), key: fs.readFileSync(option('--key')) };

const site = {
  scenarios: new Map(), // request target, or "METHOD target", to its scenario
  requests: [],
  connections: 0,
  connectionsBy: { http: 0, https: 0 }, // the same, by the server's scheme
  state: {}, // for endpoint behaviours; emptied by /__reset
};
const sockets = new Set();

const kRedirectPrefix = '/__redirect/';

function reset() {
  site.scenarios.clear();
  site.requests = [];
  site.connections = 0;
  site.connectionsBy = { http: 0, https: 0 };
  site.state = {};
}

function sendJson(res, status, value) {
  const text = JSON.stringify(value);
  res.writeHead(status, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(text) });
  res.end(text);
}

function checkScenario(s) {
  if (typeof s !== 'object' || s === null || Array.isArray(s)) return 'a scenario is a JSON object';
  if (typeof s.path !== 'string' || !s.path.startsWith('/')) return 'path must be a text starting with /';
  const numbers = ['status', 'delayMs', 'stallAfter', 'contentLength', 'redirects', 'redirectStatus'];
  for (const key of numbers) {
    if (s[key] !== undefined && !(Number.isInteger(s[key]) && s[key] >= 0)) return `${key} must be a whole number`;
  }
  for (const key of ['body', 'bodyBase64', 'redirectTo', 'method']) {
    if (s[key] !== undefined && typeof s[key] !== 'string') return `${key} must be a text`;
  }
  if (s.headers !== undefined && (typeof s.headers !== 'object' || s.headers === null)) return 'headers must be an object';
  return null;
}

function findScenario(method, target) {
  const path = target.split('?')[0];
  for (const key of [`${method} ${target}`, target, `${method} ${path}`, path]) {
    if (site.scenarios.has(key)) return site.scenarios.get(key);
  }
  return null;
}

// Answers with the scenario: an optional redirect chain, then a delay, the
// head, and the body (compressed, cut short or stalled as asked).
function serve(req, res, scenario, hopsLeft) {
  if (hopsLeft > 0) {
    res.writeHead(302, { Location: `${kRedirectPrefix}${hopsLeft - 1}${req.originalTarget}`, 'Content-Length': 0 });
    res.end();
    return;
  }
  if (scenario.redirectTo !== undefined) {
    res.writeHead(scenario.redirectStatus ?? 302, { Location: scenario.redirectTo, 'Content-Length': 0 });
    res.end();
    return;
  }
  let body = scenario.bodyBase64 !== undefined
    ? Buffer.from(scenario.bodyBase64, 'base64')
    : Buffer.from(scenario.body ?? '', 'utf8');
  const headers = { 'Content-Type': 'application/json', ...(scenario.headers ?? {}) };
  if (scenario.gzip) {
    body = zlib.gzipSync(body);
    headers['Content-Encoding'] = 'gzip';
  }
  if (!scenario.endless) headers['Content-Length'] = scenario.contentLength ?? body.length;
  res.on('error', () => {}); // a client that went away is no fault of the site
  setTimeout(() => {
    if (res.destroyed || !res.socket || res.socket.destroyed) return;
    res.writeHead(scenario.status ?? 200, headers);
    if (scenario.endless) {
      // The body again and again, as fast as the client takes it, until it
      // goes away.
      const chunk = body.length > 0 ? body : Buffer.alloc(65536, 0x5a);
      const pump = () => {
        while (!res.destroyed && res.write(chunk)) {}
        if (!res.destroyed) res.once('drain', pump);
      };
      pump();
      return;
    }
    if (scenario.stallAfter !== undefined) {
      res.write(body.subarray(0, scenario.stallAfter));
      res.flushHeaders();
      return; // never ends: the client's time-out has to
    }
    if (body.length < headers['Content-Length']) {
      res.write(body, () => res.socket?.destroy()); // ends early
      return;
    }
    res.end(body);
  }, scenario.delayMs ?? 0);
}

function handle(scheme) {
  return (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const body = Buffer.concat(chunks);
      const target = req.url;
      if (target === '/__scenario' && req.method === 'POST') {
        let scenario;
        try {
          scenario = JSON.parse(body.toString('utf8'));
        } catch {
          return sendJson(res, 400, { error: 'the scenario is not JSON' });
        }
        const problem = checkScenario(scenario);
        if (problem) return sendJson(res, 400, { error: problem });
        site.scenarios.set(scenario.method ? `${scenario.method} ${scenario.path}` : scenario.path, scenario);
        return sendJson(res, 200, {});
      }
      if (target === '/__requests' && req.method === 'GET') {
        return sendJson(res, 200, {
          requests: site.requests, connections: site.connections, connectionsBy: site.connectionsBy,
        });
      }
      if (target === '/__reset' && req.method === 'POST') {
        reset();
        return sendJson(res, 200, {});
      }

      let hopsLeft = null; // set for the hops of a redirect chain
      let wanted = target;
      if (target.startsWith(kRedirectPrefix)) {
        const rest = target.slice(kRedirectPrefix.length);
        const slash = rest.indexOf('/');
        hopsLeft = Number.parseInt(rest.slice(0, slash), 10);
        wanted = rest.slice(slash);
      }
      site.requests.push({
        scheme,
        method: req.method,
        target,
        headers: req.headers,
        body: body.toString('utf8'),
        bodyBase64: body.toString('base64'),
      });
      req.originalTarget = wanted;
      const scenario = findScenario(req.method, wanted);
      if (scenario) {
        return serve(req, res, scenario, hopsLeft ?? scenario.redirects ?? 0);
      }
      const behaviour = endpoints[wanted.split('?')[0]];
      if (behaviour) {
        const answer = behaviour({ method: req.method, target: wanted, headers: req.headers, body }, site.state);
        return serve(req, res, { path: wanted, ...answer }, 0);
      }
      return sendJson(res, 404, { error: `no scenario for ${wanted}` });
    });
  };
}

function track(server, scheme) {
  server.on('connection', (socket) => {
    site.connections += 1;
    site.connectionsBy[scheme] += 1;
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return server;
}

const plain = track(http.createServer(handle('http')), 'http');
const secure = track(https.createServer(tls, handle('https')), 'https');

function stop() {
  plain.close();
  secure.close();
  for (const s of sockets) s.destroy();
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
process.stdin.on('end', stop);
process.stdin.on('error', stop);
process.stdin.resume();

let listening = 0;
function ready() {
  listening += 1;
  if (listening === 2) {
    process.stdout.write(`${JSON.stringify({ http: plain.address().port, https: secure.address().port })}\n`);
  }
}
plain.listen(0, host, ready);
secure.listen(0, host, ready);
