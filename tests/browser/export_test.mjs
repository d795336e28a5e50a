#!/usr/bin/env node
// Pages taken out of the standalone viewer, in one browser engine, opened
// from file:// with no flag that changes what a page may do. The files are
// taken from the document's cancelable "viewersave" event, which the test
// cancels, so nothing is downloaded:
// - page k saved as SVG, opened in the browser as a file of its own, looks
//   as the viewer's copy of page k does, pixel for pixel (in WebKit but for
//   the smoothing of edges and pictures), for drawings with shared defs,
//   references into other pages, style rules in other pages' groups, a root
//   placed and scaled, pages of several sizes, and the fidelity test's
//   generated drawings; for a drawing of many pages it holds no script and
//   is hardly larger than the page's share of the drawing;
// - page k saved as PNG is 1x, 2x and 300 dpi of the page's CSS pixels, its
//   ground white or transparent as chosen, its marker drawn;
// - the drawing saved is the bytes of the source (Shift_JIS and UTF-16);
// - "Print this page" and a range make the sheets of those pages alone, in
//   order, and take them away after printing; Firefox alone says it prints
//   on one paper; a drawing of more pages than the viewer prints at once is
//   printed in the parts the menu offers, "Print all pages" and Ctrl+P
//   saying so instead of printing, with no uncaught error;
// - every page of the hostile drawings (hostile_drawings.mjs) saved as SVG
//   holds nothing that would act, no document type and no processing
//   instruction (read from the file as the browser parses it), and opened
//   and clicked in the browser leaves no mark of a payload; a page that the
//   viewer shows a message for is not saved, and the menu says why;
// - a page that cannot be read, and pictures that cannot be drawn, are not
//   saved: the menu says why, and the viewer has no uncaught error;
// - a page's file keeps of the drawing's outline the page's own entry, as
//   page 1;
// - (Chromium) in a browser whose language is Japanese, a page of a UTF-8
//   drawing that names no language is saved without one and looks as its
//   copy does, pixel for pixel.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/export_test.mjs
//          --exe PATH --browser chromium|firefox|webkit
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser or an npm package is
// missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  REPOSITORY, checkNoErrors, near, parseEngineArgs, runRiruride, steadyScreenshot, workFolder,
} from './checks.mjs';
import { pageColour, pagesDrawing, slotCentre, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';
import { generatedDrawings } from './fidelity_drawings.mjs';
import { HOSTILE_DRAWINGS } from './hostile_drawings.mjs';
import { comparePngs, cropPng, readPng } from './png.mjs';

const USAGE = `usage: node export_test.mjs --exe PATH --browser ${ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const VIEW = { width: 1200, height: 900 };
const WAIT = { timeout: 60000, polling: 50 };
const MANY_PAGES = 300;
// WebKit smooths the edges of shapes and letters of a copy, drawn inline on a
// layer of its own, otherwise than those of the file cut from a larger
// window (by up to a fifth of the colour range), and scales pictures a step
// of colour apart: there a pixel differs when a channel differs by more than
// WEBKIT_STEPS, and at most WEBKIT_EDGES of the pixels may. Chromium and
// Firefox, whose view can take the page's size, draw them alike, pixel for
// pixel.
const WEBKIT_STEPS = 1;
const WEBKIT_EDGES = 0.03;
// Whether the scratch folder keeps the screenshots of a failed comparison.
let keepWork = false;

// A drawing drawn at twice its size from a place other than the origin, with
// a gradient in page 2 that page 3 uses through another (of one colour:
// Chromium dithers a ramp by tiles of its own, which differ between a page
// and a file of the page's size), a symbol in page 1
// that page 3 shows, and style rules by id and by position.
const PLACED = `<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="800" height="600"
     viewBox="-50 -25 400 300">
<style>
  #page2 circle { fill: #2050d0; }
  svg > g:nth-of-type(3) .late { stroke: #d03030; stroke-width: 4; }
</style>
<g id="page1" width="400" height="300" visibility="visible">
  <defs><symbol id="mark" viewBox="0 0 10 10"><path d="M0 0 L10 5 L0 10 Z"/></symbol></defs>
  <rect x="-40" y="-20" width="100" height="60" fill="#c08000"/>
</g>
<g id="page2" width="400" height="300" visibility="hidden">
  <defs><linearGradient id="base"><stop offset="0" stop-color="#20a040"/><stop offset="1" stop-color="#20a040"/></linearGradient></defs>
  <circle cx="20" cy="20" r="30"/>
</g>
<g id="page3" width="300" height="200" visibility="hidden">
  <linearGradient id="ramp" xlink:href="#base" x1="0" x2="1"/>
  <g transform="translate(-30 -10)"><rect class="late" x="0" y="0" width="120" height="50" fill="url(#ramp)"/></g>
  <use href="#mark" x="20" y="40" width="40" height="40" fill="#00a0a0"/>
</g>
</svg>
`;

// The drawings whose pages are saved as SVG and compared with their copies:
// a source or a generated text, and the pages' sizes.
const LOOKS = [
  { name: 'shared_defs', copy: 'tests/browser/sources/shared_defs.svg', pages: new Array(7).fill([440, 120]) },
  { name: 'placed', text: PLACED, pages: [[400, 300], [400, 300], [300, 200]] },
  { name: 'sizes', text: pagesDrawing({ count: 4, size: (k) => [[400, 300], [300, 400], [500, 350], [600, 450]][k - 1] }),
    pages: [[400, 300], [300, 400], [500, 350], [600, 450]] },
];

// Listens in the page for the files the viewer would save, and keeps them
// instead of letting them be downloaded.
function keepSavedFiles() {
  window.savedFiles = [];
  document.addEventListener('viewersave', (event) => {
    event.preventDefault();
    window.savedFiles.push(event.detail);
  });
}

// Returns {name, base64} of the saved file at `index`.
async function savedFile(index) {
  const { name, blob } = window.savedFiles[index];
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  }
  return { name, base64: btoa(binary) };
}

// Opens the document at page k at 1:1 and waits until the viewer is ready
// and the page is the current one; returns whether it is. Unless `fresh`
// (a page that has shown nothing yet), a blank page comes first, so that a
// new page number opens the document anew.
async function openAt(page, documentPath, k, { fresh = false } = {}) {
  if (!fresh) await page.goto('about:blank');
  await page.goto(`${pathToFileURL(documentPath).href}#page=${k}&zoom=100`);
  const ready = await page.waitFor((wanted) => document.body.dataset.viewer === 'ready' &&
    document.getElementById('pageNumber').value === String(wanted), k, WAIT).then(() => true, () => false);
  if (ready) await page.evaluate(keepSavedFiles);
  return ready;
}

// Clicks the menu's control `id` (opening the menu first) and returns the
// file saved then as {name, bytes}, or null when none comes.
async function save(page, id) {
  const before = await page.evaluate(() => window.savedFiles.length);
  const open = await page.evaluate(() => !document.getElementById('exportMenu').hidden);
  if (!open) await page.click('#exportMenuToggle');
  await page.click(`#${id}`);
  const came = await page.waitFor((count) => window.savedFiles.length > count, before, WAIT).then(() => true, () => false);
  if (!came) return null;
  const { name, base64 } = await page.evaluate(savedFile, before);
  return { name, bytes: Buffer.from(base64, 'base64') };
}

// Clicks the menu's control `id` (opening the menu first) and returns what
// comes of it: {name, bytes} of the file saved, or {status}, the menu's
// message that the file cannot be made; null when neither comes.
async function saveOutcome(page, id) {
  const before = await page.evaluate(() => window.savedFiles.length);
  if (await page.evaluate(() => document.getElementById('exportMenu').hidden)) await page.click('#exportMenuToggle');
  await page.click(`#${id}`);
  const outcome = await page.waitFor((count) => (window.savedFiles.length > count ? 'file'
    : document.getElementById('exportStatus').textContent), before, WAIT).catch(() => null);
  if (outcome !== 'file') return outcome === null ? null : { status: outcome };
  const { name, base64 } = await page.evaluate(savedFile, before);
  return { name, bytes: Buffer.from(base64, 'base64') };
}

// Returns how many pixels of two PNGs of the same size differ by more than
// `steps` in a channel.
function pixelsApart(first, second, steps) {
  const a = readPng(first);
  const b = readPng(second);
  let apart = 0;
  for (let y = 0; y < a.height; y += 1) {
    for (let x = 0; x < a.width; x += 1) {
      for (let channel = 0; channel < 3; channel += 1) {
        if (Math.abs(a.rows[y][x * a.channels + channel] - b.rows[y][x * b.channels + channel]) > steps) {
          apart += 1;
          break;
        }
      }
    }
  }
  return apart;
}

// Returns the screenshot of page k's copy in the viewer, once painted. The
// page is brought to the top of the view, below the toolbar, where it lies
// on whole pixels (in the middle of a view of an odd height it would not).
async function copyScreenshot(page, k) {
  const id = `svg${k}`;
  await page.evaluate((element) => document.getElementById(element).scrollIntoView({ block: 'start' }), id);
  await page.waitFor((element) => document.getElementById(element).getAttribute('data-copy') === 'shown', id, WAIT);
  return steadyScreenshot(page, () => page.elementScreenshot(`#${id}`));
}

// Returns the screenshot of the SVG file opened in the browser in a view of
// its W x H pixels; in WebKit, whose window is wider than many pages, cut
// to them from the top left of a larger view.
async function fileScreenshot(page, file, [width, height]) {
  const exact = args.browser !== 'webkit';
  if (exact) await page.setViewport({ width, height });
  await page.goto(pathToFileURL(file).href);
  const shot = await steadyScreenshot(page, () => page.screenshot());
  if (exact) await page.setViewport(VIEW);
  return exact ? shot : cropPng(shot, { x: 0, y: 0, width, height });
}

// Writes the drawing of fidelity_drawings.mjs as <name>.svg, with the files
// beside it, into a folder of its own under `dir` and runs riruride on it
// there, a check of `t`. Returns the document's path, or null.
async function writeFidelityDrawing(t, dir, name, drawing) {
  const folder = path.join(dir, name);
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, `${name}.svg`);
  fs.writeFileSync(source, drawing.bytes);
  for (const [beside, bytes] of Object.entries(drawing.beside || {})) fs.writeFileSync(path.join(folder, beside), bytes);
  return runRiruride(t, args.exe, source, folder, 'standalone', `${drawing.name}: riruride writes the standalone document`);
}

async function checkLooks(t, page, drawing, dir) {
  const documentPath = drawing.bytes ? await writeFidelityDrawing(t, dir, drawing.name, drawing)
    : await writeDocument(t, args.exe, dir, drawing.name, {
      text: drawing.text ?? null, copy: drawing.copy ? path.join(REPOSITORY, drawing.copy) : null,
    });
  if (!documentPath) return;
  for (const [index, size] of drawing.pages.entries()) {
    const k = index + 1;
    const what = `${drawing.title ?? drawing.name}: page ${k} saved as SVG`;
    if (!await openAt(page, documentPath, k)) {
      await t.test(`${what}: the viewer opens at the page`, () => assert.fail('the viewer is not ready at the page'));
      continue;
    }
    // Saved first: bringing the copy into the view may make another page
    // the current one.
    const saved = await save(page, 'saveSvg');
    const copy = await copyScreenshot(page, k);
    await t.test(`${what}: the file is named by the drawing and the page`,
      () => assert.equal(saved?.name, `${drawing.name}-page${k}.svg`));
    if (saved === null) continue;
    const file = path.join(dir, drawing.name, saved.name);
    fs.writeFileSync(file, saved.bytes);
    const shown = await fileScreenshot(page, file, size);
    const { differing: exactly, diff } = comparePngs(copy, shown);
    const total = size[0] * size[1];
    const webkit = args.browser === 'webkit';
    const allowed = webkit ? Math.floor(total * WEBKIT_EDGES) : 0;
    const differing = webkit ? pixelsApart(copy, shown, WEBKIT_STEPS) : exactly;
    if (differing > allowed) {
      keepWork = true;
      fs.writeFileSync(`${file}.copy.png`, copy);
      fs.writeFileSync(`${file}.file.png`, shown);
      fs.writeFileSync(`${file}.diff.png`, diff);
    }
    await t.test(`${what}: the file looks as the copy does, ${allowed === 0 ? 'pixel for pixel' : 'but for edges'}`,
      () => assert.ok(differing <= allowed, `${differing} of ${total} pixels differ; see ${file}.*.png`));
  }
}

// A drawing of many pages, one with a script: the page's file is its share.
async function checkSmallAndInert(t, page, dir) {
  const text = pagesDrawing({ count: MANY_PAGES }).replace('</svg>',
    '<script>document.title = "ran";</script>\n</svg>').replace('<svg ', '<svg onload="go()" ');
  const documentPath = await writeDocument(t, args.exe, dir, 'many', { text });
  if (!documentPath || !await openAt(page, documentPath, 150)) return;
  const saved = await save(page, 'saveSvg');
  const share = Buffer.byteLength(text) / MANY_PAGES;
  const file = saved?.bytes.toString('utf8') ?? '';
  await t.test(`page 150 of ${MANY_PAGES} as SVG is at most twice its share of the drawing (${Math.round(share)} bytes)`,
    () => assert.ok(file.length > 0 && file.length <= 2 * share, `${file.length} bytes`));
  await t.test('page 150 as SVG holds its own page and no other, and no script', () => {
    assert.match(file, /<g id="page150" width="600" height="400" visibility="visible">/);
    assert.match(file, /Sheet 150</);
    assert.doesNotMatch(file, /Sheet 1</);
    assert.doesNotMatch(file, /script|onload/i);
  });
}

// Each: the scale chosen, the ground, and the picture's size for a page of
// 600 x 400 CSS pixels (96 to the inch).
const PICTURES = [
  ['1x', 'white', [600, 400]],
  ['2x', 'transparent', [1200, 800]],
  ['300dpi', 'white', [1875, 1250]],
];

async function checkPictures(t, page, dir) {
  const documentPath = await writeDocument(t, args.exe, dir, 'pictures', { text: pagesDrawing({ count: 3 }) });
  if (!documentPath || !await openAt(page, documentPath, 2)) return;
  for (const [scale, ground, [width, height]] of PICTURES) {
    await page.click('#exportMenuToggle');
    await page.evaluate(([chosenScale, chosenGround]) => {
      document.getElementById('pngScale').value = chosenScale;
      document.getElementById('pngGround').value = chosenGround;
    }, [scale, ground]);
    const saved = await save(page, 'savePng');
    const suffix = scale === '1x' ? '' : `-${scale}`;
    await t.test(`page 2 as PNG at ${scale}: named pictures-page2${suffix}.png`,
      () => assert.equal(saved?.name, `pictures-page2${suffix}.png`));
    if (saved === null) continue;
    const picture = readPng(saved.bytes);
    await t.test(`page 2 as PNG at ${scale} is ${width} x ${height} px`,
      () => assert.deepEqual([picture.width, picture.height], [width, height]));
    const factor = width / 600;
    const pixel = (x, y) => [...picture.rows[Math.floor(y * factor)].subarray(
      Math.floor(x * factor) * picture.channels, (Math.floor(x * factor) + 1) * picture.channels)];
    const { x, y } = slotCentre(1);
    const corner = pixel(599, 399);
    await t.test(`page 2 as PNG at ${scale}: its marker, on a ${ground} ground`, () => {
      assert.ok(near(pageColour(2), pixel(x, y)), `marker ${pixel(x, y)}`);
      if (ground === 'white') assert.ok(near([255, 255, 255], corner) && corner[3] !== 0, `corner ${corner}`);
      else assert.equal(corner[3], 0, `corner ${corner}`);
    });
  }
}

// Each: the source, saved back as it was read.
const ORIGINALS = ['encoding_sjis.svg', 'encoding_utf16le.svg'];

async function checkOriginals(t, page, dir) {
  for (const source of ORIGINALS) {
    const name = path.basename(source, '.svg');
    const copy = path.join(REPOSITORY, 'tests/browser/sources', source);
    const documentPath = await writeDocument(t, args.exe, dir, name, { copy });
    if (!documentPath || !await openAt(page, documentPath, 1)) continue;
    const saved = await save(page, 'saveDrawing');
    await t.test(`${source}: the drawing saved is the source's bytes, under its name`, () => {
      assert.equal(saved?.name, `${name}.svg`);
      assert.ok(saved.bytes.equals(fs.readFileSync(copy)), `${saved.bytes.length} bytes saved`);
    });
  }
}

// Returns the pages of the sheets made to print, in order.
function printedSheets() {
  return [...document.querySelectorAll('#printSheets > .sheet')].map((sheet) => Number(sheet.dataset.page));
}

// Stands in for the browser's print dialog, which would wait for a reader:
// the test counts the calls.
function countPrintCalls() {
  window.printCalls = 0;
  window.print = () => { window.printCalls += 1; };
}

// Chooses `id` in the take-out menu after `fill` (run in the page) and
// returns {calls, sheets, from, to, status}: how many times it printed, the
// sheets made, the menu's range fields and its status after.
async function choosePrint(page, id, fill) {
  if (await page.evaluate(() => document.getElementById('exportMenu').hidden)) await page.click('#exportMenuToggle');
  if (fill) await page.evaluate(fill);
  await page.evaluate(() => { window.printCalls = 0; });
  await page.click(`#${id}`);
  return page.evaluate(() => ({
    calls: window.printCalls,
    sheets: [...document.querySelectorAll('#printSheets > .sheet')].map((sheet) => Number(sheet.dataset.page)),
    from: document.getElementById('printFrom').value,
    to: document.getElementById('printTo').value,
    status: document.getElementById('exportStatus').textContent,
  }));
}

async function afterPrint(page) {
  await page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
  return page.evaluate(printedSheets);
}

async function checkPrintRange(t, page, dir) {
  const documentPath = await writeDocument(t, args.exe, dir, 'print', { text: pagesDrawing({ count: 6 }) });
  if (!documentPath || !await openAt(page, documentPath, 3)) return;
  await page.evaluate(countPrintCalls);
  const thisPage = await choosePrint(page, 'printPage', null);
  const afterThisPage = await afterPrint(page);
  await t.test('"Print this page" prints a sheet of that page alone, taken away after', () => {
    assert.deepEqual([thisPage.calls, thisPage.sheets], [1, [3]]);
    assert.deepEqual(afterThisPage, []);
  });
  const range = await choosePrint(page, 'printRange', () => {
    document.getElementById('printFrom').value = '5';
    document.getElementById('printTo').value = '2';
  });
  const afterRange = await afterPrint(page);
  await t.test('a range of pages, given either way round, prints alone, in order', () => {
    assert.deepEqual([range.calls, range.sheets], [1, [2, 3, 4, 5]]);
    assert.deepEqual(afterRange, []);
  });
  const notice = await page.evaluate(() => !document.getElementById('printNotice').hidden);
  await t.test(`the notice of one paper size is shown in Firefox alone (${args.browser})`,
    () => assert.equal(notice, args.browser === 'firefox'));
}

// The most pages printed at once, past which the viewer prints in parts.
const PAGES_AT_ONCE = 1000;

// A drawing of one page more than the viewer prints at once: "Print all
// pages" prints nothing and offers the first part, each part printed offers
// the next, and Ctrl+P asks the viewer, not the browser.
async function checkPrintInParts(t, page, dir) {
  const most = PAGES_AT_ONCE;
  const count = most + 1;
  const documentPath = await writeDocument(t, args.exe, dir, 'parts',
    { text: pagesDrawing({ count, size: () => [100, 60] }) });
  if (!documentPath || !await openAt(page, documentPath, 1)) return;
  await page.evaluate(countPrintCalls);
  const all = await choosePrint(page, 'printAll', null);
  await t.test(`${count} pages: "Print all pages" prints nothing, says why and offers pages 1-${most}`, () => {
    assert.deepEqual([all.calls, all.sheets, all.from, all.to], [0, [], '1', String(most)]);
    assert.match(all.status, new RegExp(`cannot print ${count} pages at once.*at most ${most}`));
  });
  const first = await choosePrint(page, 'printRange', null);
  const afterFirst = await afterPrint(page);
  await t.test(`${count} pages: the first part prints its ${most} sheets and offers the rest`, () => {
    assert.deepEqual([first.calls, first.sheets.length, first.sheets[0], first.sheets[most - 1]], [1, most, 1, most]);
    assert.deepEqual([first.from, first.to], [String(count), String(count)]);
    assert.match(first.status, new RegExp(`pages ${count}\u2013${count}`));
    assert.deepEqual(afterFirst, []);
  });
  await page.evaluate(() => {
    document.getElementById('exportMenu').hidden = true;
    window.printCalls = 0;
  });
  await page.press('Control+p');
  const keyed = await page.evaluate(() => ({
    calls: window.printCalls, open: !document.getElementById('exportMenu').hidden,
  }));
  await t.test(`${count} pages: Ctrl+P asks the viewer, which says so in its menu instead of printing`,
    () => assert.deepEqual(keyed, { calls: 0, open: true }));
  await checkNoErrors(t, page, `${count} pages printed in parts`);
}

// Returns what in the SVG text would act once the file is opened: script
// elements, HTML elements that load or run something, event handlers, script
// URLs and animations that set either, each as "element" or "element
// attribute"; a document type ("DOCTYPE") and processing instructions
// ("<?target?>").
function actingParts(text) {
  const file = new DOMParser().parseFromString(text, 'image/svg+xml');
  const found = [];
  if (file.doctype !== null) found.push('DOCTYPE');
  const instructions = file.createTreeWalker(file, NodeFilter.SHOW_PROCESSING_INSTRUCTION);
  while (instructions.nextNode()) found.push(`<?${instructions.currentNode.target}?>`);
  for (const element of file.getElementsByTagName('*')) {
    const name = element.localName;
    if (['script', 'iframe', 'frame', 'object', 'embed', 'form', 'meta', 'base'].includes(name)) found.push(name);
    const animated = (element.getAttribute('attributeName') || '').replace(/^.*:/, '');
    if (['animate', 'set'].includes(name) && (animated === 'href' || /^on/i.test(animated))) found.push(name);
    for (const attribute of element.attributes) {
      if (/^on/i.test(attribute.localName) || /(?:java|vb)script:/i.test(attribute.value.replace(/[\t\n\r]/g, ''))) {
        found.push(`${name} ${attribute.name}`);
      }
    }
  }
  return found;
}

// Returns the marks that the hostile drawings' payload leaves in a window.
function payloadMarks() {
  return [typeof window.PWNED !== 'undefined', document.title === 'PWNED',
    document.documentElement.getAttribute('data-pwned') !== null].some(Boolean);
}

// Each drawing's pages are saved from a page of their own, with no history
// before the viewer: a copy that runs the drawing's script in its frame may
// go back in it.
async function checkHostile(t, engine, dir) {
  for (const [index, drawing] of HOSTILE_DRAWINGS.entries()) {
    const name = `hostile${index + 1}`;
    const known = drawing.known?.[args.browser];
    const unparsed = drawing.unparsed?.[args.browser];
    if (known || unparsed) {
      await t.test(drawing.name, { skip: known ? `known: ${known}` : `no pages to save: ${unparsed}` });
      continue;
    }
    const documentPath = await writeDocument(t, args.exe, dir, name, { text: drawing.text });
    if (!documentPath) continue;
    const count = (drawing.text.match(/<g id="page/g) || []).length;
    for (let k = 1; k <= count; k += 1) {
      const page = await engine.newPage(VIEW);
      try {
        await checkHostilePage(t, page, drawing, documentPath, k, path.join(dir, name));
      } finally {
        await page.close();
      }
    }
  }
}

// Saves page k of the hostile drawing as SVG, checks what the file holds,
// and opens and clicks it; each a check of `t`.
async function checkHostilePage(t, page, drawing, documentPath, k, dir) {
  if (!await openAt(page, documentPath, k, { fresh: true })) return;
  if (drawing.pages?.[k - 1] === 'message') {
    const outcome = await saveOutcome(page, 'saveSvg');
    await t.test(`${drawing.name}: page ${k}, which shows a message, is not saved, and the menu says why`,
      () => assert.match(outcome?.status ?? '', new RegExp(`^The file cannot be made: (This page could not be read as the drawing's page ${k}\\.|Page ${k} is larger)`)));
    return;
  }
  const saved = await save(page, 'saveSvg');
  const text = saved?.bytes.toString('utf8') ?? '';
  const acting = await page.evaluate(actingParts, text);
  const file = path.join(dir, `page${k}.svg`);
  fs.writeFileSync(file, text);
  await page.goto(pathToFileURL(file).href);
  await page.click(':root');
  const marked = await page.evaluate(payloadMarks);
  await t.test(`${drawing.name}: page ${k} as SVG holds nothing that acts, and runs nothing opened`, () => {
    assert.ok(text.includes(`<g id="page${k}"`), 'the file holds the page');
    assert.deepEqual(acting, []);
    assert.equal(marked, false, 'the payload left its mark');
  });
}

// A drawing whose page 2 riruride counts and the viewer cannot read (its id
// is no page's), and whose page 3 is too wide for a picture at 300 dpi.
const FAILING = `<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%">
<g id="page1" width="300" height="200" visibility="visible"><rect width="40" height="40" fill="#2050d0"/></g>
<g id="page2x" width="300" height="200" visibility="hidden"><rect width="40" height="40" fill="#20a040"/></g>
<g id="page3" width="12000" height="200" visibility="hidden"><rect width="40" height="40" fill="#d03030"/></g>
</svg>
`;
// A drawing whose root is in no namespace: the browser draws no picture of
// its page.
const NO_NAMESPACE = `<?xml version="1.0" encoding="UTF-8"?>
<svg width="100%" height="100%">
<g id="page1" width="300" height="200" visibility="visible"><rect width="40" height="40" fill="#2050d0"/></g>
</svg>
`;

// Each: the drawing, the page, the control clicked (with the picture's
// scale), and the start of the menu's message.
const FAILURES = [
  ['failing', FAILING, 2, 'saveSvg', null, "The file cannot be made: This page could not be read as the drawing's page 2."],
  ['failing', FAILING, 2, 'savePng', '1x', "The file cannot be made: This page could not be read as the drawing's page 2."],
  ['failing', FAILING, 3, 'savePng', '300dpi', 'The file cannot be made: the picture is too large for this browser.'],
  ['nonamespace', NO_NAMESPACE, 1, 'savePng', '1x', 'The file cannot be made: the browser cannot draw the page as a picture.'],
];

async function checkFailures(t, engine, dir) {
  for (const [name, text, k, control, scale, message] of FAILURES) {
    const documentPath = await writeDocument(t, args.exe, dir, `${name}-${k}-${control}`, { text });
    if (!documentPath) continue;
    const page = await engine.newPage(VIEW);
    try {
      if (!await openAt(page, documentPath, k, { fresh: true })) continue;
      if (scale !== null) {
        await page.click('#exportMenuToggle');
        await page.evaluate((chosen) => { document.getElementById('pngScale').value = chosen; }, scale);
      }
      const outcome = await saveOutcome(page, control);
      const what = `${name}.svg, page ${k}, ${control}${scale ? ` at ${scale}` : ''}`;
      await t.test(`${what}: no file; the menu says "${message}"`, () => assert.equal(outcome?.status, message));
      await checkNoErrors(t, page, what);
    } finally {
      await page.close();
    }
  }
}

// Returns the outline entries of the SVG text: [{num, title}].
function outlineEntries(text) {
  const file = new DOMParser().parseFromString(text, 'image/svg+xml');
  return [...file.getElementsByTagNameNS('*', 'page')].map((entry) => (
    { num: entry.getAttribute('num'), title: entry.getAttribute('title') }));
}

// examples/sample.svg: "Site plan" holds "Ground floor" and "Garden shed".
const OWN_ENTRIES = [[1, 'Site plan'], [2, 'Ground floor'], [3, 'Garden shed']];

async function checkOutlineEntries(t, page, dir) {
  const documentPath = await writeDocument(t, args.exe, dir, 'sample', { copy: path.join(REPOSITORY, 'examples/sample.svg') });
  if (!documentPath) return;
  for (const [k, title] of OWN_ENTRIES) {
    if (!await openAt(page, documentPath, k)) continue;
    const saved = await save(page, 'saveSvg');
    const entries = await page.evaluate(outlineEntries, saved?.bytes.toString('utf8') ?? '');
    await t.test(`sample.svg, page ${k} as SVG: the outline holds its own entry alone, as page 1 ("${title}")`,
      () => assert.deepEqual(entries, [{ num: '1', title }]));
  }
}

// A UTF-8 drawing that names no language, its text in the browser's
// default font and in sans-serif.
const LATIN = `<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="100%">
<g id="page1" width="420" height="140" visibility="visible">
<text x="10" y="50" font-size="32">Ground floor plan</text>
<text x="10" y="110" font-size="32" font-family="sans-serif">Sheet 12 &#x56F3;</text>
</g>
</svg>
`;

async function checkJapaneseBrowser(t, dir) {
  const engine = await launchEngine('chromium', { language: 'ja' });
  try {
    const page = await engine.newPage(VIEW);
    try {
      const documentPath = await writeDocument(t, args.exe, dir, 'latin', { text: LATIN });
      if (!documentPath || !await openAt(page, documentPath, 1, { fresh: true })) return;
      const saved = await save(page, 'saveSvg');
      const copy = await copyScreenshot(page, 1);
      const language = await page.evaluate(() => [navigator.language, document.getElementById('svg1').getAttribute('lang')]);
      const file = path.join(dir, 'latin', 'latin-page1.svg');
      fs.writeFileSync(file, saved?.bytes ?? '');
      const text = saved?.bytes.toString('utf8') ?? '';
      const shown = await fileScreenshot(page, file, [420, 140]);
      const { differing } = comparePngs(copy, shown);
      await t.test('a Japanese browser: the copy of a UTF-8 drawing that names no language has none, and neither has its file',
        () => assert.deepEqual([language, /xml:lang|\slang=/.test(text)], [['ja', ''], false]));
      await t.test('a Japanese browser: the page saved looks as its copy does, its text in the same fonts, pixel for pixel', () => {
        if (differing !== 0) {
          keepWork = true;
          fs.writeFileSync(`${file}.copy.png`, copy);
          fs.writeFileSync(`${file}.file.png`, shown);
        }
        assert.equal(differing, 0, `see ${file}.*.png`);
      });
    } finally {
      await page.close();
    }
  } finally {
    await engine.close();
  }
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const engine = await launchEngine(args.browser);
  console.log(`# ${engine.version}`);
  const work = workFolder(null, 'riruride-export-');
  try {
    const page = await engine.newPage(VIEW);
    try {
      for (const drawing of LOOKS) await checkLooks(t, page, drawing, work);
      for (const [index, drawing] of generatedDrawings().entries()) {
        await checkLooks(t, page, { ...drawing, name: `fidelity${index + 1}`, title: drawing.name }, work);
      }
      await checkSmallAndInert(t, page, work);
      await checkPictures(t, page, work);
      await checkOriginals(t, page, work);
      await checkPrintRange(t, page, work);
      await checkPrintInParts(t, page, work);
      await checkOutlineEntries(t, page, work);
    } finally {
      await page.close();
    }
    await checkHostile(t, engine, work);
    await checkFailures(t, engine, work);
  } finally {
    await engine.close();
  }
  if (args.browser === 'chromium') await checkJapaneseBrowser(t, work);
  if (keepWork) console.log(`# the screenshots of the differences are in ${work}`);
  else fs.rmSync(work, { recursive: true, force: true });
});
