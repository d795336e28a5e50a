#!/usr/bin/env node
// The standalone viewer as a reader who uses no mouse, or does not see the
// screen, meets it, in one browser engine, opened from file:// with no flag
// that changes what a page may do:
// - axe-core (WCAG 2.0 to 2.2, A and AA, and its best practices) finds no
//   violation in each state the viewer can be in: open on the outline, the
//   thumbnails, the page grid, the find bar with a match, the take-out menu,
//   the link bar, a phone's view with its menu open, dark surroundings, in
//   English and in Japanese, and pages without titles. The drawing's own
//   colours are its author's: the copies' content is left out of the colour
//   contrast rule alone;
// - the keyboard alone: the skip link, an outline entry and a thumbnail
//   chosen keep the focus, the tabs and the tiles are one Tab stop each and
//   move by the arrow keys, the grid is modal, Escape closes every bar, menu
//   and the grid from inside or from its toggle and gives the focus back to
//   the toggle, the take-out menu follows its toggle, a control moved by a
//   resize keeps the focus, the phone's menu stays open while its zoom list
//   changes by keys;
// - a page change is announced ("Page 3 of 12, Floor 3"), the document's
//   language is the interface's, which speaks one language, under one h1;
// - Chromium's accessibility tree holds every page as a region named so,
//   drawn or not, and the drawing's text inside it;
// - forced colours mark the current entry and tab by more than weight, and
//   the focus rings and marks stand at 3:1 against their grounds;
// - at 400 % of a 1280 x 1024 window (320 x 256 CSS px) every control can be
//   reached and the take-out menu scrolls within the view;
// - the notices of a drawing with a script and a picture on the network
//   pass axe, before and after the scripts run, in English and Japanese;
//   each is a status; their buttons follow the toolbar in the Tab order,
//   and Enter on the scripts' one runs them and keeps the focus in the
//   notice, which then says so.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/a11y_test.mjs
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

import { HERE, becomes, checkNoErrors, parseEngineArgs, shown } from './checks.mjs';
import { pagesDrawing, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = `usage: node a11y_test.mjs --exe PATH --browser ${ENGINES.join('|')}`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const VIEW = { width: 1000, height: 700 };
const NARROW_VIEW = { width: 500, height: 700 };
const PHONE = { view: { width: 390, height: 844 }, device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true } };
// A 1280 x 1024 window at 400 %.
const ZOOMED_VIEW = { width: 320, height: 256 };
const PAGES = 12;
const FIND_WORD = 'boiler';
const FIND_PAGES = [3, 7];
const title = (k) => `Floor ${k}`;

const AXE_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
// The copies: the drawing's content, whose colours are its author's.
const COPIES = '#viewer .page > div[id]';

const WORDS = {
  en: {
    page: (k, n, t) => `Page ${k} of ${n}${t ? `, ${t}` : ''}`, grid: 'All pages', skip: 'Skip to the pages',
    contents: 'Table of contents', pages: 'Pages',
    scriptsRun: 'The drawing\'s scripts run, each page in a sandboxed frame of its own.',
  },
  ja: {
    page: (k, n, t) => `ページ ${k} / ${n}${t ? `、${t}` : ''}`, grid: 'すべてのページ', skip: 'ページへ移動',
    contents: '目次', pages: 'ページ',
    scriptsRun: '図面のスクリプトを、ページごとに隔離された枠の中で実行しています。',
  },
};

const AXE_SOURCE = fs.readFileSync(path.join(HERE, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

async function open(engine, documentPath, { view = VIEW, device = null, fragment = '#page=1' } = {}) {
  const page = await engine.newPage(view, { device });
  await page.goto(pathToFileURL(documentPath).href + fragment);
  await becomes(page, () => document.body.dataset.viewer === 'ready');
  return page;
}

// Returns axe's violations in the page as it stands: each rule with the
// nodes it found, their targets and what is wrong. axe is put into the page
// by the test's own script, whatever the document allows.
async function axeViolations(page) {
  await page.evaluate(AXE_SOURCE);
  return page.evaluate(async ({ tags, copies }) => {
    const options = (rules) => ({ runOnly: { type: 'tag', values: tags }, rules, resultTypes: ['violations'] });
    const all = await window.axe.run(document, options({ 'color-contrast': { enabled: false } }));
    const contrast = await window.axe.run({ exclude: [copies] }, {
      runOnly: { type: 'rule', values: ['color-contrast'] }, resultTypes: ['violations'],
    });
    return [...all.violations, ...contrast.violations].map((violation) => ({
      rule: violation.id,
      help: violation.help,
      nodes: violation.nodes.slice(0, 6).map((node) => ({
        target: node.target.join(' '), summary: node.failureSummary?.replace(/\s+/g, ' ').slice(0, 300),
      })),
    }));
  }, { tags: AXE_TAGS, copies: COPIES });
}

async function checkAxe(t, page, what) {
  const violations = await axeViolations(page);
  await t.test(`${what}: axe finds no violation`, () => assert.deepEqual(violations, [], JSON.stringify(violations, null, 1)));
}

// Returns the tiles in `scope` that the Tab key stops at.
const tabStops = (scope) => [...document.querySelectorAll(`#${scope} .tile`)].filter((tile) => tile.tabIndex >= 0)
  .map((tile) => `tile${tile.dataset.page}`);
// Returns what has the focus: its id, "tile<k>" or "page<k>" for a tile or a
// page's box, null for none.
const focusedId = () => {
  const active = document.activeElement;
  if (!active || active === document.body) return null;
  return active.id || (active.dataset.page ? `${active.className.split(' ')[0]}${active.dataset.page}` : active.tagName);
};
// Focuses the element, the window first: a Tab past the last control takes
// Firefox's focus out of the document.
const focusOn = (page, selector) => page.evaluate((wanted) => {
  window.focus();
  document.querySelector(wanted).focus();
  return document.activeElement === document.querySelector(wanted);
}, selector);

// The states of the viewer that axe looks at, each reached from the viewer
// as it opened, and left again.
const STATES = [
  ['open on the outline', async () => true, async () => true],
  ['the thumbnails', async (page) => {
    await page.click('#thumbnailsTab');
    return becomes(page, () => document.querySelector('#thumbnailView .tile[aria-current="page"]') !== null);
  }, (page) => page.click('#outlineTab')],
  ['the page grid', async (page) => {
    await page.click('#viewGrid');
    return becomes(page, () => document.getElementById('pageGrid').open);
  }, (page) => page.press('Escape')],
  ['the find bar with a match', async (page) => {
    await page.click('#viewFind');
    await becomes(page, () => document.activeElement?.id === 'findInput');
    await page.type(FIND_WORD);
    return becomes(page, () => /\d/.test(document.getElementById('findResultsCount').textContent));
  }, (page) => page.press('Escape')],
  ['the take-out menu', async (page) => {
    await page.click('#exportMenuToggle');
    return becomes(page, (id) => !document.getElementById(id).hidden, 'exportMenu');
  }, (page) => page.press('Escape')],
  ['the link bar', async (page) => {
    await page.click('#toolbarMore');
    await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
    await page.click('#copyLink');
    return becomes(page, () => !document.getElementById('linkbar').hidden);
  }, (page) => page.press('Escape')],
];

async function checkStates(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  for (const [state, enter, leave] of STATES) {
    const entered = await enter(page);
    await t.test(`${name}, ${state}: the state is reached`, () => assert.ok(entered));
    await checkAxe(t, page, `${name}, ${state}`);
    await leave(page);
  }
  await checkNoErrors(t, page, name);
  await page.close();
}

// A phone's view (Chromium as a phone, touch and all; the others a window of
// its size) with the toolbar's menu open.
async function checkPhone(t, engine, documentPath, name) {
  const chromium = engine.name === 'chromium';
  const page = await open(engine, documentPath, chromium ? PHONE : { view: PHONE.view });
  await page.click('#toolbarMore');
  const opened = await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  await t.test(`${name}, a phone's view: the menu is open`, () => assert.ok(opened));
  await checkAxe(t, page, `${name}, a phone's view with the menu open`);
  await page.close();
}

async function checkDark(t, page, name) {
  for (const [state, enter, leave] of STATES.slice(0, 3)) {
    await enter(page);
    await checkAxe(t, page, `${name}, dark surroundings, ${state}`);
    await leave(page);
  }
}

// Runs the drawing's scripts by the notice's button, from the keyboard.
async function runScripts(page) {
  await becomes(page, () => document.getElementById('scriptsNoticeButton') !== null);
  await focusOn(page, '#scriptsNoticeButton');
  await page.press('Enter');
  return becomes(page, () => document.getElementById('scriptsNoticeButton') === null);
}

// The notices of a drawing with a script and a picture on the network,
// before and after the scripts run.
async function checkNoticesAxe(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  const shown = await becomes(page, () => document.getElementById('scriptsNotice') !== null &&
    document.getElementById('networkNotice') !== null);
  await t.test(`${name}, the notices: both are shown`, () => assert.ok(shown));
  await checkAxe(t, page, `${name}, the notices`);
  const run = await runScripts(page);
  await t.test(`${name}, the notices: the scripts run`, () => assert.ok(run));
  await checkAxe(t, page, `${name}, the notices once the scripts run`);
  await page.close();
}

async function runAxe(t, documents, language) {
  const name = `${args.browser}${language ? ` in ${language === 'ja' ? 'Japanese' : language}` : ''}`;
  const engine = await launchEngine(args.browser, { language });
  try {
    await checkStates(t, engine, documents.floors, name);
    await checkNoticesAxe(t, engine, documents.scripted, name);
    await checkPhone(t, engine, documents.floors, name);
    if (engine.name === 'chromium') {
      const page = await open(engine, documents.floors);
      await page.emulateMedia({ colorScheme: 'dark' });
      await checkDark(t, page, name);
      await page.close();
    }
    if (!language) {
      const page = await open(engine, documents.untitled);
      await checkAxe(t, page, `${name}, pages without titles`);
      await page.close();
    }
  } finally {
    await engine.close();
  }
  if (engine.name === 'firefox') {
    const dark = await launchEngine(args.browser, { language, dark: true });
    try {
      const page = await open(dark, documents.floors);
      const isDark = await page.evaluate(() => matchMedia('(prefers-color-scheme: dark)').matches);
      await t.test(`${name}, dark surroundings: the page sees them`, () => assert.ok(isDark));
      await checkDark(t, page, name);
      await page.close();
    } finally {
      await dark.close();
    }
  }
}

// Presses `key` and returns the id of the element that then has the focus
// (a tile or a page as "tile<k>" or "page<k>"), or null for none.
async function pressAndSee(page, key) {
  await page.press(key);
  return page.evaluate(focusedId);
}

async function checkSkipLink(t, page, name) {
  await page.evaluate(() => { document.activeElement?.blur(); window.focus(); window.scrollTo(0, 0); return true; });
  const first = await pressAndSee(page, 'Tab');
  const seen = await page.evaluate(() => {
    const box = document.getElementById('skipLink').getBoundingClientRect();
    return { text: document.getElementById('skipLink').textContent, top: box.top, bottom: box.bottom };
  });
  await t.test(`${name}: the first Tab stop is the skip link`,
    () => assert.deepEqual({ first, text: seen.text }, { first: 'skipLink', text: WORDS.en.skip }));
  await t.test(`${name}: the skip link is shown while it has the focus`, { skip: await unfocusedWindow(page) },
    () => assert.ok(seen.top >= 0 && seen.bottom <= VIEW.height, shown(seen)));
  const after = await pressAndSee(page, 'Enter');
  await t.test(`${name}: the skip link takes the focus to the current page`, () => assert.equal(after, 'page1'));
}

// Returns why the focus cannot be seen in the page (a reason to skip), or
// false: a window without the system's focus matches no :focus (WebKit's
// MiniBrowser under an Xvfb without a window manager).
async function unfocusedWindow(page) {
  return (await page.evaluate(() => document.hasFocus())) ? false :
    'the browser\'s window does not have the system\'s focus here, so :focus and :focus-visible match nothing';
}

// Walks the Tab key from the skip link once round the document; returns the
// stops that show no focus ring of 2 px or more.
async function ringlessStops(page) {
  await focusOn(page, '#skipLink');
  const ringless = [];
  for (let i = 0; i < 80; i += 1) {
    const stop = await page.evaluate(() => {
      const active = document.activeElement;
      if (!active || active === document.body) return null;
      const style = getComputedStyle(active);
      return {
        id: active.id || active.getAttribute('href') || active.className || active.tagName,
        ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
      };
    });
    if (stop === null || (i > 0 && stop.id === 'skipLink')) break;
    if (!stop.ring) ringless.push(stop.id);
    await page.press('Tab');
  }
  return ringless;
}

async function checkOutlineChoice(t, page, name) {
  await focusOn(page, '#outline a[href="#page5"]');
  await page.press('Enter');
  const went = await becomes(page, () => document.getElementById('pageNumber').value === '5');
  const focus = await page.evaluate(() => document.activeElement?.getAttribute('href') ?? null);
  const next = await pressAndSee(page, 'Tab');
  const nextHref = await page.evaluate(() => document.activeElement?.getAttribute('href') ?? null);
  await t.test(`${name}: Enter on an outline entry goes to its page and keeps the focus on the entry; Tab goes to the next`,
    () => assert.ok(went && focus === '#page5' && nextHref === '#page6', shown({ went, focus, next, nextHref })));
}

async function checkTabs(t, page, name) {
  await focusOn(page, '#outlineTab');
  const moved = await pressAndSee(page, 'ArrowRight');
  const selected = await page.evaluate(() => document.querySelector('[role="tab"][aria-selected="true"]').id);
  await t.test(`${name}: ArrowRight on the outline's tab selects and focuses the thumbnails' tab`,
    () => assert.deepEqual({ moved, selected }, { moved: 'thumbnailsTab', selected: 'thumbnailsTab' }));
  await becomes(page, () => document.querySelector('#thumbnailView .tile[aria-current="page"]') !== null);
  const current = await page.evaluate(() => document.getElementById('pageNumber').value);
  const intoList = await pressAndSee(page, 'Tab');
  const down = await pressAndSee(page, 'ArrowDown');
  await page.press('Enter');
  const went = await becomes(page, (k) => document.getElementById('pageNumber').value === String(k), Number(current) + 1);
  const kept = await page.evaluate(focusedId);
  const back = await pressAndSee(page, 'Shift+Tab');
  const again = await pressAndSee(page, 'Tab');
  // A Tab past the last stop would leave the document (Firefox then keeps
  // the keys from the page): the stops are counted instead.
  const stops = await page.evaluate(tabStops, 'thumbnailView');
  await t.test(`${name}: the thumbnails are one Tab stop, the current page's; ArrowDown moves, Enter goes and keeps the focus`,
    () => assert.ok(intoList === `tile${current}` && down === `tile${Number(current) + 1}` && went &&
      kept === down && back === 'thumbnailsTab' && again === down && shown(stops) === shown([down]),
    shown({ current, intoList, down, went, kept, back, again, stops })));
  const home = await pressAndSee(page, 'Home');
  const end = await pressAndSee(page, 'End');
  await t.test(`${name}: Home and End move to the first and last thumbnail, not the pages`, () => assert.deepEqual(
    { home, end }, { home: 'tile1', end: `tile${PAGES}` }));
  await focusOn(page, '#thumbnailsTab');
  await page.press('ArrowLeft');
}

// What the grid's dialog is: open, modal, and whether the toolbar takes the
// focus while it is open.
function gridState() {
  const grid = document.getElementById('pageGrid');
  const before = document.activeElement;
  document.getElementById('viewGrid').focus();
  const toolbarTakesFocus = document.activeElement?.id === 'viewGrid';
  before?.focus();
  return { open: grid.open, modal: grid.matches(':modal'), toolbarTakesFocus };
}

async function checkGrid(t, page, name, words) {
  await focusOn(page, '#viewGrid');
  await page.press('Enter');
  await becomes(page, () => document.getElementById('pageGrid').open);
  const state = await page.evaluate(gridState);
  const current = await page.evaluate(() => document.getElementById('pageNumber').value);
  const first = await page.evaluate(focusedId);
  const label = await page.evaluate(() => document.activeElement.getAttribute('aria-label'));
  await t.test(`${name}: the grid opens as a modal dialog, the rest inert, on the current page's tile`,
    () => assert.ok(state.open && state.modal && !state.toolbarTakesFocus && first === `tile${current}`, shown({ state, first })));
  await t.test(`${name}: the tile is named by its page's number and title`,
    () => assert.equal(label, words.page(Number(current), PAGES, title(Number(current)))));
  const closeButton = await pressAndSee(page, 'Shift+Tab');
  const back = await pressAndSee(page, 'Tab');
  const stops = await page.evaluate(tabStops, 'pageGrid');
  await t.test(`${name}: Shift+Tab from the tile goes to the grid's close button, Tab back to the tile, the one tile Tab stops at`,
    () => assert.ok(closeButton === 'gridClose' && back === first && shown(stops) === shown([first]), shown({ closeButton, back, stops })));
  await focusOn(page, `#pageGrid .tile[data-page="${current}"]`);
  const moves = [];
  for (const key of ['Home', 'ArrowRight', 'ArrowRight', 'End', 'Home', 'ArrowRight', 'ArrowRight']) moves.push(await pressAndSee(page, key));
  await t.test(`${name}: Home, the arrows and End move among the tiles`,
    () => assert.deepEqual(moves, ['tile1', 'tile2', 'tile3', `tile${PAGES}`, 'tile1', 'tile2', 'tile3']));
  await page.press('Enter');
  const went = await becomes(page, () => !document.getElementById('pageGrid').open &&
    document.getElementById('pageNumber').value === '3');
  const onPage = await page.evaluate(focusedId);
  await t.test(`${name}: Enter on page 3's tile closes the grid, goes to page 3 and gives it the focus`,
    () => assert.ok(went && onPage === 'page3', shown({ went, onPage })));
  for (const [how, close] of [['Escape', (p) => p.press('Escape')], ['its close button', (p) => p.press('Enter')],
    ['the key g', (p) => p.press('g')]]) {
    await focusOn(page, '#viewGrid');
    await page.press('Enter');
    await becomes(page, () => document.getElementById('pageGrid').open);
    if (how === 'its close button') await focusOn(page, '#gridClose');
    await close(page);
    const closed = await becomes(page, () => !document.getElementById('pageGrid').open);
    const focus = await page.evaluate(focusedId);
    await t.test(`${name}: ${how} closes the grid and gives the focus back to the grid's button`,
      () => assert.ok(closed && focus === 'viewGrid', shown({ closed, focus })));
  }
}

// Each bar or menu: its toggle, the element that shows it open, the
// controls inside it, and the control that the focus goes back to: the
// toggle, or the menu's button for a toggle that sits in the toolbar's
// menu, which closes when the bar opens.
const POPUPS = [
  { toggle: 'viewFind', panel: 'findbar', inside: ['findInput', 'findPrevious', 'findNext', 'findClose'] },
  { toggle: 'copyLink', panel: 'linkbar', inside: ['linkField', 'linkClose'], back: 'toolbarMore' },
  { toggle: 'exportMenuToggle', panel: 'exportMenu', inside: ['saveSvg', 'pngScale', 'printFrom', 'printAll'] },
];

async function checkEscape(t, page, name) {
  for (const { toggle, panel, inside, back = toggle } of POPUPS) {
    const failures = [];
    for (const from of back === toggle ? [...inside, toggle] : inside) {
      if (back !== toggle) {
        await focusOn(page, `#${back}`);
        await page.press('Enter');
        await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
      }
      await focusOn(page, `#${toggle}`);
      await page.press('Enter');
      await becomes(page, (id) => !document.getElementById(id).hidden, panel);
      await focusOn(page, `#${from}`);
      await page.press('Escape');
      const closed = await becomes(page, (id) => document.getElementById(id).hidden, panel);
      const focus = await page.evaluate(focusedId);
      if (!closed || focus !== back) failures.push({ from, closed, focus });
    }
    await t.test(`${name}: Escape on each control of #${panel}${back === toggle ? ` and on #${toggle}` : ''} closes it ` +
      `and gives the focus to #${back}`, () => assert.deepEqual(failures, []));
  }
  await focusOn(page, '#exportMenuToggle');
  await page.press('Enter');
  const next = await pressAndSee(page, 'Tab');
  await t.test(`${name}: Tab from the take-out toggle, the menu open, goes to its first item`, () => assert.equal(next, 'saveSvg'));
  await page.press('Escape');
}

async function checkEnds(t, page, name) {
  await focusOn(page, '#lastPage');
  await page.press('Enter');
  await becomes(page, () => document.getElementById('pageNumber').value === String(12));
  const seen = await page.evaluate(() => ({ focus: document.activeElement?.id, disabled: document.getElementById('lastPage').getAttribute('aria-disabled') }));
  await t.test(`${name}: on the last page the last page's button says it has nothing to do and keeps the focus`,
    () => assert.deepEqual(seen, { focus: 'lastPage', disabled: 'true' }));
}

// Resizes between the toolbar's row and its compact menu with each control
// focused in turn: the control keeps the focus both ways.
async function checkResize(t, page, name) {
  const compactAt = (width, compact) => becomes(page, ({ width, compact }) => innerWidth === width &&
    document.getElementById('toolbar').classList.contains('compact') === compact, { width, compact });
  const failures = [];
  for (const id of ['viewGrid', 'scaleSelect', 'viewFind', 'exportMenuToggle']) {
    await page.setViewport(VIEW);
    await compactAt(VIEW.width, false);
    await focusOn(page, `#${id}`);
    await page.setViewport(NARROW_VIEW);
    const narrow = await compactAt(NARROW_VIEW.width, true);
    const inMenu = await page.evaluate(focusedId);
    await page.setViewport(VIEW);
    const wide = await compactAt(VIEW.width, false);
    const inRow = await page.evaluate(focusedId);
    if (!narrow || !wide || inMenu !== id || inRow !== id) failures.push({ id, narrow, wide, inMenu, inRow });
  }
  await t.test(`${name}: a control that moves between the toolbar's row and its menu on a resize keeps the focus`,
    () => assert.deepEqual(failures, []));
}

async function checkKeyboard(t, engine, documentPath, name, words) {
  const page = await open(engine, documentPath);
  await checkSkipLink(t, page, name);
  await checkOutlineChoice(t, page, name);
  await checkTabs(t, page, name);
  await checkGrid(t, page, name, words);
  await checkEscape(t, page, name);
  await checkEnds(t, page, name);
  await checkResize(t, page, name);
  // Last: Firefox's focus leaves the document after the last stop.
  const skip = await unfocusedWindow(page);
  const ringless = skip ? [] : await ringlessStops(page);
  await t.test(`${name}: every Tab stop shows a focus ring`, { skip }, () => assert.deepEqual(ringless, []));
  await checkNoErrors(t, page, name);
  await page.close();
}

// The notices: each a status; their buttons come after the toolbar's last
// control; Enter on the scripts' one runs them, and the focus stays in the
// notice, which says they run.
async function checkNotices(t, engine, documentPath, name, words) {
  const page = await open(engine, documentPath);
  await becomes(page, () => document.getElementById('scriptsNoticeButton') !== null);
  const roles = await page.evaluate(() => [...document.querySelectorAll('#notices .notice')]
    .map((notice) => [notice.id, notice.querySelector('[role="status"]') !== null]));
  await t.test(`${name}: each notice is a status`,
    () => assert.deepEqual(roles, [['networkNotice', true], ['scriptsNotice', true]]));
  await focusOn(page, '#exportMenuToggle');
  const stops = [await pressAndSee(page, 'Tab'), await pressAndSee(page, 'Tab')];
  await t.test(`${name}: the notices' buttons follow the toolbar in the Tab order`,
    () => assert.deepEqual(stops, ['networkNoticeButton', 'scriptsNoticeButton']));
  await page.press('Enter');
  await becomes(page, () => document.getElementById('scriptsNoticeButton') === null);
  const after = await page.evaluate(() => ({
    focused: document.activeElement?.id ?? null,
    said: document.querySelector('#scriptsNotice [role="status"]').textContent,
  }));
  await t.test(`${name}: Enter on the button runs the scripts; the focus stays in the notice, which says so`,
    () => assert.deepEqual(after, { focused: 'scriptsNotice', said: words.scriptsRun }));
  await page.close();
}

// A phone's menu, its zoom list changed by the arrow keys: the menu stays
// open and the list keeps the focus; Escape closes the menu onto its button.
async function checkPhoneMenu(t, engine, documentPath, name) {
  const chromium = engine.name === 'chromium';
  const page = await open(engine, documentPath, chromium ? PHONE : { view: NARROW_VIEW });
  await focusOn(page, '#toolbarMore');
  await page.press('Enter');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  await focusOn(page, '#scaleSelect');
  const before = await page.evaluate(() => document.getElementById('scaleSelect').value);
  await page.press('ArrowDown');
  const changed = await becomes(page, (was) => document.getElementById('scaleSelect').value !== was, before);
  const after = await page.evaluate(() => ({
    open: !document.getElementById('toolbarMenu').hidden, focus: document.activeElement?.id,
  }));
  await t.test(`${name}: in the phone's menu, ArrowDown on the zoom list changes the zoom; the menu stays open, the list focused`,
    () => assert.ok(changed && after.open && after.focus === 'scaleSelect', shown({ before, changed, after })));
  await page.press('Escape');
  const closed = await becomes(page, () => document.getElementById('toolbarMenu').hidden);
  const focus = await page.evaluate(focusedId);
  await t.test(`${name}: Escape in the phone's menu closes it onto its button`,
    () => assert.ok(closed && focus === 'toolbarMore', shown({ closed, focus })));
  // The outline over the pages: a choice closes it and gives the focus to the page.
  await focusOn(page, '#sidebarToggle');
  await page.press('Enter');
  await becomes(page, () => document.body.classList.contains('sidebar-open'));
  await focusOn(page, '#outline a[href="#page4"]');
  await page.press('Enter');
  const went = await becomes(page, () => document.getElementById('pageNumber').value === '4' &&
    !document.body.classList.contains('sidebar-open'));
  const onPage = await page.evaluate(focusedId);
  await t.test(`${name}: an entry chosen in the outline over the pages closes it and gives the focus to its page`,
    () => assert.ok(went && onPage === 'page4', shown({ went, onPage })));
  await page.close();
}

const announced = (page, text) => becomes(page, (wanted) => document.getElementById('announcer').textContent === wanted, text);

async function checkAnnouncements(t, engine, documentPath, name, words) {
  const page = await open(engine, documentPath);
  const region = await page.evaluate(() => {
    const live = document.getElementById('announcer');
    return { role: live.getAttribute('role'), live: live.getAttribute('aria-live'), text: live.textContent };
  });
  await t.test(`${name}: one polite status region, silent at the start`,
    () => assert.deepEqual(region, { role: 'status', live: 'polite', text: '' }));
  await page.evaluate(() => { document.activeElement?.blur(); return true; });
  await page.press('n');
  const byKey = await announced(page, words.page(2, PAGES, title(2)));
  await focusOn(page, '#pageNumber');
  await page.press('Control+a');
  await page.type('7');
  await page.press('Enter');
  const byField = await announced(page, words.page(7, PAGES, title(7)));
  await page.evaluate(() => {
    document.activeElement?.blur();
    const box = document.querySelector('#viewer .page[data-page="10"]').getBoundingClientRect();
    window.scrollBy(0, box.top - document.getElementById('toolbar').getBoundingClientRect().bottom);
    return true;
  });
  const byScroll = await announced(page, words.page(10, PAGES, title(10)));
  await t.test(`${name}: the page reached by n, by the page field and by scrolling is announced with its title`,
    () => assert.deepEqual({ byKey, byField, byScroll }, { byKey: true, byField: true, byScroll: true }));
  const texts = await page.evaluate(() => ({
    lang: document.documentElement.lang,
    headings: [...document.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((h) => `${h.localName} ${h.textContent}`),
    region: document.querySelector('#viewer .page[data-page="5"]').getAttribute('aria-label'),
    japanese: [...document.querySelectorAll('header, #sidebar, #skipLink, #viewer > h2')]
      .map((part) => part.textContent).join(' ').match(/[\u3000-\u9fff]+/g),
  }));
  await page.close();
  return texts;
}

async function checkWordsAndLanguage(t, engine, documentPath, name, language) {
  const words = WORDS[language];
  const texts = await checkAnnouncements(t, engine, documentPath, name, words);
  await t.test(`${name}: the document's language is ${language}, one h1 names the file, the headings follow`,
    () => assert.deepEqual({ lang: texts.lang, headings: texts.headings },
      { lang: language, headings: ['h1 floors.svg', `h2 ${words.contents}`, `h2 ${words.grid}`, `h2 ${words.pages}`] }));
  await t.test(`${name}: page 5's region is named "${words.page(5, PAGES, title(5))}"`,
    () => assert.equal(texts.region, words.page(5, PAGES, title(5))));
  if (language === 'en') {
    await t.test(`${name}: the viewer's own words hold no Japanese`, () => assert.equal(texts.japanese, null));
  }
}

// Chromium's accessibility tree: every page a region named for the reader,
// drawn or not, the first page's text inside its region.
async function checkTree(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  await becomes(page, () => document.getElementById('svg1').dataset.copy === 'shown');
  const nodes = await page.accessibleNodes();
  const regions = nodes.map((node, index) => ({ ...node, index })).filter((node) => node.role === 'region');
  const drawn = await page.evaluate(() => [...document.querySelectorAll('#viewer [id^="svg"][data-copy]')].length);
  const expected = Array.from({ length: PAGES }, (_, i) => WORDS.en.page(i + 1, PAGES, title(i + 1)));
  await t.test(`${name}: the accessibility tree holds the ${PAGES} pages as named regions (${drawn} of them drawn)`,
    () => assert.deepEqual(regions.map((region) => region.name), expected));
  const inside = (node, ancestor) => {
    for (let at = node.parent; at !== -1; at = nodes[at].parent) if (at === ancestor) return true;
    return false;
  };
  const text = nodes.findIndex((node) => node.name === 'Sheet 1' && node.role === 'StaticText');
  await t.test(`${name}: the drawing's text "Sheet 1" is in page 1's region`,
    () => assert.ok(text !== -1 && inside(nodes[text], regions[0].index), shown(nodes.filter((node) => /Sheet/.test(node.name)))));
  const landmarks = nodes.filter((node) => ['banner', 'navigation', 'main', 'search', 'toolbar'].includes(node.role))
    .map((node) => `${node.role} ${node.name}${node.parent !== -1 && nodes[node.parent].role === 'banner' ? ' in the banner' : ''}`);
  await t.test(`${name}: the landmarks: the banner with the toolbar, the panel, the pages`, () => assert.deepEqual(
    landmarks.sort(), ['banner ', 'main Pages', 'navigation Outline and thumbnails', 'toolbar Viewer controls in the banner']));
  await page.close();
}

// Returns the channels of a CSS rgb() or rgba() colour, its alpha last.
const channels = (colour) => {
  const [r, g, b, alpha = 1] = colour.match(/[\d.]+/g).map(Number);
  return [r, g, b, alpha];
};

// Returns the contrast ratio of the CSS colour `mark` laid over the opaque
// `ground`.
function contrast(mark, ground) {
  const under = channels(ground);
  const [r, g, b, alpha] = channels(mark);
  const over = [r, g, b].map((value, i) => alpha * value + (1 - alpha) * under[i]);
  const luminance = (rgb) => {
    const [lr, lg, lb] = rgb.map((value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
  };
  const [light, dark] = [luminance(over), luminance(under.slice(0, 3))].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The focus rings and marks against the grounds they stand on, light and
// dark; the current entry and tab in forced colours.
function marks() {
  const style = (selector) => getComputedStyle(document.querySelector(selector));
  return {
    ring: style('#sidebarToggle:focus-visible').outlineColor,
    grounds: { toolbar: style('#toolbar').backgroundColor, panel: style('#sidebar').backgroundColor,
      grid: style('#pageGrid').backgroundColor, pages: style('body').backgroundColor },
    current: (() => {
      const entry = style('#outline a[aria-current="page"]');
      return { outline: entry.outlineStyle, width: entry.outlineWidth, colour: entry.outlineColor, ground: entry.backgroundColor };
    })(),
    other: style('#outline a:not([aria-current])').outlineStyle,
    tab: style('[role="tab"][aria-selected="true"]').boxShadow,
    tabGround: style('[role="tab"][aria-selected="true"]').backgroundColor,
    otherTab: style('[role="tab"][aria-selected="false"]').boxShadow,
    panel: style('#sidebar').backgroundColor,
  };
}

async function checkColours(t, engine, documentPath, name) {
  const page = await open(engine, documentPath);
  // The ring shows after a key has moved the focus.
  await focusOn(page, '#viewGrid');
  await page.press('Shift+Tab');
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({ colorScheme: scheme });
    const seen = await page.evaluate(marks);
    const ratios = Object.fromEntries(Object.entries(seen.grounds).map(([ground, colour]) => [ground, contrast(seen.ring, colour)]));
    await t.test(`${name}, ${scheme}: the focus ring stands at 3:1 or more against the toolbar, the panel, the grid and the pages' ground`,
      () => assert.ok(Object.values(ratios).every((ratio) => ratio >= 3), shown({ ring: seen.ring, ratios })));
  }
  await page.emulateMedia({ forcedColors: 'active' });
  const forced = await page.evaluate(marks);
  await t.test(`${name}, forced colours: the current entry has a frame the others lack, at 3:1 against its ground`,
    () => assert.ok(forced.current.outline === 'solid' && parseFloat(forced.current.width) >= 2 && forced.other === 'none' &&
      contrast(forced.current.colour, forced.current.ground) >= 3, shown(forced)));
  const bar = /rgba?\([^)]*\)/.exec(forced.tab)?.[0] ?? null;
  await t.test(`${name}, forced colours: the chosen tab has a bar the other lacks, at 3:1 against its ground`,
    () => assert.ok(/inset/.test(forced.tab) && forced.otherTab === 'none' && bar !== null &&
      contrast(bar, forced.tabGround) >= 3, shown(forced)));
  await page.emulateMedia({});
  await page.close();
}

// Returns the controls shown in the view that lie partly outside it, with
// whether the toolbar scrolls sideways.
function outsideTheView() {
  const controls = [...document.querySelectorAll('header button, header input, header select, #sidebar a, #sidebar button')]
    .filter((control) => control.getClientRects().length !== 0);
  return {
    outside: controls.filter((control) => {
      const box = control.getBoundingClientRect();
      return box.left < -0.5 || box.right > document.documentElement.clientWidth + 0.5;
    }).map((control) => control.id || control.getAttribute('href')),
    toolbarScrolls: document.getElementById('toolbar').scrollWidth > document.getElementById('toolbar').clientWidth,
  };
}

async function checkReflow(t, engine, documentPath, name) {
  const page = await open(engine, documentPath, { view: ZOOMED_VIEW });
  const row = await page.evaluate(outsideTheView);
  await t.test(`${name}: at 320 x 256 the toolbar's controls lie inside the view`,
    () => assert.deepEqual(row, { outside: [], toolbarScrolls: false }));
  await page.click('#toolbarMore');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  const menu = await page.evaluate(outsideTheView);
  await page.click('#exportMenuToggle');
  await becomes(page, () => !document.getElementById('exportMenu').hidden);
  const reach = await page.evaluate(() => {
    const menu = document.getElementById('exportMenu');
    const last = document.getElementById('printAll');
    last.scrollIntoView({ block: 'nearest' });
    const box = last.getBoundingClientRect();
    const panel = menu.getBoundingClientRect();
    return {
      panel: [panel.left >= 0, panel.right <= innerWidth, panel.bottom <= innerHeight],
      last: [box.top >= 0, box.bottom <= innerHeight, box.left >= 0, box.right <= innerWidth],
      scrolls: menu.scrollHeight > menu.clientHeight,
      heights: [...menu.querySelectorAll('button, select, input')].map((control) => control.getBoundingClientRect().height)
        .filter((height) => height < 40),
    };
  });
  await t.test(`${name}: at 320 x 256 the menu's controls lie inside the view`, () => assert.deepEqual(menu.outside, []));
  await t.test(`${name}: at 320 x 256 the take-out menu stays in the view and scrolls to "Print all pages"`, () => assert.deepEqual(
    reach, { panel: [true, true, true], last: [true, true, true, true], scrolls: true, heights: [] }));
  await page.press('Escape');
  await page.close();
}

async function runKeyboard(t, documents) {
  const name = args.browser;
  const engine = await launchEngine(args.browser);
  try {
    await t.test(`${name}: the keyboard`, (t) => checkKeyboard(t, engine, documents.floors, name, WORDS.en));
    await t.test(`${name}: the phone's menu and panel`, (t) => checkPhoneMenu(t, engine, documents.floors, name));
    await t.test(`${name}: the notices`, (t) => checkNotices(t, engine, documents.scripted, name, WORDS.en));
    await t.test(`${name}: the words and the page announced`, (t) => checkWordsAndLanguage(t, engine, documents.floors, name, 'en'));
    if (engine.name !== 'webkit') await t.test(`${name}: 400 % zoom`, (t) => checkReflow(t, engine, documents.floors, name));
    if (engine.name === 'chromium') {
      await t.test(`${name}: the accessibility tree`, (t) => checkTree(t, engine, documents.floors, name));
      await t.test(`${name}: the colours of the marks`, (t) => checkColours(t, engine, documents.floors, name));
    }
  } finally {
    await engine.close();
  }
  const japanese = await launchEngine(args.browser, { language: 'ja' });
  try {
    const page = await open(japanese, documents.floors);
    const language = await page.evaluate(() => navigator.language);
    await page.close();
    if (/^ja\b/i.test(language)) {
      await t.test(`${name} in Japanese: the words and the page announced`,
        (t) => checkWordsAndLanguage(t, japanese, documents.floors, `${name} in Japanese`, 'ja'));
    } else {
      await t.test(`${name} in Japanese: the words`, { skip: `the engine gave the browser the language ${language}` });
    }
  } finally {
    await japanese.close();
  }
}

test(args.browser, { skip: await whyEngineCannotRun(args.browser) ?? false }, async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'riruride-a11y-'));
  try {
    const floors = await writeDocument(t, args.exe, dir, 'floors', {
      text: pagesDrawing({ count: PAGES, size: () => [600, 400], titles: title,
        words: (k) => (FIND_PAGES.includes(k) ? [FIND_WORD] : []) }),
    });
    const untitled = await writeDocument(t, args.exe, dir, 'untitled', { text: pagesDrawing({ count: 5 }) });
    // A script that paints nothing, and a picture on a server that is never asked.
    const scripted = await writeDocument(t, args.exe, dir, 'scripted', {
      text: pagesDrawing({ count: 3 }).replace('</svg>',
        '<image href="http://127.0.0.1:9/picture.png" width="1" height="1"/><script>var ran = 1;</script>\n</svg>'),
    });
    if (floors === null || untitled === null || scripted === null) return;
    const documents = { floors, untitled, scripted };
    await t.test(`${args.browser}: axe in English`, (t) => runAxe(t, documents, null));
    await t.test(`${args.browser}: axe in Japanese`, (t) => runAxe(t, documents, 'ja'));
    await t.test(`${args.browser}: the keyboard, the words, the page announced`, (t) => runKeyboard(t, documents));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
