#!/usr/bin/env node
// The standalone viewer's two speed targets, on a generated source of 20 MiB
// and 100 pages (bench/make_source.py --pages):
// - riruride's run with RIRURIDE_VIEWER=standalone takes at most 2.5 times
//   what it takes to read the source and write the same document bytes:
//   bench/floor.c, built here with the system C compiler (cc), reading the
//   source in 128 KiB reads and writing as many bytes as riruride's document
//   in 64 KiB writes to a new file moved over the previous one; both are
//   started as processes, the same way;
// - headless Chromium, opening the document from file:// with no flags, shows
//   the first screen within 3 s: from the start of the navigation until the
//   viewer's script is ready and every iframe in the view holds its loaded
//   copy; once as the document is opened, once at #page1 (the source's table
//   of contents fills the first view).
// Both are measured several times with a warm cache, interleaved, each run
// after a sync; the target is judged on the minimum, the median is shown
// beside it. Exit status 0 when both targets are met, 1 when not or when
// something fails, 2 on a usage error. With --smoke the figures are shown but
// no target is judged. Needs python3, cc and, for the browser, Chromium and
// puppeteer-core (npm ci in tests/browser); without them the browser half
// says SKIP.
//
// usage: node bench/standalone_bench.mjs [RIRURIDE] [--work DIR] [--repeat N]
//                                        [--mib N] [--pages N] [--smoke]

import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPOSITORY = path.resolve(HERE, '..');
const RUN_TARGET = 2.5;        // riruride's time / reading and writing the same bytes
const FIRST_SCREEN_TARGET = 3000;  // ms
const DOCUMENT_NAME = 'zuvaduv_multiview.htm';

function parseArgs(argv) {
  const args = {
    riruride: path.join(REPOSITORY, 'build', 'riruride'),
    work: path.join(os.tmpdir(), 'riruride-bench-standalone'),
    repeat: 7,
    mib: 20,
    pages: 100,
    smoke: false,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    if (argv[i] === '--work' && value) args.work = path.resolve(argv[++i]);
    else if (argv[i] === '--repeat' && value) args.repeat = Number(argv[++i]);
    else if (argv[i] === '--mib' && value) args.mib = Number(argv[++i]);
    else if (argv[i] === '--pages' && value) args.pages = Number(argv[++i]);
    else if (argv[i] === '--smoke') args.smoke = true;
    else if (!argv[i].startsWith('--')) args.riruride = path.resolve(argv[i]);
    else {
      console.error('usage: node bench/standalone_bench.mjs [RIRURIDE] [--work DIR] [--repeat N] [--mib N] [--pages N] [--smoke]');
      process.exit(2);
    }
  }
  return args;
}

// Generates the source into the work folder unless it is there already. Its
// name holds a short hash of make_source.py, as run_bench.py's sources do: a
// changed generator makes a new source.
function makeSource(args) {
  const generator = path.join(HERE, 'make_source.py');
  const stamp = crypto.createHash('sha256').update(fs.readFileSync(generator)).digest('hex').slice(0, 8);
  const source = path.join(args.work, `source-${args.mib}mib-${args.pages}p-${stamp}.svg`);
  if (!fs.existsSync(source)) {
    console.log(`generating ${source} ...`);
    const made = spawnSync('python3', [generator, `${source}.partial`,
      '--mib', String(args.mib), '--pages', String(args.pages)], { stdio: 'inherit' });
    if (made.status !== 0) throw new Error('make_source.py failed');
    fs.renameSync(`${source}.partial`, source);
  }
  return source;
}

// Builds bench/floor.c into the work folder; returns the binary's path.
function buildFloor(args) {
  const binary = path.join(args.work, 'floor');
  const built = spawnSync('cc', ['-O2', '-o', binary, path.join(HERE, 'floor.c')], { stdio: 'inherit' });
  if (built.status !== 0) throw new Error('cc could not build bench/floor.c');
  return binary;
}

// Runs `command` in the work folder with `env` added; returns the wall time
// in ms.
function timed(args, command, env) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command[0], command.slice(1), {
    cwd: args.work,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`${command[0]} ended with ${run.status}: ${run.stderr}`);
  return elapsed;
}

// Runs riruride as a user would, with the document in the work folder.
const runRiruride = (args, source) => timed(args, [args.riruride, source],
  { TEMP: args.work, TMPDIR: args.work, BROWSER: 'true', RIRURIDE_VIEWER: 'standalone' });

const minimum = (values) => Math.min(...values);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const show = (values) => `min ${minimum(values).toFixed(0)} ms, median ${median(values).toFixed(0)} ms`;

// Returns the times in ms from the start of the navigation to `address`
// until the HTML was parsed, and until the first screen showed: the viewer
// ready and every iframe in the view holding its loaded copy.
async function firstScreen(puppeteer, chromium, address) {
  const browser = await puppeteer.launch({
    browser: 'chrome',
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1 });
    await page.goto(address, { waitUntil: 'domcontentloaded', timeout: 120000 });
    const shown = await page.waitForFunction(() => {
      if (document.body.getAttribute('data-viewer') !== 'ready') return false;
      const inView = [...document.querySelectorAll('iframe')].filter((frame) => {
        const box = frame.getBoundingClientRect();
        return box.bottom > 0 && box.top < window.innerHeight;
      });
      const done = inView.every((frame) => frame.getAttribute('data-copy') === 'shown');
      return done ? { at: performance.now(), copies: inView.length } : false;
    }, { polling: 'raf', timeout: 120000 });
    const result = await shown.jsonValue();
    const parsed = await page.evaluate(() => performance.getEntriesByType('navigation')[0].domContentLoadedEventStart);
    return { parsed, shown: result.at, copies: result.copies };
  } finally {
    await browser.close();
  }
}

async function loadBrowser() {
  const chromium = process.env.RIRURIDE_CHROMIUM || '/usr/bin/chromium';
  if (!fs.existsSync(chromium)) return { why: `no Chromium at ${chromium}` };
  try {
    const moduleDir = path.join(REPOSITORY, 'tests', 'browser', 'node_modules', 'puppeteer-core');
    const entry = JSON.parse(fs.readFileSync(path.join(moduleDir, 'package.json'), 'utf8')).exports['.'].import;
    return { chromium, puppeteer: (await import(pathToFileURL(path.join(moduleDir, entry)).href)).default };
  } catch (error) {
    return { why: `puppeteer-core is not installed in tests/browser (${error.code || error.message}); run "npm ci" there` };
  }
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.work, { recursive: true });
  const source = makeSource(args);
  const documentPath = path.join(args.work, DOCUMENT_NAME);
  runRiruride(args, source);   // warms the cache and gives the size to write
  const size = fs.statSync(documentPath).size;
  const floorFolder = path.join(args.work, 'floor-run');
  fs.mkdirSync(floorFolder, { recursive: true });
  const floor = [buildFloor(args), source, '0', '0', String(size), floorFolder];
  // Once before it is timed, as riruride: every timed run then moves its
  // document over an earlier one, which makes ext4 start writing it back.
  timed(args, floor, {});

  const riruride = [];
  const baseline = [];
  // Each run starts with nothing left to write back from the run before.
  const sync = () => spawnSync('sync');
  for (let i = 0; i < args.repeat; i += 1) {
    sync();
    riruride.push(runRiruride(args, source));
    sync();
    baseline.push(timed(args, floor, {}));
  }
  const mib = (size) => (size / 1048576).toFixed(1);
  console.log(`source ${mib(fs.statSync(source).size)} MiB, ${args.pages} pages; document ${mib(size)} MiB`);
  console.log(`riruride, standalone:            ${show(riruride)}`);
  console.log(`read the source, write the bytes: ${show(baseline)}`);
  const ratio = minimum(riruride) / minimum(baseline);
  let ok = args.smoke || ratio <= RUN_TARGET;
  console.log(`ratio ${ratio.toFixed(2)} (median ${(median(riruride) / median(baseline)).toFixed(2)}), target at most ${RUN_TARGET}: ${ratio <= RUN_TARGET ? 'met' : 'NOT met'}`);

  const { chromium, puppeteer, why } = await loadBrowser();
  if (why) {
    console.log(`SKIP first screen in Chromium: ${why}`);
  } else {
    // Opened as it is, and at the anchor of page 1, below the table of
    // contents that a source with titles has.
    for (const [what, address] of [['opened', pathToFileURL(documentPath).href],
      ['opened at #page1', `${pathToFileURL(documentPath).href}#page1`]]) {
      const screens = [];
      for (let i = 0; i < Math.min(args.repeat, 5); i += 1) screens.push(await firstScreen(puppeteer, chromium, address));
      const shownTimes = screens.map((screen) => screen.shown);
      const met = minimum(shownTimes) <= FIRST_SCREEN_TARGET;
      ok = ok && (args.smoke || met);
      console.log(`Chromium, ${what}: HTML parsed after ${show(screens.map((screen) => screen.parsed))}; ` +
        `first screen (${screens[0].copies} copies) after ${show(shownTimes)}: ` +
        `target at most ${FIRST_SCREEN_TARGET} ms ${met ? 'met' : 'NOT met'}`);
    }
  }
  if (args.smoke) console.log('smoke run: no target judged');
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(`standalone bench stopped: ${error.stack || error}`);
  process.exit(1);
});
