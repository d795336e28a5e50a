// What the Node benchmarks share: the generated sources, riruride's run,
// the timing of a process, the best and median of a series, and
// puppeteer-core from tests/browser.

import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const REPOSITORY = path.resolve(HERE, '..');
export const DOCUMENT_NAME = 'zuvaduv_multiview.htm';

// Returns a typical drawing of `pages` page groups and about `mib` MiB in
// `work` (bench/make_source.py --pages), generated unless it is there
// already. Its name holds a short hash of make_source.py, as run_bench.py's
// sources do: a changed generator makes a new source. Throws when the
// generator fails.
export function makeSource(work, mib, pages) {
  const generator = path.join(HERE, 'make_source.py');
  const stamp = crypto.createHash('sha256').update(fs.readFileSync(generator)).digest('hex').slice(0, 8);
  const source = path.join(work, `source-${mib}mib-${pages}p-${stamp}.svg`);
  if (!fs.existsSync(source)) {
    console.log(`generating ${source} ...`);
    const made = spawnSync('python3', [generator, `${source}.partial`,
      '--mib', String(mib), '--pages', String(pages)], { stdio: 'inherit' });
    if (made.status !== 0) throw new Error('make_source.py failed');
    fs.renameSync(`${source}.partial`, source);
  }
  return source;
}

// Runs `command` in `folder` with `env` added; returns the wall time in ms.
// Throws when it ends with another status than 0.
export function timed(folder, command, env) {
  const start = process.hrtime.bigint();
  const run = spawnSync(command[0], command.slice(1), {
    cwd: folder,
    env: { ...process.env, ...env },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  if (run.status !== 0) throw new Error(`${command[0]} ended with ${run.status}: ${run.stderr}`);
  return elapsed;
}

// Runs riruride on `source` as a user would, with the standalone viewer and
// the document written to `folder`; returns the wall time in ms.
export const runRiruride = (riruride, source, folder) => timed(folder, [riruride, source],
  { TEMP: folder, TMPDIR: folder, BROWSER: 'true', RIRURIDE_VIEWER: 'standalone' });

// Returns the document's path after riruride wrote it for `source` into
// `folder` (made when missing).
export function writeDocument(riruride, source, folder) {
  fs.mkdirSync(folder, { recursive: true });
  runRiruride(riruride, source, folder);
  return path.join(folder, DOCUMENT_NAME);
}

export const minimum = (values) => Math.min(...values);
export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const show = (values, unit = 'ms') =>
  `min ${minimum(values).toFixed(0)} ${unit}, median ${median(values).toFixed(0)} ${unit}`;

// Returns {puppeteer}, or {why} it cannot be loaded.
export async function loadPuppeteer() {
  try {
    const moduleDir = path.join(REPOSITORY, 'tests', 'browser', 'node_modules', 'puppeteer-core');
    const entry = JSON.parse(fs.readFileSync(path.join(moduleDir, 'package.json'), 'utf8')).exports['.'].import;
    return { puppeteer: (await import(pathToFileURL(path.join(moduleDir, entry)).href)).default };
  } catch (error) {
    return { why: `puppeteer-core is not installed in tests/browser (${error.code || error.message}); run "npm ci" there` };
  }
}
