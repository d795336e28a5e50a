// The benchmark's anchor: pdf.js's own viewer component (PDFViewer with its
// EventBus and PDFLinkService, its default page cache) showing the PDF that
// ?file= names, at the automatic zoom, as pdf.js's viewer opens a document.
// It is served with pdfjs-dist under /pdfjs/ (bench/static_server.mjs).
//
// For the benchmark it offers, beside window.benchMarks.ready (the pages laid
// out) and window.benchMarks.firstPage (page 1 drawn), both from
// performance.now():
//   window.anchorDrawn(n)   whether page n is drawn at the current zoom
//   window.anchorGoTo(n)    shows page n, as the viewer's End key does for the last
//   window.anchorPages      the number of pages, once ready

import * as pdfjsLib from '/pdfjs/build/pdf.mjs';

globalThis.pdfjsLib = pdfjsLib;
pdfjsLib.GlobalWorkerOptions.workerSrc = '/pdfjs/build/pdf.worker.mjs';
const { EventBus, PDFLinkService, PDFViewer, RenderingStates } = await import('/pdfjs/web/pdf_viewer.mjs');

window.benchMarks ??= {};
const marks = window.benchMarks;
const eventBus = new EventBus();
const linkService = new PDFLinkService({ eventBus });
const viewer = new PDFViewer({ container: document.getElementById('viewerContainer'), eventBus, linkService });
linkService.setViewer(viewer);

eventBus.on('pagesinit', () => {
  viewer.currentScaleValue = 'auto';
  window.anchorPages = viewer.pagesCount;
  marks.ready = performance.now();
});
eventBus.on('pagerendered', ({ pageNumber, cssTransform }) => {
  if (pageNumber === 1 && !cssTransform && marks.firstPage === undefined) marks.firstPage = performance.now();
});

window.anchorDrawn = (n) => viewer.getPageView(n - 1)?.renderingState === RenderingStates.FINISHED;
window.anchorGoTo = (n) => { viewer.currentPageNumber = n; };

const file = new URLSearchParams(window.location.search).get('file');
const pdf = await pdfjsLib.getDocument({ url: file }).promise;
viewer.setDocument(pdf);
linkService.setDocument(pdf);
