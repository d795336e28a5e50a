#!/usr/bin/env node
// Printing the standalone viewer in headless Chromium and Firefox: for each
// drawing, the viewer opened from file:// (Firefox with its default
// file-origin policy), ready, then printed as a reader prints it from the
// viewer's menu ("Print all pages"), to PDF through the browser's own print
// path with the document's @page sizes (page.pdf with preferCSSPageSize, the
// print dialog left out). A drawing of more pages than the browser prints at
// once is printed in the parts the viewer offers, one after the other, and
// the parts are joined with pdfunite. Measured: the time from the first
// request to the last part's PDF, the sheets (pdfinfo, poppler-utils), and
// the largest proportional set size of the browser's whole process tree
// while printing (sampled every 100 ms) against that of the open viewer
// before it.
//
// The drawings, made here (drawingText):
// - titled pages, 1,000 and 10,000: each page 100 x 60 with a rectangle and
//   a line of text, each with its entry in the outline;
// - 500 short pages of the same shape with no outline, with a style sheet
//   that holds the word ":has" in a comment only, and the same 500 without
//   it.
// Targets (judged in the full run): one sheet per page of every drawing;
// 10,000 titled pages printed within 60 s and within 300 MiB of the open
// viewer; the 500 pages with the style sheet within 2 times the time of the
// 500 without. A print that takes longer than the timeout (300 s, --timeout)
// or whose browser passes the memory cap (6 GiB, --cap) is stopped: the
// browser is killed and the case reported as not finished. Exit status 0
// when every target is met, 1 when not or when something fails, 2 on a
// usage error. With --smoke small drawings are printed and no target is
// judged. A browser or puppeteer-core that is missing gives a SKIP line with
// the reason.
//
// usage: node bench/print_bench.mjs [RIRURIDE] [--work DIR] [--browser chromium|firefox]
//                                   [--timeout SECONDS] [--cap MIB] [--smoke]

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import {
  browserKind, killTree, launch, parseBenchArgs, processTreePss, sheetCount, tree,
} from './browsers.mjs';
import { loadPuppeteer, writeDocument } from './common.mjs';

const MOST_TIME_TARGET = 60;      // s, 10,000 titled pages
const MOST_MEMORY_TARGET = 300;   // MiB above the open viewer while printing
const STYLE_TARGET = 2;           // the style sheet's drawing / the plain one
const SAMPLE_EVERY = 100;         // ms between samples of the memory
const VIEW = { width: 1000, height: 700, deviceScaleFactor: 1 };

// Each case: its name, pages, whether they carry titles, whether the
// drawing has the style sheet. `most` and the pair of `styled` and `plain`
// are the cases the targets name.
const CASES = {
  full: [
    { role: 'titled', pages: 1000, titles: true, style: false },
    { role: 'most', pages: 10000, titles: true, style: false },
    { role: 'plain', pages: 500, titles: false, style: false },
    { role: 'styled', pages: 500, titles: false, style: true },
  ],
  smoke: [
    { role: 'titled', pages: 50, titles: true, style: false },
    { role: 'most', pages: 200, titles: true, style: false },
    { role: 'plain', pages: 20, titles: false, style: false },
    { role: 'styled', pages: 20, titles: false, style: true },
  ],
};

const USAGE = 'usage: node bench/print_bench.mjs [RIRURIDE] [--work DIR] [--browser chromium|firefox] ' +
  '[--timeout SECONDS] [--cap MIB] [--smoke]';

const parseArgs = (argv) => parseBenchArgs(argv, USAGE, {
  work: path.join(os.tmpdir(), 'riruride-bench-print'), timeout: 300, cap: 6144,
});

// Returns the text of a drawing of `pages` pages, each 100 x 60 with a
// rectangle and a line of text; with `titles` an outline entry for each,
// with `style` a style sheet whose only content is a comment naming :has.
function drawingText({ pages, titles, style }) {
  const lines = ['<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
    '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="100" height="60">'];
  if (style) lines.push('<style>/* :has */</style>');
  if (titles) {
    lines.push('<metadata>', '<outline>');
    for (let k = 1; k <= pages; k += 1) lines.push(`<page num="${k}" title="Sheet ${k} of the printed drawing"/>`);
    lines.push('</outline>', '</metadata>');
  }
  for (let k = 1; k <= pages; k += 1) {
    lines.push(`<g id="page${k}" width="100" height="60" visibility="${k === 1 ? 'visible' : 'hidden'}">`,
      '<rect x="4" y="4" width="92" height="52" fill="#e8f1fb" stroke="#1f4e79" stroke-width="2"/>',
      `<text x="10" y="36" font-family="sans-serif" font-size="14" fill="#1f4e79">Page ${k}</text>`,
      '</g>');
  }
  lines.push('</svg>', '');
  return lines.join('\n');
}

// Writes the case's drawing and riruride's document of it into a folder of
// its own under `work`; returns the document's path.
function writeCase(args, printCase) {
  const name = `${printCase.role}-${printCase.pages}p`;
  const folder = path.join(args.work, name);
  fs.mkdirSync(folder, { recursive: true });
  const source = path.join(folder, `${name}.svg`);
  fs.writeFileSync(source, drawingText(printCase));
  return { document: writeDocument(args.riruride, source, folder), bytes: fs.statSync(source).size };
}

// Asks the viewer's menu for `id` (printAll or printRange) with the print
// dialog left out; returns whether it printed, and the range the menu's
// fields then hold (the part offered next when it did not, or after a part).
function ask(page, id) {
  return page.evaluate((control) => {
    window.printCalls = 0;
    window.print = () => { window.printCalls += 1; };
    if (document.getElementById('exportMenu').hidden) document.getElementById('exportMenuToggle').click();
    document.getElementById(control).click();
    return {
      printed: window.printCalls !== 0,
      from: Number(document.getElementById('printFrom').value),
      to: Number(document.getElementById('printTo').value),
    };
  }, id);
}

// Prints every page of the viewer in `page` as a reader does: "Print all
// pages", or, when the viewer offers parts, each part in turn. Returns {pdf,
// parts}: the PDF of every sheet, beside `document`, and how many parts.
async function printAll(page, document, name) {
  const print = async (part) => {
    const file = path.join(path.dirname(document), `printed-${name}-${part}.pdf`);
    fs.writeFileSync(file, await page.pdf({ preferCSSPageSize: true, timeout: 0 }));
    return file;
  };
  const whole = path.join(path.dirname(document), `printed-${name}.pdf`);
  let offered = await ask(page, 'printAll');
  if (offered.printed) {
    fs.renameSync(await print(0), whole);
    return { pdf: whole, parts: 1 };
  }
  const files = [];
  for (;;) {
    const part = offered;
    offered = await ask(page, 'printRange');
    if (!offered.printed) throw new Error(`the viewer did not print pages ${part.from}-${part.to}`);
    files.push(await print(files.length));
    if (offered.from <= part.to) break;
  }
  const joined = spawnSync('pdfunite', [...files, whole], { encoding: 'utf8' });
  files.forEach((file) => fs.rmSync(file));
  if (joined.status !== 0) throw new Error(`pdfunite failed: ${joined.stderr || joined.error}`);
  return { pdf: whole, parts: files.length };
}

// Opens `document` in a browser of its own, waits for the viewer to be ready
// and prints it. Returns {open, peak} (the tree's memory before and the
// largest while printing), {seconds}, {parts, sheets, mib} of the PDF, or
// {stopped} saying why the print was given up.
async function printOnce(puppeteer, kind, document, args) {
  const browser = await launch(puppeteer, kind);
  const root = browser.process().pid;
  let sampler = null;
  let stopper = null;
  try {
    const page = await browser.newPage();
    await page.setViewport(VIEW);
    await page.goto(pathToFileURL(document).href, { waitUntil: 'load', timeout: args.timeout * 1000 });
    await page.waitForFunction(() => document.body.getAttribute('data-viewer') === 'ready',
      { polling: 100, timeout: args.timeout * 1000 });
    await new Promise((resolve) => { setTimeout(resolve, 2000); });
    const open = processTreePss(root);
    let peak = open;
    const begun = Date.now();
    const stopped = new Promise((resolve) => {
      sampler = setInterval(() => {
        const now = processTreePss(root);
        if (now.mib > peak.mib) peak = now;
        if (now.mib > args.cap) resolve(`stopped above the cap of ${args.cap} MiB`);
      }, SAMPLE_EVERY);
      stopper = setTimeout(() => resolve(`did not finish within ${args.timeout} s`), args.timeout * 1000);
    });
    const printed = printAll(page, document, kind.name);
    const outcome = await Promise.race([printed.then((pdf) => ({ pdf })), stopped.then((why) => ({ why }))]);
    const seconds = (Date.now() - begun) / 1000;
    if (outcome.why) {
      printed.catch(() => {});   // the browser is killed below
      killTree(root);
      return { open, peak, seconds, stopped: outcome.why };
    }
    const { pdf, parts } = outcome.pdf;
    const result = { open, peak, seconds, parts, sheets: sheetCount(pdf), mib: fs.statSync(pdf).size / 1048576 };
    fs.rmSync(pdf);
    return result;
  } finally {
    clearInterval(sampler);
    clearTimeout(stopper);
    await browser.close().catch(() => {});
  }
}

// Prints every case in one browser; returns whether its targets are met.
async function measureBrowser(puppeteer, name, cases, args) {
  const kind = browserKind(name);
  if (kind.why) {
    console.log(`SKIP ${name}: ${kind.why}`);
    return true;
  }
  const judge = (met) => (args.smoke ? 'not judged' : met ? 'met' : 'NOT met');
  const results = {};
  let ok = true;
  for (const printCase of cases) {
    const result = await printOnce(puppeteer, kind, printCase.document, args);
    results[printCase.role] = result;
    const label = `${printCase.pages} ${printCase.titles ? 'titled ' : ''}pages` +
      `${printCase.style ? ' with <style>/* :has */</style>' : ''} (${(printCase.bytes / 1024).toFixed(0)} KiB)`;
    const memory = `open viewer ${tree(result.open)}, largest while printing ${tree(result.peak)} ` +
      `(+${(result.peak.mib - result.open.mib).toFixed(0)} MiB)`;
    if (result.stopped) {
      ok = false;
      console.log(`${name}, ${label}: ${result.stopped} (${result.seconds.toFixed(1)} s); ${memory}; ` +
        `every page's sheet: ${judge(false)}`);
      continue;
    }
    const every = result.sheets === printCase.pages;
    ok = ok && every;
    const inParts = result.parts > 1 ? ` in ${result.parts} parts` : '';
    console.log(`${name}, ${label}: printed${inParts} in ${result.seconds.toFixed(1)} s, ${result.sheets} sheets ` +
      `(${result.mib.toFixed(1)} MiB of PDF); ${memory}; every page's sheet: ${judge(every)}`);
  }

  const most = results.most;
  const mostCase = cases.find((printCase) => printCase.role === 'most');
  const inTime = !most.stopped && most.seconds <= MOST_TIME_TARGET;
  const inMemory = most.peak.mib - most.open.mib <= MOST_MEMORY_TARGET;
  ok = ok && inTime && inMemory;
  console.log(`${name}, ${mostCase.pages} titled pages: ${most.stopped ? most.stopped : `${most.seconds.toFixed(1)} s`}, ` +
    `target at most ${MOST_TIME_TARGET} s: ${judge(inTime)}; +${(most.peak.mib - most.open.mib).toFixed(0)} MiB while ` +
    `printing, target at most ${MOST_MEMORY_TARGET} MiB: ${judge(inMemory)}`);
  const { styled, plain } = results;
  const ratio = styled.seconds / plain.seconds;
  const styleMet = !styled.stopped && !plain.stopped && ratio <= STYLE_TARGET;
  ok = ok && styleMet;
  console.log(`${name}, the style sheet naming :has: ${styled.stopped ? styled.stopped : `${styled.seconds.toFixed(1)} s`} ` +
    `against ${plain.stopped ? plain.stopped : `${plain.seconds.toFixed(1)} s`} without it, ratio ${ratio.toFixed(2)}` +
    `${styled.stopped ? ' at least' : ''}; target at most ${STYLE_TARGET}: ${judge(styleMet)}`);
  return args.smoke || ok;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  fs.mkdirSync(args.work, { recursive: true });
  const cases = CASES[args.smoke ? 'smoke' : 'full'].map((printCase) => ({ ...printCase, ...writeCase(args, printCase) }));
  const { puppeteer, why } = await loadPuppeteer();
  if (why) {
    console.log(`SKIP print_bench: ${why}`);
    process.exit(0);
  }
  let ok = true;
  for (const name of args.browsers) ok = (await measureBrowser(puppeteer, name, cases, args)) && ok;
  if (args.smoke) console.log('smoke run: no target judged');
  process.exit(ok ? 0 : 1);
}

main().catch((error) => {
  console.error(`print bench stopped: ${error.stack || error}`);
  process.exit(1);
});
