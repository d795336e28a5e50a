#!/usr/bin/env node
// Hostile drawings (hostile_drawings.mjs) in the standalone viewer, in one
// browser engine, opened from file:// with no flag that changes what a page
// may do. Each drawing is opened and printed at once, before the far pages
// have copies (Chromium and Firefox through their print path; WebKit, whose
// driver cannot print, by the print events); then every page is hovered and
// clicked at its centre. Then:
// - no mark of the payload reaches the viewer: no global PWNED, the title
//   and the address as riruride wrote them, no data-pwned on the root;
// - no style of the drawing reaches out of its page: the toolbar, the panel
//   and the room beside the pages are hit by the pointer where they are;
// - the copy of page 1 still shows page 1; for the drawings that say what
//   each page shows, every page shows its own marker on a host of its own
//   size, or the message that it cannot be shown, and none shows another's;
// - a drawing whose script keeps its thread busy leaves the viewer running
//   where the engine gives the drawing's frame a process of its own.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/hostile_test.mjs
//          --exe PATH --browser chromium|firefox|webkit
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser or an npm package is
// missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  CAPTION, WAIT, coloursAt, near, parseEngineArgs, pause, runRiruride, shown,
} from './checks.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';
import { FREEZE_SECONDS, HOSTILE_DRAWINGS, MARKER, markerColour } from './hostile_drawings.mjs';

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

// Returns the marks a payload leaves, and where the document is.
function readMarks() {
  return {
    global: typeof window.PWNED === 'undefined' ? null : String(window.PWNED),
    title: document.title,
    attribute: document.documentElement.getAttribute('data-pwned'),
    address: location.href.replace(/#.*$/, ''),
  };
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

async function checkDrawing(t, engine, testCase, written) {
  const name = testCase.name;
  const address = pathToFileURL(written.document).href;
  const page = await engine.newPage(VIEW);
  try {
    await page.goto(`${address}#zoom=100`);
    await page.evaluate(watchTimer);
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
      // Read through the page's box: the drawing may have moved its copy
      // about inside it.
      const box = await page.evaluate(() => {
        const { left, top } = document.querySelector('.page').getBoundingClientRect();
        return { left, top };
      });
      const expected = markerColour(1);
      const [colour] = coloursAt(await page.screenshot(),
        [{ x: Math.round(box.left + MARKER.x), y: Math.round(box.top + MARKER.y) }]);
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
    for (let k = 1; k <= count; k += 1) {
      await page.hover(`#svg${k}`);
      await page.click(`#svg${k}`);
    }
    await pause(testCase.freezes ? (FREEZE_SECONDS + 3) * 1000 : SETTLE);
    const marks = await page.evaluate(readMarks);
    const title = `${path.basename(written.source)} \u2014 ${CAPTION}`;
    await t.test(`${name}: no mark of the drawing's payload reaches the viewer after opening, hovering, clicking and printing`,
      () => assert.deepEqual(marks, { global: null, title, attribute: null, address }));
    if (testCase.freezes) {
      await checkNotFrozen(t, engine, name, await page.evaluate(() => window.hostileTest?.longest ?? null));
    }
    if (testCase.pages && ready) {
      const seen = await pagesShown(page, count);
      await t.test(`${name}: each page shows its own page or a message, never another's (${testCase.pages.join(', ')})`,
        () => assert.deepEqual(seen, testCase.pages));
    }
  } finally {
    await page.close();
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
  const what = `${name}: the viewer keeps running while the drawing's script is busy`;
  if (!SEPARATE_FRAME_PROCESS.has(engine.name)) {
    await t.test(what, { skip: `${engine.name} runs a sandboxed frame in the viewer's own process (docs/viewer.md)` });
    return;
  }
  await t.test(what, () => assert.ok(longest !== null && longest < FREEZE_SECONDS * 1000 / 2,
    `the viewer's timer paused for ${longest} ms`));
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-hostile-'));
  try {
    for (const [index, testCase] of HOSTILE_DRAWINGS.entries()) {
      const known = testCase.known?.[engine.name];
      if (known) {
        await t.test(`${testCase.name}: no mark reaches the viewer`, { skip: `known: ${known}` });
        continue;
      }
      const written = await writeDrawing(t, dir, testCase, index);
      if (written) await checkDrawing(t, engine, testCase, written);
    }
  } finally {
    await engine.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
