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
// Usage: node fidelity_test.mjs --exe PATH --browser chromium|firefox
//                               [--real N] [--only TEXT]
// --real: how many SVG files of this machine to take from each of the folders
// that its packages fill (default 2; 0 for none); --only: just the drawings
// whose name holds TEXT. Prints "SKIP: ..." and exits 0 when the browser or
// puppeteer-core is missing; exits 1 when a check fails.

import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  HERE, check, findExecutable, finish, parseArgs, pause, requireRiruride, runRiruride, skip,
  workFolder,
} from './checks.mjs';
import { generatedDrawings, realDrawings, referenceBytes } from './fidelity_drawings.mjs';
import { comparePixels, decodePng, encodePng } from './png.mjs';

// The engines that puppeteer-core drives. WebKit (driven through WebDriver)
// joins with an object of the same methods as puppeteerEngine's, an entry
// here and a name in the CMake loop that adds fidelity_in_<browser>.
const BROWSERS = {
  chromium: {
    puppeteerName: 'chrome',
    variable: 'RIRURIDE_CHROMIUM',
    executable: '/usr/bin/chromium',
    package: 'chromium',
    // No sandbox (tests run as root in CI) and no /dev/shm (small in
    // containers): neither changes what a page may do or how it is drawn.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
    prefs: undefined,
  },
  firefox: {
    puppeteerName: 'firefox',
    variable: 'RIRURIDE_FIREFOX',
    executable: '/usr/bin/firefox-esr',
    package: 'firefox-esr',
    args: [],
    // Puppeteer's profile relaxes the file-origin policy; people have it strict.
    prefs: { 'security.fileuri.strict_origin_policy': true },
  },
};

const USAGE = 'usage: node fidelity_test.mjs --exe PATH --browser chromium|firefox [--real N] [--only TEXT]';
const COPY_TIME = 15000;
const STEADY_TRIES = 30;

// Returns puppeteer-core; skips when it is not installed.
async function loadPuppeteer() {
  try {
    return (await import('puppeteer-core')).default;
  } catch (error) {
    skip(`puppeteer-core is not installed in ${HERE} (${error.code || error.message}); run "npm ci" there`);
  }
}

// Returns a screenshot once two taken in a row are the same: fonts, pictures
// and copies may still be arriving when the page says it is ready.
async function steadyScreenshot(take) {
  let last = await take();
  for (let i = 0; i < STEADY_TRIES; i += 1) {
    await pause(50);
    const next = await take();
    if (next.equals(last)) return next;
    last = next;
  }
  return last;
}

// Returns the engine: tab(width, height) opens a tab with a view of that
// size whose open(url) goes to the address and waits for its load, whose
// waitFor(fn, arg) waits until fn(arg) is true in the page (false after the
// time), whose screenshot(id) gives the PNG of the element with that id,
// else of the view.
async function puppeteerEngine(kind, executablePath) {
  const puppeteer = await loadPuppeteer();
  const browser = await puppeteer.launch({
    browser: kind.puppeteerName, executablePath, headless: true, args: kind.args,
    extraPrefsFirefox: kind.prefs,
  });
  return {
    version: await browser.version(),
    close: () => browser.close(),
    async tab(width, height) {
      const page = await browser.newPage();
      await page.setViewport({ width, height, deviceScaleFactor: 1 });
      return {
        open: (url) => page.goto(url, { waitUntil: 'load' }),
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        waitFor: (fn, arg) => page.waitForFunction(fn, { timeout: COPY_TIME, polling: 50 }, arg)
          .then(() => true, () => false),
        async screenshot(id) {
          const element = id ? await page.$(`#${id}`) : null;
          if (element) await element.evaluate(showInMiddle);
          await page.evaluate(() => new Promise((resolve) => {
            requestAnimationFrame(() => requestAnimationFrame(resolve));
          }));
          const shot = element ? await element.screenshot() : await page.screenshot();
          return Buffer.from(shot);
        },
        close: () => page.close(),
      };
    },
  };
}

// Scrolls the element to the middle of the view, clear of bars that stay at
// its edges.
function showInMiddle(element) {
  element.scrollIntoView({ block: 'center', inline: 'center' });
}

// Returns the size of element `id` in CSS pixels and its copy's state.
function elementState(id) {
  const element = document.getElementById(id);
  if (element === null) return null;
  const box = element.getBoundingClientRect();
  return { width: box.width, height: box.height, copy: element.getAttribute('data-copy') };
}

// Writes the drawing and its document into `dir`; returns the source's path
// and the document's, or null after a failed check.
function writeDocument(exe, drawing, dir) {
  const folder = path.join(dir, 'drawing');
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, path.basename(drawing.name).endsWith('.svg')
    ? path.basename(drawing.name) : 'drawing.svg');
  fs.writeFileSync(source, drawing.bytes);
  for (const [name, bytes] of Object.entries(drawing.beside || {})) fs.writeFileSync(path.join(folder, name), bytes);
  const document = runRiruride(exe, source, dir, 'standalone', `${drawing.name}: riruride writes the standalone document`);
  return document ? { source, document } : null;
}

// Returns the PNG of the source drawn by the browser itself with page k
// shown, in a window of the page's size.
async function referenceScreenshot(engine, source, k, [width, height]) {
  const copy = source.replace(/\.svg$/, `.page${k}.svg`);
  fs.writeFileSync(copy, referenceBytes(fs.readFileSync(source), k));
  const tab = await engine.tab(width, height);
  try {
    await tab.open(pathToFileURL(copy).href);
    return await steadyScreenshot(() => tab.screenshot(null));
  } finally {
    await tab.close();
  }
}

// Compares the viewer's copy of page k with the reference; on a difference
// keeps both screenshots and their differences in `dir`.
function compare(name, k, shown, reference, dir) {
  const seen = decodePng(shown);
  const wanted = decodePng(reference);
  const save = () => {
    fs.writeFileSync(path.join(dir, `viewer-${k}.png`), shown);
    fs.writeFileSync(path.join(dir, `reference-${k}.png`), reference);
  };
  if (seen.width !== wanted.width || seen.height !== wanted.height) {
    save();
    check(false, `${name}: copy ${k} matches the drawing pixel for pixel`,
      `the copy's screenshot is ${seen.width} x ${seen.height} px, the drawing's ${wanted.width} x ${wanted.height}; see ${dir}`);
    return false;
  }
  const { differing, diff } = comparePixels(wanted, seen);
  if (differing !== 0) {
    save();
    fs.writeFileSync(path.join(dir, `diff-${k}.png`), encodePng(diff));
  }
  check(differing === 0, `${name}: copy ${k} matches the drawing pixel for pixel`,
    `${differing} of ${seen.width * seen.height} pixels differ; see ${dir}`);
  return differing === 0;
}

// Checks every copy of one drawing; returns how many matched.
async function checkDrawing(engine, exe, drawing, dir) {
  const written = writeDocument(exe, drawing, dir);
  if (!written) return 0;
  const widest = Math.max(...drawing.pages.map(([width]) => width));
  const tallest = Math.max(...drawing.pages.map(([, height]) => height));
  const viewer = await engine.tab(Math.max(1200, widest + 600), Math.max(800, tallest + 300));
  let matched = 0;
  try {
    await viewer.open(`${pathToFileURL(written.document).href}#zoom=100`);
    await viewer.waitFor(() => document.body.dataset.viewer);
    const started = await viewer.evaluate(() => document.body.dataset.viewer);
    check(started === 'ready', `${drawing.name}: the viewer says it is ready`, `data-viewer is ${started}`);
    if (started !== 'ready') return 0;
    for (let k = 1; k <= drawing.pages.length; k += 1) {
      const id = `svg${k}`;
      const [width, height] = drawing.pages[k - 1];
      const exists = await viewer.evaluate((element) => {
        const page = document.getElementById(element);
        page?.scrollIntoView({ block: 'center', inline: 'center' });
        return page !== null;
      }, id);
      const painted = exists && await viewer.waitFor(
        (element) => document.getElementById(element).getAttribute('data-copy') === 'shown', id);
      const state = await viewer.evaluate(elementState, id);
      const sized = painted && state.width === width && state.height === height;
      check(sized, `${drawing.name}: ${id} shows its copy at ${width} x ${height} px`,
        `found ${JSON.stringify(state)}`);
      if (!sized) continue;
      const shown = await steadyScreenshot(() => viewer.screenshot(id));
      const reference = await referenceScreenshot(engine, written.source, k, [width, height]);
      if (compare(drawing.name, k, shown, reference, dir)) matched += 1;
    }
  } finally {
    await viewer.close();
  }
  return matched;
}

async function main() {
  const args = parseArgs(process.argv.slice(2), USAGE, ['browser', 'real', 'only']);
  const perRoot = args.real === null ? 2 : Number(args.real);
  if (!Object.hasOwn(BROWSERS, args.browser) || !Number.isInteger(perRoot) || perRoot < 0) {
    console.error(USAGE);
    process.exit(2);
  }
  const kind = BROWSERS[args.browser];
  const executablePath = findExecutable(kind.variable, kind.executable, kind.package);
  requireRiruride(args.exe);
  const engine = await puppeteerEngine(kind, executablePath);
  console.log(`# ${engine.version}`);
  const work = workFolder(null, 'riruride-fidelity-');
  const real = realDrawings(perRoot);
  for (const root of perRoot > 0 ? real.empty : []) console.log(`# no usable SVG file under ${root}`);
  const drawings = [...generatedDrawings(), ...real.drawings]
    .filter((drawing) => args.only === null || drawing.name.includes(args.only));
  let copies = 0;
  let matched = 0;
  try {
    for (const [index, drawing] of drawings.entries()) {
      const dir = path.join(work, `${index + 1}-${path.basename(drawing.name).replace(/[^A-Za-z0-9]+/g, '-')}`);
      fs.mkdirSync(dir, { recursive: true });
      matched += await checkDrawing(engine, args.exe, drawing, dir);
      copies += drawing.pages.length;
    }
  } finally {
    await engine.close();
  }
  console.log(`# ${matched} of ${copies} copies match the drawing`);
  if (matched === copies) fs.rmSync(work, { recursive: true, force: true });
  finish();
}

main().catch((error) => {
  console.error(`fidelity test stopped: ${error.stack || error}`);
  process.exit(1);
});
