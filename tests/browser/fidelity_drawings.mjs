// The drawings of the fidelity test: small generated ones, each built to show
// one way a copy could differ from the drawing, and real SVG files of this
// machine, which have no page groups.
//
// A drawing is {name, bytes, pages: [[width, height], ...], beside}; page k's
// size is the width and height of group page<k>, or for a drawing without
// page groups the size the viewer gives it as a whole; `beside` names the
// files that go into the drawing's folder with it, each with its bytes.

import fs from 'node:fs';
import path from 'node:path';

import { writePng } from './png.mjs';

const SVG_START = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"';

// Returns the start tag of page group k: page1 visible, the others hidden.
const pageTag = (k, [width, height]) => (
  `<g id="page${k}" width="${width}" height="${height}" visibility="${k === 1 ? 'visible' : 'hidden'}">`);

// Returns the drawing's text: `head` and `tail` around the page groups, group
// k holding body(k).
function withPages(rootAttributes, pages, body, head = '', tail = '') {
  const groups = pages.map((size, index) => `${pageTag(index + 1, size)}\n${body(index + 1)}\n</g>`);
  return `${SVG_START} ${rootAttributes}>\n${head}${groups.join('\n')}\n${tail}</svg>\n`;
}

const utf8 = (name, text, pages, beside = {}) => ({ name, bytes: Buffer.from(text, 'utf8'), pages, beside });

// A UTF-8 drawing of withPages, its pages named once.
const paged = (name, rootAttributes, pages, body, { head = '', tail = '', beside = {} } = {}) =>
  utf8(name, withPages(rootAttributes, pages, body, head, tail), pages, beside);

// The same shapes on every page; which rules colour them depends on where
// the page's group stands among its siblings.
const positionShapes = (k) => [
  '  <rect class="a" x="10" y="10" width="60" height="60"/>',
  '  <rect class="b" x="90" y="10" width="60" height="60"/>',
  '  <rect class="c" x="170" y="10" width="60" height="60"/>',
  '  <circle cx="40" cy="115" r="30"/>',
  `  <text x="90" y="130" font-size="36">P${k}</text>`,
].join('\n');

const POSITION_RULES_FIRST = `<style>
  rect { fill: #bbbbbb }
  circle { fill: #444444 }
  g:nth-child(3) rect.a { fill: #d03030 }
  #page2 ~ g rect.b { fill: #20a040 }
  #page1 + g rect.c { fill: #2050d0 }
  g:nth-of-type(2) circle { fill: #c08000 }
  g:last-child text { fill: #00a0a0 }
  g:nth-last-child(2) rect.a { stroke: #000000; stroke-width: 6 }
</style>
`;

const POSITION_RULES_LAST = `<style>
  rect { fill: #bbbbbb }
  g:first-child rect.a { fill: #8040c0 }
  g:first-child ~ g:nth-of-type(odd) rect.b { fill: #d03030 }
  g:only-of-type, g:nth-of-type(3) text { fill: #20a040 }
  svg > g:nth-child(2n) rect.c { fill: #2050d0 }
  :root > g:last-of-type circle { fill: #d03030 }
</style>
`;

const SMALL_PAGES = new Array(4).fill([240, 160]);

// Page k of a drawing drawn in the user units of a 400 x 300 viewBox (or a
// window of that size): a frame, a grid of squares and a mark of its own.
const sizedShapes = (k) => {
  const squares = [];
  for (let x = 0; x < 400; x += 50) {
    for (let y = 0; y < 300; y += 50) {
      if ((x + y) % 100 === 0) squares.push(`<rect x="${x}" y="${y}" width="50" height="50" fill="#e0e8f0"/>`);
    }
  }
  return [
    `  ${squares.join('')}`,
    '  <rect x="2" y="2" width="396" height="296" fill="none" stroke="#2050d0" stroke-width="4"/>',
    `  <circle cx="${60 + 40 * k}" cy="150" r="35" fill="#d03030"/>`,
    '  <line x1="0" y1="0" x2="400" y2="300" stroke="#20a040" stroke-width="3"/>',
    `  <text x="200" y="180" font-size="40" text-anchor="middle">${k}</text>`,
  ].join('\n');
};

// Content sized in percentages of the window: it follows the page's size.
const percentShapes = (k) => [
  '  <rect x="5%" y="5%" width="50%" height="40%" fill="#c08000"/>',
  '  <circle cx="70%" cy="65%" r="20%" fill="#2050d0"/>',
  `  <text x="10%" y="90%" font-size="30">${k}</text>`,
].join('\n');

const JAPANESE_LINES = [
  ['図面の表紙', '日本語の文字：漢字・かな・カナ'],
  ['平面図　第二頁', '直線と円弧、寸法は㎜単位'],
];

const japaneseText = (encodingLabel) => withPages('width="360" height="160"',
  [[360, 160], [360, 160]],
  (k) => JAPANESE_LINES[k - 1].map((line, i) => (
    `  <text x="10" y="${50 + 60 * i}" font-size="${28 - 4 * i}">${line}</text>`)).join('\n'))
  .replace(/^/, `<?xml version="1.0" encoding="${encodingLabel}"?>\n`);

// Returns the text in Shift_JIS bytes; the table is read from TextDecoder,
// which decodes every two-byte code.
let shiftJisTable = null;
function encodeShiftJis(text) {
  if (shiftJisTable === null) {
    shiftJisTable = new Map();
    const decoder = new TextDecoder('shift_jis', { fatal: true });
    for (let lead = 0x81; lead <= 0xfc; lead += 1) {
      if (lead >= 0xa0 && lead < 0xe0) continue;
      for (let trail = 0x40; trail <= 0xfc; trail += 1) {
        if (trail === 0x7f) continue;
        try {
          const character = decoder.decode(Uint8Array.from([lead, trail]));
          if (!shiftJisTable.has(character)) shiftJisTable.set(character, [lead, trail]);
        } catch {
          // not a character in Shift_JIS
        }
      }
    }
  }
  const bytes = [];
  for (const character of text) {
    if (character.codePointAt(0) < 0x80) bytes.push(character.codePointAt(0));
    else if (shiftJisTable.has(character)) bytes.push(...shiftJisTable.get(character));
    else throw new Error(`${character} has no Shift_JIS code`);
  }
  return Buffer.from(bytes);
}

const PAINT_DEFS = `<defs>
  <linearGradient id="sky" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#2050d0"/><stop offset="1" stop-color="#f0e0a0"/>
  </linearGradient>
  <radialGradient id="glow" cx="0.5" cy="0.5" r="0.5">
    <stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#d03030"/>
  </radialGradient>
  <clipPath id="round"><circle cx="60" cy="60" r="45"/></clipPath>
  <marker id="arrow" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="8" markerHeight="8" orient="auto">
    <path d="M0,0 L10,5 L0,10 z" fill="#20a040"/>
  </marker>
  <pattern id="hatch" width="12" height="12" patternUnits="userSpaceOnUse">
    <rect width="12" height="12" fill="#fff8e0"/><path d="M0,12 L12,0" stroke="#c08000" stroke-width="2"/>
  </pattern>
</defs>
<style>
  .label { font-family: sans-serif; font-size: 18px; fill: #333333 }
  .label .em { font-weight: bold; fill: #8040c0 }
  .frame { stroke: #444444; stroke-width: 2; stroke-dasharray: 6 3 }
</style>
`;

// Every page uses the shared paints, and pages 2 and 3 use what page 1 and
// page 2 define: a symbol and a gradient inside hidden groups.
const paintShapes = (k) => {
  const own = {
    1: '  <symbol id="house" viewBox="0 0 40 40"><path d="M5,20 L20,5 L35,20 V35 H5 z" fill="#00a0a0"/></symbol>\n'
      + '  <use href="#house" x="200" y="20" width="60" height="60"/>',
    2: '  <linearGradient id="inner" x1="0" x2="1"><stop offset="0" stop-color="#8040c0"/><stop offset="1" stop-color="#00a0a0"/></linearGradient>\n'
      + '  <use xlink:href="#house" x="200" y="20" width="80" height="80"/>',
    3: '  <rect x="200" y="20" width="80" height="60" fill="url(#inner)"/>\n'
      + '  <use href="#house" x="220" y="90" width="40" height="40"/>',
  }[k];
  return [
    '  <rect class="frame" x="4" y="4" width="292" height="192" fill="url(#hatch)"/>',
    '  <rect x="15" y="15" width="90" height="90" fill="url(#sky)" clip-path="url(#round)"/>',
    `  <circle cx="${140 + 5 * k}" cy="60" r="28" fill="url(#glow)"/>`,
    '  <polyline points="20,170 90,130 160,170" fill="none" stroke="#20a040" stroke-width="3" marker-end="url(#arrow)"/>',
    `  <text class="label" x="170" y="160">Page <tspan class="em">${k}</tspan><tspan dx="6" dy="-8" font-size="12">of 3</tspan></text>`,
    own,
  ].join('\n');
};

// Text and shapes that leave font, size and colour to what they inherit.
const inheritedShapes = (k) => [
  `  <text x="10" y="30">Page ${k}: the default font and size</text>`,
  '  <text x="10" y="60" font-size="1.5em">One and a half em</text>',
  '  <rect x="10" y="75" width="4em" height="2em" fill="currentColor"/>',
  '  <foreignObject x="90" y="75" width="220" height="100">',
  '    <div xmlns="http://www.w3.org/1999/xhtml">Some <b>HTML</b> text that wraps inside its box.</div>',
  '  </foreignObject>',
].join('\n');

// A picture of 4 x 4 squares, 5 px each, in two colours.
function checkerPicture() {
  const side = 20;
  const rows = Array.from({ length: side }, (_, y) => Buffer.from(Array.from({ length: side }, (__, x) => (
    ((x / 5) ^ (y / 5)) & 1 ? [0x20, 0x50, 0xd0] : [0xf0, 0xe0, 0xa0])).flat()));
  return writePng(side, rows, 3);
}

// The picture by a relative address, as href and as xlink:href, scaled.
const pictureShapes = (k) => [
  `  <image href="picture.png" x="${10 * k}" y="10" width="20" height="20"/>`,
  '  <image xlink:href="picture.png" x="60" y="40" width="100" height="100" preserveAspectRatio="none"/>',
].join('\n');

// Returns the generated drawings.
export function generatedDrawings() {
  return [
    paged('style rules by position, style element first', 'width="240" height="160"', SMALL_PAGES,
      positionShapes, { head: POSITION_RULES_FIRST }),
    paged('style rules by position, style element last', 'width="240" height="160"', SMALL_PAGES.slice(0, 3),
      positionShapes, { tail: POSITION_RULES_LAST }),
    paged('drawing 800 x 600 with a viewBox, pages 500 x 400 and 400 x 500',
      'width="800" height="600" viewBox="0 0 400 300"', [[500, 400], [400, 500]], sizedShapes),
    paged('drawing 100% x 100% with a viewBox, pages 450 x 300 and 300 x 450',
      'width="100%" height="100%" viewBox="0 0 400 300"', [[450, 300], [300, 450]], sizedShapes),
    paged('drawing 80% x 100%, content sized in %', 'width="80%" height="100%"', [[400, 300], [300, 400]],
      percentShapes),
    paged('drawing 200 x 120 on pages 300 x 200', 'width="200" height="120"', [[300, 200], [300, 200]],
      sizedShapes),
    { name: 'Japanese text in Shift_JIS', bytes: encodeShiftJis(japaneseText('Shift_JIS')), pages: [[360, 160], [360, 160]] },
    utf8('Japanese text in UTF-8', japaneseText('UTF-8'), [[360, 160], [360, 160]]),
    paged('gradients, clip path, marker, pattern, symbol, style, tspans', 'width="300" height="200"',
      new Array(3).fill([300, 200]), paintShapes, { head: PAINT_DEFS }),
    paged('what the drawing inherits: fonts, colour, em, foreignObject', 'width="320" height="180"',
      [[320, 180], [320, 180]], inheritedShapes),
    paged('a background on the root, drawing 200 x 120 on pages 300 x 200',
      'width="200" height="120" style="background: #fff0d0"', [[300, 200], [300, 200]], sizedShapes),
    paged('a picture beside the drawing', 'width="240" height="160"', [[240, 160], [240, 160]], pictureShapes,
      { beside: { 'picture.png': checkerPicture() } }),
    utf8('no page groups, 180 x 90', `${SVG_START} width="180" height="90">\n`
      + '<rect x="10" y="10" width="160" height="70" fill="#20a040"/><text x="20" y="55" font-size="24">whole</text>\n</svg>\n',
    [[180, 90]]),
  ];
}

const LENGTH = /^\s*([0-9]*\.?[0-9]+(?:e[+-]?[0-9]+)?)\s*(px|pt|pc|in|cm|mm)?\s*$/i;
const CSS_PIXELS = { px: 1, pt: 96 / 72, pc: 96 / 6, in: 96, cm: 96 / 2.54, mm: 96 / 25.4 };

// Returns the size of a drawing without page groups, as the viewer shows it:
// the root's width and height where they are absolute lengths, else the
// viewBox's, else 300 x 150; in whole CSS pixels.
export function wholeDrawingSize(text) {
  const root = /<svg\b((?:[^>"']|"[^"]*"|'[^']*')*)>/.exec(text);
  const attributes = root ? root[1] : '';
  const attribute = (name) => {
    const match = new RegExp(`\\s${name}\\s*=\\s*(["'])([^"']*)\\1`).exec(attributes);
    return match ? match[2] : null;
  };
  const box = (attribute('viewBox') || '').trim().split(/[\s,]+/).map(Number);
  const hasBox = box.length === 4 && box.every(Number.isFinite);
  const side = (name, fromBox, fallback) => {
    const own = LENGTH.exec(attribute(name) || '');
    if (own) return Math.round(Number(own[1]) * CSS_PIXELS[(own[2] || 'px').toLowerCase()]);
    return hasBox ? Math.round(fromBox) : fallback;
  };
  return [side('width', box[2], 300), side('height', box[3], 150)];
}

const REAL_ROOTS = ['/usr/share/icons/hicolor', '/usr/share/icons', '/usr/share/pixmaps', '/usr/share/doc'];
const LARGEST_FILE = 256 * 1024;
const LARGEST_SIDE = 3000;

function svgFilesUnder(root) {
  const found = [];
  const walk = (dir) => {
    let entries;
    try {
      entries = fs.readdirSync(dir, { withFileTypes: true });
    } catch {
      return;
    }
    for (const entry of entries) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.svg')) found.push(full);
    }
  };
  walk(root);
  return found.sort();
}

// Returns up to `perRoot` SVG files from each folder that this machine's
// packages fill, spread over each folder's sorted list from its first to its
// last, one of each content, and the roots that hold none. A file that
// cannot be read, is large, has page groups or a side of no pixel or too
// many is passed over.
export function realDrawings(perRoot) {
  const drawings = [];
  const empty = [];
  const seen = new Set();
  for (const root of REAL_ROOTS) {
    const usable = [];
    for (const file of svgFilesUnder(root)) {
      let bytes;
      try {
        if (fs.statSync(file).size > LARGEST_FILE) continue;
        bytes = fs.readFileSync(file);
      } catch {
        continue;
      }
      const text = bytes.toString('utf8');
      if (seen.has(text) || text.includes('<g id="page')) continue;
      seen.add(text);
      const size = wholeDrawingSize(text);
      if (!size.every((side) => side > 0 && side <= LARGEST_SIDE)) continue;
      usable.push({ name: file, bytes, pages: [size] });
    }
    if (usable.length === 0) empty.push(root);
    const count = Math.min(perRoot, usable.length);
    for (let i = 0; i < count; i += 1) {
      drawings.push(usable[count === 1 ? 0 : Math.round((i * (usable.length - 1)) / (count - 1))]);
    }
  }
  return { drawings, empty };
}

// Returns the source's bytes with page1 hidden and page k visible (k >= 2),
// every other byte as it was: the groups' start tags are ASCII in every
// encoding these drawings use.
export function referenceBytes(bytes, k) {
  if (k === 1) return bytes;
  let text = bytes.toString('latin1');
  const set = (id, value) => {
    const tag = new RegExp(`<g id="${id}"[^>]*>`).exec(text);
    if (tag === null) throw new Error(`the drawing has no group ${id}`);
    const edited = /\svisibility="[^"]*"/.test(tag[0])
      ? tag[0].replace(/(\svisibility=")[^"]*"/, `$1${value}"`)
      : tag[0].replace(/>$/, ` visibility="${value}">`);
    text = text.slice(0, tag.index) + edited + text.slice(tag.index + tag[0].length);
  };
  set('page1', 'hidden');
  set(`page${k}`, 'visible');
  return Buffer.from(text, 'latin1');
}
