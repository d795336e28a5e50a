#!/usr/bin/env node
// The standalone viewer on small screens and touch screens, in one browser
// engine, opened from file:// with no flag that changes what a page may do:
// - the document declares its viewport: a phone lays it out at its own width;
// - the toolbar never runs off the edge: in a narrow window it keeps the page
//   field, previous and next, and a menu holds the rest; every control is
//   at least 40 px, at a phone's, a tablet's and a desktop's size;
// - the outline panel is closed at first and opens over the pages, and a
//   choice in it shows its page and closes it;
// - the pages fit the width at first, and again after a rotation;
// - Chromium as a phone (English) and as a tablet (Japanese), touch: a tap,
//   a two-finger pinch and Ctrl+wheel (and in a desktop window a touchpad's
//   pinch) zoom the pages about a point that stays under the fingers or the
//   pointer, and leave the pages laid out anew at the new
//   zoom; a double tap zooms in and back to the width; dark surroundings
//   darken the toolbar and panel but not the pages, and not the print;
// - Firefox in a narrow window, in Japanese: the layout, and Ctrl+wheel
//   about a point;
// - WebKit in a narrow window (its smallest): the layout, and a Ctrl+wheel
//   event raised by the test (its driver holds no keys during a wheel);
// - "copy link" gives the address of the page and zoom, which opens there;
//   the file opens again where the reader left it, unless its address names
//   a page.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/touch_test.mjs
//          --exe PATH --browser chromium|firefox|webkit [--screenshots DIR]
// With --screenshots (Chromium) it also writes phone.png, tablet.png and
// dark.png there, the pictures of the README. Exits 1 when a check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import { becomes, parseEngineArgs, shown, workFolder } from './checks.mjs';
import { pagesDrawing, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = `usage: node touch_test.mjs --exe PATH --browser ${ENGINES.join('|')} [--screenshots DIR]`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const PAGES = 12;
const PAGE = [600, 800];
const SMALLEST_TARGET = 40;
// How far, in CSS px, a point under the fingers or the pointer may move.
const KEPT_WITHIN = 3;
// How near a touchpad's pinch comes to the fingers' spread: Chromium's
// pinch, passed on as wheel events, may lose a step.
const SCALE_WITHIN = 0.15;

// Each view, and whether it is narrow: too narrow for every control in one
// row and for the panel beside the pages.
const PHONE = { name: 'phone', view: { width: 390, height: 844 }, narrow: true,
  device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true } };
const TABLET = { name: 'tablet in Japanese', view: { width: 820, height: 1180 }, narrow: false, language: 'ja',
  device: { deviceScaleFactor: 2, isMobile: true, hasTouch: true } };
const NARROW = { name: 'narrow window', view: { width: 420, height: 800 }, narrow: true, device: null };
const NARROW_JAPANESE = { ...NARROW, name: 'narrow window in Japanese', language: 'ja' };
const DESKTOP = { name: 'desktop', view: { width: 1000, height: 700 }, narrow: false, device: null };
// The views each engine is tried in.
const VIEWS = { chromium: [PHONE, TABLET], firefox: [NARROW_JAPANESE], webkit: [NARROW] };

// The controls that stay in a narrow toolbar, those that move to its menu,
// and those always in the menu.
const KEPT_CONTROLS = ['sidebarToggle', 'previous', 'pageNumber', 'next', 'toolbarMore'];
const MENU_CONTROLS = ['viewGrid', 'firstPage', 'lastPage', 'zoomOut', 'scaleSelect', 'zoomIn', 'viewFind',
  'viewPresent', 'exportMenuToggle'];
const ALWAYS_IN_MENU = ['print', 'copyLink'];

// Opens the document (plus `fragment`) in a new tab in `setup`'s view and
// waits for the viewer; returns the tab.
async function open(engine, setup, documentPath, fragment = '') {
  const page = await engine.newPage(setup.view, { device: setup.device });
  await page.goto(pathToFileURL(documentPath).href + fragment);
  await becomes(page, () => document.body.dataset.viewer === 'ready');
  return page;
}

// Taps (on a touch screen) or clicks the control `id`, opening the
// toolbar's menu first when the control is in it.
async function use(page, setup, id) {
  const hit = (selector) => (setup.device ? page.tap(selector) : page.click(selector));
  const inMenu = await page.evaluate((wanted) => {
    const menu = document.getElementById('toolbarMenu');
    return menu.hidden && menu.contains(document.getElementById(wanted));
  }, id);
  if (inMenu) {
    await hit('#toolbarMore');
    await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  }
  await hit(`#${id}`);
}

// Closes the tab, first forgetting the places it kept, so that the next tab
// opens the document afresh.
async function closeFresh(page) {
  await page.evaluate(() => {
    try {
      localStorage.clear();
    } catch {
      // No storage: nothing was kept.
    }
    return true;
  });
  await page.close();
}

// Returns the boxes of the controls `ids` that are shown, by id, and the
// view's width; a control not shown has no box.
function controlBoxes(ids) {
  const boxes = {};
  for (const id of ids) {
    const control = document.getElementById(id);
    const box = control?.getBoundingClientRect();
    if (box && box.width > 0) {
      boxes[id] = { left: box.left, right: box.right, width: box.width, height: box.height };
    }
  }
  return { boxes, width: document.documentElement.clientWidth };
}

// Returns the ids of the controls of the boxes that lie outside the view or
// are smaller than a finger.
function badTargets({ boxes, width }) {
  return Object.entries(boxes).filter(([, box]) => box.left < 0 || box.right > width + 0.5 ||
    box.width < SMALLEST_TARGET - 0.01 || box.height < SMALLEST_TARGET - 0.01).map(([id]) => id);
}

// Returns what the viewer shows: the page field, the zoom, the address, the
// panel and page k's box.
function showing(k) {
  const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
  return {
    number: document.getElementById('pageNumber').value,
    zoom: document.getElementById('scaleSelect').value,
    percent: document.getElementById('scaleSelect').selectedOptions[0].textContent,
    hash: location.hash,
    panelOpen: document.body.classList.contains('sidebar-open'),
    viewWidth: document.documentElement.clientWidth,
    box: { left: box.left, top: box.top, width: box.width, height: box.height },
  };
}

// Returns the point of page k's box at (fx, fy), fractions of its size, in
// the view.
function pointOnPage({ k, fx, fy }) {
  const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
  return { x: box.left + fx * box.width, y: box.top + fy * box.height };
}

// Returns where the fraction (fx, fy) of page k's box stood at `point` now
// stands, and how far it moved.
async function drift(page, k, fx, fy, point) {
  const now = await page.evaluate(pointOnPage, { k, fx, fy });
  return { now, distance: Math.hypot(now.x - point.x, now.y - point.y) };
}

// Returns the fraction of page k's box at `point` in the view.
const fractionAt = (page, k, point) => page.evaluate(({ k: n, x, y }) => {
  const box = document.querySelector(`#viewer .page[data-page="${n}"]`).getBoundingClientRect();
  return { fx: (x - box.left) / box.width, fy: (y - box.top) / box.height };
}, { k, ...point });

// Waits until page k's box is at least `least` times `width` wide and no
// pinch stretches the pages.
const grown = (page, k, width, least) => becomes(page, ({ n, wanted }) => {
  const box = document.querySelector(`#viewer .page[data-page="${n}"]`).getBoundingClientRect();
  return box.width >= wanted && document.getElementById('viewer').style.transform === '';
}, { n: k, wanted: width * least });

async function checkToolbar(t, page, setup) {
  const row = await page.evaluate(controlBoxes, [...KEPT_CONTROLS, ...MENU_CONTROLS]);
  const inRow = setup.narrow ? KEPT_CONTROLS : [...KEPT_CONTROLS, ...MENU_CONTROLS];
  await t.test(`${setup.name}: the toolbar shows ${setup.narrow ? 'the page field, previous, next and a menu' :
    'every control in one row'}, each at least ${SMALLEST_TARGET} px and inside the view`, () => {
    assert.deepEqual(Object.keys(row.boxes).sort(), [...inRow].sort(), shown(row));
    assert.deepEqual(badTargets(row), [], shown(row));
  });
  const overflow = await page.evaluate(() => {
    const toolbar = document.getElementById('toolbar');
    return { scroll: toolbar.scrollWidth, client: toolbar.clientWidth };
  });
  await t.test(`${setup.name}: nothing in the toolbar runs off its edge`,
    () => assert.ok(overflow.scroll <= overflow.client, shown(overflow)));
  if (!setup.narrow) return;
  await use(page, setup, 'toolbarMore');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  const menu = await page.evaluate(controlBoxes, [...MENU_CONTROLS, ...ALWAYS_IN_MENU]);
  await t.test(`${setup.name}: the menu shows the other controls, each at least ${SMALLEST_TARGET} px ` +
    'and inside the view', () => {
    assert.deepEqual(Object.keys(menu.boxes).sort(), [...MENU_CONTROLS, ...ALWAYS_IN_MENU].sort(), shown(menu));
    assert.deepEqual(badTargets(menu), [], shown(menu));
  });
  await use(page, setup, 'zoomIn');
  await becomes(page, () => document.getElementById('scaleSelect').value !== 'page-width');
  await use(page, setup, 'lastPage');
  const after = await page.evaluate(() => ({
    number: document.getElementById('pageNumber').value, menuHidden: document.getElementById('toolbarMenu').hidden,
  }));
  await t.test(`${setup.name}: the menu's zoom and last page work, and the menu closes after a move`,
    () => assert.deepEqual(after, { number: String(PAGES), menuHidden: true }));
}

async function checkPanel(t, page, setup) {
  const before = await page.evaluate(showing, 1);
  await t.test(`${setup.name}: the outline panel is closed at first`, () => assert.equal(before.panelOpen, false));
  await use(page, setup, 'sidebarToggle');
  await becomes(page, () => document.body.classList.contains('sidebar-open'));
  const opened = await page.evaluate(() => {
    const panel = document.getElementById('sidebar').getBoundingClientRect();
    const pages = document.querySelector('#viewer .page[data-page="1"]').getBoundingClientRect();
    return { panelRight: panel.right, panelWidth: panel.width, pagesLeft: pages.left, pagesWidth: pages.width };
  });
  await t.test(`${setup.name}: the panel opens over the pages, which keep their place and size`, () => {
    assert.ok(opened.panelWidth > 0 && opened.panelRight > opened.pagesLeft, shown(opened));
    assert.equal(opened.pagesLeft, before.box.left, shown(opened));
    assert.equal(opened.pagesWidth, before.box.width, shown(opened));
  });
  await (setup.device ? page.tap('#outline a[href="#page4"]') : page.click('#outline a[href="#page4"]'));
  await becomes(page, () => document.getElementById('pageNumber').value === '4');
  const chosen = await page.evaluate(showing, 4);
  await t.test(`${setup.name}: a choice in the panel shows its page and closes the panel`, () => {
    assert.equal(chosen.number, '4', shown(chosen));
    assert.equal(chosen.panelOpen, false, shown(chosen));
  });
}

// The pages fit the width: page 1's box is the view's width less the gaps.
const fitsWidth = (place) => Math.abs(place.box.width - (place.viewWidth - 20)) <= 1 && place.zoom === 'page-width';

// Waits for the pages to fit a view `width` px wide (a touch screen's
// scrollbars take no room) and returns what the viewer shows.
async function fitted(page, width) {
  await becomes(page, (room) => Math.abs(document.querySelector('#viewer .page').getBoundingClientRect().width -
    (room - 20)) <= 1, width);
  return page.evaluate(showing, 1);
}

async function checkFit(t, page, setup) {
  const first = await page.evaluate(showing, 1);
  await t.test(`${setup.name}: the document is laid out at the view's width, the pages ` +
    `${setup.narrow ? 'fitting it' : 'inside it'}`, () => {
    assert.ok(first.viewWidth <= setup.view.width + 80, shown(first));
    if (setup.narrow) assert.ok(fitsWidth(first), shown(first));
    else assert.ok(first.box.left >= 0 && first.box.left + first.box.width <= first.viewWidth, shown(first));
  });
  if (!setup.device) return;
  await page.evaluate(() => {
    location.hash = '#page=1&zoom=page-width';
    return true;
  });
  await fitted(page, setup.view.width);
  await page.setViewport({ width: setup.view.height, height: setup.view.width });
  const turned = await fitted(page, setup.view.height);
  await page.setViewport(setup.view);
  const back = await fitted(page, setup.view.width);
  await t.test(`${setup.name}: turned on its side and back, the pages fit the width`, () => {
    assert.ok(fitsWidth(turned), shown(turned));
    assert.ok(fitsWidth(back), shown(back));
  });
}

// Zooms by `gesture` about page 2's point at (0.3, 0.4) and checks that the
// point stays there and the pages are laid out anew at the zoom reached,
// about `scale` times the zoom before when given (else 1.2 times at least).
async function checkZoomAbout(t, page, setup, what, gesture, scale = null) {
  await page.evaluate(() => {
    location.hash = '#page=2&zoom=page-width';
    return true;
  });
  await becomes(page, () => document.getElementById('pageNumber').value === '2' &&
    document.getElementById('scaleSelect').value === 'page-width');
  await page.evaluate(() => { window.scrollBy(0, 150); return true; });
  const point = await page.evaluate(pointOnPage, { k: 2, fx: 0.3, fy: 0.4 });
  const target = { x: Math.round(point.x), y: Math.round(point.y) };
  const { fx, fy } = await fractionAt(page, 2, target);
  const before = await page.evaluate(showing, 2);
  await gesture(target);
  const changed = await grown(page, 2, before.box.width, scale === null ? 1.2 : scale - SCALE_WITHIN);
  const after = await page.evaluate(showing, 2);
  const moved = await drift(page, 2, fx, fy, target);
  const drawn = await page.evaluate(() => ({
    area: getComputedStyle(document.getElementById('viewer')).transform,
    host: document.getElementById('svg2').style.transform,
  }));
  await t.test(`${setup.name}: ${what} zooms the pages in about the point, which stays within ` +
    `${KEPT_WITHIN} px`, () => {
    assert.ok(changed, shown({ before, after }));
    if (scale !== null) {
      assert.ok(Math.abs(after.box.width / before.box.width - scale) <= SCALE_WITHIN, shown({ before, after }));
    }
    assert.ok(moved.distance <= KEPT_WITHIN, shown({ target, moved }));
  });
  await t.test(`${setup.name}: after ${what} the pages are laid out anew at the zoom, not stretched as a picture`,
    () => {
      assert.equal(drawn.area, 'none', shown(drawn));
      const scale = Number(/^scale\(([\d.]+)\)$/.exec(drawn.host)?.[1]);
      assert.ok(Math.abs(scale * PAGE[0] - after.box.width) < 0.1, shown({ drawn, after }));
    });
}

// Raises a wheel event with Ctrl at `point` on what lies there: WebKit's
// driver sends its wheel without the keys held.
function ctrlWheel({ x, y }) {
  document.elementFromPoint(x, y).dispatchEvent(new WheelEvent('wheel', {
    deltaY: -500, deltaMode: 0, ctrlKey: true, clientX: x, clientY: y, bubbles: true, cancelable: true,
  }));
  return true;
}

// Two fingers `from` px apart at `point` spread to `to` px apart.
async function pinch(page, point, from, to) {
  const fingers = (spread) => [{ x: point.x - spread / 2, y: point.y }, { x: point.x + spread / 2, y: point.y }];
  await page.touch('touchStart', fingers(from));
  for (let step = 1; step <= 5; step += 1) await page.touch('touchMove', fingers(from + ((to - from) * step) / 5));
  await page.touch('touchEnd', []);
}

async function doubleTap(page, point) {
  for (let tap = 0; tap < 2; tap += 1) {
    await page.touch('touchStart', [point]);
    await page.touch('touchEnd', []);
  }
}

async function checkDoubleTap(t, page, setup) {
  await page.evaluate(() => {
    location.hash = '#page=3&zoom=page-width';
    return true;
  });
  await becomes(page, () => document.getElementById('scaleSelect').value === 'page-width' &&
    document.getElementById('pageNumber').value === '3');
  const point = await page.evaluate(pointOnPage, { k: 3, fx: 0.6, fy: 0.2 });
  const target = { x: Math.round(point.x), y: Math.round(point.y) };
  const { fx, fy } = await fractionAt(page, 3, target);
  const width = (await page.evaluate(showing, 3)).box.width;
  await doubleTap(page, target);
  await becomes(page, () => document.getElementById('scaleSelect').value !== 'page-width');
  const zoomed = await page.evaluate(showing, 3);
  const moved = await drift(page, 3, fx, fy, target);
  await t.test(`${setup.name}: a double tap zooms in from the width about the point tapped`, () => {
    assert.ok(Math.abs(zoomed.box.width - 2 * width) <= 2, shown({ width, zoomed }));
    assert.ok(moved.distance <= KEPT_WITHIN, shown({ target, moved }));
  });
  await doubleTap(page, target);
  await becomes(page, () => document.getElementById('scaleSelect').value === 'page-width');
  const back = await page.evaluate(showing, 3);
  await t.test(`${setup.name}: a second double tap goes back to the width`,
    () => assert.ok(fitsWidth(back), shown(back)));
}

// Returns the colours the viewer's parts are painted with.
function paints() {
  const colour = (selector, property = 'backgroundColor') => getComputedStyle(document.querySelector(selector))[property];
  return {
    toolbar: colour('#toolbar'), toolbarText: colour('#toolbar', 'color'), panel: colour('#sidebar'),
    ground: colour('body'), page: colour('#viewer .page'), toolbarShown: colour('#toolbar', 'display'),
  };
}

// Returns the lightness (0 to 255) of a CSS rgb() colour.
const lightness = (colour) => {
  const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

async function checkDark(t, page, setup) {
  const light = await page.evaluate(paints);
  await page.emulateMedia({ colorScheme: 'dark' });
  const dark = await page.evaluate(paints);
  await page.emulateMedia({ type: 'print', colorScheme: 'dark' });
  const printed = await page.evaluate(paints);
  await page.emulateMedia({ colorScheme: 'light' });
  await t.test(`${setup.name}: in dark surroundings the toolbar, panel and ground turn dark, the pages stay white`, () => {
    for (const part of ['toolbar', 'panel', 'ground']) {
      assert.ok(lightness(light[part]) > 180 && lightness(dark[part]) < 80, shown({ part, light, dark }));
    }
    assert.ok(lightness(dark.toolbarText) > 180, shown(dark));
    assert.equal(dark.page, 'rgb(255, 255, 255)', shown(dark));
  });
  await t.test(`${setup.name}: printed in dark surroundings, the pages are on no dark ground`, () => {
    assert.equal(printed.ground, 'rgba(0, 0, 0, 0)', shown(printed));
    assert.equal(printed.toolbarShown, 'none', shown(printed));
  });
}

async function checkLink(t, engine, setup, documentPath) {
  const address = pathToFileURL(documentPath).href;
  const page = await open(engine, setup, documentPath, '#page=5&zoom=150');
  await becomes(page, () => document.getElementById('pageNumber').value === '5');
  await use(page, setup, 'copyLink');
  await becomes(page, () => !document.getElementById('linkbar').hidden);
  const link = await page.evaluate(() => ({
    text: document.getElementById('linkField').value,
    selected: document.activeElement?.id === 'linkField' &&
      document.activeElement.selectionEnd - document.activeElement.selectionStart === document.activeElement.value.length,
  }));
  await t.test(`${setup.name}: "copy link" gives the address of the page and zoom, selected`,
    () => assert.deepEqual(link, { text: `${address}#page=5&zoom=150`, selected: true }));
  await page.close();

  const reopened = await open(engine, setup, documentPath, '#page=9&zoom=75');
  await reopened.goto(link.text);
  await becomes(reopened, () => document.getElementById('pageNumber').value === '5');
  const there = await reopened.evaluate(showing, 5);
  await t.test(`${setup.name}: the copied link opens at its page and zoom`, () => {
    assert.equal(there.number, '5', shown(there));
    assert.equal(there.zoom, '150', shown(there));
    assert.ok(there.box.top >= 0 && there.box.top < setup.view.height / 2, shown(there));
  });
  await reopened.close();
}

async function checkRemembered(t, engine, setup, documentPath) {
  const storage = async (page) => page.evaluate(() => {
    try {
      localStorage.setItem('riruride-probe', '1');
      localStorage.removeItem('riruride-probe');
      return true;
    } catch {
      return false;
    }
  });
  const first = await open(engine, setup, documentPath, '#page=7&zoom=125');
  await becomes(first, () => document.getElementById('pageNumber').value === '7');
  const kept = await storage(first);
  await first.close();
  const again = await open(engine, setup, documentPath);
  await becomes(again, () => document.getElementById('pageNumber').value === '7');
  const back = await again.evaluate(showing, 7);
  await again.close();
  if (!kept) {
    await t.test(`${setup.name}: without storage the file opens at its start`, { skip: 'no storage for file: here' });
  } else {
    await t.test(`${setup.name}: the file opens again at the page and zoom where it was left`, () => {
      assert.equal(back.number, '7', shown(back));
      assert.equal(back.zoom, '125', shown(back));
    });
  }
  const named = await open(engine, setup, documentPath, '#page=2');
  await becomes(named, () => document.getElementById('pageNumber').value === '2');
  const wins = await named.evaluate(showing, 2);
  await closeFresh(named);
  await t.test(`${setup.name}: a page named in the address wins over the remembered one`,
    () => assert.equal(wins.number, '2', shown(wins)));
}

async function checkView(t, engine, setup, documentPath) {
  const page = await open(engine, setup, documentPath);
  const declared = await page.evaluate(() => document.querySelector('meta[name="viewport"]')?.content ?? null);
  await t.test(`${setup.name}: the document declares its viewport`,
    () => assert.equal(declared, 'width=device-width, initial-scale=1, minimum-scale=1'));
  await checkFit(t, page, setup);
  await checkPanel(t, page, setup);
  await checkToolbar(t, page, setup);
  if (setup.device) {
    const from = Number(await page.evaluate(() => document.getElementById('pageNumber').value));
    await page.tap('#previous');
    await becomes(page, (k) => document.getElementById('pageNumber').value === String(k), from - 1);
    const tapped = await page.evaluate(showing, from - 1);
    await t.test(`${setup.name}: a tap on "previous" goes to the page before`,
      () => assert.equal(tapped.number, String(from - 1), shown({ from, tapped })));
    await checkZoomAbout(t, page, setup, 'a two-finger pinch', (point) => pinch(page, point, 100, 220));
    await checkDoubleTap(t, page, setup);
    await checkDark(t, page, setup);
  }
  if (engine.name === 'webkit') {
    await checkZoomAbout(t, page, setup, 'a Ctrl+wheel event', (point) => page.evaluate(ctrlWheel, point));
  } else {
    await checkZoomAbout(t, page, setup, 'Ctrl+wheel', (point) => page.wheel({
      ...point, deltaY: -500, modifiers: ['Control'],
    }));
  }
  const errors = page.errors();
  await closeFresh(page);
  if (errors !== null) {
    await t.test(`${setup.name}: the viewer's script runs without errors`, () => assert.deepEqual(errors, []));
  }
  await checkLink(t, engine, setup, documentPath);
  await checkRemembered(t, engine, setup, documentPath);
}

// A laptop's window in Chromium: a touchpad's pinch, which Chromium passes
// on as wheel events with ctrlKey, zooms the pages by the fingers' spread
// about the point between them.
async function checkTouchpad(t, engine, documentPath) {
  const setup = DESKTOP;
  const page = await open(engine, setup, documentPath);
  await checkToolbar(t, page, setup);
  await checkZoomAbout(t, page, setup, 'a touchpad pinch',
    (point) => page.touchpadPinch({ ...point, scale: 1.5 }), 1.5);
  await closeFresh(page);
}

// A plan of a few rooms on each page, for the README's pictures.
function planDrawing() {
  const rooms = [['Hall', 40, 60, 300, 220], ['Kitchen', 340, 60, 220, 220], ['Office', 40, 280, 260, 300],
    ['Store', 300, 280, 260, 140], ['Plant', 300, 420, 260, 160]];
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<svg xmlns="http://www.w3.org/2000/svg">',
    '<metadata>', '<outline>'];
  for (let k = 1; k <= 4; k += 1) lines.push(`<page num="${k}" title="Floor ${k}"/>`);
  lines.push('</outline>', '</metadata>');
  for (let k = 1; k <= 4; k += 1) {
    lines.push(`<g id="page${k}" width="600" height="800" visibility="${k === 1 ? 'visible' : 'hidden'}">`,
      `<text x="40" y="40" font-family="sans-serif" font-size="22" fill="#1d3557">Floor ${k} plan</text>`);
    for (const [name, x, y, w, h] of rooms) {
      lines.push(`<rect x="${x}" y="${y}" width="${w}" height="${h}" fill="#eef4fb" stroke="#1d3557" stroke-width="3"/>`,
        `<text x="${x + 12}" y="${y + 28}" font-family="sans-serif" font-size="18" fill="#1d3557">${name} ${k}0${name.length}</text>`);
    }
    lines.push('<circle cx="450" cy="680" r="60" fill="#e63946" opacity="0.8"/>',
      '<path d="M60 640 L260 640 L160 740 Z" fill="#2a9d8f"/>', '</g>');
  }
  lines.push('</svg>', '');
  return lines.join('\n');
}

async function writeScreenshots(t, engine, dir, out) {
  const documentPath = await writeDocument(t, args.exe, dir, 'plan', { text: planDrawing() });
  if (documentPath === null) return;
  fs.mkdirSync(out, { recursive: true });
  const pictures = [
    ['phone.png', PHONE, async () => true],
    ['tablet.png', TABLET, async (page) => {
      await page.tap('#sidebarToggle');
      return becomes(page, () => document.body.classList.contains('sidebar-open'));
    }],
    ['dark.png', PHONE, async (page) => {
      await page.emulateMedia({ colorScheme: 'dark' });
      await page.tap('#toolbarMore');
      return becomes(page, () => !document.getElementById('toolbarMenu').hidden);
    }],
  ];
  for (const [file, setup, prepare] of pictures) {
    const page = await open(engine, setup, documentPath);
    const ready = await prepare(page);
    fs.writeFileSync(path.join(out, file), await page.screenshot());
    await closeFresh(page);
    await t.test(`screenshot ${file} written`, () => assert.ok(ready));
  }
}

test(args.browser, async (t) => {
  const missing = await whyEngineCannotRun(args.browser);
  if (missing) {
    console.log(`SKIP touch_test.mjs: ${args.browser}: ${missing}`);
    t.skip(missing);
    return;
  }
  const dir = workFolder(args.screenshots, 'riruride-touch-');
  try {
    for (const setup of VIEWS[args.browser]) {
      const documentPath = await writeDocument(t, args.exe, dir, setup.name.replace(/ /g, '_'), {
        text: pagesDrawing({ count: PAGES, size: () => PAGE, titles: (k) => `Floor ${k}` }),
      });
      if (documentPath === null) continue;
      const engine = await launchEngine(args.browser, { language: setup.language ?? null });
      try {
        console.log(`# ${setup.name}: ${engine.version}`);
        await checkView(t, engine, setup, documentPath);
        if (setup === PHONE) await checkTouchpad(t, engine, documentPath);
      } finally {
        await engine.close();
      }
    }
    if (args.screenshots && args.browser === 'chromium') {
      const engine = await launchEngine(args.browser);
      try {
        await writeScreenshots(t, engine, dir, args.screenshots);
      } finally {
        await engine.close();
      }
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
