#!/usr/bin/env node
// The standalone viewer's speed and memory in headless Chromium and Firefox,
// each opening riruride's documents from file:// with no flags (Firefox with
// its default file-origin policy: security.fileuri.strict_origin_policy
// true). The sources come from bench/make_source.py --pages:
// - many pages (1,000 pages, 0.2 MiB asked): page 1 painted (its element
//   svg1 marked data-copy="shown") within 1 s of the start of the
//   navigation;
// - memory: after scrolling from the first page to the last, one view at a
//   time, each time until every page in the view shows its copy, the
//   proportional set size of the browser's whole process tree (Pss of
//   /proc/PID/smaps_rollup summed over the launched process and all its
//   descendants) at most 100 MiB above the same for a drawing of 10 pages;
//   scrolled back to the first page, at most 50 MiB above what it was there
//   before the scroll;
// - most pages (10,000 pages of paper sizes, 4 MiB asked): page 1 painted
//   within 1 s,
//   and the memory with page 1 shown and then with the last page shown
//   (reached by the End key) at most 100 MiB above the 10-page drawing's;
// - large (20 MiB, 100 pages): page 1 painted in at most 0.5 times what the
//   same browser takes to show the source itself (navigation to the .svg
//   until its load event and two animation frames after it), the two
//   interleaved in one run;
// - printing right after opening (page.pdf) gives one sheet per page of the
//   many-page and of the large drawing, however few copies are live.
// Times are judged on the minimum of the runs, the median is shown beside
// it; the marks are taken inside the page (performance.now(), from the start
// of the navigation). Exit status 0 when every target is met, 1 when not or
// when something fails, 2 on a usage error. With --smoke small sources are
// measured and no target is judged. A browser or puppeteer-core that is
// missing gives a SKIP line with the reason.
//
// usage: node bench/viewer_bench.mjs [RIRURIDE] [--work DIR] [--repeat N]
//                                    [--browser chromium|firefox] [--smoke]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import {
  REPOSITORY, loadPuppeteer, makeSource, median, minimum, show, writeDocument,
} from './common.mjs';

const FIRST_PAGE_TARGET = 1000;   // ms, many pages
const MEMORY_TARGET = 100;        // MiB above the few-page drawing
const BACK_TARGET = 50;           // MiB above the start, scrolled back to page 1
const LARGE_TARGET = 0.5;         // first page / the source shown by the browser
const VIEW = { width: 1000, height: 700, deviceScaleFactor: 1 };
const WAIT = 300000;              // ms that any one step may take before it fails

const SIZES = {
  full: { many: [0.2, 1000], few: [0.002, 10], large: [20, 100], most: [4, 10000] },
  smoke: { many: [0.02, 40], few: [0.002, 4], large: [1, 5], most: [0.1, 400] },
};

const BROWSERS = {
  chromium: {
    puppeteerName: 'chrome',
    variable: 'RIRURIDE_CHROMIUM',
    executable: '/usr/bin/chromium',
    // No sandbox (root in CI) and no /dev/shm (small in containers): neither
    // changes what a page may do.
    options: { args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'] },
  },
  firefox: {
    puppeteerName: 'firefox',
    variable: 'RIRURIDE_FIREFOX',
    executable: '/usr/bin/firefox-esr',
    // puppeteer's profile relaxes the file-origin policy; a user's has it.
    options: { extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true } },
  },
};

const USAGE = 'usage: node bench/viewer_bench.mjs [RIRURIDE] [--work DIR] [--repeat N] [--browser chromium|firefox] [--smoke]';

function parseArgs(argv) {
  const args = {
    riruride: path.join(REPOSITORY, 'build', 'riruride'),
    work: path.join(os.tmpdir(), 'riruride-bench-viewer'),
    repeat: 5,
    browsers: [],
    smoke: false,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    if (argv[i] === '--work' && value) args.work = path.resolve(argv[++i]);
    else if (argv[i] === '--repeat' && Number(value) >= 1) args.repeat = Number(argv[++i]);
    else if (argv[i] === '--browser' && Object.hasOwn(BROWSERS, value)) args.browsers.push(argv[++i]);
    else if (argv[i] === '--smoke') args.smoke = true;
    else if (!argv[i].startsWith('--')) args.riruride = path.resolve(argv[i]);
    else {
      console.error(USAGE);
      process.exit(2);
    }
  }
  if (args.browsers.length === 0) args.browsers = Object.keys(BROWSERS);
  return args;
}

// Runs in every document before its own scripts: records in
// window.benchMarks the moments (performance.now()) that page 1's copy is
// marked shown, that the viewer says ready, two animation frames after the
// load event, and the start of "beforeprint" (its listener comes first).
function recordMarks() {
  const marks = {};
  window.benchMarks = marks;
  const look = () => {
    const first = document.getElementById('svg1');
    if (marks.firstPage === undefined && first && first.getAttribute('data-copy') === 'shown') {
      marks.firstPage = performance.now();
    }
    if (marks.ready === undefined && document.body && document.body.getAttribute('data-viewer') === 'ready') {
      marks.ready = performance.now();
    }
  };
  new MutationObserver(look).observe(document, {
    subtree: true, attributes: true, attributeFilter: ['data-copy', 'data-viewer'],
  });
  window.addEventListener('beforeprint', () => { marks.printStart = performance.now(); });
  window.addEventListener('load', () => {
    requestAnimationFrame(() => requestAnimationFrame(() => { marks.shown = performance.now(); }));
  });
}

async function launch(puppeteer, kind) {
  const browser = await puppeteer.launch({
    browser: kind.puppeteerName,
    executablePath: kind.executablePath,
    headless: true,
    protocolTimeout: WAIT,
    ...kind.options,
  });
  return browser;
}

// Opens `file` in a new tab; returns the tab once window.benchMarks holds
// `mark`, and the marks.
async function openUntil(browser, file, mark) {
  const page = await browser.newPage();
  await page.setViewport(VIEW);
  await page.evaluateOnNewDocument(recordMarks);
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load', timeout: WAIT });
  await page.waitForFunction((name) => window.benchMarks[name] !== undefined,
    { polling: 50, timeout: WAIT }, mark);
  const marks = await page.evaluate(() => ({
    ...window.benchMarks,
    parsed: performance.getEntriesByType('navigation')[0].domContentLoadedEventStart,
    failure: document.body && document.body.getAttribute('data-viewer') === 'failed' ?
      document.getElementById('viewer-message').textContent : null,
  }));
  return { page, marks };
}

// Returns the marks of one opening of `file` until `mark`.
async function measureOpening(browser, file, mark) {
  const { page, marks } = await openUntil(browser, file, mark);
  await page.close();
  return marks;
}

// Returns {mib, processes}: the proportional set size of process `root` and
// all its descendants.
function processTreePss(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;   // ended meanwhile
    }
    const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
  }
  let kib = 0;
  let processes = 0;
  for (const pending = [root]; pending.length !== 0;) {
    const pid = pending.pop();
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kib += Number(/^Pss:\s+([0-9]+) kB/m.exec(rollup)[1]);
      processes += 1;
    } catch {
      // ended meanwhile
    }
    pending.push(...(children.get(pid) || []));
  }
  return { mib: kib / 1024, processes };
}

// Scrolls one view in `direction` (1 down, -1 up) and waits until every
// page in the view shows its copy; returns whether the view has reached the
// end.
function step(direction) {
  const before = window.scrollY;
  window.scrollBy(0, direction * window.innerHeight);
  const inView = () => [...document.querySelectorAll('#viewer .page[data-page]')].filter((box) => {
    const rect = box.getBoundingClientRect();
    return rect.height > 0 && rect.bottom > 0 && rect.top < window.innerHeight;
  });
  return new Promise((resolve) => {
    const look = () => {
      const waiting = inView().filter((box) => {
        const host = document.getElementById(`svg${box.getAttribute('data-page')}`);
        return !['shown', 'failed'].includes(host.getAttribute('data-copy'));
      });
      if (waiting.length === 0) resolve(window.scrollY === before);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// Waits for whatever the last step started (released copies, collected
// garbage) to settle.
const settle = () => new Promise((resolve) => { setTimeout(resolve, 2000); });

// Opens `file` in a browser of its own, scrolls from the first page to the
// last and back, and returns the process tree's memory at the start, at the
// end, the largest seen on the way down, back at the start, the number of
// live copies at the end, the time the scroll down took, and in Chromium
// the memory at the end once all garbage is collected.
async function memoryAfterScroll(puppeteer, kind, file) {
  const browser = await launch(puppeteer, kind);
  try {
    const { page } = await openUntil(browser, file, 'firstPage');
    const root = browser.process().pid;
    await settle();
    const begin = processTreePss(root);
    let peak = begin;
    const start = Date.now();
    for (let count = 1; !(await page.evaluate(step, 1)); count += 1) {
      if (count % 25 === 0) {
        const now = processTreePss(root);
        if (now.mib > peak.mib) peak = now;
      }
    }
    const scrolled = Date.now() - start;
    await settle();
    const live = await page.evaluate(() => document.querySelectorAll('[data-copy="shown"]').length);
    const end = processTreePss(root);
    // What of it is garbage: Chromium collects everything when asked
    // through its DevTools protocol; Firefox's automation cannot ask.
    let collected = null;
    if (kind.puppeteerName === 'chrome') {
      await (await page.createCDPSession()).send('HeapProfiler.collectGarbage');
      await settle();
      collected = processTreePss(root);
    }
    while (!(await page.evaluate(step, -1)));
    await settle();
    const back = processTreePss(root);
    return { begin, end, peak: end.mib > peak.mib ? end : peak, back, collected, live, scrolled };
  } finally {
    await browser.close();
  }
}

// Opens `file` (of `pages` pages) in a browser of its own and returns the
// process tree's memory with page 1 painted and then with the last page
// painted, reached by the End key.
async function memoryAtEnds(puppeteer, kind, file, pages) {
  const browser = await launch(puppeteer, kind);
  try {
    const { page } = await openUntil(browser, file, 'firstPage');
    const root = browser.process().pid;
    await settle();
    const first = processTreePss(root);
    await page.keyboard.press('End');
    await page.waitForFunction((k) => document.getElementById(`svg${k}`)?.getAttribute('data-copy') === 'shown',
      { polling: 50, timeout: WAIT }, pages);
    await settle();
    return { first, last: processTreePss(root) };
  } finally {
    await browser.close();
  }
}

// Returns the number of pages of the PDF bytes.
function pdfPages(bytes, folder) {
  const file = path.join(folder, 'printed.pdf');
  fs.writeFileSync(file, bytes);
  const info = spawnSync('pdfinfo', [file], { encoding: 'utf8' });
  fs.rmSync(file);
  const counted = /^Pages:\s+([0-9]+)/m.exec(info.stdout || '');
  if (counted) return Number(counted[1]);
  return (Buffer.from(bytes).toString('latin1').match(/\/Type\s*\/Page(?![s\w])/g) || []).length;
}

// Opens `file`, prints it as soon as page 1 is painted and returns the sheet
// count, the live copies before printing, the time the viewer's
// "beforeprint" work took and the time page.pdf took.
async function printRightAway(browser, file, folder) {
  const { page } = await openUntil(browser, file, 'firstPage');
  const live = await page.evaluate(() => {
    // Added after the viewer's listener, it runs after it; recordMarks's
    // runs before.
    window.addEventListener('beforeprint', () => { window.benchMarks.printEnd = performance.now(); });
    return document.querySelectorAll('[data-copy="shown"]').length;
  });
  const begun = Date.now();
  const bytes = await page.pdf({ preferCSSPageSize: true, timeout: WAIT });
  const printing = Date.now() - begun;
  const marks = await page.evaluate(() => window.benchMarks);
  await page.close();
  return {
    sheets: pdfPages(bytes, folder),
    live,
    prepared: marks.printEnd - marks.printStart,
    printing,
    mib: bytes.length / 1048576,
  };
}

// Measures one browser on the documents; returns whether its targets are
// met (always true for --smoke).
async function measureBrowser(puppeteer, name, documents, args) {
  const kind = { ...BROWSERS[name] };
  kind.executablePath = process.env[kind.variable] || kind.executable;
  if (!fs.existsSync(kind.executablePath)) {
    console.log(`SKIP ${name}: no browser at ${kind.executablePath}; install it or set ${kind.variable}`);
    return true;
  }
  const judge = (met) => (args.smoke ? 'not judged' : met ? 'met' : 'NOT met');
  let ok = true;
  const browser = await launch(puppeteer, kind);
  try {
    console.log(`# ${name}: ${await browser.version()}`);
    const { many, large, most } = documents;
    for (const drawing of [many, most]) {
      // Once before the timed runs.
      await measureOpening(browser, drawing.document, 'firstPage');
      const opened = [];
      for (let i = 0; i < args.repeat; i += 1) opened.push(await measureOpening(browser, drawing.document, 'firstPage'));
      const firstPage = opened.map((marks) => marks.firstPage);
      const met = minimum(firstPage) <= FIRST_PAGE_TARGET;
      ok = ok && met;
      console.log(`${name}, ${drawing.label}: page 1 painted after ${show(firstPage)} ` +
        `(HTML parsed ${show(opened.map((marks) => marks.parsed))}; viewer ready ${show(opened.map((marks) => marks.ready))}); ` +
        `target at most ${FIRST_PAGE_TARGET} ms: ${judge(met)}`);
    }

    await measureOpening(browser, large.document, 'firstPage');
    await measureOpening(browser, large.source, 'shown');
    const viewer = [];
    const source = [];
    for (let i = 0; i < args.repeat; i += 1) {
      viewer.push(await measureOpening(browser, large.document, 'firstPage'));
      source.push((await measureOpening(browser, large.source, 'shown')).shown);
    }
    const painted = viewer.map((marks) => marks.firstPage);
    const ratio = minimum(painted) / minimum(source);
    ok = ok && ratio <= LARGE_TARGET;
    console.log(`${name}, ${large.label}: page 1 painted after ${show(painted)} ` +
      `(HTML parsed ${show(viewer.map((marks) => marks.parsed))}; viewer ready ${show(viewer.map((marks) => marks.ready))}); ` +
      `the source itself shown after ${show(source)}; ratio ${ratio.toFixed(2)} ` +
      `(median ${(median(painted) / median(source)).toFixed(2)}), target at most ${LARGE_TARGET}: ${judge(ratio <= LARGE_TARGET)}`);

    for (const drawing of [many, large]) {
      const printed = await printRightAway(browser, drawing.document, args.work);
      const every = printed.sheets === drawing.pages;
      ok = ok && every;
      console.log(`${name}, ${drawing.label}, printed right after page 1 was painted with ${printed.live} copies live: ` +
        `${printed.sheets} sheets (${printed.mib.toFixed(1)} MiB of PDF), every page's: ${judge(every)}; ` +
        `"beforeprint" took ${printed.prepared.toFixed(0)} ms, page.pdf ${(printed.printing / 1000).toFixed(1)} s`);
    }
  } finally {
    await browser.close();
  }

  const few = await memoryAfterScroll(puppeteer, kind, documents.few.document);
  const lots = await memoryAfterScroll(puppeteer, kind, documents.many.document);
  const above = lots.end.mib - few.end.mib;
  const back = lots.back.mib - lots.begin.mib;
  ok = ok && above <= MEMORY_TARGET && back <= BACK_TARGET;
  const tree = (memory) => `${memory.mib.toFixed(0)} MiB in ${memory.processes} processes`;
  for (const [drawing, memory] of [[documents.few, few], [documents.many, lots]]) {
    console.log(`${name}, ${drawing.label}, scrolled to the end in ${(memory.scrolled / 1000).toFixed(1)} s: ` +
      `${tree(memory.end)} with ${memory.live} copies live (at the start ${tree(memory.begin)}; largest on the way ${tree(memory.peak)}` +
      `${memory.collected ? `; ${tree(memory.collected)} after a forced garbage collection` : ''}; back at the start ${tree(memory.back)})`);
  }
  console.log(`${name}: ${above.toFixed(0)} MiB more for ${documents.many.pages} pages than for ${documents.few.pages}; ` +
    `target at most ${MEMORY_TARGET} MiB: ${judge(above <= MEMORY_TARGET)}`);
  console.log(`${name}: scrolled back to page 1 of ${documents.many.pages}, ${back.toFixed(0)} MiB more than before the scroll; ` +
    `target at most ${BACK_TARGET} MiB: ${judge(back <= BACK_TARGET)}`);

  const most = documents.most;
  const ends = await memoryAtEnds(puppeteer, kind, most.document, most.pages);
  const mostAbove = Math.max(ends.first.mib, ends.last.mib) - few.begin.mib;
  ok = ok && mostAbove <= MEMORY_TARGET;
  console.log(`${name}, ${most.label}: ${tree(ends.first)} with page 1 shown, ${tree(ends.last)} with the last page shown; ` +
    `${mostAbove.toFixed(0)} MiB more than for ${documents.few.pages} pages, target at most ${MEMORY_TARGET} MiB: ` +
    `${judge(mostAbove <= MEMORY_TARGET)}`);
  return args.smoke || ok;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.work, { recursive: true });
  const documents = {};
  for (const [role, [mib, pages]] of Object.entries(SIZES[args.smoke ? 'smoke' : 'full'])) {
    const source = makeSource(args.work, mib, pages);
    const document = writeDocument(args.riruride, source, path.join(args.work, `${role}-${pages}p`));
    const size = fs.statSync(source).size;
    const label = `${pages} pages (${size < 1048576 ? `${(size / 1024).toFixed(0)} KiB` : `${(size / 1048576).toFixed(1)} MiB`})`;
    documents[role] = { source, document, pages, label };
  }
  const { puppeteer, why } = await loadPuppeteer();
  if (why) {
    console.log(`SKIP viewer_bench: ${why}`);
    process.exit(0);
  }
  let ok = true;
  for (const name of args.browsers) ok = (await measureBrowser(puppeteer, name, documents, args)) && ok;
  if (args.smoke) console.log('smoke run: no target judged');
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(`viewer bench stopped: ${error.stack || error}`);
  process.exit(1);
});
