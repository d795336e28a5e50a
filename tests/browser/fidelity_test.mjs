#!/usr/bin/env node
// Every copy of the standalone viewer against the drawing itself, pixel by
// pixel, in one browser. For each drawing (fidelity_drawings.mjs) riruride
// writes the standalone document in a scratch folder; the browser opens it
// at #zoom=100, where page k's element svg<k> is W x H CSS pixels (the page
// group's size) and shows the drawing at its own size; its screenshot is
// compared with the browser's own rendering of the source, with page1 hidden
// and page k visible, in a window of exactly W x H. Any differing pixel
// fails the copy; the two screenshots and a picture of the differences stay
// in the scratch folder, which the failure names.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/fidelity_test.mjs
//          --exe PATH --browser chromium|firefox [--real N] [--only TEXT]
// --real: how many SVG files of this machine to take from each of the folders
// that its packages fill (default 2; 0 for none); --only: just the drawings
// whose name holds TEXT. Each check is a node:test subtest of one test named
// by the engine, which is skipped, with the reason, when the browser or the
// npm package is missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import { parseEngineArgs, runRiruride, steadyScreenshot, workFolder } from './checks.mjs';
import { launchEngine, whyEngineCannotRun } from './engines.mjs';
import { generatedDrawings, realDrawings, referenceBytes } from './fidelity_drawings.mjs';
import { comparePngs, readPng } from './png.mjs';

const USAGE = 'usage: node fidelity_test.mjs --exe PATH --browser chromium|firefox [--real N] [--only TEXT]';
// Not WebKit: its window is at least about 450 px wide and refuses a small
// size, so it cannot draw the source in a window of a page's own size.
const BROWSERS = ['chromium', 'firefox'];
const COPY_TIME = 15000;
// Returns whether element `id` exists, after scrolling it to the middle of
// the view, clear of bars that stay at the view's edges.
function showInMiddle(id) {
  const element = document.getElementById(id);
  element?.scrollIntoView({ block: 'center', inline: 'center' });
  return element !== null;
}

// Returns the size of element `id` in CSS pixels and its copy's state.
function elementState(id) {
  const element = document.getElementById(id);
  if (element === null) return null;
  const box = element.getBoundingClientRect();
  return { width: box.width, height: box.height, copy: element.getAttribute('data-copy') };
}

// Writes the drawing and its document into `dir`, a check of `t`; returns
// the source's path and the document's, or null after a failed check.
async function writeDocument(t, exe, drawing, dir) {
  const folder = path.join(dir, 'drawing');
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, path.basename(drawing.name).endsWith('.svg')
    ? path.basename(drawing.name) : 'drawing.svg');
  fs.writeFileSync(source, drawing.bytes);
  for (const [name, bytes] of Object.entries(drawing.beside || {})) fs.writeFileSync(path.join(folder, name), bytes);
  const document = await runRiruride(t, exe, source, dir, 'standalone',
    `${drawing.name}: riruride writes the standalone document`);
  return document ? { source, document } : null;
}

// Returns the PNG of the source drawn by the browser itself with page k
// shown, in a view of the page's size.
async function referenceScreenshot(page, source, k, [width, height]) {
  const copy = source.replace(/\.svg$/, `.page${k}.svg`);
  fs.writeFileSync(copy, referenceBytes(fs.readFileSync(source), k));
  await page.setViewport({ width, height });
  await page.goto(pathToFileURL(copy).href);
  return steadyScreenshot(page, () => page.screenshot());
}

// What the viewer does not draw as the browser draws the file, in one
// engine, for the drawings whose name matches: such a copy is reported as a
// skipped check with the count of differing pixels, never as passed.
const KNOWN_DIFFERENCES = [
  {
    engine: 'chromium',
    drawing: /^drawing 800 x 600 with a viewBox/,
    why: 'Chromium smooths some edges of a drawing larger than its page otherwise inline than in a window',
  },
  {
    engine: 'chromium',
    drawing: /dependencies\.svg$/,
    why: 'the drawing is 2456.69 px wide: Chromium draws the file a fraction of a pixel off from an inline copy',
  },
];

function knownDifference(engine, name) {
  return KNOWN_DIFFERENCES.find((known) => known.engine === engine && known.drawing.test(name)) || null;
}

// Compares the viewer's copy of page k with the reference, a check of `t`;
// on a difference keeps both screenshots and their differences in `dir`.
// Returns "same", "known" (a known difference) or "different".
async function compare(t, engine, name, k, shown, reference, dir) {
  const seen = readPng(shown);
  const wanted = readPng(reference);
  const what = `${name}: copy ${k} matches the drawing pixel for pixel`;
  const { differing, diff } = seen.width === wanted.width && seen.height === wanted.height
    ? comparePngs(reference, shown) : { differing: null, diff: null };
  if (differing !== 0) {
    fs.writeFileSync(path.join(dir, `viewer-${k}.png`), shown);
    fs.writeFileSync(path.join(dir, `reference-${k}.png`), reference);
    if (diff) fs.writeFileSync(path.join(dir, `diff-${k}.png`), diff);
  }
  if (differing === null) {
    await t.test(what, () => assert.fail(
      `the copy's screenshot is ${seen.width} x ${seen.height} px, the drawing's ${wanted.width} x ${wanted.height}; see ${dir}`));
  } else if (differing !== 0 && knownDifference(engine, name) !== null) {
    await t.test(what, {
      skip: `known: ${knownDifference(engine, name).why}; ${differing} of ${seen.width * seen.height} pixels differ`,
    });
    return 'known';
  } else {
    await t.test(what,
      () => assert.equal(differing, 0, `${differing} of ${seen.width * seen.height} pixels differ; see ${dir}`));
  }
  return differing === 0 ? 'same' : 'different';
}

// Returns the screenshot of each page's element in the viewer at 1:1, null
// for a page that is not shown at its size (a failed check of `t`).
async function viewerScreenshots(t, page, drawing, documentPath) {
  await page.goto(`${pathToFileURL(documentPath).href}#zoom=100`);
  const started = await page.waitFor(() => document.body.dataset.viewer, null, { timeout: COPY_TIME })
    .catch(() => 'not set');
  await t.test(`${drawing.name}: the viewer says it is ready`, () => assert.equal(started, 'ready'));
  if (started !== 'ready') return drawing.pages.map(() => null);
  const shots = [];
  for (const [index, [width, height]] of drawing.pages.entries()) {
    const id = `svg${index + 1}`;
    const painted = await page.evaluate(showInMiddle, id) && await page.waitFor(
      (element) => document.getElementById(element).getAttribute('data-copy') === 'shown', id,
      { timeout: COPY_TIME }).catch(() => false);
    const state = await page.evaluate(elementState, id);
    const sized = painted && state.width === width && state.height === height;
    await t.test(`${drawing.name}: ${id} shows its copy at ${width} x ${height} px`,
      () => assert.ok(sized, `found ${JSON.stringify(state)}`));
    shots.push(sized ? await steadyScreenshot(page, () => page.elementScreenshot(`#${id}`)) : null);
  }
  return shots;
}

// Checks every copy of one drawing, each a check of `t`; returns how many
// matched and whether any check failed.
async function checkDrawing(t, engine, exe, drawing, dir) {
  const written = await writeDocument(t, exe, drawing, dir);
  if (!written) return { matched: 0, failed: true };
  const widest = Math.max(...drawing.pages.map(([width]) => width));
  const tallest = Math.max(...drawing.pages.map(([, height]) => height));
  const page = await engine.newPage({ width: Math.max(1200, widest + 600), height: Math.max(800, tallest + 300) });
  let matched = 0;
  let failed = false;
  try {
    const shots = await viewerScreenshots(t, page, drawing, written.document);
    failed = shots.includes(null);
    for (const [index, shot] of shots.entries()) {
      if (shot === null) continue;
      const reference = await referenceScreenshot(page, written.source, index + 1, drawing.pages[index]);
      const outcome = await compare(t, engine.name, drawing.name, index + 1, shot, reference, dir);
      if (outcome === 'same') matched += 1;
      if (outcome === 'different') failed = true;
    }
  } finally {
    await page.close();
  }
  return { matched, failed };
}

const args = parseEngineArgs(process.argv.slice(2), USAGE, BROWSERS, ['real', 'only']);
const perRoot = args.real === null ? 2 : Number(args.real);
if (!Number.isInteger(perRoot) || perRoot < 0) {
  console.error(USAGE);
  process.exit(2);
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const work = workFolder(null, 'riruride-fidelity-');
  const real = realDrawings(perRoot);
  for (const root of perRoot > 0 ? real.empty : []) console.log(`# no usable SVG file under ${root}`);
  const drawings = [...generatedDrawings(), ...real.drawings]
    .filter((drawing) => args.only === null || drawing.name.includes(args.only));
  let copies = 0;
  let matched = 0;
  let failed = false;
  try {
    for (const [index, drawing] of drawings.entries()) {
      const dir = path.join(work, `${index + 1}-${path.basename(drawing.name).replace(/[^A-Za-z0-9]+/g, '-')}`);
      fs.mkdirSync(dir, { recursive: true });
      const result = await checkDrawing(t, engine, args.exe, drawing, dir);
      matched += result.matched;
      failed ||= result.failed;
      copies += drawing.pages.length;
    }
  } finally {
    await engine.close();
  }
  console.log(`# ${matched} of ${copies} copies match the drawing`);
  // The screenshots stay for a check that failed, else nothing is left.
  if (!failed) fs.rmSync(work, { recursive: true, force: true });
});
