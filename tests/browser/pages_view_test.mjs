#!/usr/bin/env node
// Pages at a glance in the standalone viewer, in one browser engine, opened
// from file:// with no flag that changes what a page may do:
// - the side panel's thumbnails: its tab shows them in place of the outline,
//   each shows its page (its page's colour in its slot, white in the
//   others), the current page's is marked, a click goes to its page, and the
//   outline's tab brings the outline back;
// - the page grid: opened by its button and by the key g, each tile shows
//   its page, the arrow keys move among the tiles, a tile clicked or chosen
//   with Enter opens its page in the view, Escape closes it;
// - a page whose copy would act (it holds a javascript: link) gets its
//   picture as every other page, before and after the reader runs the
//   drawing's scripts, which shows that page in a frame;
// - at 1,000 pages neither makes a tile before it is shown, and once the
//   panel or the grid is scrolled to its end only a bounded number of tiles,
//   none of the first pages', hold a picture.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/pages_view_test.mjs
//          --exe PATH --browser chromium|firefox|webkit [--screenshots DIR]
// With --screenshots it also writes thumbnails.png (12 pages) and
// page-grid.png (1,000 pages) into DIR, the pictures of the README. Each check is a node:test subtest of one
// test named by the engine, which is skipped, with the reason, when the
// browser or an npm package is missing; exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import {
  becomes, checkNoErrors, near, paintedColours, parseEngineArgs, shown,
} from './checks.mjs';
import { SLOTS, pagesDrawing, slotCentre, slotColours, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = `usage: node pages_view_test.mjs --exe PATH --browser ${ENGINES.join('|')} [--screenshots DIR]`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const VIEW = { width: 1000, height: 700 };

const PAGE = [600, 400];
const FEW_PAGES = 12;
const MANY_PAGES = 1000;
// However far the reader scrolls, no more tiles than this hold a picture:
// a few screens of them, far fewer than the pages.
const MOST_HELD = { thumbnailView: 60, pageGrid: 200 };
// The tiles of the grid's first screen, three rows of seven in the view.
const GRID_SCREEN = 21;
// The scrolling to the end stops this many times on the way.
const SCROLL_STOPS = 10;
// The pages that have given back their pictures by the end of that scroll
// whatever the timing: those of the stops before the last four (a stop at
// page 500 may keep its pictures when the later stops make few).
const FIRST_PAGES_LEFT = 400;

// Opens the document at page 1 in a new tab (an address without a page
// would return where an earlier tab left it) and waits for the viewer;
// returns the tab.
async function open(engine, documentPath) {
  const page = await engine.newPage(VIEW);
  await page.goto(`${pathToFileURL(documentPath).href}#page=1`);
  await becomes(page, () => ['ready', 'failed'].includes(document.body.dataset.viewer));
  return page;
}

// Waits for page k to be the current one: the page field and the address say so.
const becomesCurrent = (page, k) => becomes(page, (wanted) => document.getElementById('pageNumber').value ===
  String(wanted) && location.hash.startsWith(`#page=${wanted}&`), k);

// Returns what the panel and the grid show: which view of the panel, the
// tiles of each (those marked current, and their count), whether the grid
// is open and which tile has the focus.
function glance() {
  const visible = (element) => element !== null && getComputedStyle(element).display !== 'none' &&
    element.getClientRects().length !== 0;
  const tiles = (id) => [...document.querySelectorAll(`#${id} .tile`)];
  const current = (id) => tiles(id).filter((tile) => tile.getAttribute('aria-current') === 'page')
    .map((tile) => Number(tile.dataset.page));
  return {
    outline: visible(document.getElementById('outlineView')),
    thumbnails: visible(document.getElementById('thumbnailView')),
    selected: document.querySelector('#sidebar [role="tab"][aria-selected="true"]')?.id ?? null,
    thumbnailCount: tiles('thumbnailView').length,
    thumbnailCurrent: current('thumbnailView'),
    grid: visible(document.getElementById('pageGrid')),
    gridCount: tiles('pageGrid').length,
    gridCurrent: current('pageGrid'),
    focused: document.activeElement?.closest('.tile')?.dataset.page ?? document.activeElement?.id ?? null,
  };
}

// Returns the box in the view of the picture of page k's tile in `scope`.
function pictureBox({ scope, k }) {
  const box = document.querySelector(`#${scope} .tile[data-page="${k}"] img`).getBoundingClientRect();
  return { x: box.left, y: box.top, width: box.width, height: box.height };
}

// Waits for the tiles of `pages` in `scope` to hold their pictures, then
// checks on the screen that each shows its own page: its colour in its slot,
// white in the others.
async function checkPictures(t, page, scope, pages, what) {
  await becomes(page, ({ scope, pages }) => pages.every((k) => document.querySelector(
    `#${scope} .tile[data-page="${k}"]`)?.dataset.picture === 'shown'), { scope, pages });
  const points = [];
  const expected = [];
  for (const k of pages) {
    const box = await page.evaluate(pictureBox, { scope, k });
    for (let slot = 0; slot < SLOTS; slot += 1) {
      const centre = slotCentre(slot);
      points.push({ x: Math.round(box.x + (centre.x * box.width) / PAGE[0]),
        y: Math.round(box.y + (centre.y * box.height) / PAGE[1]) });
    }
    expected.push(...slotColours(k));
  }
  const colours = await paintedColours(() => page.screenshot(), points, expected);
  const wrong = pages.filter((k, i) => !colours.slice(i * SLOTS, (i + 1) * SLOTS)
    .every((colour, slot) => near(colour, expected[i * SLOTS + slot])));
  await t.test(`${what}: the pictures of pages ${pages.join(', ')} each show their own page`,
    () => assert.deepEqual(wrong, [], shown(colours)));
}

async function writeScreenshot(page, name) {
  if (!args.screenshots) return;
  fs.mkdirSync(args.screenshots, { recursive: true });
  const file = path.join(args.screenshots, name);
  fs.writeFileSync(file, await page.screenshot());
  console.log(`# wrote ${file}`);
}

async function checkThumbnails(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  const before = await page.evaluate(glance);
  await t.test(`${name}: the panel opens on the outline, with no thumbnail made`, () => assert.deepEqual(
    { outline: before.outline, thumbnails: before.thumbnails, selected: before.selected, count: before.thumbnailCount },
    { outline: true, thumbnails: false, selected: 'outlineTab', count: 0 }));

  await page.click('#thumbnailsTab');
  await becomes(page, () => document.querySelector('#thumbnailView .tile[aria-current="page"]') !== null);
  const opened = await page.evaluate(glance);
  await t.test(`${name}: the thumbnails' tab shows a thumbnail per page in place of the outline, page 1's marked`,
    () => assert.deepEqual(
      { outline: opened.outline, thumbnails: opened.thumbnails, selected: opened.selected,
        count: opened.thumbnailCount, current: opened.thumbnailCurrent },
      { outline: false, thumbnails: true, selected: 'thumbnailsTab', count: FEW_PAGES, current: [1] }));
  await checkPictures(t, page, 'thumbnailView', [1, 2, 3], `${name}: thumbnails`);
  await writeScreenshot(page, 'thumbnails.png');

  await page.click('#thumbnailView .tile[data-page="4"]');
  const went = await becomesCurrent(page, 4);
  await becomes(page, () => document.querySelector('#thumbnailView .tile[aria-current="page"]')?.dataset.page === '4');
  const after = await page.evaluate(glance);
  await t.test(`${name}: a click on page 4's thumbnail goes to page 4 and marks its thumbnail alone`,
    () => assert.ok(went && shown(after.thumbnailCurrent) === '[4]', shown(after)));

  await page.click('#outlineTab');
  const back = await page.evaluate(glance);
  await t.test(`${name}: the outline's tab shows the outline again`, () => assert.deepEqual(
    { outline: back.outline, thumbnails: back.thumbnails, selected: back.selected },
    { outline: true, thumbnails: false, selected: 'outlineTab' }));
  await checkNoErrors(t, page, name);
  await page.close();
}

const gridIs = (page, open) => becomes(page, (open) => {
  const grid = document.getElementById('pageGrid');
  return (getComputedStyle(grid).display !== 'none') === open;
}, open);

async function checkGrid(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  const named = await page.evaluate(() => document.getElementById('viewGrid')?.getAttribute('aria-label') ?? null);
  await t.test(`${name}: the toolbar has a named button for the grid`, () => assert.equal(named, 'All pages'));
  await page.click('#viewGrid');
  await gridIs(page, true);
  const opened = await page.evaluate(glance);
  await t.test(`${name}: the button opens the grid, a tile per page, page 1's marked and focused`,
    () => assert.deepEqual(
      { grid: opened.grid, count: opened.gridCount, current: opened.gridCurrent, focused: opened.focused },
      { grid: true, count: FEW_PAGES, current: [1], focused: '1' }));
  const all = Array.from({ length: FEW_PAGES }, (_, i) => i + 1);
  await checkPictures(t, page, 'pageGrid', all, `${name}: the grid`);

  await page.click('#pageGrid .tile[data-page="7"]');
  const closed = await gridIs(page, false);
  const went = await becomesCurrent(page, 7);
  await t.test(`${name}: a click on page 7's tile closes the grid and opens page 7`, () => assert.ok(closed && went));

  await page.press('g');
  const byKey = await gridIs(page, true);
  const keyed = await page.evaluate(glance);
  await t.test(`${name}: the key g opens the grid on page 7's tile`,
    () => assert.ok(byKey && keyed.focused === '7' && shown(keyed.gridCurrent) === '[7]', shown(keyed)));
  await page.press('Escape');
  const escaped = await gridIs(page, false);
  const stayed = await becomesCurrent(page, 7);
  await t.test(`${name}: Escape closes the grid on the same page`, () => assert.ok(escaped && stayed));

  await page.press('g');
  await gridIs(page, true);
  await page.press('ArrowRight');
  await page.press('ArrowRight');
  const moved = await page.evaluate(glance);
  await t.test(`${name}: ArrowRight twice moves the focus from page 7's tile to page 9's`,
    () => assert.equal(moved.focused, '9'));
  await page.press('Enter');
  const chosen = await gridIs(page, false);
  const went9 = await becomesCurrent(page, 9);
  await t.test(`${name}: Enter on page 9's tile closes the grid and opens page 9`, () => assert.ok(chosen && went9));
  await checkNoErrors(t, page, name);
  await page.close();
}

// Returns, for each thumbnail, its page, its picture's state, whether it
// holds a picture, and whether its page is shown in a frame.
const thumbnailStates = () => [...document.querySelectorAll('#thumbnailView .tile')].map((tile) => [
  tile.dataset.page, tile.dataset.picture, tile.querySelector('img') !== null,
  document.getElementById(`svg${tile.dataset.page}`).shadowRoot?.querySelector('iframe') != null,
]);

// A page with a javascript: link: its copy is inert and its thumbnail holds
// its picture, as every page's; once the reader runs the drawing's scripts,
// the page is shown in a sandboxed frame, and its thumbnail keeps its
// picture.
async function checkActingPage(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  await page.click('#thumbnailsTab');
  await becomes(page, () => [...document.querySelectorAll('#thumbnailView .tile')]
    .every((tile) => tile.dataset.picture === 'shown'));
  const states = await page.evaluate(thumbnailStates);
  await t.test(`${name}: every page, the one with the link too, is drawn inline and has its picture`,
    () => assert.deepEqual(states, [['1', 'shown', true, false], ['2', 'shown', true, false], ['3', 'shown', true, false]]));
  await page.evaluate(() => document.getElementById('scriptsNoticeButton').focus());
  await page.press('Enter');
  await becomes(page, () => document.getElementById('svg2').dataset.copy === 'shown' &&
    document.getElementById('svg2').shadowRoot.querySelector('iframe') !== null);
  const run = await page.evaluate(thumbnailStates);
  await t.test(`${name}: once the scripts run, that page is shown in a frame and keeps its picture`,
    () => assert.deepEqual(run, [['1', 'shown', true, false], ['2', 'shown', true, true], ['3', 'shown', true, false]]));
  await checkNoErrors(t, page, name);
  await page.close();
}

// Returns the pages whose tiles in `scope` hold a picture.
const heldPictures = (scope) => [...document.querySelectorAll(`#${scope} .tile[data-picture]`)]
  .map((tile) => Number(tile.dataset.page));

// Scrolls the scroller `scope` to its end, stopping on the way until a tile
// in view holds its picture, then waits for the last page's.
async function scrollToEnd(page, scope, last) {
  for (let stop = 1; stop <= SCROLL_STOPS; stop += 1) {
    await page.evaluate(({ scope, part }) => {
      const scroller = scope === 'pageGrid' ? document.getElementById('pageGrid') : document.getElementById('sidebar');
      scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * part;
      return true;
    }, { scope, part: stop / SCROLL_STOPS });
    await becomes(page, (scope) => {
      const scroller = scope === 'pageGrid' ? document.getElementById('pageGrid') : document.getElementById('sidebar');
      const view = scroller.getBoundingClientRect();
      return [...document.querySelectorAll(`#${scope} .tile[data-picture]`)].some((tile) => {
        const box = tile.getBoundingClientRect();
        return box.bottom > view.top && box.top < view.bottom;
      });
    }, scope);
  }
  return becomes(page, ({ scope, last }) => document.querySelector(`#${scope} .tile[data-page="${last}"]`)
    ?.dataset.picture === 'shown', { scope, last });
}

async function checkHeld(t, page, scope, what) {
  const reached = await scrollToEnd(page, scope, MANY_PAGES);
  const held = await page.evaluate(heldPictures, scope);
  console.log(`# ${what}: ${held.length} tiles hold a picture, pages ${Math.min(...held)} to ${Math.max(...held)}`);
  await t.test(`${what}: scrolled to the end, the last page's picture is shown and at most ${MOST_HELD[scope]} ` +
    `tiles, none of the first ${FIRST_PAGES_LEFT}, hold one`, () => assert.ok(reached && held.length <= MOST_HELD[scope] &&
    held.every((k) => k > FIRST_PAGES_LEFT), `held ${held.length}: ${shown(held)}`));
}

async function checkManyPages(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  await becomes(page, () => document.getElementById('svg1')?.dataset.copy === 'shown');
  const start = await page.evaluate(() => ({
    tiles: document.querySelectorAll('.tile').length,
    painted: document.getElementById('svg1').dataset.copy === 'shown',
    // When the first page was seen painted: an upper bound, for the log.
    milliseconds: Math.round(performance.now()),
  }));
  console.log(`# ${name}: page 1 painted by ${start.milliseconds} ms after the start of the navigation`);
  await t.test(`${name}: page 1 is painted with no tile made`,
    () => assert.ok(start.painted && start.tiles === 0, shown(start)));

  await page.click('#thumbnailsTab');
  await checkHeld(t, page, 'thumbnailView', `${name}: the thumbnails`);
  await page.click('#outlineTab');
  await page.press('g');
  await gridIs(page, true);
  await checkPictures(t, page, 'pageGrid', Array.from({ length: GRID_SCREEN }, (_, i) => i + 1), `${name}: the grid`);
  await writeScreenshot(page, 'page-grid.png');
  await checkHeld(t, page, 'pageGrid', `${name}: the grid`);
  await page.press('Escape');
  await checkNoErrors(t, page, name);
  await page.close();
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-pages-view-'));
  try {
    const few = await writeDocument(t, args.exe, dir, 'floors', {
      text: pagesDrawing({ count: FEW_PAGES, size: () => PAGE, titles: (k) => `Floor ${k}` }),
    });
    const many = await writeDocument(t, args.exe, dir, 'thousand', {
      text: pagesDrawing({ count: MANY_PAGES, size: () => PAGE }),
    });
    const acting = await writeDocument(t, args.exe, dir, 'acting', {
      text: pagesDrawing({ count: 3 }).replace(/(<text id="name2".*<\/text>)/,
        '<a href="javascript:void(document.title=\'ran\')">$1</a>'),
    });
    if (few === null || many === null || acting === null) return;
    const engine = await launchEngine(args.browser);
    const name = args.browser;
    try {
      console.log(`# ${engine.version}`);
      await t.test(`${name}: thumbnails`, (t) => checkThumbnails(t, engine, few, `${name}: thumbnails`));
      await t.test(`${name}: the page grid`, (t) => checkGrid(t, engine, few, `${name}: the page grid`));
      await t.test(`${name}: a page with a javascript: link`,
        (t) => checkActingPage(t, engine, acting, `${name}: a page with a javascript: link`));
      await t.test(`${name}: ${MANY_PAGES} pages`, (t) => checkManyPages(t, engine, many, `${name}: ${MANY_PAGES} pages`));
    } finally {
      await engine.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
