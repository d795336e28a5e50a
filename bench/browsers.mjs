// What the browser benchmarks share: the two browsers and how they are
// started, the memory of a browser's process tree, and the sheets of a
// printed PDF.
//
//   const kind = browserKind('chromium' | 'firefox');
//     { name, puppeteerName, executablePath, options }, or { name, why }
//     when the browser is not there
//   const browser = await launch(puppeteer, kind);
//   const args = parseBenchArgs(argv, usage, { work, ...numbers });
//     the command line: RIRURIDE, --work DIR, --browser NAME (repeated),
//     --smoke and --NAME N for each of `numbers`
//   processTreePss(pid)          { mib, processes } of pid and its descendants
//   killTree(pid)                ends pid and its descendants
//   sheetCount(file)             the pages of a PDF file, from pdfinfo

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { REPOSITORY } from './common.mjs';

export const WAIT = 300000;   // ms that any one step may take before it fails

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
    // System access lets the benchmark read about:memory's reports through
    // the remote protocol; it changes nothing a page may do.
    options: {
      extraPrefsFirefox: { 'security.fileuri.strict_origin_policy': true },
      args: ['-remote-allow-system-access'],
    },
  },
};

export const BROWSER_NAMES = Object.keys(BROWSERS);

// Returns how to start browser `name` (executable from the environment
// variable, else Debian's place), or {name, why} when it is not there.
export function browserKind(name) {
  const { variable, executable, ...kind } = BROWSERS[name];
  const executablePath = process.env[variable] || executable;
  if (!fs.existsSync(executablePath)) {
    return { name, why: `no browser at ${executablePath}; install it or set ${variable}` };
  }
  return { name, executablePath, ...kind };
}

// Returns the options of a browser benchmark's command line `argv`:
// {riruride, work, browsers, smoke}, and each other option of `defaults` as
// "--NAME N", a number above 0. Prints `usage` and exits with 2 on anything
// else.
export function parseBenchArgs(argv, usage, defaults) {
  const args = { riruride: path.join(REPOSITORY, 'build', 'riruride'), browsers: [], smoke: false, ...defaults };
  for (let i = 0; i < argv.length; i += 1) {
    const [option, value] = [argv[i], argv[i + 1]];
    const name = option.slice(2);
    if (option === '--work' && value) args.work = path.resolve(argv[++i]);
    else if (option === '--browser' && BROWSER_NAMES.includes(value)) args.browsers.push(argv[++i]);
    else if (option === '--smoke') args.smoke = true;
    else if (option.startsWith('--') && Object.hasOwn(defaults, name) && name !== 'work' && Number(value) > 0) {
      args[name] = Number(argv[++i]);
    } else if (!option.startsWith('--')) args.riruride = path.resolve(option);
    else {
      console.error(usage);
      process.exit(2);
    }
  }
  if (args.browsers.length === 0) args.browsers = BROWSER_NAMES;
  return args;
}

// Returns a headless browser of `kind`, started by puppeteer.
export function launch(puppeteer, kind) {
  return puppeteer.launch({
    browser: kind.puppeteerName,
    executablePath: kind.executablePath,
    headless: true,
    protocolTimeout: WAIT,
    ...kind.options,
  });
}

// Returns the pids of process `root` and all its descendants.
function processTree(root) {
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
  const pids = [];
  for (const pending = [root]; pending.length !== 0;) {
    const pid = pending.pop();
    pids.push(pid);
    pending.push(...(children.get(pid) || []));
  }
  return pids;
}

// Returns {mib, processes}: the proportional set size of process `root` and
// all its descendants (Pss of /proc/PID/smaps_rollup).
export function processTreePss(root) {
  let kib = 0;
  let processes = 0;
  for (const pid of processTree(root)) {
    try {
      const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      kib += Number(/^Pss:\s+([0-9]+) kB/m.exec(rollup)[1]);
      processes += 1;
    } catch {
      // ended meanwhile
    }
  }
  return { mib: kib / 1024, processes };
}

// Ends process `root` and all its descendants (SIGKILL).
export function killTree(root) {
  for (const pid of processTree(root)) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // ended meanwhile
    }
  }
}

// Returns the number of pages of the PDF `file`, from pdfinfo; when pdfinfo
// is missing or cannot read it, the page objects counted in its bytes.
export function sheetCount(file) {
  const info = spawnSync('pdfinfo', [file], { encoding: 'utf8' });
  const counted = /^Pages:\s+([0-9]+)/m.exec(info.stdout || '');
  if (counted) return Number(counted[1]);
  return (fs.readFileSync(file, 'latin1').match(/\/Type\s*\/Page(?![s\w])/g) || []).length;
}

// Returns a one-line account of `memory`.
export const tree = (memory) => `${memory.mib.toFixed(0)} MiB in ${memory.processes} processes`;

