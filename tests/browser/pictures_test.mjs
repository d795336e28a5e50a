#!/usr/bin/env node
// The standalone viewer handed on, in one browser engine, opened from
// file:// with no flag that changes what a page may do. riruride writes the
// viewer of a drawing, in a folder of a distinctive name, that links a
// picture beside it, one in a sub-folder, one by a url() (a background in a
// foreignObject), one missing, one on the network (a server of the test's
// own) and one there by a url() spelt with an escape, a file beside it that is no picture, a file by an absolute file:
// URL and one by ../. The document is then moved to another folder and the
// drawing's folder deleted; a picture comes to lie beside the document that
// was not there when it was written, and a picture of another colour under
// the carried one's name. Then:
// - the document names no folder of the drawing (the drawing's own bytes
//   aside);
// - it shows the three pictures it carries, in the page's copy and in its
//   thumbnail, and nothing where the others are;
// - opening it reads no file but itself (every open of a file in the
//   document's folder and in the folder of the others is watched, by
//   file_opens.py), asks the test's server for nothing, and in Chromium and
//   Firefox makes no request the engine tells of (engines.mjs,
//   page.requests()); a page without the viewer's policy that loads the same
//   kind of files shows first that each of these watches sees a request;
// - page 1 saved as SVG holds the picture itself;
// - the viewer says that a picture on the network was not loaded; its
//   button loads the document again, and that opening alone shows the
//   picture of the network, which the server is asked for once, as for one
//   linked by a url() spelt with an escape, which only the viewer's policy
//   kept from the server before; the next opening loads nothing again.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/pictures_test.mjs
//          --exe PATH --browser chromium|firefox|webkit
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser, an npm package or inotify
// is missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  HERE, WAIT, WHITE, becomes, checkNoErrors, coloursAt, near, paintedColours, parseEngineArgs, pause, shown,
  steadyScreenshot,
} from './checks.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';
import { writePng } from './png.mjs';

const USAGE = `usage: node pictures_test.mjs --exe PATH --browser ${ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const VIEW = { width: 1000, height: 700 };
const PAGE = [400, 300];
// A name that nothing but the drawing's folder could put into the document.
const AUTHOR_FOLDER = 'author-folder-Qz7 図面';
const RED = [0xd0, 0x30, 0x30];
const GREEN = [0x20, 0xa0, 0x40];
const PURPLE = [0x80, 0x40, 0xc0];
const BLUE = [0x20, 0x50, 0xd0];
const WATCHER = path.join(HERE, 'file_opens.py');

// Returns a PNG of one colour.
const solidPng = (colour, size = 4) => writePng(size,
  Array.from({ length: size }, () => Buffer.from(Array.from({ length: size }, () => colour).flat())), 3);

// The drawing, its links and where each shows on page 1: the carried ones
// their colour, the others white.
function drawing(server, secret) {
  const box = (x, y, size, inner) => ({ x, y, size, inner });
  const shapes = [
    [box(20, 20, 80, 'xlink:href="photo.png"'), RED],
    [box(120, 20, 80, 'href="./sub/inner.png"'), GREEN],
    [box(20, 130, 50, 'href="missing.png"'), WHITE],
    [box(90, 130, 50, `href="${server}/remote.png"`), WHITE],
    [box(160, 130, 50, 'href="late.png"'), WHITE],
    [box(230, 130, 50, 'href="notes.txt"'), WHITE],
    [box(300, 130, 50, `href="${pathToFileURL(path.join(secret, 'passwd')).href}"`), WHITE],
    [box(20, 210, 50, 'href="../secret/hostname"'), WHITE],
  ];
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>',
    '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="400" height="300">',
    '<g id="page1" width="400" height="300" visibility="visible">'];
  for (const [{ x, y, size, inner }] of shapes) {
    lines.push(`<image ${inner} x="${x}" y="${y}" width="${size}" height="${size}" preserveAspectRatio="none"/>`);
  }
  lines.push('<foreignObject x="220" y="20" width="80" height="80">',
    '<div xmlns="http://www.w3.org/1999/xhtml" style="width:80px;height:80px;background:url(&quot;tile.png&quot;);background-size:100% 100%"></div>',
    '</foreignObject>',
    // A url() spelt with an escape, which no pass reads as a link: the
    // policy alone keeps it from the network.
    '<foreignObject x="320" y="20" width="40" height="40">',
    `<div xmlns="http://www.w3.org/1999/xhtml" style="width:40px;height:40px;background:u\\72l(${server}/escaped.png);background-size:100% 100%"></div>`,
    '</foreignObject>', '</g>', '</svg>', '');
  const probes = shapes.map(([{ x, y, size }, colour]) => ({ x: x + size / 2, y: y + size / 2, colour }));
  probes.push({ x: 260, y: 60, colour: PURPLE });
  return { text: lines.join('\n'), probes };
}

// Starts the test's own server of pictures; it answers every request with a
// blue picture and counts them by path.
async function startServer() {
  const hits = [];
  const server = http.createServer((request, response) => {
    hits.push(request.url);
    response.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
    response.end(solidPng(BLUE));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}`, hits, close: () => server.close() };
}

// Starts watching the files opened in `folders`; returns stop(), which
// resolves to the files opened since, as paths.
async function watchOpens(folders) {
  const watcher = spawn('python3', [WATCHER, ...folders], { stdio: ['pipe', 'pipe', 'inherit'] });
  let output = '';
  const said = (line) => new Promise((resolve, reject) => {
    const look = () => {
      if (output.split('\n').includes(line)) resolve();
    };
    watcher.stdout.on('data', (data) => {
      output += data;
      look();
    });
    watcher.on('exit', (code) => reject(new Error(`file_opens.py ended with ${code}: ${output}`)));
    look();
  });
  await said('watching');
  return async () => {
    watcher.stdin.end('stop\n');
    await said('done');
    return output.split('\n').filter((line) => line.startsWith('open ')).map((line) => line.slice(5))
      .filter((file) => !file.endsWith(path.sep));
  };
}

// Writes the drawing and its files into `root`, runs riruride there, moves
// the document to another folder and deletes the drawing's; a check of `t`.
// Returns the folders and the document's path, or null after a failed check.
function handOn(t, root, server) {
  const author = path.join(root, AUTHOR_FOLDER);
  const secret = path.join(root, 'secret');
  const elsewhere = path.join(root, 'elsewhere');
  const out = path.join(root, 'out');
  for (const folder of [path.join(author, 'sub'), secret, elsewhere, out]) fs.mkdirSync(folder, { recursive: true });
  const { text, probes } = drawing(server.address, secret);
  fs.writeFileSync(path.join(author, 'plan.svg'), text);
  fs.writeFileSync(path.join(author, 'photo.png'), solidPng(RED));
  fs.writeFileSync(path.join(author, 'sub', 'inner.png'), solidPng(GREEN));
  fs.writeFileSync(path.join(author, 'tile.png'), solidPng(PURPLE));
  fs.writeFileSync(path.join(author, 'notes.txt'), 'notes, no picture\n');
  fs.writeFileSync(path.join(secret, 'passwd'), 'root:x:0:0:root:/root:/bin/sh\n');
  fs.writeFileSync(path.join(secret, 'hostname'), 'author-machine\n');
  const env = { ...process.env, TEMP: out, TMPDIR: out, BROWSER: 'true', RIRURIDE_VIEWER: 'standalone' };
  const run = spawnSync(args.exe, ['--no-open', path.join(author, 'plan.svg')], { cwd: root, env, encoding: 'utf8' });
  const written = path.join(out, 'zuvaduv_multiview.htm');
  const document = path.join(elsewhere, 'plan viewer.htm');
  if (run.status === 0) {
    fs.renameSync(written, document);
    fs.rmSync(author, { recursive: true });
    fs.writeFileSync(path.join(elsewhere, 'late.png'), solidPng(BLUE));
    fs.writeFileSync(path.join(elsewhere, 'photo.png'), solidPng(BLUE));
  }
  return { run, document, elsewhere, secret, probes };
}

// The document's bytes but those of the drawing's own, in base64.
function bytesButTheDrawing(documentPath) {
  const text = fs.readFileSync(documentPath, 'latin1');
  return text.replace(/(<script type="application\/octet-stream" id="source">)[\s\S]*?(<\/script>)/, '$1$2');
}

async function checkDocument(t, root, handed) {
  await t.test('riruride writes the viewer and says what it carried and left out', () => assert.ok(
    handed.run.status === 0 && /carried 3 pictures \(\d+ bytes\) into the viewer/.test(handed.run.stderr) &&
      /left out missing\.png: not found/.test(handed.run.stderr) &&
      /left out 1 link to the network/.test(handed.run.stderr),
    `exit ${handed.run.status}; stderr: ${handed.run.stderr}`));
  const text = bytesButTheDrawing(handed.document);
  const folderBytes = Buffer.from(AUTHOR_FOLDER, 'utf8').toString('latin1');
  const named = ['author-folder-Qz7', folderBytes, encodeURI(AUTHOR_FOLDER), root, path.basename(root)]
    .filter((name) => text.includes(name));
  await t.test('the document names no folder of the drawing', () => assert.deepEqual(named, []));
}

// Opens a page of the plain kind the viewer is not, in `folder`: it loads a
// picture beside it, one by ../ and one of the server, as any page may.
// Returns what the watches saw meanwhile.
async function openControl(engine, folder, server, watched) {
  const control = path.join(folder, 'control.htm');
  fs.writeFileSync(control, `<html><body><img src="late.png"><img src="../secret/hostname">
<img src="${server.address}/control.png"></body></html>\n`);
  const stop = await watchOpens(watched);
  const page = await engine.newPage(VIEW, { recordRequests: engine.name !== 'webkit' });
  try {
    await page.goto(pathToFileURL(control).href);
    await becomes(page, () => [...document.images].every((image) => image.complete));
    return { opened: await stop(), requests: page.requests() };
  } finally {
    await page.close();
    fs.rmSync(control);
  }
}

async function checkInstruments(t, engine, handed, server) {
  const watched = [handed.elsewhere, handed.secret];
  const seen = await openControl(engine, handed.elsewhere, server, watched);
  await t.test('a page without the policy: the watch sees it open the picture beside it and the file by ../',
    () => assert.ok(['late.png', 'hostname'].every((name) => seen.opened.some((file) => file.endsWith(name))),
      shown(seen.opened)));
  await t.test('a page without the policy: the server gets its request',
    () => assert.deepEqual(server.hits.splice(0), ['/control.png']));
  if (seen.requests !== null) {
    const expected = engine.name === 'chromium' ? ['late.png', 'hostname', 'control.png'] : ['control.png'];
    await t.test(`a page without the policy: ${engine.name} tells of its requests`, () => assert.ok(
      expected.every((name) => seen.requests.some((url) => url.endsWith(name))), shown(seen.requests)));
  }
}

// Returns where the page's point (x, y) of the drawing lies in the view.
function pointOnPage({ x, y }) {
  const host = document.getElementById('svg1');
  const root = host.shadowRoot.querySelector('svg');
  const m = root.getScreenCTM();
  return { x: Math.round(m.a * x + m.c * y + m.e), y: Math.round(m.b * x + m.d * y + m.f) };
}

// Returns where the drawing's point (x, y) lies in page 1's thumbnail.
function pointOnThumbnail({ x, y, width, height }) {
  const box = document.querySelector('#thumbnailView .tile[data-page="1"] img').getBoundingClientRect();
  return { x: Math.round(box.left + (x * box.width) / width), y: Math.round(box.top + (y * box.height) / height) };
}

// Keeps the files the viewer would save instead of downloading them.
function keepSavedFiles() {
  window.savedFiles = [];
  document.addEventListener('viewersave', (event) => {
    event.preventDefault();
    window.savedFiles.push(event.detail);
  });
}

async function savedText() {
  return window.savedFiles.length === 0 ? null : window.savedFiles[0].blob.text();
}

async function checkViewer(t, engine, handed, server) {
  const stop = await watchOpens([handed.elsewhere, handed.secret]);
  const page = await engine.newPage(VIEW, { recordRequests: engine.name !== 'webkit' });
  try {
    await page.goto(`${pathToFileURL(handed.document).href}#zoom=100`);
    const ready = await becomes(page, () => document.body.dataset.viewer === 'ready' &&
      document.getElementById('svg1')?.dataset.copy === 'shown');
    await t.test('the viewer shows page 1', () => assert.ok(ready));
    if (!ready) return;
    const expected = handed.probes.map((probe) => probe.colour);
    const points = [];
    for (const probe of handed.probes) points.push(await page.evaluate(pointOnPage, probe));
    const colours = await paintedColours(() => steadyScreenshot(page, () => page.screenshot()), points, expected);
    await t.test('the copy shows the carried pictures, beside, below and by url(), and nothing of the others',
      () => assert.ok(colours.every((colour, i) => near(colour, expected[i])),
        `${shown(colours)}, expected ${shown(expected)}`));

    const opened = (await stop()).filter((file) => file !== handed.document);
    await t.test('opening the viewer reads no file but the document', () => assert.deepEqual(opened, []));
    await t.test('opening the viewer asks the server for nothing', () => assert.deepEqual(server.hits.splice(0), []));
    const requests = page.requests();
    if (requests !== null) {
      await t.test(`opening the viewer makes no request ${engine.name} tells of`, () => assert.deepEqual(requests, []));
    }
    await checkNoErrors(t, page, 'the viewer of the handed-on document');

    await page.click('#thumbnailsTab');
    const pictured = await becomes(page, () => document.querySelector('#thumbnailView .tile[data-page="1"]')
      ?.dataset.picture === 'shown');
    const thumbnailPoints = [];
    for (const probe of handed.probes.slice(0, 2)) {
      thumbnailPoints.push(await page.evaluate(pointOnThumbnail, { ...probe, width: PAGE[0], height: PAGE[1] }));
    }
    const thumbnail = pictured ? coloursAt(await steadyScreenshot(page, () => page.screenshot()), thumbnailPoints) : [];
    await t.test('the thumbnail of page 1 shows the carried pictures', () => assert.ok(
      pictured && thumbnail.every((colour, i) => near(colour, expected[i])), shown(thumbnail)));

    await page.evaluate(keepSavedFiles);
    await page.click('#exportMenuToggle');
    await page.click('#saveSvg');
    await becomes(page, () => window.savedFiles.length > 0);
    const saved = await page.evaluate(savedText);
    await t.test('page 1 saved as SVG holds the carried picture, not its link', () => assert.ok(
      saved !== null && /xlink:href="data:image\/png;base64,/.test(saved) && !saved.includes('"photo.png"'),
      saved === null ? 'nothing saved' : saved.slice(0, 400)));
    await checkNetworkPictures(t, engine, page, handed, server);
  } finally {
    await page.close();
  }
}

// Returns the notice about pictures of the network and whether it offers
// to load them, once the viewer shows page 1; null when it has none.
function networkNotice() {
  if (document.body.dataset.viewer !== 'ready' || document.getElementById('svg1')?.dataset.copy !== 'shown') return false;
  const notice = document.getElementById('networkNotice');
  return notice === null ? null : {
    text: notice.querySelector('[role="status"]').textContent,
    button: document.getElementById('networkNoticeButton') !== null,
  };
}

// Returns whether `fn()` in the tab comes true within the wait, while the
// tab may be loading another document: a question asked as its document
// goes is asked again.
async function becomesAcrossLoads(page, fn) {
  for (let waited = 0; waited < WAIT.timeout; waited += WAIT.polling) {
    if (await page.evaluate(fn).catch(() => false)) return true;
    await pause(WAIT.polling);
  }
  return false;
}

// The picture of the network, where it shows on page 1.
const REMOTE_PROBE = 3;

async function checkNetworkPictures(t, engine, page, handed, server) {
  const notice = await page.waitFor(networkNotice, null, WAIT).catch(() => false);
  await t.test('the viewer says that a picture on the network was not loaded, and offers to load it',
    () => assert.deepEqual(notice, { text: '1 picture on the network was not loaded.', button: true }));
  if (!notice?.button) return;
  const requestsBefore = page.requests()?.length ?? null;
  await page.evaluate(() => document.getElementById('networkNoticeButton').focus());
  await page.press('Enter');
  const loaded = await becomesAcrossLoads(page, () => document.querySelector('#networkNotice [role="status"]')
    ?.textContent === 'Pictures on the network are loaded for this view only.' &&
    document.getElementById('svg1')?.dataset.copy === 'shown');
  await t.test('after the button the document opens again, saying the pictures of the network are loaded',
    () => assert.ok(loaded));
  if (!loaded) return;
  const probe = handed.probes[REMOTE_PROBE];
  const point = await page.evaluate(pointOnPage, probe);
  const [colour] = await paintedColours(() => steadyScreenshot(page, () => page.screenshot()), [point], [BLUE]);
  await t.test('that opening shows the picture of the network; the server is asked once for it and the escaped one',
    () => assert.deepEqual({ blue: near(colour, BLUE), hits: server.hits.splice(0).sort() },
      { blue: true, hits: ['/escaped.png', '/remote.png'] }));
  const requests = page.requests();
  if (requests !== null) {
    await t.test(`that opening makes the requests of the two pictures ${engine.name} tells of, and no other`,
      () => assert.deepEqual(requests.slice(requestsBefore).map((url) => new URL(url).pathname).sort(),
        ['/escaped.png', '/remote.png']));
  }
  await page.goto('about:blank');
  await page.goto(`${pathToFileURL(handed.document).href}#zoom=100`);
  const again = await page.waitFor(networkNotice, null, WAIT).catch(() => false);
  await t.test('the next opening loads no picture of the network and offers it again', () => assert.deepEqual(
    { notice: again?.button, hits: server.hits.splice(0) }, { notice: true, hits: [] }));
}

// What the test needs beyond the engine.
function whyWatchCannotRun() {
  if (process.platform !== 'linux') return 'the watch of opened files needs Linux (inotify)';
  const python = spawnSync('python3', ['--version']);
  return python.status === 0 ? null : 'the watch of opened files needs python3';
}

test(args.browser, { skip: (await whyEngineCannotRun(args.browser)) ?? whyWatchCannotRun() ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-pictures-'));
  const server = await startServer();
  try {
    const handed = handOn(t, root, server);
    await checkDocument(t, root, handed);
    if (handed.run.status !== 0) return;
    await checkInstruments(t, engine, handed, server);
    await checkViewer(t, engine, handed, server);
  } finally {
    server.close();
    await engine.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
});
