// The anchor the viewer is measured against: pdf.js's own viewer component
// (pdfjs-dist 5.x, installed by `npm ci` in bench/), shown by the page
// bench/anchor/viewer.html, on a PDF of the same pages as riruride's
// document: that document printed to PDF in Chromium, one sheet per page.
//
//   const { version, why } = anchorVersion();
//     pdfjs-dist's version, or why the anchor cannot be measured
//   const pdf = await anchorPdf(puppeteer, kind, document, pages);
//     the PDF of `document`, made once beside it and kept
//   const server = await serveForBench(work);
//     serves /pdfjs/ (pdfjs-dist), /anchor/ (the anchor's page) and
//     /files/ (the benchmark's work folder) on 127.0.0.1
//   anchorUrl(server, work, pdf)     the anchor's page showing `pdf`
//   fileUrl(server, work, file)      a file of the work folder, served

import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, sheetCount } from './browsers.mjs';
import { HERE } from './common.mjs';
import { serveFolders } from './static_server.mjs';

const PDFJS = path.join(HERE, 'node_modules', 'pdfjs-dist');
const MAJOR = 5;
// Printing the largest drawing takes minutes; it is done once.
const PRINT_WAIT = 1800000;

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

// Returns the path of the PDF of riruride's `document` of `pages` pages:
// `document` with ".pdf" added, printed by Chromium (`kind`) unless it is
// there already. The viewer is opened from file:// and printed once it says
// ready, with the document's own @page sizes. Throws when printing fails or
// gives another number of sheets than pages.
export async function anchorPdf(puppeteer, kind, document, pages) {
  const pdf = `${document}.pdf`;
  if (fs.existsSync(pdf)) return pdf;
  console.log(`printing ${document} to PDF for the anchor ...`);
  const browser = await launch(puppeteer, { ...kind, options: { ...kind.options, protocolTimeout: PRINT_WAIT } });
  const partial = `${pdf}.partial`;
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(document).href, { waitUntil: 'load', timeout: PRINT_WAIT });
    await page.waitForFunction(() => document.body.getAttribute('data-viewer') === 'ready',
      { polling: 100, timeout: PRINT_WAIT });
    const began = Date.now();
    fs.writeFileSync(partial, await page.pdf({ preferCSSPageSize: true, timeout: PRINT_WAIT }));
    const sheets = sheetCount(partial);
    if (sheets !== pages) throw new Error(`${partial}: ${sheets} sheets for ${pages} pages`);
    console.log(`printed ${pages} pages in ${((Date.now() - began) / 1000).toFixed(0)} s`);
    fs.renameSync(partial, pdf);
    return pdf;
  } finally {
    await browser.close();
    fs.rmSync(partial, { force: true });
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
