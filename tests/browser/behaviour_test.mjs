#!/usr/bin/env node
// The standalone viewer driven as a reader drives it, in one browser engine,
// opened from file:// with no flag that changes what a page may do:
// - the page field follows the scroll and takes a typed number; the first,
//   previous, next and last buttons; the keys PageDown/PageUp, n/p,
//   ArrowRight/ArrowLeft, Home/End; the address follows each move;
// - Ctrl with + / - / 0 and the zoom choice size the pages, not the browser;
// - #page=N, #page=N&zoom=Z, #zoom=100 and #pageN open where they say;
// - the outline panel: shown, hidden and shown again, the current page
//   marked, its links go to their pages by click and by Enter without a
//   step in the browser's history, and keep their #pageN; page numbers for
//   untitled pages;
// - find: Ctrl+F, typing, Enter / Shift+Enter, "k of n", the match's page
//   shown and marked, case-insensitive, Japanese in Shift_JIS and UTF-8;
// - the controls' words in English, and in Japanese when the browser's
//   language is Japanese; every control named and reachable with Tab;
// - a 1,000-page drawing holds copies only near the view, and gives back
//   those left behind; 10,000 A4 pages at 400 %, taller together than any
//   engine lays out, reach their last page by #page=, End and the toolbar,
//   and scroll on past what is laid out at once; a drawing without page
//   groups is one whole page.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/behaviour_test.mjs
//          --exe PATH --browser chromium|firefox|webkit
// Each check is a node:test subtest of one test named by the engine, which
// is skipped, with the reason, when the browser or an npm package is
// missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import { REPOSITORY, becomes, checkNoErrors, parseEngineArgs, shown } from './checks.mjs';
import { pagesDrawing, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = `usage: node behaviour_test.mjs --exe PATH --browser ${ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const VIEW = { width: 1000, height: 700 };

const PAGE = [600, 400];
const NAVIGATION_PAGES = 12;
const FIND_WORDS = { 3: ['Boiler'], 7: ['boiler'], 9: ['BOILER', 'pump'] };
const ENCODING_WORD = '立面';
const ENCODING_WORD_PAGE = 3;
const MANY_PAGES = 1000;
// A4 at 96 px to the inch: 10,000 of them at 400 % stand 45 million px.
const MOST_PAGES = 10000;
const A4 = [794, 1123];
// Firefox lays out no box taller than 17,895,697 px.
const TALLEST_LAYOUT = 17895697;

const ENGLISH = { next: 'Next page', print: 'Print', matchOf: (k, n) => `${k} of ${n}`, noMatch: 'No match' };
const JAPANESE = { next: '次のページ', print: '印刷', matchOf: (k, n) => `${k} / ${n} 件`, noMatch: '見つかりません' };

// The controls that the toolbar and the find bar must have, in Tab order.
const TOOLBAR_CONTROLS = ['sidebarToggle', 'viewGrid', 'firstPage', 'previous', 'pageNumber', 'next', 'lastPage',
  'zoomOut', 'scaleSelect', 'zoomIn', 'viewFind', 'viewPresent', 'exportMenuToggle', 'toolbarMore'];
const FIND_CONTROLS = ['findInput', 'findPrevious', 'findNext', 'findClose'];

// Writes the documents, each a check of `t`; returns their paths by name, or
// null when one was not written.
async function writeDocuments(t, dir) {
  const documents = {
    navigation: await writeDocument(t, args.exe, dir, 'navigation', {
      text: pagesDrawing({
        count: NAVIGATION_PAGES, size: () => PAGE, titles: (k) => `Floor ${k}`,
        words: (k) => FIND_WORDS[k] || [],
      }),
    }),
    untitled: await writeDocument(t, args.exe, dir, 'untitled', { text: pagesDrawing({ count: 5 }) }),
    shift_jis: await writeDocument(t, args.exe, dir, 'shift_jis', {
      copy: path.join(REPOSITORY, 'tests/browser/sources/encoding_sjis.svg'),
    }),
    utf8: await writeDocument(t, args.exe, dir, 'utf8', {
      copy: path.join(REPOSITORY, 'tests/browser/sources/encoding_utf8.svg'),
    }),
    thousand: await writeDocument(t, args.exe, dir, 'thousand', {
      text: pagesDrawing({ count: MANY_PAGES, size: () => [300, 200] }),
    }),
    tenThousand: await writeDocument(t, args.exe, dir, 'ten_thousand', {
      text: pagesDrawing({ count: MOST_PAGES, size: () => A4 }),
    }),
    whole: await writeDocument(t, args.exe, dir, 'whole', {
      text: '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200">\n' +
        '<rect id="whole-mark" x="20" y="20" width="40" height="40" fill="#2050d0"/>\n' +
        '<text x="20" y="110" font-size="24">Whole</text>\n</svg>\n',
    }),
  };
  return Object.values(documents).every((document) => document !== null) ? documents : null;
}

const openTabs = new Set();

// Opens the document at `fragment` in a new tab and waits for the viewer;
// returns the tab.
async function open(engine, documentPath, fragment = '', view = VIEW) {
  const page = await engine.newPage(view);
  const close = page.close;
  page.close = async () => {
    openTabs.delete(page);
    await close();
  };
  openTabs.add(page);
  await page.goto(pathToFileURL(documentPath).href + fragment);
  await becomes(page, () => ['ready', 'failed'].includes(document.body.dataset.viewer));
  return page;
}

// Runs `run(t)`, one part of the checks, as the test `what` of `t`, its
// checks as subtests: a part that throws fails, and the tabs it left open
// are closed.
function part(t, what, run) {
  return t.test(what, async (t) => {
    try {
      await run(t);
    } catch (error) {
      for (const page of [...openTabs]) await page.close().catch(() => {});
      throw error;
    }
  });
}

// Returns where the viewer stands: the page field, the address, the zoom
// choice, and where page k's box lies below the toolbar.
function standing(k) {
  const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
  const below = document.getElementById('toolbar').getBoundingClientRect().bottom;
  return {
    number: document.getElementById('pageNumber').value,
    hash: location.hash,
    zoom: document.getElementById('scaleSelect').value,
    top: Math.round(box.top - below),
    bottom: Math.round(box.bottom - below),
    room: Math.round(innerHeight - below),
    width: box.width,
    height: box.height,
  };
}

// Page k is the current page: the field says k, the address names it, and
// its box starts in the upper half of the view.
const standsAt = (place, k) => place.number === String(k) && place.hash.startsWith(`#page=${k}&zoom=`) &&
  place.top >= -1 && place.top < place.room / 2;

// Waits for page k to be the current one and checks it.
async function checkAt(t, page, k, what) {
  await becomes(page, (wanted) => document.getElementById('pageNumber').value === String(wanted) &&
    location.hash.startsWith(`#page=${wanted}&`), k);
  const place = await page.evaluate(standing, k);
  await t.test(`${what} shows page ${k} at the top, names it in the field and in the address`,
    () => assert.ok(standsAt(place, k), shown(place)));
}

// Takes the focus out of any field, as a click on the pages would.
const leaveFields = (page) => page.evaluate(() => { document.activeElement?.blur(); return true; });

async function checkPageField(t, page, name) {
  await page.click('#pageNumber');
  await page.press('Control+a');
  await page.type('7');
  await page.press('Enter');
  await checkAt(t, page, 7, `${name}: typing 7 and Enter in the page field`);

  // The reader scrolls on with the mouse wheel: the focus stays in the field.
  await page.evaluate(() => {
    const box = document.querySelector('#viewer .page[data-page="10"]').getBoundingClientRect();
    window.scrollBy(0, box.top - document.getElementById('toolbar').getBoundingClientRect().bottom);
    return true;
  });
  await checkAt(t, page, 10, `${name}: scrolling to page 10 after typing in the field`);
  await leaveFields(page);
  await page.evaluate(() => { window.scrollTo(0, 0); return true; });
  await checkAt(t, page, 1, `${name}: scrolling back to the top`);
}

async function checkButtons(t, page, name) {
  for (const [button, k] of [['lastPage', 12], ['previous', 11], ['next', 12], ['firstPage', 1], ['next', 2]]) {
    await page.click(`#${button}`);
    await checkAt(t, page, k, `${name}: the button #${button}`);
  }
  // Disabled for assistive technology, and still focusable.
  const disabled = () => ['firstPage', 'previous', 'next', 'lastPage']
    .map((id) => document.getElementById(id).getAttribute('aria-disabled') === 'true');
  await page.click('#firstPage');
  await checkAt(t, page, 1, `${name}: the button #firstPage`);
  const atFirst = await page.evaluate(disabled);
  await page.click('#lastPage');
  await checkAt(t, page, NAVIGATION_PAGES, `${name}: the button #lastPage`);
  const atLast = await page.evaluate(disabled);
  await t.test(`${name}: first/previous are disabled on the first page, next/last on the last`,
    () => assert.deepEqual({ atFirst, atLast },
      { atFirst: [true, true, false, false], atLast: [false, false, true, true] }));
}

async function checkKeys(t, page, name) {
  await page.click('#firstPage');
  await checkAt(t, page, 1, `${name}: back to page 1`);
  await leaveFields(page);
  const moves = [['PageDown', 2], ['n', 3], ['ArrowRight', 4], ['PageUp', 3], ['p', 2], ['ArrowLeft', 1],
    ['End', NAVIGATION_PAGES], ['Home', 1]];
  for (const [key, k] of moves) {
    await page.press(key);
    await checkAt(t, page, k, `${name}: the key ${key}`);
    if (key === 'End') {
      const bars = await page.evaluate(() => ['toolbar', 'sidebar'].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect();
        return [Math.round(box.top), Math.round(box.bottom), Math.round(box.width)];
      }));
      const [toolbar, sidebar] = bars;
      await t.test(`${name}: on the last page the toolbar and the outline panel are still in view`, () => assert.ok(
        toolbar[0] === 0 && toolbar[1] > 0 && sidebar[0] >= 0 && sidebar[0] < VIEW.height / 4 && sidebar[2] > 0,
        `top, bottom and width of the toolbar and the sidebar: ${shown(bars)}`));
    }
  }
}

// Returns the size of page 1's box and of its element svg1, the zoom in the
// address and the zoom choice, and the browser's own zoom.
function zoomState() {
  const box = document.querySelector('#viewer .page[data-page="1"]').getBoundingClientRect();
  const host = document.getElementById('svg1').getBoundingClientRect();
  const select = document.getElementById('scaleSelect');
  return {
    box: [box.width, box.height],
    host: [host.width, host.height],
    address: /zoom=([^&]*)/.exec(location.hash)?.[1] ?? null,
    choice: select.value === 'custom' ? select.selectedOptions[0].textContent : select.value,
    browserZoom: [window.devicePixelRatio, window.innerWidth],
  };
}

const nearSize = (size, expected) => size.every((value, i) => Math.abs(value - expected[i]) <= 0.5);

async function checkZoomKeys(t, page, name) {
  await leaveFields(page);
  const steps = [['Control+0', 100, '100'], ['Control++', 110, '110%'], ['Control++', 125, '125'],
    ['Control+-', 110, '110%'], ['Control+-', 100, '100'], ['Control+-', 90, '90%'], ['Control+0', 100, '100']];
  for (const [chord, percent, choice] of steps) {
    await page.press(chord);
    await becomes(page, (wanted) => location.hash.endsWith(`zoom=${wanted}`), percent);
    const state = await page.evaluate(zoomState);
    const size = PAGE.map((side) => side * percent / 100);
    await t.test(`${name}: ${chord} zooms the pages to ${percent} % (${size.join(' x ')} px), not the browser`,
      () => assert.ok(nearSize(state.box, size) && nearSize(state.host, size) && state.address === String(percent) &&
        state.choice === choice && shown(state.browserZoom) === shown([1, VIEW.width]), shown(state)));
  }
}

// Chooses `value` in the zoom choice as the keyboard or the mouse would.
const choose = (value) => {
  const select = document.getElementById('scaleSelect');
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
};

// Returns the room for pages (the width of #viewer, the height below the
// toolbar) and page 1's box.
function roomAndBox() {
  const area = document.getElementById('viewer').getBoundingClientRect();
  const box = document.querySelector('#viewer .page[data-page="1"]').getBoundingClientRect();
  return {
    room: [area.width, innerHeight - document.getElementById('toolbar').getBoundingClientRect().bottom],
    box: [box.width, box.height],
  };
}

async function checkZoomChoice(t, page, name) {
  // The page keeps a 10 px margin on each side: allow twice that.
  const fills = (side, room) => side <= room + 0.5 && side >= room - 40;
  const choices = [
    ['page-width', ({ room, box }) => fills(box[0], room[0])],
    ['page-fit', ({ room, box }) => box[0] <= room[0] + 0.5 && box[1] <= room[1] + 0.5 &&
      (fills(box[0], room[0]) || fills(box[1], room[1]))],
    ['page-actual', ({ box }) => nearSize(box, PAGE)],
    ['100', ({ box }) => nearSize(box, PAGE)],
    ['50', ({ box }) => nearSize(box, [300, 200])],
  ];
  for (const [value, fits] of choices) {
    await page.evaluate(choose, value);
    await becomes(page, (wanted) => location.hash.endsWith(`zoom=${wanted}`), value);
    const state = await page.evaluate(roomAndBox);
    const { address, choice } = await page.evaluate(zoomState);
    await t.test(`${name}: the zoom choice ${value} gives page boxes of the expected size`,
      () => assert.ok(fits(state) && address === value && choice === value,
        `${shown(state)}, address zoom ${address}, choice ${choice}`));
  }
  // Page fit in a view wider than high, and page width in a narrow view.
  await page.setViewport({ width: 1200, height: 500 });
  await page.evaluate(choose, 'page-fit');
  await becomes(page, () => location.hash.endsWith('zoom=page-fit'));
  // WebKit may give the window its new size in more than one step: the page
  // must fill the view once the view has its size.
  await becomes(page, () => {
    const toolbar = document.getElementById('toolbar').getBoundingClientRect().bottom;
    const box = document.querySelector('#viewer .page[data-page="1"]').getBoundingClientRect();
    return innerWidth === 1200 && box.height >= innerHeight - toolbar - 40;
  });
  const wide = await page.evaluate(roomAndBox);
  await t.test(`${name}: page fit in a wide view fills the height`, () => assert.ok(
    wide.box[1] <= wide.room[1] + 0.5 && wide.box[1] >= wide.room[1] - 40 && wide.box[0] <= wide.room[0], shown(wide)));
  await page.setViewport({ width: 700, height: 900 });
  await page.evaluate(choose, 'page-width');
  await becomes(page, (width) => window.innerWidth === width, 700);
  const narrow = await page.evaluate(roomAndBox);
  await t.test(`${name}: page width in a narrow view fills the width`, () => assert.ok(
    narrow.box[0] <= narrow.room[0] + 0.5 && narrow.box[0] >= narrow.room[0] - 40, shown(narrow)));
  await page.setViewport(VIEW);
  // Some engines resize the window after the call returns, and the toolbar
  // lays its controls out again for the width.
  await becomes(page, (width) => window.innerWidth === width &&
    !document.getElementById('toolbar').classList.contains('compact'), VIEW.width);
  await page.evaluate(choose, 'auto');
}

async function checkFragments(t, engine, documentPath, name) {
  const cases = [['#page=5', 5, null], ['#page=8&zoom=150', 8, [900, 600]], ['#page6', 6, null],
    ['#zoom=100', 1, PAGE], ['#page=3&zoom=page-width', 3, null]];
  for (const [fragment, k, size] of cases) {
    const page = await open(engine, documentPath, fragment);
    await becomes(page, (wanted) => document.getElementById(`svg${wanted}`)?.dataset.copy === 'shown', k);
    const place = await page.evaluate(standing, k);
    const zoom = /zoom=[^&]*/.exec(fragment);
    const hashOk = zoom === null || place.hash.endsWith(`&${zoom[0]}`);
    await t.test(`${name}: opened at ${fragment}, page ${k} is shown at the top${size ? ` at ${size.join(' x ')} px` : ''}`,
      () => assert.ok(standsAt(place, k) && hashOk && (size === null || nearSize([place.width, place.height], size)),
        shown(place)));
    if (fragment === '#zoom=100') {
      const copy = await page.evaluate(() => {
        const host = document.getElementById('svg1');
        const root = host.shadowRoot?.querySelector('svg');
        const hostBox = host.getBoundingClientRect();
        const rootBox = root?.getBoundingClientRect();
        return {
          host: [hostBox.width, hostBox.height],
          root: rootBox ? [rootBox.width, rootBox.height, rootBox.left - hostBox.left, rootBox.top - hostBox.top] : null,
        };
      });
      await t.test(`${name}: at #zoom=100 svg1 is ${PAGE.join(' x ')} px and holds the drawing's root at its own size`,
        () => assert.ok(nearSize(copy.host, PAGE) && copy.root !== null && nearSize(copy.root, [...PAGE, 0, 0]),
          shown(copy)));
    }
    if (fragment === '#page=5') {
      await leaveFields(page);
      await page.press('PageDown');
      await checkAt(t, page, 6, `${name}: from #page=5, PageDown`);
      await page.evaluate(() => { location.hash = '#page=2'; return true; });
      await checkAt(t, page, 2, `${name}: a new address #page=2 in the open document`);
    }
    await checkNoErrors(t, page, `${name} at ${fragment}`);
    await page.close();
  }
}

// Returns whether the sidebar is shown, its toggle's state, and the outline's
// links with the one marked current.
function outlineState() {
  const sidebar = document.getElementById('sidebar');
  const box = sidebar.getBoundingClientRect();
  const links = [...document.querySelectorAll('#outline a[href]')];
  return {
    shown: getComputedStyle(sidebar).display !== 'none' && box.width > 0 && box.right > 0 && box.left < innerWidth,
    expanded: document.getElementById('sidebarToggle').getAttribute('aria-expanded'),
    links: links.map((link) => [link.getAttribute('href'), link.textContent.trim()]),
    current: links.filter((link) => link.getAttribute('aria-current') === 'page').map((link) => link.getAttribute('href')),
  };
}

async function checkOutline(t, page, name) {
  const first = await page.evaluate(outlineState);
  const titles = Array.from({ length: NAVIGATION_PAGES }, (_, i) => [`#page${i + 1}`, `[${i + 1}] Floor ${i + 1}`]);
  await t.test(`${name}: the outline panel shows the drawing's titles`, () => {
    assert.ok(first.shown, shown(first));
    assert.deepEqual(first.links, titles);
  });
  await page.click('#next');
  await checkAt(t, page, 2, `${name}: #next`);
  await becomes(page, () => document.querySelector('#outline a[aria-current="page"]')?.getAttribute('href') === '#page2');
  const marked = await page.evaluate(outlineState);
  await t.test(`${name}: the outline marks page 2 as the current page`,
    () => assert.deepEqual(marked.current, ['#page2']));

  await page.click('#sidebarToggle');
  await becomes(page, () => getComputedStyle(document.getElementById('sidebar')).display === 'none');
  const hidden = await page.evaluate(outlineState);
  await t.test(`${name}: #sidebarToggle hides the outline panel`,
    () => assert.ok(!hidden.shown && hidden.expanded === 'false', shown(hidden)));
  await page.click('#sidebarToggle');
  await becomes(page, () => getComputedStyle(document.getElementById('sidebar')).display !== 'none');
  const again = await page.evaluate(outlineState);
  await t.test(`${name}: #sidebarToggle shows it again`,
    () => assert.ok(again.shown && again.expanded === 'true', shown(again)));

  const steps = await page.evaluate(() => history.length);
  for (const k of [9, 4]) {
    await page.click(`#outline a[href="#page${k}"]`);
    await checkAt(t, page, k, `${name}: the outline's link to page ${k}`);
    await becomes(page, (wanted) => document.querySelector('#outline a[aria-current="page"]')
      ?.getAttribute('href') === `#page${wanted}`, k);
    const state = await page.evaluate(outlineState);
    await t.test(`${name}: then the outline marks page ${k}`, () => assert.deepEqual(state.current, [`#page${k}`]));
  }
  await page.evaluate(() => { document.querySelector('#outline a[href="#page6"]').focus(); return true; });
  await page.press('Enter');
  await checkAt(t, page, 6, `${name}: Enter on the outline's link to page 6`);
  const after = await page.evaluate(() => ({
    steps: history.length,
    links: [...document.querySelectorAll('#outline a[href]')].map((link) => link.getAttribute('href')),
  }));
  await t.test(`${name}: the outline's links add no step to the browser's history and keep their addresses`,
    () => assert.deepEqual(after, { steps, links: titles.map(([href]) => href) }));
}

async function checkUntitled(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  const state = await page.evaluate(outlineState);
  const numbers = Array.from({ length: 5 }, (_, i) => [`#page${i + 1}`, `[${i + 1}]`]);
  await t.test(`${name}: the panel lists the page numbers, page 1 marked`, () => assert.deepEqual(
    { shown: state.shown, links: state.links, current: state.current },
    { shown: true, links: numbers, current: ['#page1'] }));
  await page.click('#outline a[href="#page4"]');
  await checkAt(t, page, 4, `${name}: the link [4]`);
  await page.close();
}

// Returns the find bar's state, the current page, and how far the match's
// mark covers the text element `wordId` on page k (0 to 1).
function findState({ k, wordId }) {
  const bar = document.getElementById('findbar');
  const host = document.getElementById(`svg${k}`);
  const word = host?.shadowRoot?.getElementById(wordId);
  const marks = [...document.querySelectorAll('#viewer .find-match')];
  let covered = 0;
  if (word) {
    const w = word.getBoundingClientRect();
    for (const mark of marks) {
      const m = mark.getBoundingClientRect();
      const width = Math.min(w.right, m.right) - Math.max(w.left, m.left);
      const height = Math.min(w.bottom, m.bottom) - Math.max(w.top, m.top);
      if (width > 0 && height > 0) covered += (width * height) / (w.width * w.height);
    }
  }
  const mark = marks[0]?.getBoundingClientRect();
  return {
    open: !bar.hidden && getComputedStyle(bar).display !== 'none',
    focused: document.activeElement?.id ?? null,
    field: document.getElementById('findInput').value,
    count: document.getElementById('findResultsCount').textContent.trim(),
    number: document.getElementById('pageNumber').value,
    copy: host?.dataset.copy ?? null,
    marks: marks.length,
    markInView: mark ? mark.top >= 0 && mark.bottom <= innerHeight : false,
    covered: Math.round(covered * 100) / 100,
  };
}

// Waits for the find count to read `count`, then checks that page k is
// shown with a mark over the text element `wordId`.
async function checkMatch(t, page, what, count, k, wordId) {
  await becomes(page, ({ count, k, wordId }) => {
    const host = document.getElementById(`svg${k}`);
    const word = host?.shadowRoot?.getElementById(wordId);
    return document.getElementById('findResultsCount').textContent.trim() === count && host.dataset.copy === 'shown' &&
      document.getElementById('pageNumber').value === String(k) && word &&
      document.querySelector('#viewer .find-match') !== null;
  }, { count, k, wordId });
  const state = await page.evaluate(findState, { k, wordId });
  await t.test(`${what}: "${count}", page ${k} shown, a .find-match box over the match`,
    () => assert.ok(state.count === count && state.number === String(k) && state.copy === 'shown' &&
      state.marks > 0 && state.markInView && state.covered >= 0.6, shown(state)));
}

async function checkFind(t, page, name, words) {
  await page.click('#firstPage');
  await checkAt(t, page, 1, `${name}: back to page 1`);
  await leaveFields(page);
  await page.press('Control+f');
  await becomes(page, () => document.activeElement?.id === 'findInput');
  const opened = await page.evaluate(findState, { k: 1, wordId: '' });
  await t.test(`${name}: Ctrl+F opens the find bar in the field`,
    () => assert.ok(opened.open && opened.focused === 'findInput', shown(opened)));
  await page.type('boiler');
  await checkMatch(t, page, `${name}: typing "boiler"`, words.matchOf(1, 3), 3, 'word3-0');
  await page.press('Enter');
  await checkMatch(t, page, `${name}: Enter`, words.matchOf(2, 3), 7, 'word7-0');
  await page.press('Enter');
  await checkMatch(t, page, `${name}: Enter again (BOILER)`, words.matchOf(3, 3), 9, 'word9-0');
  await page.press('Enter');
  await checkMatch(t, page, `${name}: Enter after the last match`, words.matchOf(1, 3), 3, 'word3-0');
  await page.press('Shift+Enter');
  await checkMatch(t, page, `${name}: Shift+Enter before the first match`, words.matchOf(3, 3), 9, 'word9-0');
  await page.press('Shift+Enter');
  await checkMatch(t, page, `${name}: Shift+Enter`, words.matchOf(2, 3), 7, 'word7-0');

  await page.press('Control+a');
  await page.type('PUMP');
  await checkMatch(t, page, `${name}: "PUMP"`, words.matchOf(1, 1), 9, 'word9-1');
  // Part of a text element: WebKit placed such a range at the drawing's top.
  await page.press('Control+a');
  await page.type('pum');
  await checkMatch(t, page, `${name}: "pum", part of a word`, words.matchOf(1, 1), 9, 'word9-1');
  await page.press('Control+a');
  await page.type('chimney');
  await becomes(page, (text) => document.getElementById('findResultsCount').textContent.trim() === text, words.noMatch);
  const none = await page.evaluate(findState, { k: 9, wordId: '' });
  await t.test(`${name}: a word the drawing lacks: "${words.noMatch}", no mark`,
    () => assert.ok(none.count === words.noMatch && none.marks === 0, shown(none)));
  await page.press('Escape');
  await becomes(page, () => document.getElementById('findbar').hidden);
  const closed = await page.evaluate(findState, { k: 9, wordId: '' });
  await t.test(`${name}: Escape closes the find bar`,
    () => assert.ok(!closed.open && closed.marks === 0, shown(closed)));
}

async function checkEncodingFind(t, engine, documentPath, name, words) {
  const page = await open(engine, documentPath);
  await leaveFields(page);
  await page.press('Control+f');
  await becomes(page, () => document.activeElement?.id === 'findInput');
  await page.type(ENCODING_WORD);
  const typed = await page.evaluate(() => document.getElementById('findInput').value);
  await t.test(`${name}: ${ENCODING_WORD} typed into the find field`, () => assert.equal(typed, ENCODING_WORD));
  await checkMatch(t, page, `${name}: finding ${ENCODING_WORD}`, words.matchOf(1, 1), ENCODING_WORD_PAGE,
    `label${ENCODING_WORD_PAGE}`);
  await checkNoErrors(t, page, name);
  await page.close();
}

// Returns, for every focusable control, whether it has an accessible name.
function unnamedControls() {
  const controls = [...document.querySelectorAll('button, input, select, a[href], [tabindex]')]
    .filter((control) => control.getClientRects().length > 0);
  return controls.filter((control) => {
    const label = control.getAttribute('aria-label') || (control.labels?.[0]?.textContent ?? '') ||
      (['A', 'BUTTON'].includes(control.tagName) ? control.textContent : '');
    return label.trim() === '';
  }).map((control) => control.outerHTML.slice(0, 80));
}

// Presses Tab until the focus comes back to where it started; returns the
// ids of the controls it went through (outline links as their href).
async function tabOrder(page, limit) {
  const reached = [];
  for (let i = 0; i < limit; i += 1) {
    await page.press('Tab');
    const at = await page.evaluate(() => {
      const active = document.activeElement;
      if (!active || active === document.body) return null;
      return active.id || active.getAttribute('href') || active.tagName;
    });
    if (at !== null && reached.includes(at)) break;
    if (at !== null) reached.push(at);
  }
  return reached;
}

async function checkAccess(t, page, name) {
  await page.click('#outline a[href="#page5"]');
  await checkAt(t, page, 5, `${name}: the outline's link to page 5`);
  await page.evaluate(() => { document.activeElement?.blur(); window.focus(); return true; });
  const unnamed = await page.evaluate(unnamedControls);
  await t.test(`${name}: every control has an accessible name`, () => assert.deepEqual(unnamed, []));
  const reached = await tabOrder(page, 80);
  const missing = TOOLBAR_CONTROLS.filter((id) => !reached.includes(id));
  await t.test(`${name}: Tab reaches every toolbar control and the outline's links`,
    () => assert.ok(missing.length === 0 && reached.some((at) => at.startsWith('#page')),
      `missing ${shown(missing)}; reached ${shown(reached)}`));
  await page.press('Control+f');
  await becomes(page, () => document.activeElement?.id === 'findInput');
  const inFind = await tabOrder(page, 6);
  const findMissing = FIND_CONTROLS.slice(1).filter((id) => !inFind.includes(id));
  await t.test(`${name}: Tab reaches the find bar's buttons from its field`,
    () => assert.ok(findMissing.length === 0, `missing ${shown(findMissing)}; reached ${shown(inFind)}`));
  const unnamedInFind = await page.evaluate(unnamedControls);
  await t.test(`${name}: the find bar's controls have accessible names`, () => assert.deepEqual(unnamedInFind, []));
  await page.press('Escape');
}

async function checkWords(t, page, name, words) {
  const seen = await page.evaluate(() => ({
    language: navigator.language,
    next: document.getElementById('next').getAttribute('aria-label'),
    print: document.getElementById('print').getAttribute('aria-label'),
  }));
  await t.test(`${name}: the controls are labelled "${words.next}", "${words.print}"`,
    () => assert.ok(seen.next === words.next && seen.print === words.print, shown(seen)));
}

// The whole reader's walk through the twelve-page drawing in one tab.
async function checkNavigation(t, engine, documents, name, words) {
  const page = await open(engine, documents.navigation);
  const start = await page.evaluate(() => ({
    viewer: document.body.dataset.viewer,
    count: document.getElementById('numPages').textContent.trim(),
  }));
  await t.test(`${name}: the viewer is ready and counts ${NAVIGATION_PAGES} pages`,
    () => assert.ok(start.viewer === 'ready' && new RegExp(`^/ ${NAVIGATION_PAGES}$`).test(start.count), shown(start)));
  await checkWords(t, page, name, words);
  await checkPageField(t, page, name);
  await checkButtons(t, page, name);
  await checkKeys(t, page, name);
  await checkZoomKeys(t, page, name);
  await checkZoomChoice(t, page, name);
  await checkOutline(t, page, name);
  await checkFind(t, page, name, words);
  await checkAccess(t, page, name);
  await checkNoErrors(t, page, name);
  await page.close();
}

// Returns the pages that hold a copy.
const pagesWithCopies = () => [...document.querySelectorAll('#viewer [id^="svg"][data-copy]')]
  .map((host) => Number(host.id.slice(3)));

async function checkManyPages(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  const painted = await becomes(page, () => document.getElementById('svg1')?.dataset.copy === 'shown');
  const atStart = await page.evaluate(pagesWithCopies);
  await t.test(`${name}: page 1 is painted and only pages near the view hold a copy`,
    () => assert.ok(painted && atStart.length < 60 && atStart.every((k) => k < 60), `copies ${shown(atStart)}`));
  await leaveFields(page);
  await page.press('End');
  const last = await becomes(page, (k) => document.getElementById(`svg${k}`)?.dataset.copy === 'shown', MANY_PAGES);
  const released = await becomes(page, () => [1, 2, 3, 4, 5].every((k) => !document.getElementById(`svg${k}`).hasAttribute('data-copy')));
  const atEnd = await page.evaluate(pagesWithCopies);
  await t.test(`${name}: after End the last page is painted and the first pages have given their copies back`,
    () => assert.ok(last && released && atEnd.length < 60 && atEnd.every((k) => k > MANY_PAGES - 60),
      `copies ${shown(atEnd)}`));
  await checkNoErrors(t, page, name);
  await page.close();
}

// Where the viewer stands with page k: the field, the address, whether page
// k's copy is shown and its box in view, and how tall the pages stand.
function farStanding(k) {
  const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
  return {
    number: document.getElementById('pageNumber').value,
    hash: location.hash,
    copy: document.getElementById(`svg${k}`).dataset.copy ?? null,
    inView: box.height > 0 && box.bottom > 0 && box.top < innerHeight,
    tall: document.documentElement.scrollHeight,
  };
}

// Waits for page k to be current with its copy shown; checks it and that
// the pages stand no taller than an engine lays out.
async function checkFarPage(t, page, k, what) {
  await becomes(page, (wanted) => document.getElementById('pageNumber').value === String(wanted) &&
    location.hash === `#page=${wanted}&zoom=400` && document.getElementById(`svg${wanted}`).dataset.copy === 'shown', k);
  const place = await page.evaluate(farStanding, k);
  await t.test(`${what} shows page ${k}, painted, named in the field and in the address`,
    () => assert.ok(place.number === String(k) && place.hash === `#page=${k}&zoom=400` && place.copy === 'shown' &&
      place.inView && place.tall < TALLEST_LAYOUT, shown(place)));
}

async function checkMostPages(t, engine, documentPath, name) {
  let page = await open(engine, documentPath, `#page=${MOST_PAGES}&zoom=400`);
  await checkFarPage(t, page, MOST_PAGES, `${name}: #page=${MOST_PAGES}&zoom=400`);
  await page.close();

  page = await open(engine, documentPath, '#zoom=400');
  await checkFarPage(t, page, 1, `${name}: #zoom=400`);
  await leaveFields(page);
  await page.press('End');
  await checkFarPage(t, page, MOST_PAGES, `${name}: the key End`);
  await page.press('PageUp');
  await checkFarPage(t, page, MOST_PAGES - 1, `${name}: the key PageUp`);
  await page.click('#firstPage');
  await checkFarPage(t, page, 1, `${name}: the button #firstPage`);
  await page.click('#lastPage');
  await checkFarPage(t, page, MOST_PAGES, `${name}: the button #lastPage`);
  await page.click('#pageNumber');
  await page.press('Control+a');
  await page.type('5000');
  await page.press('Enter');
  await checkFarPage(t, page, 5000, `${name}: typing 5000 and Enter in the page field`);

  // Scrolled to the bottom of what is laid out, again and again, the pages
  // go on: each time the page in view is further on.
  await leaveFields(page);
  const reached = [];
  for (let round = 0; round < 4; round += 1) {
    const before = Number(await page.evaluate(() => document.getElementById('pageNumber').value));
    await page.evaluate(() => { window.scrollTo(0, document.documentElement.scrollHeight); return true; });
    await becomes(page, (was) => Number(document.getElementById('pageNumber').value) > was, before);
    const now = Number(await page.evaluate(() => document.getElementById('pageNumber').value));
    await checkFarPage(t, page, now, `${name}: scrolling to the end of the pages laid out, round ${round + 1},`);
    reached.push(now);
  }
  await t.test(`${name}: scrolling on passes page after page beyond those laid out at once`,
    () => assert.ok(reached.every((k, i) => k > (i === 0 ? 5000 : reached[i - 1])) && reached[3] > 5600,
      `pages reached ${shown(reached)}`));
  await checkNoErrors(t, page, name);
  await page.close();
}

async function checkWhole(t, engine, documentPath, name) {
  const page = await open(engine, documentPath, '#zoom=100');
  await becomes(page, () => document.getElementById('svg1')?.dataset.copy === 'shown');
  const seen = await page.evaluate(() => {
    const host = document.getElementById('svg1');
    const box = host?.getBoundingClientRect();
    return {
      viewer: document.body.dataset.viewer,
      pages: document.querySelectorAll('#viewer .page').length,
      count: document.getElementById('numPages')?.textContent.trim() ?? null,
      copy: host?.dataset.copy ?? null,
      size: box ? [box.width, box.height] : null,
      mark: Boolean(host?.shadowRoot?.getElementById('whole-mark')),
    };
  });
  await t.test(`${name}: shown whole as one page of 320 x 200 px`,
    () => assert.ok(seen.viewer === 'ready' && seen.pages === 1 && /^\/ 1$/.test(seen.count) && seen.copy === 'shown' &&
      seen.size !== null && nearSize(seen.size, [320, 200]) && seen.mark, shown(seen)));
  await checkNoErrors(t, page, name);
  await page.close();
}

async function runEnglish(t, documents) {
  const engine = await launchEngine(args.browser);
  const name = args.browser;
  try {
    console.log(`# ${engine.version}`);
    await part(t, `${name}: the reader's walk`, (t) => checkNavigation(t, engine, documents, name, ENGLISH));
    await part(t, `${name}: addresses`, (t) => checkFragments(t, engine, documents.navigation, name));
    await part(t, `${name}: pages without titles`,
      (t) => checkUntitled(t, engine, documents.untitled, `${name}: pages without titles`));
    await part(t, `${name}: find in Shift_JIS`,
      (t) => checkEncodingFind(t, engine, documents.shift_jis, `${name}: a Shift_JIS drawing`, ENGLISH));
    await part(t, `${name}: find in UTF-8`,
      (t) => checkEncodingFind(t, engine, documents.utf8, `${name}: a UTF-8 drawing`, ENGLISH));
    await part(t, `${name}: ${MANY_PAGES} pages`,
      (t) => checkManyPages(t, engine, documents.thousand, `${name}: ${MANY_PAGES} pages`));
    await part(t, `${name}: ${MOST_PAGES} A4 pages at 400 %`,
      (t) => checkMostPages(t, engine, documents.tenThousand, `${name}: ${MOST_PAGES} A4 pages at 400 %`));
    await part(t, `${name}: a drawing without page groups`,
      (t) => checkWhole(t, engine, documents.whole, `${name}: a drawing without page groups`));
  } finally {
    await engine.close();
  }
}

// The same walk's words with the browser's language set to Japanese.
async function runJapanese(t, documents) {
  const engine = await launchEngine(args.browser, { language: 'ja' });
  const name = `${args.browser} in Japanese`;
  try {
    await part(t, name, async (t) => {
      const page = await open(engine, documents.navigation);
      const language = await page.evaluate(() => navigator.language);
      if (!/^ja\b/i.test(language)) {
        await t.test(`${name}: the controls' Japanese words`,
          { skip: `the engine gave the browser the language ${language}` });
      } else {
        await checkWords(t, page, name, JAPANESE);
        await checkFind(t, page, name, JAPANESE);
      }
      await page.close();
    });
  } finally {
    await engine.close();
  }
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-behaviour-'));
  try {
    const documents = await writeDocuments(t, dir);
    if (documents !== null) {
      await part(t, `${args.browser}: the checks in English`, (t) => runEnglish(t, documents));
      await part(t, `${args.browser}: the checks in Japanese`, (t) => runJapanese(t, documents));
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
