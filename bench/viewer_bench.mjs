#!/usr/bin/env node
// The standalone viewer's speed and memory in headless Chromium and Firefox,
// measured beside an anchor in the same run: pdf.js's own viewer component
// on the same pages (bench/anchor.mjs). The sources come from
// bench/make_source.py --pages; riruride writes their documents, and the
// anchor's PDF of each is that document printed to PDF in Chromium, one
// sheet per page. The anchor's page and riruride's documents are served
// from a static HTTP server on 127.0.0.1 (module scripts and workers do not
// load from file:// in Chromium; riruride's document is served beside it so
// that both load the same way); riruride's first page is also timed opened
// from file://, as a user opens it, with no flags (Firefox with its default
// file-origin policy: security.fileuri.strict_origin_policy true).
//
// Targets:
// - many pages (1,000 pages, 0.2 MiB asked) and most pages (10,000 pages
//   of paper sizes, 4 MiB asked): page 1 painted (its element svg1 marked
//   data-copy="shown") within 1 s of the start of the navigation from
//   file://; served, riruride's and pdf.js's page 1 (rendered by its page
//   view) are shown beside it, interleaved in each round;
// - memory, riruride and pdf.js measured in turn in each of several rounds,
//   each in a browser of its own, as the proportional set size of the
//   browser's whole process tree (Pss of /proc/PID/smaps_rollup summed over
//   the launched process and all its descendants): after scrolling from the
//   first page to the last, one view at a time, each time until every page
//   in the view is drawn (riruride's copy marked data-copy="shown", pdf.js's
//   page view finished rendering), the growth over the same for a drawing of
//   10 pages at most 100 MiB and at most pdf.js's; scrolled back to the
//   first page, the growth over what it was there before the scroll at most
//   50 MiB and at most pdf.js's; for 10,000 pages, with page 1 and then the
//   last page shown (the End key; pdf.js's viewer set to its last page), at
//   most 100 MiB above the 10-page drawing at its start, pdf.js's shown
//   beside it. Judged on the median of the rounds, the minimum shown beside
//   it. At the last page the tree is measured again after the browser has
//   collected its garbage (Chromium: the renderer's, asked through the
//   DevTools protocol; Firefox: garbage and cycles in every process, asked
//   in its parent process), and the browser's own accounts are shown at the
//   start, at the last page and after the collection: Chromium's
//   memory-infra dumps (private footprint, allocators), Firefox's
//   about:memory reports (explicit, its first parts);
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
// missing gives a SKIP line with the reason; pdfjs-dist missing gives
// "SKIP pdf.js: ..." and the rest is measured without the anchor.
//
// usage: node bench/viewer_bench.mjs [RIRURIDE] [--work DIR] [--repeat N] [--rounds N]
//                                    [--browser chromium|firefox] [--smoke]

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  anchorPdf, anchorUrl, anchorVersion, fileUrl, serveForBench,
} from './anchor.mjs';
import {
  WAIT, browserKind, launch, parseBenchArgs, processTreePss, sheetCount, tree,
} from './browsers.mjs';
import {
  loadPuppeteer, makeSource, median, minimum, show, writeDocument,
} from './common.mjs';

const FIRST_PAGE_TARGET = 1000;   // ms, many pages
const MEMORY_TARGET = 100;        // MiB above the few-page drawing
const BACK_TARGET = 50;           // MiB above the start, scrolled back to page 1
const LARGE_TARGET = 0.5;         // first page / the source shown by the browser
const VIEW = { width: 1000, height: 700, deviceScaleFactor: 1 };

const SIZES = {
  full: { many: [0.2, 1000], few: [0.002, 10], large: [20, 100], most: [4, 10000] },
  smoke: { many: [0.02, 40], few: [0.002, 4], large: [1, 5], most: [0.1, 400] },
};

const USAGE = 'usage: node bench/viewer_bench.mjs [RIRURIDE] [--work DIR] [--repeat N] [--rounds N] ' +
  '[--browser chromium|firefox] [--smoke]';

function parseArgs(argv) {
  const args = parseBenchArgs(argv, USAGE, {
    work: path.join(os.tmpdir(), 'riruride-bench-viewer'), repeat: null, rounds: null,
  });
  args.repeat ??= args.smoke ? 1 : 9;
  args.rounds ??= args.smoke ? 1 : 3;
  return args;
}

// Runs in every document before its own scripts: records in
// window.benchMarks the moments (performance.now()) that page 1's copy is
// marked shown, that the viewer says ready, two animation frames after the
// load event, and the start of "beforeprint" (its listener comes first).
// The anchor's page adds its own marks to the same object.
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

// Opens `url` in a new tab; returns the tab once window.benchMarks holds
// `mark`, and the marks.
async function openUntil(browser, url, mark) {
  const page = await browser.newPage();
  await page.setViewport(VIEW);
  await page.evaluateOnNewDocument(recordMarks);
  await page.goto(url, { waitUntil: 'load', timeout: WAIT });
  await page.waitForFunction((name) => window.benchMarks[name] !== undefined,
    { polling: 50, timeout: WAIT }, mark);
  const marks = await page.evaluate(() => ({
    ...window.benchMarks,
    parsed: performance.getEntriesByType('navigation')[0].domContentLoadedEventStart,
  }));
  return { page, marks };
}

// Returns the marks of one opening of `url` until `mark`.
async function measureOpening(browser, url, mark) {
  const { page, marks } = await openUntil(browser, url, mark);
  await page.close();
  return marks;
}

// Runs in the page of riruride's document or, with `anchor`, of pdf.js's:
// scrolls one view in `direction` (1 down, -1 up) and waits until every
// page in the view is drawn; returns whether the view has reached the end.
function step({ direction, anchor }) {
  const scroller = anchor ? document.getElementById('viewerContainer') : document.scrollingElement;
  const before = scroller.scrollTop;
  scroller.scrollBy(0, direction * (anchor ? scroller.clientHeight : window.innerHeight));
  const drawn = anchor ?
    (box) => window.anchorDrawn(Number(box.getAttribute('data-page-number'))) :
    (box) => ['shown', 'failed'].includes(
      document.getElementById(`svg${box.getAttribute('data-page')}`).getAttribute('data-copy'));
  const inView = () => [...document.querySelectorAll(anchor ? '#viewer .page[data-page-number]' : '#viewer .page[data-page]')]
    .filter((box) => {
      const rect = box.getBoundingClientRect();
      return rect.height > 0 && rect.bottom > 0 && rect.top < window.innerHeight;
    });
  return new Promise((resolve) => {
    const look = () => {
      if (inView().every(drawn)) resolve(scroller.scrollTop === before);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// Runs in the page: the pages drawn now (riruride's live copies, pdf.js's
// page views with a canvas).
const drawnNow = (anchor) => document.querySelectorAll(anchor ? '#viewer .page canvas' : '[data-copy="shown"]').length;

// Waits for whatever the last step started (released copies, collected
// garbage) to settle: 2 s, in a smoke run 0.5 s.
let settleTime = 2000;
const settle = () => new Promise((resolve) => { setTimeout(resolve, settleTime); });

// Returns Chromium's own account of its memory, from a memory-infra dump of
// every process taken through the DevTools `session`: {total} (MiB, the
// private footprint summed over the processes) and {parts} (MiB by
// top-level allocator, summed over the processes). Asks for no collection
// first.
async function chromiumAccounts(session) {
  const events = [];
  const collect = ({ value }) => events.push(...value);
  session.on('Tracing.dataCollected', collect);
  const complete = new Promise((resolve) => { session.once('Tracing.tracingComplete', resolve); });
  await session.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: {
      includedCategories: ['disabled-by-default-memory-infra'],
      excludedCategories: ['*'],
      memoryDumpConfig: { triggers: [] },
    },
  });
  await session.send('Tracing.requestMemoryDump', { deterministic: false, levelOfDetail: 'detailed' });
  await session.send('Tracing.end');
  await complete;
  session.off('Tracing.dataCollected', collect);
  const mib = (hex) => parseInt(hex, 16) / 1048576;
  let total = 0;
  const parts = {};
  for (const dumps of events.filter((event) => event.ph === 'v').map((event) => event.args?.dumps ?? {})) {
    total += mib(dumps.process_totals?.private_footprint_bytes ?? '0');
    for (const [name, entry] of Object.entries(dumps.allocators ?? {})) {
      if (!name.includes('/') && entry.attrs?.size) parts[name] = (parts[name] ?? 0) + mib(entry.attrs.size.value);
    }
  }
  return { total, parts };
}

// Runs in Firefox's parent process (privileged): about:memory's reports of
// every process; resolves to the JSON of {total} (bytes, "explicit" summed
// over the processes, heap-unclassified included as about:memory counts it)
// and {parts} (bytes by the first part of the path under explicit/).
async function firefoxReports() {
  /* global Cc, Ci */
  const manager = Cc['@mozilla.org/memory-reporter-manager;1'].getService(Ci.nsIMemoryReporterManager);
  const parts = {};
  const heapAllocated = new Map();
  const heapReported = new Map();
  const add = (map, key, amount) => map.set(key, (map.get(key) ?? 0) + amount);
  await new Promise((done) => {
    manager.getReports((process, path, kind, units, amount) => {
      if (units !== Ci.nsIMemoryReporter.UNITS_BYTES) return;
      if (path === 'heap-allocated') heapAllocated.set(process, amount);
      if (!path.startsWith('explicit/')) return;
      const part = path.split('/')[1];
      parts[part] = (parts[part] ?? 0) + amount;
      if (kind === Ci.nsIMemoryReporter.KIND_HEAP) add(heapReported, process, amount);
    }, null, done, null, false);
  });
  parts['heap-unclassified'] = 0;
  for (const [process, amount] of heapAllocated) parts['heap-unclassified'] += amount - (heapReported.get(process) ?? 0);
  return JSON.stringify({ total: Object.values(parts).reduce((sum, amount) => sum + amount, 0), parts });
}

// Runs in Firefox's parent process: a garbage and a cycle collection in
// every process, as about:memory's GC and CC buttons ask for them.
function firefoxCollect() {
  /* global Cu, Services */
  Services.obs.notifyObservers(null, 'child-gc-request');
  Cu.forceGC();
  Services.obs.notifyObservers(null, 'child-cc-request');
  Cu.forceCC();
}

// Returns the result of `fn` run in Firefox's parent process, through the
// remote protocol of `browser` (started with -remote-allow-system-access).
async function inFirefoxParent(browser, fn) {
  const { result } = await browser.connection.send('browsingContext.getTree', { 'moz:scope': 'chrome' });
  const evaluated = await browser.connection.send('script.evaluate', {
    target: { context: result.contexts[0].context }, expression: `(${fn})()`, awaitPromise: true,
  });
  if (evaluated.result.type !== 'success') throw new Error(JSON.stringify(evaluated.result.exceptionDetails));
  return evaluated.result.result.value;
}

// Returns what `read` resolves to, or {error} with its message: a browser
// that keeps its accounts from the benchmark is measured all the same.
async function orError(read) {
  try {
    return await read();
  } catch (error) {
    return { error: error.message.split('\n')[0] };
  }
}

// The browser's own accounts of its memory, and a collection of all its
// garbage, for `kind`: Chromium's memory-infra dumps and a collection asked
// through the DevTools protocol of the page's renderer; Firefox's
// about:memory reports and a collection in every process. Either gives
// {error} when the browser refuses.
async function browserHooks(kind, browser, page) {
  if (kind.puppeteerName === 'chrome') {
    const session = await page.createCDPSession();
    return {
      totalName: 'private footprint',
      accounts: () => orError(() => chromiumAccounts(session)),
      collect: () => orError(() => session.send('HeapProfiler.collectGarbage')),
    };
  }
  const mib = ({ total, parts }) => ({
    total: total / 1048576,
    parts: Object.fromEntries(Object.entries(parts).map(([name, bytes]) => [name, bytes / 1048576])),
  });
  return {
    totalName: 'explicit',
    accounts: () => orError(async () => mib(JSON.parse(await inFirefoxParent(browser, firefoxReports)))),
    collect: () => orError(() => inFirefoxParent(browser, firefoxCollect)),
  };
}

// Returns `value` in whole MiB with its sign.
const signed = (value) => `${value >= 0 ? '+' : ''}${value.toFixed(0)}`;

// Returns a line of the browser's accounts at the start, the end and after
// the forced collection: the totals, and the parts that grew by 2 MiB or
// more from the start to the end, the most first, each with its growth from
// the start to the end and to after the collection.
function describeAccounts({ totalName, begin, end, collected }) {
  const failed = [begin, end, collected].find((at) => at.error);
  if (failed) return `not available: ${failed.error}`;
  const grown = Object.keys(end.parts)
    .map((name) => [name, ...[end, collected].map((at) => (at.parts[name] ?? 0) - (begin.parts[name] ?? 0))])
    .filter(([, growth]) => growth >= 2)
    .sort((a, b) => b[1] - a[1])
    .map(([name, growth, after]) => `${name} ${signed(growth)} (${signed(after)})`);
  return `${totalName} ${begin.total.toFixed(0)} MiB at the start, ${end.total.toFixed(0)} at the end, ` +
    `${collected.total.toFixed(0)} after the collection; grown at the end (after the collection), MiB: ` +
    `${grown.join(', ') || 'nothing by 2 MiB'}`;
}

// Opens `viewer` (riruride's document or the anchor's page) in a browser of
// its own, scrolls from the first page to the last and back, and returns
// the process tree's memory at the start, at the end, the largest seen on
// the way down, back at the start, the pages drawn at the end, the time the
// scroll down took, the memory at the end once the browser has collected
// its garbage, and the browser's own accounts at the start, the end and
// after the collection.
async function memoryAfterScroll(puppeteer, kind, viewer) {
  const browser = await launch(puppeteer, kind);
  try {
    const { page } = await openUntil(browser, viewer.url, 'firstPage');
    const anchor = viewer.anchor;
    const root = browser.process().pid;
    const hooks = await browserHooks(kind, browser, page);
    // The accounts come first: what reading them keeps, if anything, is
    // then in every measurement alike.
    const accounts = { totalName: hooks.totalName, begin: await hooks.accounts() };
    await settle();
    const begin = processTreePss(root);
    let peak = begin;
    const start = Date.now();
    for (let count = 1; !(await page.evaluate(step, { direction: 1, anchor })); count += 1) {
      if (count % 25 === 0) {
        const now = processTreePss(root);
        if (now.mib > peak.mib) peak = now;
      }
    }
    const scrolled = Date.now() - start;
    await settle();
    const live = await page.evaluate(drawnNow, anchor);
    const end = processTreePss(root);
    // What of it is garbage the page cannot release itself.
    accounts.end = await hooks.accounts();
    await hooks.collect();
    await settle();
    const collected = processTreePss(root);
    accounts.collected = await hooks.accounts();
    while (!(await page.evaluate(step, { direction: -1, anchor })));
    await settle();
    const back = processTreePss(root);
    return { begin, end, peak: end.mib > peak.mib ? end : peak, back, collected, live, scrolled, accounts };
  } finally {
    await browser.close();
  }
}

// Opens `viewer` (of `pages` pages) in a browser of its own and returns the
// process tree's memory with page 1 painted and then with the last page
// painted, reached by the End key (pdf.js's viewer: set to its last page).
async function memoryAtEnds(puppeteer, kind, viewer, pages) {
  const browser = await launch(puppeteer, kind);
  try {
    const { page } = await openUntil(browser, viewer.url, 'firstPage');
    const root = browser.process().pid;
    await settle();
    const first = processTreePss(root);
    if (viewer.anchor) await page.evaluate((k) => window.anchorGoTo(k), pages);
    else await page.keyboard.press('End');
    await page.waitForFunction((k, anchor) => (anchor ? window.anchorDrawn(k) :
      document.getElementById(`svg${k}`)?.getAttribute('data-copy') === 'shown'),
    { polling: 50, timeout: WAIT }, pages, viewer.anchor);
    await settle();
    return { first, last: processTreePss(root) };
  } finally {
    await browser.close();
  }
}

// Opens `file`, prints it as soon as page 1 is painted and returns the sheet
// count, the live copies before printing, the time the viewer's
// "beforeprint" work took and the time page.pdf took.
async function printRightAway(browser, file, folder) {
  const { page } = await openUntil(browser, pathToFileURL(file).href, 'firstPage');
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
  const printed = path.join(folder, 'printed.pdf');
  fs.writeFileSync(printed, bytes);
  const sheets = sheetCount(printed);
  fs.rmSync(printed);
  return { sheets, live, prepared: marks.printEnd - marks.printStart, printing, mib: bytes.length / 1048576 };
}

// The viewers of `drawing` measured side by side: riruride's document from
// file:// and served, and the anchor's page on its PDF when there is one.
function viewersOf(drawing, server, work) {
  const viewers = [
    { name: 'riruride from file://', url: pathToFileURL(drawing.document).href, anchor: false },
    { name: 'riruride served', url: fileUrl(server, work, drawing.document), anchor: false },
  ];
  if (drawing.pdf) viewers.push({ name: 'pdf.js served', url: anchorUrl(server, work, drawing.pdf), anchor: true });
  return viewers;
}

// Times page 1 of the many- and most-page drawings, every viewer of each in
// every round; returns whether riruride's from file:// meets its target.
async function measureFirstPages(browser, name, documents, context) {
  let ok = true;
  for (const drawing of [documents.many, documents.most]) {
    const viewers = viewersOf(drawing, context.server, context.args.work);
    for (const viewer of viewers) await measureOpening(browser, viewer.url, 'firstPage');   // once untimed
    const opened = viewers.map(() => []);
    for (let i = 0; i < context.args.repeat; i += 1) {
      for (const [v, viewer] of viewers.entries()) opened[v].push(await measureOpening(browser, viewer.url, 'firstPage'));
    }
    const firstPage = opened[0].map((marks) => marks.firstPage);
    const met = minimum(firstPage) <= FIRST_PAGE_TARGET;
    ok = ok && met;
    const shown = viewers.map((viewer, v) => `${viewer.name} ${show(opened[v].map((marks) => marks.firstPage))} ` +
      `(HTML parsed ${show(opened[v].map((marks) => marks.parsed))}; ready ${show(opened[v].map((marks) => marks.ready))})`);
    console.log(`${name}, ${drawing.label}: page 1 drawn after: ${shown.join('; ')}; ` +
      `target from file:// at most ${FIRST_PAGE_TARGET} ms: ${context.judge(met)}`);
  }
  return ok;
}

// Times page 1 of the large drawing against the source shown by the
// browser, and prints the many-page and the large drawing right after
// opening; returns whether their targets are met.
async function measureLargeAndPrinting(browser, name, documents, context) {
  const { large, many } = documents;
  const viewerUrl = pathToFileURL(large.document).href;
  const sourceUrl = pathToFileURL(large.source).href;
  await measureOpening(browser, viewerUrl, 'firstPage');
  await measureOpening(browser, sourceUrl, 'shown');
  const viewer = [];
  const source = [];
  for (let i = 0; i < context.args.repeat; i += 1) {
    viewer.push(await measureOpening(browser, viewerUrl, 'firstPage'));
    source.push((await measureOpening(browser, sourceUrl, 'shown')).shown);
  }
  const painted = viewer.map((marks) => marks.firstPage);
  const ratio = minimum(painted) / minimum(source);
  let ok = ratio <= LARGE_TARGET;
  console.log(`${name}, ${large.label}: page 1 painted after ${show(painted)} ` +
    `(HTML parsed ${show(viewer.map((marks) => marks.parsed))}; viewer ready ${show(viewer.map((marks) => marks.ready))}); ` +
    `the source itself shown after ${show(source)}; ratio ${ratio.toFixed(2)} ` +
    `(median ${(median(painted) / median(source)).toFixed(2)}), target at most ${LARGE_TARGET}: ${context.judge(ok)}`);

  for (const drawing of [many, large]) {
    const printed = await printRightAway(browser, drawing.document, context.args.work);
    const every = printed.sheets === drawing.pages;
    ok = ok && every;
    console.log(`${name}, ${drawing.label}, printed right after page 1 was painted with ${printed.live} copies live: ` +
      `${printed.sheets} sheets (${printed.mib.toFixed(1)} MiB of PDF), every page's: ${context.judge(every)}; ` +
      `"beforeprint" took ${printed.prepared.toFixed(0)} ms, page.pdf ${(printed.printing / 1000).toFixed(1)} s`);
  }
  return ok;
}

// Returns `values` as "min X MiB, median Y MiB" with signs.
const showGrowth = (values) => `min ${signed(minimum(values))} MiB, median ${signed(median(values))} MiB`;

// Measures the memory of riruride's served document and of the anchor in
// turn, round by round (who goes first alternates), each in a browser of its
// own; prints each run and the rounds' minimum and median, and returns
// whether riruride's targets are met.
async function measureMemory(puppeteer, kind, documents, context) {
  const { few, many, most } = documents;
  const sides = [{ name: 'riruride', anchor: false }];
  if (many.pdf) sides.push({ name: 'pdf.js', anchor: true });
  const urlOf = (side, drawing) => (side.anchor ? anchorUrl(context.server, context.args.work, drawing.pdf) :
    fileUrl(context.server, context.args.work, drawing.document));
  const results = new Map(sides.map((side) => [side.name, []]));
  for (let round = 0; round < context.args.rounds; round += 1) {
    const order = round % 2 === 0 ? sides : [...sides].reverse();
    for (const side of order) {
      const viewer = (drawing) => ({ url: urlOf(side, drawing), anchor: side.anchor });
      const ran = {
        few: await memoryAfterScroll(puppeteer, kind, viewer(few)),
        many: await memoryAfterScroll(puppeteer, kind, viewer(many)),
        most: await memoryAtEnds(puppeteer, kind, viewer(most), most.pages),
      };
      results.get(side.name).push(ran);
      const drawnName = side.anchor ? 'pages with a canvas' : 'copies live';
      for (const [drawing, memory] of [[few, ran.few], [many, ran.many]]) {
        console.log(`${kind.name}, round ${round + 1}, ${side.name}, ${drawing.label}, scrolled to the end in ` +
          `${(memory.scrolled / 1000).toFixed(1)} s: ${tree(memory.end)} with ${memory.live} ${drawnName} ` +
          `(at the start ${tree(memory.begin)}; largest on the way ${tree(memory.peak)}` +
          `; ${tree(memory.collected)} after a forced garbage collection; ` +
          `back at the start ${tree(memory.back)})`);
      }
      console.log(`${kind.name}, round ${round + 1}, ${side.name}, ${many.label}, the browser's own accounts ` +
        `(all processes): ${describeAccounts(ran.many.accounts)}`);
      console.log(`${kind.name}, round ${round + 1}, ${side.name}, ${most.label}: ${tree(ran.most.first)} with page 1 shown, ` +
        `${tree(ran.most.last)} with the last page shown`);
    }
  }

  const growth = (runs) => ({
    above: runs.map((ran) => ran.many.end.mib - ran.few.end.mib),
    collected: runs.map((ran) => ran.many.collected.mib - ran.few.end.mib),
    back: runs.map((ran) => ran.many.back.mib - ran.many.begin.mib),
    most: runs.map((ran) => Math.max(ran.most.first.mib, ran.most.last.mib) - ran.few.begin.mib),
  });
  const ours = growth(results.get('riruride'));
  const anchor = sides.length > 1 ? growth(results.get('pdf.js')) : null;
  const rounds = `${context.args.rounds} round${context.args.rounds > 1 ? 's' : ''}`;
  const beside = (key) => (anchor ? `; pdf.js ${showGrowth(anchor[key])}` : '');
  const judged = (key, target) => {
    const ourMedian = median(ours[key]);
    return ourMedian <= target && (!anchor || ourMedian <= median(anchor[key]));
  };
  const targetText = (target) => `target at most ${anchor ? 'pdf.js\'s and at most ' : ''}${target} MiB (medians)`;

  const aboveMet = judged('above', MEMORY_TARGET);
  const collectedText = `; after a forced collection riruride ${showGrowth(ours.collected)}` +
    `${anchor ? `, pdf.js ${showGrowth(anchor.collected)}` : ''}`;
  console.log(`${kind.name}, ${rounds}: at the last page of ${many.pages} pages above ${few.pages} pages, ` +
    `riruride ${showGrowth(ours.above)}${beside('above')}${collectedText}; ` +
    `${targetText(MEMORY_TARGET)}: ${context.judge(aboveMet)}`);
  const backMet = judged('back', BACK_TARGET);
  console.log(`${kind.name}, ${rounds}: scrolled back to page 1 of ${many.pages} pages, above page 1 before the scroll, ` +
    `riruride ${showGrowth(ours.back)}${beside('back')}; ${targetText(BACK_TARGET)}: ${context.judge(backMet)}`);
  const mostMet = median(ours.most) <= MEMORY_TARGET;
  console.log(`${kind.name}, ${rounds}: ${most.pages} pages, the larger of page 1 and the last page shown, above ` +
    `${few.pages} pages at the start, riruride ${showGrowth(ours.most)}${beside('most')}; ` +
    `target at most ${MEMORY_TARGET} MiB (median): ${context.judge(mostMet)}`);
  return aboveMet && backMet && mostMet;
}

// Measures one browser on the documents; returns whether its targets are
// met (always true for --smoke).
async function measureBrowser(puppeteer, name, documents, context) {
  const kind = browserKind(name);
  if (kind.why) {
    console.log(`SKIP ${name}: ${kind.why}`);
    return true;
  }
  let ok = true;
  const browser = await launch(puppeteer, kind);
  try {
    console.log(`# ${name}: ${await browser.version()}`);
    ok = (await measureFirstPages(browser, name, documents, context)) && ok;
    ok = (await measureLargeAndPrinting(browser, name, documents, context)) && ok;
  } finally {
    await browser.close();
  }
  ok = (await measureMemory(puppeteer, kind, documents, context)) && ok;
  return context.args.smoke || ok;
}

// Returns the drawings of the run's sizes, each with its source, riruride's
// document, its page count and a label.
function makeDrawings(args) {
  const documents = {};
  for (const [role, [mib, pages]] of Object.entries(SIZES[args.smoke ? 'smoke' : 'full'])) {
    const source = makeSource(args.work, mib, pages);
    const document = writeDocument(args.riruride, source, path.join(args.work, `${role}-${pages}p`));
    const size = fs.statSync(source).size;
    const label = `${pages} pages (${size < 1048576 ? `${(size / 1024).toFixed(0)} KiB` : `${(size / 1048576).toFixed(1)} MiB`})`;
    documents[role] = { source, document, pages, label, pdf: null };
  }
  return documents;
}

// Gives the few-, many- and most-page drawings their anchor's PDF; returns
// why there is no anchor, or null.
async function addAnchorPdfs(puppeteer, riruride, documents) {
  const { version, why } = anchorVersion();
  if (why) return why;
  const chromium = browserKind('chromium');
  if (chromium.why) return `its PDF is printed by Chromium: ${chromium.why}`;
  for (const role of ['few', 'many', 'most']) {
    const drawing = documents[role];
    drawing.pdf = await anchorPdf(puppeteer, chromium, riruride, drawing);
  }
  console.log(`# anchor: pdf.js ${version} (pdfjs-dist), its viewer component with its default page cache`);
  return null;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.work, { recursive: true });
  if (args.smoke) settleTime = 500;
  const documents = makeDrawings(args);
  const { puppeteer, why } = await loadPuppeteer();
  if (why) {
    console.log(`SKIP viewer_bench: ${why}`);
    console.log(`SKIP pdf.js: ${why}`);
    process.exit(0);
  }
  const noAnchor = await addAnchorPdfs(puppeteer, args.riruride, documents);
  if (noAnchor) console.log(`SKIP pdf.js: ${noAnchor}`);
  const server = await serveForBench(args.work);
  const context = {
    args, server, judge: (met) => (args.smoke ? 'not judged' : met ? 'met' : 'NOT met'),
  };
  let ok = true;
  try {
    for (const name of args.browsers) ok = (await measureBrowser(puppeteer, name, documents, context)) && ok;
  } finally {
    await server.close();
  }
  if (args.smoke) console.log('smoke run: no target judged');
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(`viewer bench stopped: ${error.stack || error}`);
  process.exit(1);
});
