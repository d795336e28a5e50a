#!/usr/bin/env node
// The standalone viewer document in a stock browser of each engine
// (engines.mjs), opened from file:// at #zoom=100 with no flag that changes
// what a page may do. For each source below riruride runs with
// RIRURIDE_VIEWER=standalone, from a folder whose name holds Japanese, blanks
// and the characters that HTML and URLs treat specially; then the test checks
// through the DOM and on screenshots that:
// - the title, the file's name as the heading and in the panel read right (a
//   UTF-8 document, the file name written as character references, no folder
//   named), with no decoding error; the classic document's notice to
//   refresh, which means nothing for a file that carries its drawing, is not
//   there;
// - each page's box svg<k> is its page group's size, with its anchor page<k>;
// - the table of contents shows the drawing's own titles in every encoding;
// - copy k (in svg<k>'s shadow root, or in a frame there) shows page k and
//   only page k: the visibility of every page group in the copy, and the
//   colours at each page's marker on a screenshot; a drawing with a script
//   shows its pages as written, the script not run, until the notice's
//   button runs it, and then as its script draws them;
// - copies are made lazily: far-away copies wait until they come near, and
//   are released when left far behind;
// - every page link and table-of-contents link brings its page into view,
//   whose copy then shows its page;
// - a drawing that does not parse gives a visible message and no copies;
// - in a browser that runs no script, each document says what it is and
//   what it needs, and nothing else.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/standalone_test.mjs
//          --exe PATH --browser chromium|firefox|webkit [--screenshots DIR]
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser or its driver is missing;
// exits 1 when a check fails. With --screenshots it also writes the example's
// whole document to DIR/standalone-<engine>.png.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  BLUE, CAPTION, ENCODING_PAGES, GOLD, GREEN, NOTICE, PURPLE, RED, REPOSITORY,
  TEAL, WHITE, markerProbes, near, paintedColours, parseEngineArgs, pause, runRiruride,
  shown, workFolder,
} from './checks.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

// The folder the sources are copied into, and what their names begin with:
// riruride must write the file's name into the title and heading so that it
// reads right, and no folder of it.
const FOLDER_NAME = "図面 #1 & 50% <'a'>";
const NAME_START = "図 & <1> 5% 'a' ";
// What the copy holds where the drawing links a file the document does not
// carry: an empty SVG picture.
const NOTHING = 'data:image/svg+xml,%3Csvg%20xmlns=%22http://www.w3.org/2000/svg%22/%3E';


const ENCODING_OUTLINE = ['[1] 表紙', '[2] 平面図', '[3] 立面図', '[4] '];
const ENCODING_LABELS = ['表紙', '平面', '立面', '予備'];
const encodingCase = (name, file) => ({
  name,
  source: `tests/browser/sources/${file}`,
  pages: ENCODING_PAGES,
  outline: ENCODING_OUTLINE,
  labels: ENCODING_LABELS,
  probes: markerProbes([RED, GREEN, BLUE, GOLD]),
});

// The titles drawing (sources/make_encodings.py): titles that a reading of
// UTF-16 by bytes gets wrong, one outside the BMP, markup characters, quotes
// and a title of 150 characters; sizes with fractions.
const OLIVE = [0xa0, 0xa0, 0x00];
const PINK = [0xe0, 0x60, 0x90];
const TITLES_OUTLINE = ['[1] 一階 平面図', '[2] 二階「寝室」', '[3] 屋根\u3000外観 ＊', '[4] 上 \u{20BB7}',
  '[5] <最新> & "言"', '[6] 引用 "図"', `[7] ${'図'.repeat(150)}`, '[8] '];
const titlesCase = (name, file) => ({
  name,
  source: `tests/browser/sources/${file}`,
  pages: [[500, 200], [520.5, 210], [540, 220.25], [560, 230], [580, 240], [600, 250], [620, 260], [640, 270]],
  outline: TITLES_OUTLINE,
  probes: markerProbes([RED, GREEN, BLUE, GOLD, PURPLE, TEAL, OLIVE, PINK]),
});

// Forty pages of one per row: far more than one screen, to see copies made
// as they come near.
const MANY_PAGES = 40;
// Returns a drawing of `count` pages, `head` before them.
function manyPagesSource(count = MANY_PAGES, head = '') {
  const lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%">', ...(head ? [head] : [])];
  for (let k = 1; k <= count; k += 1) {
    lines.push(`<g id="page${k}" width="900" height="300" visibility="${k === 1 ? 'visible' : 'hidden'}">`,
      `  <rect x="20" y="20" width="50" height="50" fill="rgb(${k * 6},${255 - k * 6},128)"/>`,
      `  <text x="90" y="55" font-size="30">${k}</text>`,
      '</g>');
  }
  lines.push('</svg>');
  return `${lines.join('\n')}\n`;
}

const CASES = [
  encodingCase('Shift_JIS with its XML declaration', 'encoding_sjis_declared.svg'),
  encodingCase('Shift_JIS without declaration', 'encoding_sjis.svg'),
  encodingCase('UTF-8 with byte-order mark', 'encoding_utf8_bom.svg'),
  encodingCase('UTF-8 without byte-order mark', 'encoding_utf8.svg'),
  encodingCase('UTF-16 little-endian', 'encoding_utf16le.svg'),
  encodingCase('UTF-16 big-endian', 'encoding_utf16be.svg'),
  titlesCase('hard titles in Shift_JIS with its XML declaration', 'titles_sjis_declared.svg'),
  titlesCase('hard titles in Shift_JIS without declaration', 'titles_sjis.svg'),
  titlesCase('hard titles in UTF-8 with byte-order mark', 'titles_utf8_bom.svg'),
  titlesCase('hard titles in UTF-8 without byte-order mark', 'titles_utf8.svg'),
  titlesCase('hard titles in UTF-16 little-endian', 'titles_utf16le.svg'),
  titlesCase('hard titles in UTF-16 big-endian', 'titles_utf16be.svg'),
  {
    name: 'shared defs, style rules, use',
    source: 'tests/browser/sources/shared_defs.svg',
    pages: new Array(7).fill([440, 120]),
    outline: null,
    probes: markerProbes([RED, GREEN, BLUE, GOLD, GREEN, PURPLE, TEAL]),
    picture: 'pictures/dot.png',
  },
  {
    name: 'comments, CDATA, a DOCTYPE with entities, ">" in attributes',
    source: 'tests/browser/sources/markup.svg',
    pages: new Array(4).fill([260, 120]),
    outline: null,
    probes: markerProbes([RED, GREEN, BLUE, WHITE]),
  },
  {
    name: 'a script in the drawing',
    source: 'tests/browser/sources/scripted.svg',
    pages: new Array(3).fill([260, 120]),
    outline: ['[1] Drawn', '[2] Painted by the script', '[3] Added by the script'],
    // As written, until the reader runs the script; then as it draws them.
    inert: markerProbes([RED, WHITE, WHITE]),
    probes: markerProbes([RED, GREEN, BLUE]),
  },
  {
    name: 'example, outline',
    source: 'examples/sample.svg',
    pages: [[595.28, 841.89], [841.89, 595.28], [400, 300]],
    outline: ['[1] Site plan', '[2] Ground floor', '[3] Garden shed'],
    probes: [
      [{ x: 100, y: 700, colour: [0xe8, 0xf1, 0xfb] }],
      [{ x: 700, y: 300, colour: [0xfd, 0xf0, 0xe0] }],
      [{ x: 350, y: 250, colour: [0xee, 0xf7, 0xe8] }],
    ],
    screenshot: true,
  },
  {
    name: 'forty pages',
    source: null,
    text: manyPagesSource(),
    pages: new Array(MANY_PAGES).fill([900, 300]),
    outline: null,
    probes: Array.from({ length: MANY_PAGES }, (_, j) => [
      { x: 45, y: 45, colour: [(j + 1) * 6, 255 - (j + 1) * 6, 128] }]),
    lazy: true,
    alone: true,
  },
  {
    name: 'six pages under a style sheet whose :has() is inside a comment',
    source: null,
    text: manyPagesSource(6, '<style>/* svg:has(rect) */ text { font-family: sans-serif; }</style>'),
    pages: new Array(6).fill([900, 300]),
    outline: null,
    probes: Array.from({ length: 6 }, (_, j) => [
      { x: 45, y: 45, colour: [(j + 1) * 6, 255 - (j + 1) * 6, 128] }]),
    alone: true,
  },
  {
    name: 'a drawing that does not parse',
    source: 'tests/browser/sources/broken.svg',
    pages: [[200, 100], [200, 100]],
    outline: null,
    broken: true,
  },
];

// What Firefox logs when a document's bytes are not of the encoding it
// declares.
const DECODER_WARNING = /byte stream was erroneous according to the character encoding/;


const USAGE = `usage: node standalone_test.mjs --exe PATH --browser ${ENGINES.join('|')} [--screenshots DIR]`;

// The view every document is opened in: room for the outline panel beside
// the widest page of the cases, and tall enough for the tallest, since
// WebKit's screenshots show only what is in the view.
const VIEW = { width: 1280, height: 1000 };

// Puts the case's source into FOLDER_NAME under dir and runs riruride on it
// from dir with TEMP=dir, a check of `t`. Returns the source and document
// paths, or null after a failed check.
async function writeDocument(t, exe, testCase, dir) {
  const folder = path.join(dir, FOLDER_NAME);
  fs.mkdirSync(folder, { recursive: true });
  const name = testCase.source ? path.basename(testCase.source) : 'pages.svg';
  // The pictures of the documentation show the example's own name.
  const source = path.join(folder, testCase.screenshot ? name : NAME_START + name);
  if (testCase.source) fs.copyFileSync(path.join(REPOSITORY, testCase.source), source);
  else fs.writeFileSync(source, testCase.text);
  const document = await runRiruride(t, exe, source, dir, 'standalone',
    `${testCase.name}: riruride writes the standalone document`);
  return document ? { source, document } : null;
}

// Opens the document at actual size, where each page's box is its page
// group's size.
async function open(engine, documentPath) {
  const page = await engine.newPage(VIEW);
  await page.goto(`${pathToFileURL(documentPath).href}#zoom=100`);
  return page;
}


// Returns what the checks need of the document, read through its DOM.
function readDocument(page) {
  return page.evaluate(() => {
    const boxes = [];
    for (let k = 1; document.getElementById(`svg${k}`); k += 1) {
      const element = document.getElementById(`svg${k}`);
      const box = element.getBoundingClientRect();
      const anchor = document.querySelector(`a[name="page${k}"]`);
      boxes.push({
        width: box.width,
        height: box.height,
        anchor: anchor !== null && (anchor.contains(element) || anchor.parentElement.contains(element)),
        state: element.getAttribute('data-copy'),
      });
    }
    const message = document.getElementById('viewer-message');
    return {
      characterSet: document.characterSet,
      viewer: document.body.getAttribute('data-viewer'),
      title: document.title,
      text: document.body.textContent,
      h1: [...document.querySelectorAll('h1')].map((h) => h.textContent),
      path: [...document.querySelectorAll('#sidebar .source-path')].map((p) => p.textContent),
      h2: [...document.querySelectorAll('h2:not(.page-bar)')].map((h) => h.textContent),
      outline: [...document.querySelectorAll('li > a')].map((a) => a.textContent),
      pageBar: [...document.querySelectorAll('a[href^="#page"]')].filter((a) => !a.closest('li'))
        .map((a) => a.getAttribute('href')),
      boxes,
      message: message && message.getClientRects().length > 0 ? message.textContent : null,
    };
  });
}

// Checks the document's texts and page list against the case.
async function checkStructure(t, testCase, source, seen) {
  const name = testCase.name;
  const fileName = path.basename(source);
  await t.test(`${name}: the browser reads the document as UTF-8`,
    () => assert.equal(seen.characterSet, 'UTF-8'));
  await t.test(`${name}: the title reads "<file name> \u2014 ${CAPTION}"`,
    () => assert.equal(seen.title, `${fileName} \u2014 ${CAPTION}`));
  await t.test(`${name}: no notice to refresh the page`, () => assert.ok(!seen.text.includes(NOTICE)));
  await t.test(`${name}: the one h1 is the source's file name`, () => assert.deepEqual(seen.h1, [fileName]));

  const count = testCase.pages.length;
  await t.test(`${name}: the document has the ${count} pages svg1..svg${count}`,
    () => assert.equal(seen.boxes.length, count));
  for (const [index, [width, height]] of testCase.pages.entries()) {
    const k = index + 1;
    const box = seen.boxes[index] || {};
    await t.test(`${name}: svg${k} is ${width} x ${height} px at zoom 100, with anchor page${k}`, () => assert.ok(
      Math.abs(box.width - width) < 0.05 && Math.abs(box.height - height) < 0.05 && box.anchor, shown(box)));
  }

  if (testCase.outline === null) {
    const expected = testCase.pages.map((_, index) => `#page${index + 1}`);
    await t.test(`${name}: the page bar links ${expected.join(' ')}`, () => assert.deepEqual(seen.pageBar, expected));
    await t.test(`${name}: no table of contents`,
      () => assert.deepEqual({ path: seen.path, outline: seen.outline }, { path: [], outline: [] }));
  } else {
    await t.test(`${name}: the panel names the file, no folder`, () => assert.deepEqual(seen.path, [fileName]));
    await t.test(`${name}: the headings read ${TOC_HEADINGS.join(', ')}`, () => assert.deepEqual(seen.h2, TOC_HEADINGS));
    await t.test(`${name}: the table of contents reads ${shown(testCase.outline)}`,
      () => assert.deepEqual(seen.outline, testCase.outline));
  }
}

// The headings of the table of contents, the page grid and the pages, in
// the English browser's words.
const TOC_HEADINGS = ['Table of contents', 'All pages', 'Pages'];

const COPY_TIME = 20000;

// Returns, for the copy whose root is either in svg<k>'s shadow root or the
// document this runs in (the copy's frame): the computed visibility of each
// page group page1..page<count> ("missing" when the copy leaves it out), the
// label of page k, the picture's address, and where the probe points lie on
// the screenshot of svg<k>, in whole pixels, once `offset` (where the frame
// lies in svg<k>) is added. Null while the copy's root is not there.
function readCopy({ k, count, points, offset }) {
  const host = document.getElementById(`svg${k}`);
  const scope = host ? host.shadowRoot : document;
  const root = host ? scope.querySelector('svg') : document.documentElement;
  if (!root || root.localName !== 'svg') return null;
  const origin = host ? host.getBoundingClientRect() : { left: -offset.x, top: -offset.y };
  const visibility = [];
  for (let j = 1; j <= count; j += 1) {
    const group = scope.getElementById(`page${j}`);
    visibility.push(group ? getComputedStyle(group).visibility : 'missing');
  }
  const m = root.getScreenCTM();
  const picture = scope.getElementById('picture');
  return {
    visibility,
    label: scope.getElementById(`label${k}`)?.textContent ?? null,
    picture: picture ? picture.getAttribute('href') : null,
    pixels: points.map(({ x, y }) => ({
      x: Math.floor(m.a * x + m.c * y + m.e - origin.left),
      y: Math.floor(m.b * x + m.d * y + m.f - origin.top),
    })),
  };
}

// The frame that holds copy k, if any: svg<k> itself, or a frame in its
// shadow root (a drawing with a script).
function copyFrameElement({ k }) {
  const host = document.getElementById(`svg${k}`);
  return host.localName === 'iframe' ? host : host.shadowRoot?.querySelector('iframe') ?? null;
}

// Where copy k's frame, if any, lies inside svg<k>, content edge to border
// edge; null when the copy is inline.
function frameOffset({ k }) {
  const host = document.getElementById(`svg${k}`);
  const frame = host.localName === 'iframe' ? host : host.shadowRoot?.querySelector('iframe');
  if (!frame) return null;
  const [inner, outer] = [frame.getBoundingClientRect(), host.getBoundingClientRect()];
  return { x: inner.left - outer.left + frame.clientLeft, y: inner.top - outer.top + frame.clientTop };
}

// Waits until svg<k> holds its painted copy and returns readCopy's account of
// it, or null when that does not come within the time. The driver may learn
// of a frame's new document after the page has seen it load: read until the
// copy's root is there.
async function waitForCopy(page, k, count, points) {
  const deadline = Date.now() + COPY_TIME;
  try {
    await page.waitFor((id) => document.getElementById(id)?.getAttribute('data-copy') === 'shown',
      `svg${k}`, { timeout: COPY_TIME });
  } catch {
    return null;
  }
  const offset = await page.evaluate(frameOffset, { k });
  const arg = { k, count, points, offset };
  for (;;) {
    const copy = offset === null ? await page.evaluate(readCopy, arg)
      : await page.evaluateInFrame(copyFrameElement, readCopy, arg).catch(() => null);
    if (copy !== null || Date.now() > deadline) return copy;
    await pause(100);
  }
}

// Page k visible, every other page group hidden or left out.
const showsOnly = (k, visibility) => visibility.every((value, j) => (
  j + 1 === k ? value === 'visible' : value === 'hidden' || value === 'missing'));

// Checks copy k: its page groups, its label, its picture's address and the
// colours at the probe points on a screenshot of svg<k>; `inert` takes the
// probes of the copy before the drawing's scripts run.
async function checkCopy(t, testCase, page, k, how, inert = false) {
  const name = `${testCase.name}: copy ${k}${how}`;
  const count = testCase.pages.length;
  if (!how || inert) await page.evaluate((id) => document.getElementById(id).scrollIntoView(), `svg${k}`);
  const probes = (inert ? testCase.inert : testCase.probes)[k - 1];
  const copy = await waitForCopy(page, k, count, probes);
  await t.test(`${name} is made and painted`,
    () => assert.ok(copy !== null, `svg${k} holds no painted copy after ${COPY_TIME} ms`));
  if (copy === null) return;
  await t.test(`${name} shows page ${k} and hides the others`, () => assert.ok(showsOnly(k, copy.visibility),
    `visibility of page1..page${count}: ${shown(copy.visibility)}`));
  if (testCase.alone) {
    await t.test(`${name} holds page ${k} alone: hidden pages nothing refers to are left out`, () => assert.ok(
      copy.visibility.every((value, j) => (j + 1 === k) === (value !== 'missing')), shown(copy.visibility)));
  }
  if (testCase.labels) {
    await t.test(`${name} reads its label ${testCase.labels[k - 1]}`,
      () => assert.equal(copy.label, testCase.labels[k - 1]));
  }
  if (testCase.picture && copy.picture !== null) {
    await t.test(`${name} shows nothing for the picture ${testCase.picture}, which the document does not carry`,
      () => assert.equal(copy.picture, NOTHING));
  }
  const expected = probes.map((probe) => probe.colour);
  const colours = await paintedColours(() => page.elementScreenshot(`#svg${k}`), copy.pixels, expected);
  await t.test(`${name}: its screenshot shows page ${k} alone`, () => assert.ok(
    colours.every((colour, j) => near(colour, expected[j])),
    `colours at ${shown(copy.pixels)}: ${shown(colours)}, expected ${shown(expected)}`));
}

// Runs the drawing's scripts by the notice's button, from the keyboard.
async function runDrawingScripts(page) {
  await page.waitFor(() => document.getElementById('scriptsNoticeButton') !== null, null, { timeout: COPY_TIME });
  await page.evaluate(() => document.getElementById('scriptsNoticeButton').focus());
  await page.press('Enter');
}

// Whether svg<k> lies at least partly in the view.
function inView(id) {
  const box = document.getElementById(id).getBoundingClientRect();
  return box.top < window.innerHeight && box.bottom > 0;
}

// Follows each page link and table-of-contents link, last first, in a fresh
// view: each must bring its page into view, whose copy then shows its page.
async function checkLinks(t, engine, testCase, documentPath) {
  const page = await open(engine, documentPath);
  if (testCase.inert) await runDrawingScripts(page);
  const hrefs = await page.evaluate(() => [...document.querySelectorAll('a[href^="#page"]')]
    .map((link) => link.getAttribute('href')));
  for (let i = hrefs.length - 1; i >= 0; i -= 1) {
    const href = hrefs[i];
    const k = Number(/^#page=?(\d+)/.exec(href)[1]);
    await page.evaluate((index) => document.querySelectorAll('a[href^="#page"]')[index].click(), i);
    // Firefox moves to the fragment in a task of its own after the click.
    const reached = await page.waitFor(inView, `svg${k}`, { timeout: 10000 }).catch(() => false);
    await t.test(`${testCase.name}: link ${i + 1} (${href}) brings page ${k} into view`,
      () => assert.ok(reached, `svg${k} is not in view 10 s after the click`));
    await checkCopy(t, testCase, page, k, ` reached by link ${i + 1}`);
  }
  await page.close();
}

// Set once the engine has been found not to report script errors.
let errorsUnreported = false;

async function checkCase(t, engine, testCase, written) {
  const { source, document: documentPath } = written;
  const page = await open(engine, documentPath);
  if (testCase.broken) {
    await page.waitFor(() => document.body.getAttribute('data-viewer') === 'failed', null,
      { timeout: 5000 }).catch(() => {});
    const seen = await readDocument(page);
    await t.test(`${testCase.name}: a visible message says why`, () => assert.ok(
      seen.message !== null && /cannot be shown/.test(seen.message) && seen.viewer === 'failed',
      `message ${shown(seen.message)}, data-viewer ${shown(seen.viewer)}`));
    await t.test(`${testCase.name}: no page is shown`, () => assert.deepEqual(seen.boxes, []));
    await page.close();
    return;
  }
  const firstCopy = await waitForCopy(page, 1, testCase.pages.length, testCase.probes[0]);
  const seen = await readDocument(page);
  await checkStructure(t, testCase, source, seen);
  await t.test(`${testCase.name}: the viewer says it is ready`, () => assert.equal(seen.viewer, 'ready'));
  const errors = page.errors();
  if (errors !== null) {
    await t.test(`${testCase.name}: the browser finds no byte of another encoding in the document`,
      () => assert.ok(!errors.some((message) => DECODER_WARNING.test(message)), errors.join('; ')));
    await t.test(`${testCase.name}: the viewer's script runs without errors`, () => assert.deepEqual(errors, []));
  } else if (!errorsUnreported) {
    errorsUnreported = true;
    await t.test('the viewer\'s script runs without errors, in every case',
      { skip: `${engine.name}'s driver reports no script errors` });
  }
  if (testCase.lazy) {
    const last = seen.boxes[seen.boxes.length - 1];
    await t.test(`${testCase.name}: the first copy is made at once, the last one not before it comes near`,
      () => assert.ok(firstCopy !== null && last.state === null,
        `states ${shown(seen.boxes.map((box) => box.state))}`));
  }
  if (testCase.inert) {
    for (let k = 1; k <= testCase.pages.length; k += 1) {
      await checkCopy(t, testCase, page, k, ' before the scripts run', true);
    }
    await page.evaluate(() => window.scrollTo(0, 0));
    await runDrawingScripts(page);
  }
  for (let k = 1; k <= testCase.pages.length; k += 1) {
    await checkCopy(t, testCase, page, k, '');
  }
  if (testCase.lazy) {
    const released = await page.waitFor(() => !document.getElementById('svg1').hasAttribute('data-copy'),
      null, { timeout: 5000 }).catch(() => false);
    await t.test(`${testCase.name}: at the last page the first copy is released`,
      () => assert.ok(released, 'svg1 still holds its copy'));
  }
  await page.close();
  await checkLinks(t, engine, testCase, documentPath);
}

// Writes the whole document, every copy painted, to DIR/standalone-<engine>.png:
// the view is made as tall as the document, since browsers paint no copy
// far outside the view.
async function writeScreenshot(engine, testCase, documentPath, folder) {
  const page = await open(engine, documentPath);
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  await page.setViewport({ width: VIEW.width, height });
  for (let k = 1; k <= testCase.pages.length; k += 1) {
    await waitForCopy(page, k, testCase.pages.length, testCase.probes[k - 1]);
  }
  fs.mkdirSync(folder, { recursive: true });
  const file = path.join(folder, `standalone-${engine.name}.png`);
  fs.writeFileSync(file, await page.screenshot());
  console.log(`# wrote ${file}`);
  await page.close();
}

// What the document says where no script runs, in its two paragraphs, of
// the file `name`.
const withoutScripts = (name) => [
  `このファイルは ZUV Aduv マルチページビューアの文書です（${name} の全ページ）。` +
    'ページを表示するには、スクリプトを実行するウェブブラウザーで開いてください。',
  `This file is a ZUV Aduv multi-page viewer document: every page of ${name}. ` +
    'To see its pages, open it in a web browser that runs scripts.',
];

// Opens each written document in a browser that runs no script: it must say
// what it is and what it needs, and nothing else, read as UTF-8 without a
// decoding error.
async function checkWithoutScripts(t, browser, documents) {
  const engine = await launchEngine(browser, { scripts: false });
  try {
    for (const { name, source, document: documentPath } of documents) {
      const page = await engine.newPage(VIEW);
      await page.goto(pathToFileURL(documentPath).href);
      const seen = await page.evaluate(() => ({
        characterSet: document.characterSet,
        paragraphs: [...document.querySelectorAll('p')].filter((p) => p.getClientRects().length > 0)
          .map((p) => p.textContent),
        text: document.body.innerText.replace(/\s+/g, ' ').trim(),
      }));
      const expected = withoutScripts(path.basename(source));
      await t.test(`${name}: without scripts the document says what it is and that it needs a browser with scripts, and nothing else`,
        () => assert.deepEqual(seen, { characterSet: 'UTF-8', paragraphs: expected, text: expected.join(' ') }));
      const errors = page.errors();
      if (errors !== null) {
        await t.test(`${name}: without scripts the browser logs no error`, () => assert.deepEqual(errors, []));
      }
      await page.close();
    }
  } finally {
    await engine.close();
  }
}

const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const work = workFolder(args.screenshots, 'riruride-standalone-');
  const documents = [];
  try {
    for (const testCase of CASES) {
      const dir = path.join(work, testCase.name.replace(/[^A-Za-z0-9]+/g, '-'));
      fs.mkdirSync(dir, { recursive: true });
      const written = await writeDocument(t, args.exe, testCase, dir);
      if (!written) continue;
      documents.push({ name: testCase.name, ...written });
      await checkCase(t, engine, testCase, written);
      if (args.screenshots && testCase.screenshot) {
        await writeScreenshot(engine, testCase, written.document, args.screenshots);
      }
    }
  } finally {
    await engine.close();
  }
  await checkWithoutScripts(t, args.browser, documents);

  if (!args.screenshots) fs.rmSync(work, { recursive: true, force: true });
});
