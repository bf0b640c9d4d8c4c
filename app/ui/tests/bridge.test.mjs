// The bridge under a local process without the window's key: a crowd of
// connections that never send a head, that trickle one in, and that send
// 64 MiB bodies to the launch address and to a command, each opened again
// as soon as the bridge ends it. The window must still open and answer,
// and the page host must stay small. The crowds are opened before the
// window, so that every connection of the page comes among them.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { connect } from 'node:net';
import { test } from 'node:test';
import { openWindow, startPageHost } from './harness.mjs';

const MiB = 1 << 20;

// One hostile client: `start(socket)` sends what it sends; the connection
// is opened again whenever the bridge ends it, until `stop()`.
function hostile(port, start) {
  let stopped = false;
  let socket = null;
  const counts = { opened: 0, ended: 0 };
  let firstOpen;
  const opened = new Promise((resolve) => (firstOpen = resolve));
  const open = () => {
    if (stopped) return;
    socket = connect(port, '127.0.0.1');
    socket.on('connect', () => {
      counts.opened++;
      firstOpen();
      start(socket);
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      counts.ended++;
      socket.removeAllListeners('drain');
      // A breath before the next one, so the crowd presses on the bridge
      // rather than on this test's own event loop.
      if (!stopped) setTimeout(open, 5);
    });
  };
  open();
  return { opened, counts, stop: () => { stopped = true; socket?.destroy(); } };
}

const idle = () => {};

function trickle(socket) {
  const head = 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: kiv=guess\r\n';
  let at = 0;
  const timer = setInterval(() => {
    if (socket.destroyed) return clearInterval(timer);
    socket.write(head[at++ % head.length]);
  }, 100);
  socket.on('close', () => clearInterval(timer));
}

// A head that announces 64 MiB, then the bytes as fast as the bridge takes them.
const flood = (head) => (socket) => {
  const chunk = Buffer.alloc(MiB, 0x41);
  let sent = 0;
  socket.write(head);
  const pump = () => {
    while (sent < 64 * MiB && !socket.destroyed) {
      sent += chunk.length;
      if (!socket.write(chunk)) return socket.once('drain', pump);
    }
  };
  pump();
};

const peakResidentMiB = (pid) => {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmHWM:'));
  return Number(line.match(/(\d+) kB/)[1]) / 1024;
};

// Each crowd is 64 connections, as many as the bridge used to take at all.
const crowds = {
  'idle, trickling heads and 64 MiB bodies to the launch address and a command': (port) => {
    const hostHead = `Host: 127.0.0.1:${port}\r\n`;
    const launch = `GET /__launch?key=guess HTTP/1.1\r\n${hostHead}Content-Length: ${64 * MiB}\r\n\r\n`;
    const call = `POST /ipc/save_png HTTP/1.1\r\n${hostHead}Origin: http://127.0.0.1:${port}\r\n` +
      `Content-Type: application/octet-stream\r\npath: %2Ftmp%2Fx\r\nContent-Length: ${64 * MiB}\r\n\r\n`;
    return Array.from({ length: 16 }, () => [idle, trickle, flood(launch), flood(call)]).flat();
  },
  'idle, opened before the window': () => Array(64).fill(idle),
};

for (const [name, crowdOf] of Object.entries(crowds)) {
  test(`the window opens and answers while 64 connections without the key press on the bridge: ${name}`, async (t) => {
    const host = await startPageHost(t);
    const port = Number(new URL(host.origin).port);
    const crowd = crowdOf(port).map((start) => hostile(port, start));
    t.after(() => crowd.forEach((c) => c.stop()));
    await Promise.all(crowd.map((c) => c.opened));

    // The launch, the page's files and its calls all go through the crowd.
    const { page } = await openWindow(t, host);
    const answers = await page.evaluate(async () => {
      const { api } = await import(document.querySelector('script[type=module]').src);
      const versions = [];
      for (let i = 0; i < 20; i++) versions.push((await api.about()).version);
      return { versions, typingMode: (await api.settings()).typingMode };
    });
    assert.equal(answers.versions.length, 20);
    assert.ok(answers.versions.every((v) => /^\d+\.\d+\.\d+$/.test(v)), answers.versions.join());
    assert.equal(answers.typingMode, 'dictionary');

    // The bridge ends the crowd's connections rather than keep them: by
    // their heads' deadline, three seconds after they opened, at the latest.
    const endedCount = () => crowd.reduce((n, c) => n + c.counts.ended, 0);
    const deadline = Date.now() + 10000;
    while (endedCount() < 64 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    const ended = endedCount();
    assert.ok(ended >= 64, `the bridge ended ${ended} of the crowd's connections`);
    const peak = peakResidentMiB(host.pid);
    assert.ok(peak < 100, `kiv-page-host peaked at ${peak.toFixed(1)} MiB resident`);
    t.diagnostic(`crowd connections ended: ${ended}; page host peak resident size ${peak.toFixed(1)} MiB`);
  });
}
