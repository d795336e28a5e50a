// The anchor the viewer is measured against: pdf.js's own viewer component
// (pdfjs-dist 5.x, installed by `npm ci` in bench/), shown by the page
// bench/anchor/viewer.html, on a PDF of the same pages as riruride's
// document: that document printed to PDF in Chromium, one sheet per page.
//
//   const { version, why } = anchorVersion();
//     pdfjs-dist's version, or why the anchor cannot be measured
//   const pdf = await anchorPdf(puppeteer, kind, riruride, drawing);
//     the PDF of riruride's document of the drawing, made once and kept
//   const server = await serveForBench(work);
//     serves /pdfjs/ (pdfjs-dist), /anchor/ (the anchor's page) and
//     /files/ (the benchmark's work folder) on 127.0.0.1
//   anchorUrl(server, work, pdf)     the anchor's page showing `pdf`
//   fileUrl(server, work, file)      a file of the work folder, served
//   drawingParts(text, partPages)    a drawing's text cut into drawings of
//                                    at most partPages pages

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, sheetCount } from './browsers.mjs';
import { HERE, writeDocument } from './common.mjs';
import { serveFolders } from './static_server.mjs';

const PDFJS = path.join(HERE, 'node_modules', 'pdfjs-dist');
const MAJOR = 5;
// Printing a thousand pages takes Chromium seconds, ten thousand at once
// more than 20 minutes; it is done once.
const PRINT_WAIT = 600000;
const PART_PAGES = 1000;

// Returns {version} of the installed pdfjs-dist, or {why} it cannot be used.
export function anchorVersion() {
  let version;
  try {
    ({ version } = JSON.parse(fs.readFileSync(path.join(PDFJS, 'package.json'), 'utf8')));
  } catch (error) {
    return { why: `pdfjs-dist is not installed in bench (${error.code || error.message}); run "npm ci" there` };
  }
  if (Number(version.split('.')[0]) !== MAJOR) {
    return { why: `pdfjs-dist ${version} is installed in bench, not ${MAJOR}.x; run "npm ci" there` };
  }
  return { version };
}

// Returns the text of `text`, a drawing whose page groups start each on a
// line of its own, in parts of at most `partPages` pages: each part is the
// drawing's head (the lines before the first page group, the outline's
// metadata left out), its page groups renumbered from 1 (the first one
// visible, the others hidden, as a drawing's are), and the lines after the
// last page group.
export function drawingParts(text, partPages = PART_PAGES) {
  const lines = text.split('\n');
  const starts = lines.flatMap((line, i) => (/^<g id="page[0-9]+"/.test(line) ? [i] : []));
  const close = lines.findLastIndex((line) => /^<\/svg>/.test(line));
  const metadata = [lines.findIndex((line) => /^<metadata>/.test(line)), lines.findIndex((line) => /^<\/metadata>/.test(line))];
  const head = lines.slice(0, starts[0]).filter((line, i) => metadata[0] < 0 || i < metadata[0] || i > metadata[1]);
  const parts = [];
  for (let first = 0; first < starts.length; first += partPages) {
    const last = Math.min(first + partPages, starts.length);
    let number = 0;
    const groups = lines.slice(starts[first], last < starts.length ? starts[last] : close).map((line) => {
      if (!/^<g id="page[0-9]+"/.test(line)) return line;
      number += 1;
      return line.replace(/^<g id="page[0-9]+"/, `<g id="page${number}"`)
        .replace(/ visibility="[a-z]+"/, ` visibility="${number === 1 ? 'visible' : 'hidden'}"`);
    });
    parts.push([...head, ...groups, ...lines.slice(close)].join('\n'));
  }
  return parts;
}

// Prints riruride's document `file` in Chromium (`browser`) into `pdf`: opened
// from file://, printed once the viewer says ready, with the document's own
// @page sizes. Throws when it gives another number of sheets than `pages`.
async function printDocument(browser, file, pages, pdf) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(file).href, { waitUntil: 'load', timeout: PRINT_WAIT });
  await page.waitForFunction(() => document.body.getAttribute('data-viewer') === 'ready',
    { polling: 100, timeout: PRINT_WAIT });
  fs.writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true, timeout: PRINT_WAIT }));
  await page.close();
  const sheets = sheetCount(pdf);
  if (sheets !== pages) throw new Error(`${pdf}: ${sheets} sheets for ${pages} pages`);
}

// Returns the path of the PDF of `drawing` ({source, document, pages}):
// riruride's document printed by Chromium (`kind`), kept beside the source
// under its name (which names the generator's version) with ".pdf", and
// printed only when it is not there yet. A drawing of more than PART_PAGES
// pages is printed in parts of riruride's (`riruride`) documents of
// PART_PAGES of its pages each, joined by pdfunite (poppler-utils): Chromium
// takes more than 20 minutes to print 10,000 of them at once. Throws when
// printing or joining fails.
export async function anchorPdf(puppeteer, kind, riruride, { source, document, pages }) {
  const pdf = path.join(path.dirname(source), `${path.basename(source, '.svg')}.pdf`);
  if (fs.existsSync(pdf)) return pdf;
  console.log(`printing ${document} to PDF for the anchor ...`);
  const began = Date.now();
  const browser = await launch(puppeteer, { ...kind, options: { ...kind.options, protocolTimeout: PRINT_WAIT } });
  const scratch = fs.mkdtempSync(`${pdf}.parts-`);
  try {
    if (pages <= PART_PAGES) {
      await printDocument(browser, document, pages, path.join(scratch, 'whole.pdf'));
      fs.renameSync(path.join(scratch, 'whole.pdf'), pdf);
    } else {
      const printed = [];
      for (const [i, text] of drawingParts(fs.readFileSync(source, 'utf8')).entries()) {
        const folder = path.join(scratch, `part${i + 1}`);
        fs.mkdirSync(folder);
        fs.writeFileSync(path.join(folder, 'part.svg'), text);
        const partPages = Math.min(PART_PAGES, pages - i * PART_PAGES);
        printed.push(path.join(scratch, `part${i + 1}.pdf`));
        await printDocument(browser, writeDocument(riruride, path.join(folder, 'part.svg'), folder), partPages, printed.at(-1));
      }
      const joined = spawnSync('pdfunite', [...printed, path.join(scratch, 'joined.pdf')], { encoding: 'utf8' });
      if (joined.error || joined.status !== 0) throw new Error(`pdfunite failed: ${joined.error || joined.stderr}`);
      if (sheetCount(path.join(scratch, 'joined.pdf')) !== pages) throw new Error(`pdfunite gave another count of sheets than ${pages}`);
      fs.renameSync(path.join(scratch, 'joined.pdf'), pdf);
    }
    console.log(`printed ${pages} pages in ${((Date.now() - began) / 1000).toFixed(0)} s`);
    return pdf;
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// Starts the server of the anchor's page and the work folder.
export function serveForBench(work) {
  return serveFolders({
    '/pdfjs/': PDFJS,
    '/anchor/': path.join(HERE, 'anchor'),
    '/files/': work,
  });
}

export const fileUrl = (server, work, file) => server.url('/files/', path.relative(work, file));

export const anchorUrl = (server, work, pdf) =>
  `${server.url('/anchor/', 'viewer.html')}?file=${encodeURIComponent(new URL(fileUrl(server, work, pdf)).pathname)}`;
