// What the browser tests share: the document's fixed texts, the marks of our
// test sources, the command line, the run of riruride as a check, and the
// colours read back from a screenshot. Each browser test is a script of one
// node:test test named by the engine, skipped with the reason when something
// it needs is missing; each check is a subtest of it written with
// node:assert, so that a failed check does not stop the ones after it. From
// the top of the repository a script reports in the project's one form by
//   node --test-reporter=./tests/node_reporter.mjs tests/browser/<script> --exe PATH --browser ENGINE

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { readPng } from './png.mjs';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const REPOSITORY = path.resolve(HERE, '..', '..');

export const CAPTION = 'ZUV Aduv マルチページビューア';
export const NOTICE = '(ページの内容が以前のままなら、最新の情報に更新を実行してください)';
export const TOC_HEADING = '目次';
export const CONTENTS_HEADING = '内容';

// In our test sources page k paints a 50 px square of its own colour centred
// at (45 + 60(k-1), 45) and nothing else reaches these points, so copy k
// must show its own square there and white at every other page's.
export const WHITE = [255, 255, 255];
export const RED = [0xd0, 0x30, 0x30];
export const GREEN = [0x20, 0xa0, 0x40];
export const BLUE = [0x20, 0x50, 0xd0];
export const GOLD = [0xc0, 0x80, 0x00];
export const PURPLE = [0x80, 0x40, 0xc0];
export const TEAL = [0x00, 0xa0, 0xa0];
// The pages of the sources in every encoding (tests/browser/sources).
export const ENCODING_PAGES = [[300, 200], [260, 300], [280, 240], [320, 260]];
export const markerProbes = (colours) => colours.map((_, k) => colours.map((colour, j) => (
  { x: 45 + 60 * j, y: 45, colour: j === k ? colour : WHITE })));

export const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
export const shown = (value) => JSON.stringify(value);

// Returns {exe, screenshots} and the options named in `more`, from
// "--exe PATH [--screenshots DIR]" and "--<name> VALUE" for each of `more`
// (null when not given); exits 2 with `usage` on a malformed command line
// or without --exe.
export function parseArgs(argv, usage, more = []) {
  const args = { exe: null, screenshots: null };
  for (const name of more) args[name] = null;
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i].startsWith('--') ? argv[i].slice(2) : '';
    if (!Object.hasOwn(args, name) || i + 1 >= argv.length) {
      console.error(`${usage} (unexpected "${argv[i]}")`);
      process.exit(2);
    }
    args[name] = argv[++i];
  }
  if (!args.exe) {
    console.error(usage);
    process.exit(2);
  }
  args.exe = path.resolve(args.exe);
  if (args.screenshots) args.screenshots = path.resolve(args.screenshots);
  return args;
}

// Returns the arguments of a run in one of `engines`: --exe, --browser (which
// may be left out when there is one engine) and those named in `more`. Ends
// the run with exit status 2 on a usage error, 1 when riruride is missing.
export function parseEngineArgs(argv, usage, engines, more = []) {
  const args = parseArgs(argv, usage, ['browser', ...more]);
  if (args.browser === null && engines.length === 1) [args.browser] = engines;
  if (!engines.includes(args.browser)) {
    console.error(usage);
    process.exit(2);
  }
  requireRiruride(args.exe);
  return args;
}

// Ends the run with exit status 1 unless riruride is at `exe`.
export function requireRiruride(exe) {
  if (!fs.existsSync(exe)) {
    console.error(`riruride not found at ${exe}`);
    process.exit(1);
  }
}

// Returns the folder for the documents: for screenshots a fixed one, emptied,
// so that the path they show stays the same from one run to the next; else a
// fresh one whose name starts with `prefix`.
export function workFolder(screenshots, prefix) {
  if (!screenshots) return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const work = path.join(os.tmpdir(), 'riruride-example');
  fs.rmSync(work, { recursive: true, force: true });
  return work;
}

// Runs riruride on `source` from `dir`, with the document going to TEMP=dir
// and RIRURIDE_VIEWER set to `viewer` (unset when null), as the check `what`
// of the test `t`. Returns the document's path, or null when the check failed.
export async function runRiruride(t, exe, source, dir, viewer, what) {
  const env = { ...process.env, TEMP: dir, TMPDIR: dir, BROWSER: 'true' };
  delete env.RIRURIDE_VIEWER;
  if (viewer !== null) env.RIRURIDE_VIEWER = viewer;
  const run = spawnSync(exe, [source], { cwd: dir, env, encoding: 'utf8' });
  const document = path.join(dir, 'zuvaduv_multiview.htm');
  const written = run.status === 0 && fs.existsSync(document);
  await t.test(what, () => assert.ok(written,
    `exit ${run.status}${run.error ? ` (${run.error.message})` : ''}; stderr: ${run.stderr}`));
  return written ? document : null;
}

// Returns the RGB colour at each point of a PNG.
export function coloursAt(png, points) {
  const { rows, channels } = readPng(png);
  return points.map(({ x, y }) => [...rows[y].subarray(x * channels, x * channels + 3)]);
}

// How long a condition in the page may take to come true: conditions,
// never times, so a busy machine only makes them come later.
export const WAIT = { timeout: 60000, polling: 50 };

// Returns whether `fn(arg)` in the tab `page` comes true within the wait.
export async function becomes(page, fn, arg) {
  try {
    await page.waitFor(fn, arg, WAIT);
    return true;
  } catch {
    return false;
  }
}

// Checks, as a subtest of `t`, that the tab's page had no script error,
// where the engine can say.
export async function checkNoErrors(t, page, what) {
  // Firefox tells of what the document's policy blocked as an error of the
  // page: the policy at work, not the script.
  const errors = page.errors()?.filter((error) => !error.startsWith('Content-Security-Policy: '));
  if (errors !== undefined) {
    await t.test(`${what}: the viewer's script runs without errors`, () => assert.deepEqual(errors, []));
  }
}

// Flat fills come out of the screenshot exactly; a little room for rounding.
export const near = (a, b) => a.every((value, i) => Math.abs(value - b[i]) <= 4);

export const pause = (milliseconds) => new Promise((resolve) => setTimeout(resolve, milliseconds));

// Returns the colours at `pixels` of the PNG that `shoot()` gives once they
// are the `expected` ones, else as the last screenshot has them after a few
// seconds: a copy that has loaded may not have been painted yet on a busy
// machine, nor the part of a tall one below the view.
export async function paintedColours(shoot, pixels, expected) {
  const deadline = Date.now() + 5000;
  for (;;) {
    const colours = coloursAt(Buffer.from(await shoot()), pixels);
    if (colours.every((colour, j) => near(colour, expected[j])) || Date.now() > deadline) return colours;
    await pause(100);
  }
}

const STEADY_TRIES = 30;

// Returns a screenshot once two taken in a row are the same: fonts, pictures
// and copies may still be arriving when the page says it is ready. A frame
// is painted before each.
export async function steadyScreenshot(page, take) {
  const painted = () => page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => requestAnimationFrame(resolve));
  }));
  await painted();
  let last = await take();
  for (let i = 0; i < STEADY_TRIES; i += 1) {
    await pause(50);
    await painted();
    const next = await take();
    if (next.equals(last)) return next;
    last = next;
  }
  return last;
}
