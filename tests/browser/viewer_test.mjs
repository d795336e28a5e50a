#!/usr/bin/env node
// Runs riruride on the two drawings in examples/ and on the two sources in
// sources/ here, opens each viewer document from its file:// URL in headless
// Chromium, as a user's browser gets it (no encoding forced), and checks it
// through the DOM: embeds and their sizes, page and table-of-contents links,
// the Shift_JIS texts and the nesting of the outline. A second browser is given the two
// features the viewer's script was written for (getElementById that also
// finds elements by name, and file:// pages that may script embedded SVG);
// in it every embedded copy k must show page k, in its SVG document and on a
// screenshot. With --screenshots DIR it also saves a picture of each layout.
// Chromium is driven through engines.mjs: the second browser is started with
// its fileAccess option, and its pages get the getElementById shim below as
// their initScript.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/viewer_test.mjs
//          --exe PATH [--browser chromium] [--screenshots DIR]
// Each check is a node:test subtest of one test, "chromium", which is
// skipped, with the reason, when Chromium or puppeteer-core is missing;
// exits 1 when a check fails or riruride does not write its document.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  CAPTION, CONTENTS_HEADING, NOTICE, REPOSITORY, TOC_HEADING, markerProbes, near, paintedColours,
  parseEngineArgs, runRiruride, same, shown, workFolder,
} from './checks.mjs';
import { launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = 'usage: node viewer_test.mjs --exe PATH [--browser chromium] [--screenshots DIR]';
const VIEW = { width: 1000, height: 700 };

// What each source must give, written from the sources by hand. The
// examples are the two drawings in examples/, the pictures in docs/ show
// them; the test sources paint marks that tell every page apart on a
// screenshot. probes[k-1] lists the colours copy k must show.
const CASES = [
  {
    name: 'example, page bar',
    source: 'examples/untitled.svg',
    screenshot: 'viewer-page-bar.png',
    pages: [[595, 841], [841, 595], [400, 300]],
    outline: null,
    // Each page's background at a point that page 1 does not cover or
    // that page k paints over.
    probes: [
      [{ x: 100, y: 700, colour: [0xe8, 0xf1, 0xfb] }],
      [{ x: 700, y: 300, colour: [0xfd, 0xf0, 0xe0] }],
      [{ x: 350, y: 250, colour: [0xee, 0xf7, 0xe8] }],
    ],
  },
  {
    name: 'example, outline',
    source: 'examples/sample.svg',
    screenshot: 'viewer-outline.png',
    pages: [[595, 841], [841, 595], [400, 300]],
    outline: [
      { text: '[1] Site plan', href: '#page1', children: [
        { text: '[2] Ground floor', href: '#page2', children: [] },
        { text: '[3] Garden shed', href: '#page3', children: [] },
      ] },
    ],
    probes: [
      [{ x: 100, y: 700, colour: [0xe8, 0xf1, 0xfb] }],
      [{ x: 700, y: 300, colour: [0xfd, 0xf0, 0xe0] }],
      [{ x: 350, y: 250, colour: [0xee, 0xf7, 0xe8] }],
    ],
  },
  {
    name: 'marks, page bar',
    source: 'tests/browser/sources/page_bar.svg',
    pages: [[320, 240], [240, 320], [280, 280]],
    outline: null,
    probes: markerProbes([[0xd0, 0x30, 0x30], [0x20, 0xa0, 0x40], [0x20, 0x50, 0xd0]]),
  },
  {
    name: 'marks, outline',
    source: 'tests/browser/sources/outline.svg',
    pages: [[300, 200], [260, 300], [280, 240], [320, 260]],
    outline: [
      { text: '[1] Chapter 1', href: '#page1', children: [
        { text: '[2] Section 1.1', href: '#page2', children: [] },
        { text: '[3] Section 1.2', href: '#page3', children: [] },
      ] },
      { text: '[4] Chapter 2', href: '#page4', children: [] },
    ],
    probes: markerProbes([[0xd0, 0x30, 0x30], [0x20, 0xa0, 0x40], [0x20, 0x50, 0xd0], [0xc0, 0x80, 0x00]]),
  },
];

// Old browsers' getElementById also returned the first element whose name
// attribute matched; the viewer's script finds embedded copy k that way. The
// test puts this into the viewer page only, never into riruride's output.
const NAME_LOOKUP_SHIM = `(() => {
  if (window !== window.top) return;
  const byId = Document.prototype.getElementById;
  Document.prototype.getElementById = function (id) {
    return byId.call(this, id) || this.getElementsByName(id)[0] || null;
  };
})();`;

// Copies the case's source into dir and runs riruride on it there for the
// classic viewer document (the document goes to TEMP=dir, the fragments to
// the current directory dir), a check of `t`. Returns the source path and
// the document path, or null after a failed check.
async function writeDocument(t, exe, testCase, dir) {
  const source = path.join(dir, path.basename(testCase.source));
  fs.copyFileSync(path.join(REPOSITORY, testCase.source), source);
  const document = await runRiruride(t, exe, source, dir, 'classic',
    `${testCase.name}: riruride writes the viewer document`);
  return document ? { source, document } : null;
}

// Opens the document in a new tab of `engine`, with `initScript` run before
// its scripts when given; returns the tab.
async function open(engine, documentPath, initScript = null) {
  const page = await engine.newPage(VIEW, { initScript });
  await page.goto(pathToFileURL(documentPath).href);
  return page;
}

// Returns what the checks need of the document, read through its DOM.
function readDocument(page) {
  return page.evaluate(() => {
    const tree = (list) => [...list.children].filter((item) => item.tagName === 'LI').map((item) => {
      const link = item.querySelector(':scope > a');
      const nested = item.querySelector(':scope > ul');
      return {
        text: link ? link.textContent : null,
        href: link ? link.getAttribute('href') : null,
        children: nested ? tree(nested) : [],
      };
    });
    // Follows every link inside the page and notes which anchor became the
    // target, as the browser resolves the fragment.
    const links = [...document.querySelectorAll('a[href]')].map((link) => {
      link.click();
      const target = document.querySelector(':target');
      return {
        href: link.getAttribute('href'),
        inOutline: link.closest('ul') !== null,
        target: target ? target.getAttribute('name') || target.id : null,
      };
    });
    const toc = document.querySelector('body > ul');
    return {
      characterSet: document.characterSet,
      title: document.title,
      notice: document.querySelector('p') ? document.querySelector('p').textContent : null,
      h3: [...document.querySelectorAll('h3')].map((h) => h.textContent),
      h4: [...document.querySelectorAll('h4')].map((h) => h.textContent),
      pageBarLabel: document.body.textContent.includes('Page\n'),
      embeds: [...document.querySelectorAll('embed')].map((embed) => {
        const box = embed.getBoundingClientRect();
        const anchor = embed.closest('a[name]');
        return {
          name: embed.getAttribute('name'),
          src: embed.getAttribute('src'),
          width: box.width,
          height: box.height,
          anchor: anchor ? anchor.getAttribute('name') : null,
        };
      }),
      links,
      outline: toc ? tree(toc) : null,
      nameLookup: document.getElementById('svg2') !== null,
      svgDocuments: [...document.querySelectorAll('embed')].map((embed) => embed.getSVGDocument() !== null),
    };
  });
}

// Checks the document's structure and texts against the case, each a check
// of `t`.
async function checkStructure(t, testCase, source, seen) {
  const name = testCase.name;
  await t.test(`${name}: the browser decodes the document as Shift_JIS`,
    () => assert.equal(seen.characterSet, 'Shift_JIS'));
  await t.test(`${name}: the title reads "${CAPTION} - <source>"`,
    () => assert.equal(seen.title, `${CAPTION} - ${source}`));
  await t.test(`${name}: the notice reads ${NOTICE}`, () => assert.equal(seen.notice, NOTICE));

  const pages = testCase.pages;
  await t.test(`${name}: the document embeds ${pages.length} copies`,
    () => assert.equal(seen.embeds.length, pages.length));
  for (const [index, [width, height]] of pages.entries()) {
    const k = index + 1;
    const embed = seen.embeds[index] || {};
    await t.test(`${name}: copy ${k} is ${width} x ${height} px`,
      () => assert.deepEqual([embed.width, embed.height], [width, height]));
    await t.test(`${name}: copy ${k} embeds the source, is named for the script and sits in anchor page${k}`,
      () => assert.deepEqual({ name: embed.name, anchor: embed.anchor, src: embed.src },
        { name: k === 1 ? 'svg' : `svg${k}`, anchor: `page${k}`, src: source }));
  }

  for (const link of seen.links) {
    await t.test(`${name}: link ${link.href} leads to an anchor that exists`,
      () => assert.ok(link.target !== null && `#${link.target}` === link.href,
        `the browser found ${link.target === null ? 'no target' : `target ${link.target}`}`));
  }
  const barLinks = seen.links.filter((link) => !link.inOutline).map((link) => link.href);
  const outlineLinks = seen.links.filter((link) => link.inOutline).map((link) => link.href);

  if (testCase.outline === null) {
    const expected = pages.map((_, index) => `#page${index + 1}`);
    await t.test(`${name}: the page bar links ${expected.join(' ')}`, () => {
      assert.ok(seen.pageBarLabel, 'the page bar has no label "Page"');
      assert.deepEqual(barLinks, expected);
    });
    await t.test(`${name}: no table of contents`,
      () => assert.deepEqual({ outline: seen.outline, h3: seen.h3, h4: seen.h4 }, { outline: null, h3: [], h4: [] }));
  } else {
    await t.test(`${name}: no plain page bar`,
      () => assert.deepEqual({ barLinks, label: seen.pageBarLabel }, { barLinks: [], label: false }));
    await t.test(`${name}: the heading names the source`, () => assert.deepEqual(seen.h3, [source]));
    await t.test(`${name}: the headings read ${TOC_HEADING} and ${CONTENTS_HEADING}`,
      () => assert.deepEqual(seen.h4, [TOC_HEADING, CONTENTS_HEADING]));
    await t.test(`${name}: the table of contents nests as the source does`,
      () => assert.deepEqual(seen.outline, testCase.outline));
    await t.test(`${name}: the table of contents has links`,
      () => assert.ok(outlineLinks.length > 0, 'no link in the table of contents'));
  }
}

// The selector of embedded copy k, named for the viewer's script.
const copySelector = (k) => `embed[name="${k === 1 ? 'svg' : `svg${k}`}"]`;

// Returns the visibility that the browser computes for each page group
// page1..page<count> of the SVG document this runs in, and where the given
// points of the source's user space lie in the copy's box, in whole pixels.
function readCopy({ count, points }) {
  const visibility = [];
  for (let j = 1; j <= count; j += 1) {
    const group = document.getElementById(`page${j}`);
    visibility.push(group ? getComputedStyle(group).visibility : 'missing');
  }
  const m = document.documentElement.getScreenCTM();
  const pixels = points.map(({ x, y }) => ({
    x: Math.floor(m.a * x + m.c * y + m.e),
    y: Math.floor(m.b * x + m.d * y + m.f),
  }));
  return { visibility, pixels };
}

// Returns readCopy's account of every embedded copy, in order, null for a
// copy whose SVG document the driver cannot reach.
async function readCopies(page, pageCount, probes = []) {
  const copies = [];
  for (let k = 1; k <= pageCount; k += 1) {
    const arg = { selector: copySelector(k), count: pageCount, points: probes[k - 1] || [] };
    copies.push(await page.evaluateInFrame(({ selector }) => document.querySelector(selector), readCopy, arg)
      .catch(() => null));
  }
  return copies;
}

// The visibility each page group must have when copy k shows page k alone.
const showing = (k, count) => Array.from({ length: count }, (_, j) => (j + 1 === k ? 'visible' : 'hidden'));

// Checks that copy k shows page k and hides the other pages, in each SVG
// document and at the case's probe points on a screenshot of each embed.
async function checkEachCopy(t, testCase, page) {
  const name = testCase.name;
  const count = testCase.pages.length;
  const errors = page.errors();
  await t.test(`${name}: the viewer's script runs without errors`, () => assert.deepEqual(errors, []));
  const copies = await readCopies(page, count, testCase.probes);
  for (let k = 1; k <= count; k += 1) {
    const copy = copies[k - 1];
    await t.test(`${name}: copy ${k} shows page ${k} and hides the others in its SVG document`,
      () => assert.deepEqual(copy?.visibility ?? null, showing(k, count)));
    if (copy === null) continue;
    const expected = testCase.probes[k - 1].map((probe) => probe.colour);
    const colours = await paintedColours(() => page.elementScreenshot(copySelector(k)), copy.pixels, expected);
    await t.test(`${name}: the screenshot of copy ${k} shows page ${k} alone`,
      () => assert.ok(colours.every((colour, j) => near(colour, expected[j])),
        `colours at ${shown(copy.pixels)}: ${shown(colours)}, expected ${shown(expected)}`));
  }
}

// Checks what the README says of today's Chromium: without the two features
// the script fails and every copy shows the file's first page.
async function checkPlainBrowser(t, testCase, page, seen) {
  const name = testCase.name;
  const count = testCase.pages.length;
  const why = 'the README\'s Browsers section says current Chromium lacks this; update it if that changed';
  await t.test(`${name}: plain Chromium's getElementById does not find an embed by its name`,
    () => assert.ok(!seen.nameLookup, why));
  await t.test(`${name}: plain Chromium does not let the file:// page reach the embedded SVG documents`,
    () => assert.ok(seen.svgDocuments.every((reached) => !reached), `${why}; reached: ${shown(seen.svgDocuments)}`));
  const copies = await readCopies(page, count);
  await t.test(`${name}: in plain Chromium every copy shows page 1`,
    () => assert.ok(copies.every((copy) => copy !== null && same(copy.visibility, showing(1, count))),
      `${why}; found ${shown(copies)}`));
  if (count >= 2) {
    const errors = page.errors();
    await t.test(`${name}: in plain Chromium the viewer's script stops with an error`,
      () => assert.ok(errors.length > 0, why));
  }
}

// Writes the whole document in the page to `file`: the view is made as tall
// as the document.
async function writeScreenshot(page, file) {
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  await page.setViewport({ width: VIEW.width, height });
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, await page.screenshot());
  console.log(`# wrote ${file}`);
}

const args = parseEngineArgs(process.argv.slice(2), USAGE, ['chromium']);

test('chromium', { skip: await whyEngineCannotRun('chromium') ?? false }, async (t) => {
  const work = workFolder(args.screenshots, 'riruride-browser-');
  const documents = [];
  for (const testCase of CASES) {
    const dir = path.join(work, testCase.name.replace(/[^a-z]+/g, '-'));
    fs.mkdirSync(dir, { recursive: true });
    const written = await writeDocument(t, args.exe, testCase, dir);
    if (written) documents.push({ testCase, ...written });
  }

  const plain = await launchEngine('chromium');
  try {
    console.log(`# ${plain.version}`);
    for (const { testCase, source, document } of documents) {
      const page = await open(plain, document);
      const seen = await readDocument(page);
      await checkStructure(t, testCase, source, seen);
      await checkPlainBrowser(t, testCase, page, seen);
      await page.close();
    }
  } finally {
    await plain.close();
  }

  const featured = await launchEngine('chromium', { fileAccess: true });
  try {
    for (const { testCase, document } of documents) {
      const page = await open(featured, document, NAME_LOOKUP_SHIM);
      await checkEachCopy(t, testCase, page);
      if (args.screenshots && testCase.screenshot) {
        await writeScreenshot(page, path.join(args.screenshots, testCase.screenshot));
      }
      await page.close();
    }
  } finally {
    await featured.close();
  }

  fs.rmSync(work, { recursive: true, force: true });
});
