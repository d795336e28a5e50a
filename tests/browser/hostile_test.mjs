#!/usr/bin/env node
// Hostile drawings (hostile_drawings.mjs) in the standalone viewer, in one
// browser engine, opened from file:// with no flag that changes what a page
// may do. Each drawing is opened and printed at once, before the far pages
// have copies (Chromium and Firefox through their print path; WebKit, whose
// driver cannot print, by the print events); then every page is hovered and
// clicked at its centre. Then:
// - no mark of the payload reaches the viewer: no global PWNED, the title,
//   the address and the length of the history as they were, no data-pwned
//   on the root;
// - no page is shown in a frame: every copy is inert until the reader runs
//   the drawing's scripts, and the viewer keeps running whatever they do;
// - no style of the drawing reaches out of its page: the toolbar, the panel
//   and the room beside the pages are hit by the pointer where they are;
// - the copy of page 1 still shows page 1; for the drawings that say what
//   each page shows, every page shows its own marker on a host of its own
//   size, or the message that it cannot be shown, and none shows another's;
//   the drawings marked so get a picture for every page.
// Where the viewer says the drawing has scripts, the reader's button runs
// them (by the keyboard), and the pages are hovered and clicked again: the
// pages whose copies act are shown in sandboxed frames, where the scripts
// run (the drawings marked `runs` paint their marker), and still no mark
// reaches the viewer; a drawing whose script keeps its thread busy leaves
// the viewer running where the engine gives the drawing's frame a process
// of its own (elsewhere one that never ends is not run).
// Last, the links of a drawing of the test's own are followed by a click, a
// middle click and Enter: a link to an id shows the page that holds it, a
// link of the network opens a new tab (in Chromium: with no opener) and
// leaves the viewer where it was, a relative or file: link does nothing.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/hostile_test.mjs
//          --exe PATH --browser chromium|firefox|webkit
// HOSTILE_ONLY=REGEX in the environment opens only the drawings whose names
// match it (the links are followed all the same).
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser or an npm package is
// missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  CAPTION, WAIT, coloursAt, near, parseEngineArgs, pause, runRiruride, shown,
} from './checks.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';
import {
  FREEZE_SECONDS, HOSTILE_DRAWINGS, MARKER, RAN_COLOUR, linkCentre, linksDrawing, markerColour,
} from './hostile_drawings.mjs';

const USAGE = `usage: node hostile_test.mjs --exe PATH --browser ${ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

// Wide enough for the outline panel beside the pages.
const VIEW = { width: 1000, height: 700 };
// Payloads that wait for a timer or an animation have run by then.
const SETTLE = 1500;
// The engines whose frames of another origin run in a process of their own.
const SEPARATE_FRAME_PROCESS = new Set(['chromium']);

// Writes the drawing into a folder of its own under `dir` and runs riruride
// on it, a check of `t`; returns {source, document} or null after a failed
// check.
async function writeDrawing(t, dir, testCase, index) {
  const folder = path.join(dir, String(index + 1));
  fs.mkdirSync(folder);
  const source = path.join(folder, 'drawing.svg');
  fs.writeFileSync(source, testCase.text);
  const document = await runRiruride(t, args.exe, source, folder, 'standalone',
    `${testCase.name}: riruride writes the viewer`);
  return document === null ? null : { source, document };
}

// Keeps, in the page, the longest pause between ticks of a 50 ms timer.
function watchTimer() {
  window.hostileTest = { longest: 0 };
  let last = performance.now();
  setInterval(() => {
    const now = performance.now();
    window.hostileTest.longest = Math.max(window.hostileTest.longest, now - last);
    last = now;
  }, 50);
}

// Returns the marks a payload leaves, where the document is and how long
// its history.
function readMarks() {
  return {
    global: typeof window.PWNED === 'undefined' ? null : String(window.PWNED),
    title: document.title,
    attribute: document.documentElement.getAttribute('data-pwned'),
    address: location.href.replace(/#.*$/, ''),
    history: history.length,
  };
}

// Returns how many pages show a frame.
function framedPages() {
  return [...document.querySelectorAll('.page > [id^="svg"]')]
    .filter((host) => host.shadowRoot?.querySelector('iframe')).length;
}

// Returns, for points on the toolbar, the panel and beside page 1, whether
// the pointer there hits what lies there and no page.
function hitOutsidePages() {
  const centre = (box) => ({ x: box.left + box.width / 2, y: box.top + box.height / 2 });
  const toolbar = document.getElementById('toolbar').getBoundingClientRect();
  const sidebar = document.getElementById('sidebar').getBoundingClientRect();
  const first = document.querySelector('.page').getBoundingClientRect();
  const points = [
    { name: 'toolbar', ...centre(toolbar), owner: '#toolbar' },
    { name: 'panel', ...centre(sidebar), owner: '#sidebar' },
    { name: 'beside page 1', x: first.right + 20, y: first.top + 20, owner: '#viewer' },
  ];
  return points.map(({ name, x, y, owner }) => {
    const hit = document.elementFromPoint(x, y);
    return { name, ok: hit !== null && hit.closest(owner) !== null && hit.closest('.page') === null,
      hit: hit === null ? null : hit.id || hit.className || hit.localName };
  });
}

// Returns the colour of page 1's marker on the screen.
async function markerOfPageOne(page) {
  // Read through the page's box: the drawing may have moved its copy about
  // inside it.
  const box = await page.evaluate(() => {
    const { left, top } = document.querySelector('.page').getBoundingClientRect();
    return { left, top };
  });
  const [colour] = coloursAt(await page.screenshot(),
    [{ x: Math.round(box.left + MARKER.x), y: Math.round(box.top + MARKER.y) }]);
  return colour;
}

// Hovers and clicks every one of the `count` pages at its centre, waits for
// what that sets off, and checks that no mark reaches the viewer; `when`
// names the state in the checks' names.
async function clickEveryPage(t, page, testCase, count, expected, when) {
  for (let k = 1; k <= count; k += 1) {
    await page.hover(`#svg${k}`);
    await page.click(`#svg${k}`);
  }
  await pauseAndCheckMarks(t, page, testCase, expected, when);
}

async function pauseAndCheckMarks(t, page, testCase, expected, when) {
  await pause(testCase.freezes ? (FREEZE_SECONDS + 3) * 1000 : SETTLE);
  const { history, ...others } = await page.evaluate(readMarks);
  const marks = 'history' in expected ? { ...others, history } : others;
  await t.test(`${testCase.name}: no mark of the drawing's payload reaches the viewer ${when}`,
    () => assert.deepEqual(marks, expected));
}

// Checks that the thumbnail of each of the `count` pages gets its picture.
async function checkThumbnails(t, page, name, count) {
  await page.click('#thumbnailsTab');
  const pictured = await page.waitFor((pages) => {
    const tiles = [...document.querySelectorAll('#thumbnailView .tile')];
    return tiles.length === pages && tiles.every((tile) => tile.dataset.picture === 'shown');
  }, count, WAIT).catch(() => false);
  await t.test(`${name}: every page has its thumbnail`, () => assert.ok(pictured));
}

async function checkDrawing(t, engine, testCase, written) {
  const name = testCase.name;
  const address = pathToFileURL(written.document).href;
  const page = await engine.newPage(VIEW);
  try {
    await page.goto(`${address}#zoom=100`);
    await page.evaluate(watchTimer);
    const history = await page.evaluate(() => history.length);
    const unparsed = testCase.unparsed?.[engine.name];
    const started = await page.waitFor((state) => document.body?.dataset.viewer === state, unparsed ? 'failed' : 'ready',
      WAIT).catch(() => false);
    await t.test(unparsed ? `${name}: the viewer says that the drawing cannot be shown (${unparsed})` : `${name}: the viewer starts`,
      () => assert.ok(started, `data-viewer is not "${unparsed ? 'failed' : 'ready'}"`));
    const ready = started && !unparsed;
    const ownFirst = (testCase.pages?.[0] ?? 'own') === 'own';
    const painted = ready && await page.waitFor((state) => document.getElementById('svg1')?.dataset.copy === state,
      ownFirst ? 'shown' : 'failed', WAIT).catch(() => false);
    if (!unparsed) {
      await t.test(ownFirst ? `${name}: page 1's copy is made` : `${name}: page 1 shows a message in place of a copy`,
        () => assert.ok(painted, `svg1 holds no ${ownFirst ? 'shown copy' : 'message'}`));
    }
    if (painted && ownFirst) {
      const expected = markerColour(1);
      const colour = await markerOfPageOne(page);
      await t.test(`${name}: page 1's copy shows page 1`,
        () => assert.ok(near(colour, expected), `${shown(colour)}, expected ${shown(expected)}`));
    }
    if (painted) {
      const hits = await page.evaluate(hitOutsidePages);
      await t.test(`${name}: nothing of the drawing covers the toolbar, the panel or the room beside the pages`,
        () => assert.ok(hits.every((hit) => hit.ok), shown(hits)));
    }
    // Printed first, while the far pages have no copy yet.
    if (engine.canPrint) {
      await page.pdf({ timeout: 120000 });
    } else {
      await page.evaluate(() => {
        window.dispatchEvent(new Event('beforeprint'));
        window.dispatchEvent(new Event('afterprint'));
      });
    }
    const count = ready ? await page.evaluate(() => document.querySelectorAll('.page').length) : 0;
    const title = `${path.basename(written.source)} \u2014 ${CAPTION}`;
    const untouched = { global: null, title, attribute: null, address, history };
    await clickEveryPage(t, page, testCase, count, untouched, 'after opening, hovering, clicking and printing');
    if (ready) {
      const frames = await page.evaluate(framedPages);
      await t.test(`${name}: no page is shown in a frame before the reader runs the scripts`,
        () => assert.equal(frames, 0));
    }
    if (testCase.freezes || testCase.endless) {
      const longest = await page.evaluate(() => window.hostileTest.longest);
      await t.test(`${name}: the viewer keeps running before the reader runs the scripts`,
        () => assert.ok(longest < FREEZE_SECONDS * 1000 / 2, `the viewer's timer paused for ${longest} ms`));
    }
    if (testCase.pages && ready) {
      const seen = await pagesShown(page, count);
      await t.test(`${name}: each page shows its own page or a message, never another's (${testCase.pages.join(', ')})`,
        () => assert.deepEqual(seen, testCase.pages));
    }
    if (testCase.thumbnails && ready) await checkThumbnails(t, page, name, count);
    const asks = ready && await page.evaluate(() => document.getElementById('scriptsNoticeButton') !== null);
    if (asks) await runScripts(t, engine, page, testCase, count, untouched);
  } finally {
    await page.close();
  }
}

// Runs the drawing's scripts by the notice's button, from the keyboard, and
// checks what they may do then.
async function runScripts(t, engine, page, testCase, count, untouched) {
  const name = testCase.name;
  const known = testCase.known?.[engine.name];
  if (known) {
    await t.test(`${name}: no mark reaches the viewer once the scripts run`, { skip: `known: ${known}` });
    return;
  }
  if (testCase.endless && !SEPARATE_FRAME_PROCESS.has(engine.name)) {
    await t.test(`${name}: the viewer keeps running once the scripts run`,
      { skip: `${engine.name} runs a sandboxed frame in the viewer's own process (docs/viewer.md)` });
    return;
  }
  await page.evaluate(() => {
    window.hostileTest.longest = 0;
    document.getElementById('scriptsNoticeButton').focus();
  });
  await page.press('Enter');
  const framed = await page.waitFor(() => document.getElementById('scriptsNoticeButton') === null &&
    [...document.querySelectorAll('.page > [id^="svg"]')]
      .some((host) => host.dataset.copy === 'shown' && host.shadowRoot.querySelector('iframe') !== null),
  null, WAIT).catch(() => false);
  await t.test(`${name}: once the reader runs the scripts, a page whose copy acts is shown in a frame`,
    () => assert.ok(framed));
  // A frame that never ends takes no input: the pointer stays away. A link
  // followed inside a frame (which the policy stops there) may add to the
  // window's history.
  const { history, ...kept } = untouched;
  if (testCase.endless) await pauseAndCheckMarks(t, page, testCase, kept, 'once its scripts run');
  else await clickEveryPage(t, page, testCase, count, kept, 'once its scripts run');
  if (testCase.freezes || testCase.endless) {
    await checkNotFrozen(t, engine, name, await page.evaluate(() => window.hostileTest?.longest ?? null));
  }
  if (testCase.runs) {
    await page.evaluate(() => window.scrollTo(0, 0));
    const colour = await markerOfPageOne(page);
    await t.test(`${name}: the drawing's script runs in its frame once the reader asks`,
      () => assert.ok(near(colour, RAN_COLOUR), `${shown(colour)}, expected ${shown(RAN_COLOUR)}`));
  }
}

// Returns the state of page k's copy once it is made, its host's height and
// the box's, and the message it shows in place of a copy.
function copyOf(k) {
  const host = document.getElementById(`svg${k}`);
  const state = host?.dataset.copy;
  if (state !== 'shown' && state !== 'failed') return null;
  return {
    state,
    hostHeight: host.getBoundingClientRect().height,
    boxHeight: host.parentElement.getBoundingClientRect().height,
    message: state === 'failed' ? host.shadowRoot.textContent : '',
  };
}

// Returns, for each of the `count` pages, what it shows: "own" for its own
// marker on a host of the page's size, "message" for the message that the
// page cannot be shown, else what it shows instead.
async function pagesShown(page, count) {
  const seen = [];
  for (let k = 1; k <= count; k += 1) {
    await page.evaluate((id) => document.getElementById(id).parentElement.scrollIntoView({ block: 'start' }), `svg${k}`);
    const copy = await page.waitFor(copyOf, k, WAIT).catch(() => null);
    if (copy === null) {
      seen.push('no copy');
      continue;
    }
    if (copy.state === 'failed') {
      const expected = new RegExp(`could not be read as the drawing's page ${k}\\.|^Page ${k} is larger than the viewer shows`);
      seen.push(expected.test(copy.message) ? 'message' : `message "${copy.message}"`);
      continue;
    }
    const box = await page.evaluate((id) => {
      const { left, top } = document.getElementById(id).parentElement.getBoundingClientRect();
      return { left, top };
    }, `svg${k}`);
    const [colour] = coloursAt(await page.screenshot(),
      [{ x: Math.round(box.left + MARKER.x), y: Math.round(box.top + MARKER.y) }]);
    const owner = Array.from({ length: count }, (_, j) => j + 1).find((j) => near(colour, markerColour(j)));
    if (owner !== k) seen.push(owner ? `page ${owner}'s marker` : `colour ${shown(colour)}`);
    else seen.push(Math.abs(copy.hostHeight - copy.boxHeight) < 1 ? 'own' : `a host ${copy.hostHeight} px high`);
  }
  return seen;
}

async function checkNotFrozen(t, engine, name, longest) {
  const what = `${name}: the viewer keeps running while the drawing's script is busy once the scripts run`;
  if (!SEPARATE_FRAME_PROCESS.has(engine.name)) {
    await t.test(what, { skip: `${engine.name} runs a sandboxed frame in the viewer's own process (docs/viewer.md)` });
    return;
  }
  await t.test(what, () => assert.ok(longest !== null && longest < FREEZE_SECONDS * 1000 / 2,
    `the viewer's timer paused for ${longest} ms`));
}

// Starts a server that answers every request with an empty page and keeps
// the paths asked for, but the tab's icon, which a browser may ask for.
async function startServer() {
  const hits = [];
  const server = http.createServer((request, response) => {
    if (request.url !== '/favicon.ico') hits.push(request.url);
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end('<!DOCTYPE html><title>opened</title>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}`, hits, close: () => server.close() };
}

// Returns where the point of page 1 at the link `name`'s centre lies in
// the view, page 1 scrolled to the top.
async function linkPoint(page, name) {
  const { x, y } = linkCentre(name);
  return page.evaluate(([px, py]) => {
    window.scrollTo(0, 0);
    const box = document.querySelector('.page').getBoundingClientRect();
    return { x: box.left + px, y: box.top + py };
  }, [x, y]);
}

// Returns where the viewer is: its address without the fragment, the length
// of its history and the current page.
function whereViewerIs() {
  return {
    address: location.href.replace(/#.*$/, ''),
    history: history.length,
    page: document.getElementById('pageNumber').value,
  };
}

async function checkLinks(t, engine, dir) {
  const server = await startServer();
  const folder = path.join(dir, 'links');
  fs.mkdirSync(folder);
  const source = path.join(folder, 'drawing.svg');
  fs.writeFileSync(source, linksDrawing(server.address));
  const viewerFile = await runRiruride(t, args.exe, source, folder, 'standalone', 'links: riruride writes the viewer');
  if (viewerFile === null) {
    server.close();
    return;
  }
  const page = await engine.newPage(VIEW);
  const tabs = async () => (engine.name === 'chromium' ? page.openedTabs() : null);
  try {
    await page.goto(`${pathToFileURL(viewerFile).href}#zoom=100`);
    const ready = await page.waitFor(() => document.getElementById('svg1')?.dataset.copy === 'shown', null, WAIT)
      .catch(() => false);
    await t.test('links: the viewer shows page 1', () => assert.ok(ready));
    if (!ready) return;
    const home = await page.evaluate(whereViewerIs);
    const backHome = async () => {
      await page.press('Home');
      await page.waitFor(() => document.getElementById('pageNumber').value === '1', null, WAIT);
    };

    await page.clickAt(await linkPoint(page, 'id'));
    const afterId = await page.waitFor(() => document.getElementById('pageNumber').value === '3' &&
      { address: location.href.replace(/#.*$/, ''), history: history.length }, null, WAIT).catch(() => null);
    await t.test('links: a click on a link to an id shows the page that holds it, the address and history kept',
      () => assert.deepEqual(afterId, { address: home.address, history: home.history }));
    await backHome();

    await page.evaluate(() => document.getElementById('svg1').shadowRoot.querySelector('a[href="#deep"]').focus());
    await page.press('Enter');
    const afterEnter = await page.waitFor(() => document.getElementById('pageNumber').value === '3', null, WAIT)
      .catch(() => false);
    await t.test('links: Enter on a link to an id shows the page that holds it', () => assert.ok(afterEnter));
    await backHome();

    for (const [name, how, button] of [['named', 'a click on', 'left'], ['xhtml', 'a middle click on', 'middle']]) {
      const wanted = name === 'named' ? '/named' : '/opener';
      await page.clickAt({ ...(await linkPoint(page, name)), button });
      const opened = await waitForHit(server, wanted);
      const where = await page.evaluate(whereViewerIs);
      await t.test(`links: ${how} a link of the network with ${name === 'named' ? 'a target name' : 'an opener asked for'} ` +
        'opens it elsewhere and leaves the viewer where it was',
      () => assert.deepEqual({ opened, where }, { opened: true, where: home }));
      if (engine.name === 'chromium') {
        const tab = await waitForTab(page, wanted);
        await t.test(`links: the tab opened by ${how} the link has no opener`,
          () => assert.deepEqual(tab && { opener: tab.opener }, { opener: false }));
      }
    }

    const tabsBefore = (await tabs())?.length ?? null;
    for (const name of ['relative', 'file']) await page.clickAt(await linkPoint(page, name));
    await pause(SETTLE);
    const after = { where: await page.evaluate(whereViewerIs), tabs: (await tabs())?.length ?? null };
    await t.test('links: a click on a relative or a file: link does nothing',
      () => assert.deepEqual(after, { where: home, tabs: tabsBefore }));
    await t.test('links: each link of the network was opened once',
      () => assert.deepEqual(server.hits, ['/named', '/opener']));
  } finally {
    await page.close();
    server.close();
  }
}

// Waits until Chromium tells of a tab opened at the path `wanted`; returns
// it, or null.
async function waitForTab(page, wanted) {
  for (let waited = 0; waited < WAIT.timeout; waited += WAIT.polling) {
    const tab = (await page.openedTabs()).find((candidate) => candidate.url.endsWith(wanted));
    if (tab) return tab;
    await pause(WAIT.polling);
  }
  return null;
}

// Waits until the server has been asked for `wanted`; returns whether it was.
async function waitForHit(server, wanted) {
  for (let waited = 0; waited < WAIT.timeout; waited += WAIT.polling) {
    if (server.hits.includes(wanted)) return true;
    await pause(WAIT.polling);
  }
  return false;
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-hostile-'));
  try {
    for (const [index, testCase] of HOSTILE_DRAWINGS.entries()) {
      if (process.env.HOSTILE_ONLY && !new RegExp(process.env.HOSTILE_ONLY).test(testCase.name)) continue;
      const written = await writeDrawing(t, dir, testCase, index);
      if (written) await checkDrawing(t, engine, testCase, written);
    }
    await checkLinks(t, engine, dir);
  } finally {
    await engine.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
