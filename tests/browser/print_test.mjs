#!/usr/bin/env node
// The standalone viewer printed right after opening, before any scrolling,
// through the browser's own print path (as Save as PDF), in an engine whose
// automation can print. For drawings of 40 and 100 pages of four sizes, and
// the test sources (Shift_JIS, UTF-16, shared defs, markup, a script):
// - one sheet per page, in order;
// - Chromium: each sheet has its page's size (CSS px * 0.75 pt, within 1 pt);
//   Firefox, which prints on one paper: every sheet is as large as the
//   largest page, turned as its page is;
// - sheet k shows page k's mark and no other page's (the PDF drawn by
//   pdftoppm and its pixels read), as vectors (no picture in the PDF);
// - the generated drawings' sheets hold their pages' own text and nothing
//   else: no toolbar, outline or notice;
// - a drawing whose style aims at its copies' hosts and roots in print (a
//   host made tall, page 1's host hidden, the root made huge) still prints
//   one sheet per page, each of its page's size with its page's marks;
// - a page far beyond any paper (2147483647 px a side) prints the
//   viewer's message on a sheet of the message's size between the others,
//   and the export menu says which sheet prints a message and why.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/print_test.mjs
//          --exe PATH --browser chromium|firefox
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser, poppler-utils or an npm
// package is missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  BLUE, ENCODING_PAGES, GOLD, GREEN, PURPLE, RED, REPOSITORY, TEAL, WAIT, WHITE, checkNoErrors, markerProbes,
  parseEngineArgs, shown,
} from './checks.mjs';
import { pagesDrawing, slotCentre, slotColours, writeDocument } from './drawings.mjs';
import { launchEngine, whyEngineCannotRun } from './engines.mjs';

const PRINTING_ENGINES = ['chromium', 'firefox'];
const USAGE = `usage: node print_test.mjs --exe PATH --browser ${PRINTING_ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, PRINTING_ENGINES);

// Returns which of poppler-utils' tools is missing, with what to install, or
// null when they are all there.
function whyPopplerIsMissing() {
  const missing = ['pdfinfo', 'pdftoppm', 'pdftotext', 'pdfimages'].find((tool) => spawnSync(tool, ['-v']).error);
  return missing ? `${missing} is missing; install Debian's poppler-utils` : null;
}

const VIEW = { width: 1000, height: 700 };
const POINTS_PER_PIXEL = 0.75;
// pdftoppm draws 48 dots per inch: half a CSS pixel each.
const DOTS_PER_INCH = 48;
const DOTS_PER_PIXEL = DOTS_PER_INCH / 96;

// Landscape first, then portrait, then two more landscape sizes.
const SIZES = [[400, 300], [300, 400], [500, 350], [600, 450]];
const pageSize = (k) => SIZES[(k - 1) % SIZES.length];


// Each case: the drawing (its text, or a test source to copy), its pages'
// sizes, the paper Firefox prints it on (the longest side of any page by the
// longest short side of any page, turned as page 1 is), the colours sheet k
// shows at its probe points; for drawings of our own making, the text sheet
// k holds and that the PDF holds no picture.
const generatedCase = (count) => ({
  name: `${count} pages of four sizes`,
  drawing: pagesDrawing({ count, size: pageSize }),
  sizes: Array.from({ length: count }, (_, i) => pageSize(i + 1)),
  paper: [600, 450],
  probes: Array.from({ length: count }, (_, i) => slotColours(i + 1).map((colour, slot) => (
    { ...slotCentre(slot), colour }))),
  sheetText: (k) => `Sheet ${k}`,
  vectors: true,
});
const sourceCase = (name, file, sizes, paper, colours) => ({
  name, copy: path.join(REPOSITORY, 'tests/browser/sources', file), sizes, paper,
  probes: markerProbes(colours), sheetText: null, vectors: false,
});
// A page's size, where it is the message's that the viewer shows instead
// of a page too large (600 x 200).
const MESSAGE_SHEET = [600, 200];
const LARGE_MESSAGE = 'Page 2 is larger than the viewer shows: at most 200 inches (19,200 pixels) a side.';
// Style that would take page 1 out of print and give the others many
// sheets, were it not confined to each copy and each copy to its sheet.
const HOSTILE_PRINT_STYLE = '<style>:host { height: 50000px !important; } ' +
  ':root { height: 50000px !important; } @media print { :host(#svg1) { display: none !important; } ' +
  ':root { width: 50000px !important; height: 50000px !important; } }</style>';
const SMALL = [300, 200];
const CASES = [
  generatedCase(40),
  generatedCase(100),
  {
    ...generatedCase(3),
    name: 'a style that aims at the hosts and roots in print',
    drawing: pagesDrawing({ count: 3, size: () => SMALL }).replace('height="100%">', `height="100%">\n${HOSTILE_PRINT_STYLE}`),
    sizes: [SMALL, SMALL, SMALL],
    paper: SMALL,
  },
  {
    ...generatedCase(3),
    name: 'page 2 of 2147483647 x 2147483647 px',
    drawing: pagesDrawing({ count: 3, size: (k) => (k === 2 ? [2147483647, 2147483647] : SMALL) }),
    sizes: [SMALL, MESSAGE_SHEET, SMALL],
    paper: MESSAGE_SHEET,
    probes: [1, 2, 3].map((k) => slotColours(k).map((colour, slot) => ({ ...slotCentre(slot), colour: k === 2 ? null : colour }))),
    sheetText: (k) => (k === 2 ? LARGE_MESSAGE : `Sheet ${k}`),
    status: new RegExp(`^Sheets that print a message instead of their page: 1\\. The first says: ${LARGE_MESSAGE.replace(/[.()]/g, '\\$&')}$`),
  },
  sourceCase('Shift_JIS', 'encoding_sjis.svg', ENCODING_PAGES, [320, 260], [RED, GREEN, BLUE, GOLD]),
  sourceCase('UTF-16', 'encoding_utf16le.svg', ENCODING_PAGES, [320, 260], [RED, GREEN, BLUE, GOLD]),
  sourceCase('shared defs, style rules, use', 'shared_defs.svg', new Array(7).fill([440, 120]), [440, 120],
    [RED, GREEN, BLUE, GOLD, GREEN, PURPLE, TEAL]),
  sourceCase('comments, CDATA, a DOCTYPE with entities', 'markup.svg', new Array(4).fill([260, 120]), [260, 120],
    [RED, GREEN, BLUE, WHITE]),
  // Its script paints page 2's marker and draws page 3's; a copy made inline
  // for printing runs no script, so those two are not asked for.
  sourceCase('a script in the drawing', 'scripted.svg', new Array(3).fill([260, 120]), [260, 120],
    [RED, null, null]),
];

// Returns the size in points that sheet k of the case must have: in
// Chromium its page's own, in Firefox the paper turned as the page is.
function expectedSheet(testCase, k) {
  const [width, height] = testCase.sizes[k - 1];
  if (args.browser === 'chromium') return [width, height].map((side) => side * POINTS_PER_PIXEL);
  const [long, short] = testCase.paper;
  return (width > height ? [long, short] : [short, long]).map((side) => side * POINTS_PER_PIXEL);
}

// Returns the number of sheets and each one's size in points, from pdfinfo.
function sheetSizes(pdf) {
  const info = spawnSync('pdfinfo', ['-f', '1', '-l', '100000', pdf], { encoding: 'utf8' });
  const count = Number(/^Pages:\s+(\d+)$/m.exec(info.stdout)?.[1] ?? -1);
  const sizes = [...info.stdout.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)]
    .map((match) => [Number(match[1]), Number(match[2])]);
  return { count, sizes };
}

// Returns the text of each sheet, trimmed, from pdftotext.
function sheetTexts(pdf) {
  const text = spawnSync('pdftotext', ['-enc', 'UTF-8', pdf, '-'], { encoding: 'utf8' }).stdout;
  return text.split('\f').slice(0, -1).map((sheet) => sheet.replace(/\s+/g, ' ').trim());
}

// Returns the number of pictures in the PDF, from pdfimages.
function pictureCount(pdf) {
  const list = spawnSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).stdout;
  return list.split('\n').slice(2).filter((line) => line.trim() !== '').length;
}

// Returns the RGB colour at each point (CSS px from the sheet's top left)
// of a PPM file that pdftoppm wrote.
function ppmColours(file, points) {
  const data = fs.readFileSync(file);
  const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(data.toString('latin1', 0, 64));
  if (!header) throw new Error(`${file} is no 8-bit PPM`);
  const width = Number(header[1]);
  const start = header[0].length;
  return points.map(({ x, y }) => {
    const at = start + (Math.round(y * DOTS_PER_PIXEL) * width + Math.round(x * DOTS_PER_PIXEL)) * 3;
    return [...data.subarray(at, at + 3)];
  });
}

// Returns the colours that each sheet shows at its probe points, drawing
// the sheets a few at a time into `folder`.
function coloursOnSheets(pdf, probes, folder) {
  const seen = [];
  for (let first = 1; first <= probes.length; first += 10) {
    const last = Math.min(probes.length, first + 9);
    const prefix = path.join(folder, 'sheet');
    const drawn = spawnSync('pdftoppm', ['-r', String(DOTS_PER_INCH), '-f', String(first), '-l', String(last),
      pdf, prefix], { encoding: 'utf8' });
    if (drawn.status !== 0) throw new Error(`pdftoppm failed: ${drawn.stderr}`);
    const files = fs.readdirSync(folder).filter((name) => name.startsWith('sheet-')).sort();
    files.forEach((file, i) => {
      seen.push(ppmColours(path.join(folder, file), probes[first - 1 + i]));
      fs.rmSync(path.join(folder, file));
    });
  }
  return seen;
}

// A probe of no colour is not looked at.
const nearColour = (a, b) => b === null || a.every((value, i) => Math.abs(value - b[i]) <= 8);

// Checks the case's document printed, each check a subtest of `t`, named
// after `name`.
async function checkPrint(t, name, engine, testCase, documentPath, dir) {
  const count = testCase.sizes.length;
  const page = await engine.newPage(VIEW);
  try {
    await page.goto(pathToFileURL(documentPath).href);
    await page.waitFor(() => document.body.dataset.viewer === 'ready', null, WAIT);
    const pdf = path.join(dir, `${path.basename(path.dirname(documentPath))}.pdf`);
    fs.writeFileSync(pdf, await page.pdf({ timeout: 300000 }));
    if (testCase.status) {
      const status = await page.evaluate(() => document.getElementById('exportStatus').textContent);
      await t.test(`${name}: the export menu says which sheets print a message, and why`,
        () => assert.match(status, testCase.status));
    }

    const { count: sheets, sizes } = sheetSizes(pdf);
    await t.test(`${name}: ${count} sheets`, () => assert.equal(sheets, count));
    const wrongSizes = [];
    sizes.forEach((size, i) => {
      const expected = expectedSheet(testCase, i + 1);
      if (size.some((side, j) => Math.abs(side - expected[j]) > 1)) wrongSizes.push({ sheet: i + 1, size, expected });
    });
    await t.test(`${name}: every sheet has ${args.browser === 'chromium' ? 'its page\'s size' : 'the largest page\'s size, turned as its page is'}`,
      () => assert.ok(sizes.length === count && wrongSizes.length === 0,
        `${sizes.length} sizes, wrong ${shown(wrongSizes.slice(0, 5))}`));

    const folder = fs.mkdtempSync(path.join(dir, 'sheets-'));
    const colours = sheets === count ? coloursOnSheets(pdf, testCase.probes, folder) : [];
    const wrongMarks = [];
    colours.forEach((seen, i) => {
      const expected = testCase.probes[i].map((probe) => probe.colour);
      if (!seen.every((colour, j) => nearColour(colour, expected[j]))) wrongMarks.push({ sheet: i + 1, seen, expected });
    });
    await t.test(`${name}: sheet k shows page k's mark and no other`, () => assert.ok(
      colours.length === count && wrongMarks.length === 0,
      `${colours.length} sheets drawn, ${wrongMarks.length} wrong, first ${shown(wrongMarks.slice(0, 3))}`));

    if (testCase.sheetText !== null) {
      const texts = sheetTexts(pdf);
      const wrongTexts = texts.map((text, i) => ({ sheet: i + 1, text })).filter(({ sheet, text }) => text !== testCase.sheetText(sheet));
      await t.test(`${name}: each sheet holds its page's text alone (no toolbar, outline or notice)`,
        () => assert.ok(texts.length === count && wrongTexts.length === 0,
          `${texts.length} sheets of text, wrong ${shown(wrongTexts.slice(0, 5))}`));
    }
    if (testCase.vectors) {
      const pictures = pictureCount(pdf);
      await t.test(`${name}: the pages are printed as vectors, with no picture`, () => assert.equal(pictures, 0));
    }
    await checkNoErrors(t, page, name);
  } finally {
    await page.close();
  }
}

const missing = await whyEngineCannotRun(args.browser) ?? whyPopplerIsMissing();

test(args.browser, { skip: missing ?? false }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-print-'));
  try {
    const documents = [];
    for (const [i, testCase] of CASES.entries()) {
      documents.push(await writeDocument(t, args.exe, dir, `drawing${i + 1}`,
        { text: testCase.drawing ?? null, copy: testCase.copy ?? null }));
    }
    const engine = await launchEngine(args.browser);
    try {
      console.log(`# ${engine.version}`);
      for (const [i, testCase] of CASES.entries()) {
        if (documents[i] === null) continue;
        // A case that stops fails as a whole; the checks it made stay.
        const name = `${args.browser}: ${testCase.name}, printed right after opening`;
        await t.test(name, (t) => checkPrint(t, name, engine, testCase, documents[i], dir));
      }
    } finally {
      await engine.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
