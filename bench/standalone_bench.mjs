#!/usr/bin/env node
// riruride's run with RIRURIDE_VIEWER=standalone, on a generated source of
// 20 MiB and 100 pages (bench/make_source.py --pages), takes at most 1.5
// times what it takes to read the source and write the same document bytes:
// bench/floor.c, the bare floor built here with the system C compiler (cc),
// reading the source in 128 KiB reads and writing as many bytes as
// riruride's document in 1 MiB writes; both are started as processes, the
// same way. Both are measured several times with a warm
// cache, interleaved, each run after a sync; the target is judged on the
// minimum, the median is shown beside it. Exit status 0 when the target is
// met, 1 when not or when something fails, 2 on a usage error. With --smoke
// the figures are shown but no target is judged. With --before OTHER, another
// build (an earlier commit's, say) runs in the same rounds, in a folder of
// its own, and is shown beside riruride; no target is judged on it. Needs
// python3 and cc. The viewer's own speed and memory in the browsers:
// bench/viewer_bench.mjs.
//
// usage: node bench/standalone_bench.mjs [RIRURIDE] [--work DIR] [--repeat N]
//                                        [--mib N] [--pages N] [--before OTHER] [--smoke]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  DOCUMENT_NAME, HERE, REPOSITORY, makeSource, median, minimum, runRiruride, show, timed,
} from './common.mjs';

const RUN_TARGET = 1.5;        // riruride's time / reading and writing the same bytes

function parseArgs(argv) {
  const args = {
    riruride: path.join(REPOSITORY, 'build', 'riruride'),
    work: path.join(os.tmpdir(), 'riruride-bench-standalone'),
    repeat: 7,
    mib: 20,
    pages: 100,
    before: null,
    smoke: false,
  };
  for (let i = 0; i < argv.length; i += 1) {
    const value = argv[i + 1];
    if (argv[i] === '--work' && value) args.work = path.resolve(argv[++i]);
    else if (argv[i] === '--repeat' && value) args.repeat = Number(argv[++i]);
    else if (argv[i] === '--mib' && value) args.mib = Number(argv[++i]);
    else if (argv[i] === '--pages' && value) args.pages = Number(argv[++i]);
    else if (argv[i] === '--before' && value) args.before = path.resolve(argv[++i]);
    else if (argv[i] === '--smoke') args.smoke = true;
    else if (!argv[i].startsWith('--')) args.riruride = path.resolve(argv[i]);
    else {
      console.error('usage: node bench/standalone_bench.mjs [RIRURIDE] [--work DIR] [--repeat N] [--mib N] [--pages N] [--before OTHER] [--smoke]');
      process.exit(2);
    }
  }
  return args;
}

// Builds bench/floor.c into the work folder; returns the binary's path.
function buildFloor(args) {
  const binary = path.join(args.work, 'floor');
  const built = spawnSync('cc', ['-O2', '-o', binary, path.join(HERE, 'floor.c')], { stdio: 'inherit' });
  if (built.status !== 0) throw new Error('cc could not build bench/floor.c');
  return binary;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.work, { recursive: true });
  const source = makeSource(args.work, args.mib, args.pages);
  const documentPath = path.join(args.work, DOCUMENT_NAME);
  const riruride = () => runRiruride(args.riruride, source, args.work);
  riruride();   // warms the cache and gives the size to write
  const beforeFolder = path.join(args.work, 'before-run');
  fs.mkdirSync(beforeFolder, { recursive: true });
  const before = args.before && (() => runRiruride(args.before, source, beforeFolder));
  if (before) before();
  const size = fs.statSync(documentPath).size;
  const floorFolder = path.join(args.work, 'floor-run');
  fs.mkdirSync(floorFolder, { recursive: true });
  const floor = [buildFloor(args), source, String(size), path.join(floorFolder, 'output')];
  // Once before it is timed, as riruride: every timed run then replaces a
  // file of the run before.
  timed(args.work, floor, {});

  const times = [];
  const beforeTimes = [];
  const baseline = [];
  // Each run starts with nothing left to write back from the run before.
  const sync = () => spawnSync('sync');
  for (let i = 0; i < args.repeat; i += 1) {
    sync();
    times.push(riruride());
    sync();
    if (before) {
      beforeTimes.push(before());
      sync();
    }
    baseline.push(timed(args.work, floor, {}));
  }
  const mib = (size) => (size / 1048576).toFixed(1);
  console.log(`source ${mib(fs.statSync(source).size)} MiB, ${args.pages} pages; document ${mib(size)} MiB`);
  console.log(`riruride, standalone:            ${show(times)}`);
  if (before) {
    console.log(`before (${args.before}): ${show(beforeTimes)}, ratio ${(minimum(beforeTimes) / minimum(baseline)).toFixed(2)}`);
  }
  console.log(`read the source, write the bytes: ${show(baseline)}`);
  const ratio = minimum(times) / minimum(baseline);
  const ok = args.smoke || ratio <= RUN_TARGET;
  console.log(`ratio ${ratio.toFixed(2)} (median ${(median(times) / median(baseline)).toFixed(2)}), target at most ${RUN_TARGET}: ${ratio <= RUN_TARGET ? 'met' : 'NOT met'}`);
  if (args.smoke) console.log('smoke run: no target judged');
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(`standalone bench stopped: ${error.stack || error}`);
  process.exit(1);
});
