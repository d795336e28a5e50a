#!/usr/bin/env node
// The standalone viewer's reading modes and its toolbar, in one browser
// engine, opened from file:// with no flags:
// - presenting: Shift+P (and the toolbar's button) shows the current page
//   alone, fitted to the window on a dark ground, the toolbar hidden; the
//   Fullscreen API is asked for, and where it is refused the window is
//   filled all the same; PageDown (a presenter's remote), PageUp, space, a
//   click, Home and End move; the bar and the pointer hide when it rests;
//   Escape leaves at the page shown, and the address keeps it; Chromium as
//   a phone: a swipe and a tap move;
// - spreads: the address's `spread=odd` pairs 2-3 after page 1 alone, the
//   menu's even spreads pair 1-2, the page width fits the row, and the
//   spreads are remembered with the place;
// - rotation: r and Shift+R, and the menu, turn every page by quarters,
//   the box as wide as the page is tall and the drawing turned inside it;
//   the address carries it; a find mark covers its text on a turned page;
//   Ctrl+wheel keeps the point under the pointer on a turned page
//   (Chromium and Firefox);
// - find on a phone's screen (Chromium as a phone, the others at their
//   narrowest window): the match stands below the find bar;
// - one zoom: an address's zoom beyond 500 % or below 10 % is kept at the
//   end of the range, in the address, the list and the pages;
// - the toolbar: the zoom in its middle, the file name shown with its whole
//   name as its title; a page wider than the view keeps its margin on both
//   sides, the area scrolling to it.
//
// Usage: node --test-reporter=./tests/node_reporter.mjs tests/browser/modes_test.mjs
//          --exe PATH --browser chromium|firefox|webkit [--screenshots DIR]
// With --screenshots (Chromium) it also writes spreads.png and present.png
// of examples/sample.svg there, the pictures of the README. Exits 1 when a
// check fails.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';
import { pathToFileURL } from 'node:url';

import { REPOSITORY, becomes, checkNoErrors, parseEngineArgs, shown, steadyScreenshot, workFolder } from './checks.mjs';
import { pagesDrawing, writeDocument } from './drawings.mjs';
import { ENGINES, launchEngine, whyEngineCannotRun } from './engines.mjs';

const USAGE = `usage: node modes_test.mjs --exe PATH --browser ${ENGINES.join('|')} [--screenshots DIR]`;
const args = parseEngineArgs(process.argv.slice(2), USAGE, ENGINES);

const PAGES = 7;
const PAGE = [600, 800];
// Page 6 is wider than any view the test opens at 100 %.
const WIDE = [1600, 500];
const NAME = 'Ground floor plan of the east wing';
const VIEW = { width: 1280, height: 800 };
// WebKit's window is no narrower than about 450 px.
const PHONE = { width: 390, height: 844 };
const PHONE_DEVICE = { deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const GAP = 10;

const drawing = () => pagesDrawing({
  count: PAGES, size: (k) => (k === 6 ? WIDE : PAGE), titles: (k) => `Floor ${k}`,
  words: (k) => (k === 2 ? ['\u8A73\u7D30'] : []),
});

async function open(engine, documentPath, fragment = '', view = VIEW, device = null) {
  const page = await engine.newPage(view, { device });
  await page.goto(pathToFileURL(documentPath).href + fragment);
  await becomes(page, () => document.body.dataset.viewer === 'ready');
  return page;
}

// Closes the tab, first forgetting the places it kept.
async function closeFresh(page) {
  await page.evaluate(() => {
    try {
      localStorage.clear();
    } catch {
      // No storage: nothing was kept.
    }
  });
  await page.close();
}

const fragmentOf = async (page) => new URL(await page.url()).hash;
const boxOf = (page, k) => page.evaluate((n) => {
  const { left, top, width, height } = document.querySelector(`#viewer .page[data-page="${n}"]`).getBoundingClientRect();
  return { left, top, width, height };
}, k);

// What the presentation shows: the pages laid out, the status, whether the
// toolbar shows, the first laid-out page's box and the window's size.
const presented = () => {
  const laidOut = [...document.querySelectorAll('#viewer .page')].filter((box) => box.getClientRects().length !== 0);
  const box = laidOut[0]?.getBoundingClientRect();
  return {
    presenting: document.documentElement.classList.contains('presenting'),
    pages: laidOut.map((element) => Number(element.dataset.page)),
    status: document.getElementById('presentStatus').textContent,
    toolbar: document.getElementById('toolbar').getClientRects().length !== 0,
    ground: getComputedStyle(document.body).backgroundColor,
    box: box && { left: box.left, top: box.top, right: box.right, bottom: box.bottom },
    view: { width: innerWidth, height: innerHeight },
  };
};

const presentingAt = (page, k) => becomes(page, (n) => document.documentElement.classList.contains('presenting') &&
  document.getElementById('presentStatus').textContent.startsWith(`${n} /`) &&
  document.querySelector(`#viewer .page[data-page="${n}"]`).getClientRects().length !== 0, k);

async function checkPresent(t, engine, documentPath) {
  const page = await open(engine, documentPath, '#page=2');
  // The Fullscreen API refused, as some engines refuse it to a file: page
  // under automation: the presentation fills the window instead.
  await page.evaluate(() => {
    window.fullscreenAsked = 0;
    document.documentElement.requestFullscreen = () => {
      window.fullscreenAsked += 1;
      return Promise.reject(new TypeError('refused'));
    };
  });
  await page.press('Shift+P');
  await presentingAt(page, 2);
  const seen = await page.evaluate(presented);
  const asked = await page.evaluate(() => window.fullscreenAsked);
  await t.test('Shift+P presents page 2 alone, fitted to the window on a black ground, the toolbar hidden; ' +
    'full screen is asked for and, refused, the window is filled', () => {
    assert.ok(seen.presenting && !seen.toolbar, shown(seen));
    assert.deepEqual(seen.pages, [2], shown(seen));
    assert.equal(seen.ground, 'rgb(0, 0, 0)');
    assert.equal(asked, 1);
    // Fitted: as tall as the window less the margins, within it.
    assert.ok(seen.box.top >= 0 && seen.box.bottom <= seen.view.height && seen.box.left >= 0 &&
      seen.box.right <= seen.view.width, shown(seen));
    assert.ok(Math.abs(seen.box.bottom - seen.box.top - (seen.view.height - 2 * GAP)) <= 1, shown(seen));
  });
  const moves = [['PageDown', 3], ['PageUp', 2], [' ', 3], ['ArrowRight', 4], ['click', 5], ['Home', 1],
    ['End', PAGES], ['ArrowLeft', PAGES - 1]];
  const walked = [];
  for (const [move, k] of moves) {
    if (move === 'click') await page.click(`#viewer .page[data-page="${k - 1}"]`);
    else await page.press(move);
    const reached = await presentingAt(page, k);
    walked.push([move, reached ? k : (await page.evaluate(presented)).status, await fragmentOf(page)]);
  }
  await t.test('presenting, PageDown, PageUp, space, the right arrow, a click, Home, End and the left arrow ' +
    'move by pages; the address follows', () => {
    assert.deepEqual(walked, moves.map(([move, k]) => [move, k, `#page=${k}&zoom=auto`]));
  });
  const idle = await becomes(page, () => document.documentElement.classList.contains('present-idle') &&
    getComputedStyle(document.getElementById('viewer')).cursor === 'none' &&
    getComputedStyle(document.getElementById('presentBar')).opacity === '0');
  await t.test('presenting, the pointer and the bar hide once the pointer rests', () => assert.ok(idle));
  await page.press('Escape');
  const left = await becomes(page, () => !document.documentElement.classList.contains('presenting'));
  const after = await page.evaluate(() => ({
    number: document.getElementById('pageNumber').value,
    toolbar: document.getElementById('toolbar').getClientRects().length !== 0,
    laidOut: [...document.querySelectorAll('#viewer .page')].filter((box) => box.getClientRects().length !== 0).length,
  }));
  const fragment = await fragmentOf(page);
  await t.test('Escape leaves the presentation at the page it showed, every page laid out again', () => {
    assert.ok(left);
    assert.deepEqual({ ...after, fragment }, { number: String(PAGES - 1), toolbar: true, laidOut: PAGES,
      fragment: `#page=${PAGES - 1}&zoom=auto` });
  });
  await page.click('#viewPresent');
  const byButton = await presentingAt(page, PAGES - 1);
  await page.click('#presentClose');
  const closed = await becomes(page, () => !document.documentElement.classList.contains('presenting') &&
    document.activeElement?.id === 'viewPresent');
  await t.test('the toolbar\'s button presents, the bar\'s close button leaves and gives the focus back',
    () => assert.ok(byButton && closed));
  await checkNoErrors(t, page, 'presenting');
  await closeFresh(page);
}

// Chromium as a phone: a swipe to the left and a tap move on.
async function checkPresentTouch(t, engine, documentPath) {
  const page = await open(engine, documentPath, '#page=1', PHONE, PHONE_DEVICE);
  await page.evaluate(() => {
    document.documentElement.requestFullscreen = () => Promise.reject(new TypeError('refused'));
  });
  await page.tap('#toolbarMore');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  await page.tap('#viewPresent');
  const started = await presentingAt(page, 1);
  const y = PHONE.height / 2;
  await page.touch('touchStart', [{ x: 300, y }]);
  await page.touch('touchMove', [{ x: 200, y }]);
  await page.touch('touchMove', [{ x: 100, y }]);
  await page.touch('touchEnd', []);
  const swiped = await presentingAt(page, 2);
  await page.tap('#viewer .page[data-page="2"]');
  const tapped = await presentingAt(page, 3);
  await t.test('presenting on a phone: the toolbar\'s button presents, a swipe to the left and a tap move on',
    () => assert.deepEqual({ started, swiped, tapped }, { started: true, swiped: true, tapped: true }));
  await closeFresh(page);
}

// Returns the boxes of pages 1 to 5 and the room the window leaves them
// (beside the panel).
const rows = () => {
  const area = document.getElementById('viewer').getBoundingClientRect();
  return {
    area: { left: area.left, right: document.documentElement.clientWidth },
    pages: [1, 2, 3, 4, 5].map((k) => {
      const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
      return { left: Math.round(box.left), top: Math.round(box.top), right: Math.round(box.right) };
    }),
  };
};

async function checkSpreads(t, engine, documentPath) {
  const page = await open(engine, documentPath, '#page=1&zoom=50&spread=odd');
  const odd = await page.evaluate(rows);
  const [p1, p2, p3, p4, p5] = odd.pages;
  const middle = (odd.area.left + odd.area.right) / 2;
  await t.test('#spread=odd: page 1 alone and centred in the view, then 2 beside 3 and 4 beside 5, a gap ' +
    'between', () => {
    assert.ok(Math.abs((p1.left + p1.right) / 2 - middle) <= 1, shown(odd));
    assert.ok(p2.top === p3.top && p2.top > p1.top && p4.top === p5.top && p4.top > p2.top, shown(odd));
    assert.equal(p3.left - p2.right, GAP, shown(odd));
    assert.ok(Math.abs((p2.left + p3.right) / 2 - middle) <= 1, shown(odd));
  });
  await page.click('#toolbarMore');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  await page.click('#spreadEven');
  const even = await becomes(page, () => location.hash.includes('spread=even'));
  const paired = await page.evaluate(rows);
  const pressed = await page.evaluate(() => ['spreadNone', 'spreadOdd', 'spreadEven'].map((id) => (
    document.getElementById(id).getAttribute('aria-pressed'))));
  await t.test('the menu\'s even spreads pair 1 with 2 and 3 with 4, say so, and the address carries them', () => {
    assert.ok(even);
    assert.ok(paired.pages[0].top === paired.pages[1].top && paired.pages[2].top === paired.pages[3].top &&
      paired.pages[2].top > paired.pages[0].top, shown(paired));
    assert.deepEqual(pressed, ['false', 'false', 'true']);
  });
  await page.evaluate(() => {
    const select = document.getElementById('scaleSelect');
    select.value = 'page-width';
    select.dispatchEvent(new Event('change'));
  });
  await becomes(page, () => location.hash.includes('zoom=page-width'));
  const fitted = await page.evaluate(rows);
  await t.test('the page width fits the spread: two pages and the gap between them, which no zoom scales, ' +
    'fill the area less its margins', () => {
    const width = fitted.pages[1].right - fitted.pages[0].left;
    assert.ok(Math.abs(width - (fitted.area.right - fitted.area.left - 2 * GAP)) <= 1, shown(fitted));
  });
  await page.close();
  const again = await open(engine, documentPath);
  const remembered = await becomes(again, () => location.hash.includes('spread=even'));
  const reopened = await again.evaluate(rows);
  await t.test('opened again, the viewer comes back with the spreads it was left with', () => {
    assert.ok(remembered && reopened.pages[0].top === reopened.pages[1].top, shown(reopened));
  });
  await closeFresh(again);
}

// Where page k's square (drawn at 20..60, 20..60) and its name stand in the
// view, and page k's box.
const turnedMarks = (k) => {
  const box = document.querySelector(`#viewer .page[data-page="${k}"]`).getBoundingClientRect();
  const root = document.getElementById(`svg${k}`).shadowRoot;
  const square = root.querySelector(`[id="page${k}"] rect`).getBoundingClientRect();
  return {
    box: { left: box.left, top: box.top, width: box.width, height: box.height },
    square: { left: square.left - box.left, top: square.top - box.top, width: square.width },
  };
};

async function checkRotation(t, engine, documentPath) {
  const page = await open(engine, documentPath, '#page=1&zoom=50');
  const before = await boxOf(page, 1);
  await page.press('r');
  const turned = await becomes(page, () => location.hash.includes('rotate=90'));
  await becomes(page, () => document.getElementById('svg1').dataset.copy === 'shown');
  const quarter = await page.evaluate(turnedMarks, 1);
  await t.test('r turns the pages a quarter clockwise: the box as wide as the page was tall, the square ' +
    'at the top right, and the address says rotate=90', () => {
    assert.ok(turned);
    assert.ok(Math.abs(quarter.box.width - before.height) <= 1 && Math.abs(quarter.box.height - before.width) <= 1,
      shown({ before, quarter }));
    // At 50 %: (x, y) of the page stands at (400 - y / 2, x / 2) of the box.
    assert.ok(Math.abs(quarter.square.left - (400 - 30)) <= 1 && Math.abs(quarter.square.top - 10) <= 1,
      shown(quarter));
  });
  await page.press('Shift+R');
  await page.press('Shift+R');
  const back = await becomes(page, () => location.hash.includes('rotate=270'));
  const threeQuarters = await page.evaluate(turnedMarks, 1);
  await t.test('Shift+R twice turns back to 270: the square at the bottom left', () => {
    assert.ok(back);
    // (x, y) of the page stands at (y / 2, 300 - x / 2) of the box.
    assert.ok(Math.abs(threeQuarters.square.left - 10) <= 1 && Math.abs(threeQuarters.square.top - (300 - 30)) <= 1,
      shown(threeQuarters));
  });
  await page.click('#toolbarMore');
  await becomes(page, () => !document.getElementById('toolbarMenu').hidden);
  await page.click('#rotateClockwise');
  const upright = await becomes(page, () => /^#page=1&zoom=50$/.test(location.hash));
  await t.test('the menu\'s clockwise turn brings the pages upright, the address plain again', () => assert.ok(upright));
  await page.evaluate(() => { location.hash = '#page=2&zoom=50&rotate=180'; });
  await becomes(page, () => document.getElementById('svg2').dataset.copy === 'shown' &&
    document.querySelector('#viewer .page[data-page="2"]').getBoundingClientRect().top < innerHeight / 2);
  await page.press('Control+f');
  await becomes(page, () => document.activeElement?.id === 'findInput');
  await page.type('\u8A73\u7D30');
  await page.press('Enter');
  await becomes(page, () => document.querySelector('.find-match') !== null);
  const marked = await page.evaluate(() => {
    const mark = document.querySelector('.find-match').getBoundingClientRect();
    const text = document.getElementById('svg2').shadowRoot.querySelector('[id="word2-0"]').getBoundingClientRect();
    return { mark: [mark.left, mark.top, mark.right, mark.bottom], text: [text.left, text.top, text.right, text.bottom] };
  });
  await t.test('an address of rotate=180 turns the pages, and find\'s mark covers its text there', () => {
    const [left, top, right, bottom] = marked.mark;
    const [textLeft, textTop, textRight, textBottom] = marked.text;
    assert.ok(left <= textLeft + 1 && right >= textRight - 1 && top <= textTop + 4 && bottom >= textBottom - 4,
      shown(marked));
  });
  if (engine.name !== 'webkit') await checkTurnedWheel(t, page);
  await checkNoErrors(t, page, 'turned pages');
  await closeFresh(page);
}

// Ctrl+wheel on a turned page keeps the point under the pointer, the page
// wider than the view (a narrower one stays centred).
async function checkTurnedWheel(t, page) {
  await page.press('Escape');
  await page.evaluate(() => { location.hash = '#page=2&zoom=150&rotate=180'; });
  await becomes(page, () => document.querySelector('#viewer .page[data-page="2"]').getBoundingClientRect().width === 900);
  const point = { x: 700, y: 400 };
  const at = (p) => {
    const hit = [...document.querySelectorAll('#viewer .page')].find((box) => {
      const r = box.getBoundingClientRect();
      return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
    });
    const r = hit.getBoundingClientRect();
    return { k: hit.dataset.page, fx: (p.x - r.left) / r.width, fy: (p.y - r.top) / r.height, width: r.width };
  };
  const before = await page.evaluate(at, point);
  await page.wheel({ ...point, deltaY: -200, modifiers: ['Control'] });
  await becomes(page, (width) => document.querySelector('#viewer .page[data-page="2"]').getBoundingClientRect().width >
    width * 1.2, before.width);
  const after = await page.evaluate(at, point);
  await t.test('Ctrl+wheel on a turned page zooms about the point under the pointer', () => {
    assert.equal(after.k, before.k);
    assert.ok(Math.abs((after.fx - before.fx) * after.width) <= 3 && Math.abs(after.fy - before.fy) * after.width <= 3,
      shown({ before, after }));
  });
}

async function checkFindOnPhone(t, engine, documentPath) {
  const chromium = engine.name === 'chromium';
  const page = await open(engine, documentPath, '#page=1', PHONE, chromium ? PHONE_DEVICE : null);
  await page.evaluate(() => document.getElementById('viewFind').click());
  await becomes(page, () => document.activeElement?.id === 'findInput');
  await page.type('\u8A73\u7D30');
  await page.press('Enter');
  await becomes(page, () => document.querySelector('.find-match') !== null);
  const seen = await becomes(page, () => {
    const mark = document.querySelector('.find-match').getBoundingClientRect();
    return mark.top >= document.getElementById('findbar').getBoundingClientRect().bottom && mark.bottom <= innerHeight;
  });
  const where = await page.evaluate(() => ({
    mark: document.querySelector('.find-match').getBoundingClientRect().toJSON(),
    bar: document.getElementById('findbar').getBoundingClientRect().bottom,
    width: innerWidth,
  }));
  await t.test(`find on a ${where.width} px screen: the match on page 2 stands below the find bar, in view`,
    () => assert.ok(seen, shown(where)));
  await closeFresh(page);
}

// Each case: the address's zoom, the zoom kept, the list's value and the
// width of page 1 (600 px at 100 %).
const ZOOMS = [
  ['9999', '500', '500', 3000],
  ['3', '10', '10', 60],
  ['400', '400', '400', 2400],
];

async function checkZoomTruth(t, engine, documentPath) {
  for (const [asked, kept, listed, width] of ZOOMS) {
    const page = await open(engine, documentPath, `#page=1&zoom=${asked}`);
    await becomes(page, (wanted) => location.hash === `#page=1&zoom=${wanted}`, kept);
    const seen = {
      fragment: await fragmentOf(page),
      list: await page.evaluate(() => document.getElementById('scaleSelect').value),
      width: Math.round((await boxOf(page, 1)).width),
    };
    await t.test(`#zoom=${asked}: the address, the list and the page all say ${kept} %`, () => {
      assert.deepEqual(seen, { fragment: `#page=1&zoom=${kept}`, list: listed, width });
    });
    await closeFresh(page);
  }
}

async function checkToolbar(t, engine, documentPath) {
  const page = await open(engine, documentPath, '#page=6&zoom=100');
  const seen = await page.evaluate(() => {
    const toolbar = document.getElementById('toolbar').getBoundingClientRect();
    const zoom = document.getElementById('scaleSelect').parentElement.getBoundingClientRect();
    const name = document.getElementById('documentName');
    const wide = document.querySelector('#viewer .page[data-page="6"]').getBoundingClientRect();
    return {
      toolbarMiddle: (toolbar.left + toolbar.right) / 2,
      zoomMiddle: (zoom.left + zoom.right) / 2,
      name: { shown: name.getClientRects().length !== 0, title: name.title, text: name.textContent },
      order: ['sidebarToggle', 'pageNumber', 'scaleSelect', 'viewFind', 'viewPresent', 'toolbarMore'].map((id) => (
        Math.round(document.getElementById(id).getBoundingClientRect().left))),
      wide: { left: wide.left + scrollX, right: wide.right + scrollX },
      scrollWidth: document.documentElement.scrollWidth,
      areaLeft: document.getElementById('viewer').getBoundingClientRect().left + scrollX,
    };
  });
  await t.test('the toolbar: the panel and pages on the left, the zoom in the middle, the tools and the menu ' +
    'on the right, the file name shown with its whole name as its title', () => {
    assert.ok(Math.abs(seen.zoomMiddle - seen.toolbarMiddle) <= 1, shown(seen));
    assert.deepEqual(seen.order, [...seen.order].sort((a, b) => a - b), shown(seen));
    assert.deepEqual(seen.name, { shown: true, title: `${NAME}.svg`, text: `${NAME}.svg` });
  });
  await t.test('a page wider than the view keeps the gap on both sides, and the area scrolls to it', () => {
    assert.equal(seen.wide.left - seen.areaLeft, GAP, shown(seen));
    assert.equal(seen.scrollWidth - seen.wide.right, GAP, shown(seen));
  });
  await closeFresh(page);
}

// The README's pictures of the example: its spreads, and a page presented.
async function writeScreenshots(t, engine, dir, out) {
  const documentPath = await writeDocument(t, args.exe, dir, 'sample', {
    copy: path.join(REPOSITORY, 'examples', 'sample.svg'),
  });
  if (documentPath === null) return;
  fs.mkdirSync(out, { recursive: true });
  const pictures = [
    ['spreads.png', '#page=2&zoom=page-fit&spread=odd', async (page) => becomes(page, () => (
      document.getElementById('svg2').dataset.copy === 'shown' && document.getElementById('svg3').dataset.copy === 'shown'))],
    ['present.png', '#page=2', async (page) => {
      await page.evaluate(() => {
        document.documentElement.requestFullscreen = () => Promise.reject(new TypeError('refused'));
      });
      await page.press('Shift+P');
      return becomes(page, () => document.documentElement.classList.contains('presenting') &&
        document.getElementById('svg2').dataset.copy === 'shown');
    }],
  ];
  for (const [file, fragment, prepare] of pictures) {
    const page = await open(engine, documentPath, fragment);
    const ready = await prepare(page);
    fs.writeFileSync(path.join(out, file), await steadyScreenshot(page, () => page.screenshot()));
    await closeFresh(page);
    await t.test(`screenshot ${file} written`, () => assert.ok(ready));
  }
}

test(args.browser, async (t) => {
  const missing = await whyEngineCannotRun(args.browser);
  if (missing) {
    console.log(`SKIP modes_test.mjs: ${args.browser}: ${missing}`);
    t.skip(missing);
    return;
  }
  const dir = workFolder(null, 'riruride-modes-');
  try {
    const documentPath = await writeDocument(t, args.exe, dir, NAME, { text: drawing() });
    if (documentPath === null) return;
    const engine = await launchEngine(args.browser);
    try {
      console.log(`# ${engine.version}`);
      await checkPresent(t, engine, documentPath);
      if (engine.name === 'chromium') await checkPresentTouch(t, engine, documentPath);
      await checkSpreads(t, engine, documentPath);
      await checkRotation(t, engine, documentPath);
      await checkFindOnPhone(t, engine, documentPath);
      await checkZoomTruth(t, engine, documentPath);
      await checkToolbar(t, engine, documentPath);
      if (args.screenshots && engine.name === 'chromium') await writeScreenshots(t, engine, dir, args.screenshots);
    } finally {
      await engine.close();
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
