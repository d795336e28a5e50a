// The drawing's text: decoding, page groups, which groups copies may empty,
// the text of copy k, and the sizes read from attributes.

import assert from 'node:assert/strict';
import test from 'node:test';

import { COPY_BUDGET, copyPlan, copyText, removableGroups, withVisibility } from '../copy_text.js';
import { confinedStyle } from '../css_text.js';
import { drawingLanguage, pageLines, pageProblems, readDrawing, shownSize } from '../drawing.js';
import { findPageGroups, rootOf, withEmptyPages } from '../markup.js';
import { pixels } from '../sizes.js';
import { decodeText, encodingLanguage } from '../source_text.js';

// readDrawing parses the drawing's skeleton with the browser's DOMParser,
// which copyText does not use: here a parser that finds no error stands in.
globalThis.DOMParser = class {
  parseFromString() {
    return { getElementsByTagNameNS: () => [] };
  }
};

// "表紙" in Shift_JIS, UTF-8 and UTF-16.
const SJIS_WORD = [0x95, 0x5c, 0x8e, 0x86];
const UTF8_WORD = [0xe8, 0xa1, 0xa8, 0xe7, 0xb4, 0x99];
const ascii = (text) => [...Buffer.from(text, 'latin1')];

const DECODINGS = [
  ['UTF-8 with a byte-order mark', [0xef, 0xbb, 0xbf, ...ascii('<t>'), ...UTF8_WORD], '<t>表紙', 'utf-8'],
  ['UTF-8 without mark or declaration', [...ascii('<t>'), ...UTF8_WORD], '<t>表紙', 'utf-8'],
  ['UTF-16 little-endian', [0xff, 0xfe, 0x3c, 0, 0x68, 0x88, 0x19, 0x7d], '<表紙', 'utf-16le'],
  ['UTF-16 big-endian', [0xfe, 0xff, 0, 0x3c, 0x88, 0x68, 0x7d, 0x19], '<表紙', 'utf-16be'],
  ['Shift_JIS declared', [...ascii('<?xml version="1.0" encoding="Shift_JIS"?><t>'), ...SJIS_WORD],
    '<?xml version="1.0" encoding="Shift_JIS"?><t>表紙', 'shift_jis'],
  ['Shift_JIS declared in single quotes, in lower case',
    [...ascii("<?xml version='1.0' encoding='shift_jis'?>"), ...SJIS_WORD],
    "<?xml version='1.0' encoding='shift_jis'?>表紙", 'shift_jis'],
  ['Shift_JIS without declaration (not valid UTF-8)', [...ascii('<t>'), ...SJIS_WORD], '<t>表紙', 'shift_jis'],
  ['an encoding no decoder knows: UTF-8 when the bytes are',
    [...ascii('<?xml version="1.0" encoding="x-unknown"?>'), ...UTF8_WORD],
    '<?xml version="1.0" encoding="x-unknown"?>表紙', 'utf-8'],
  ['a declared UTF-8 wins over guessing', [...ascii('<?xml version="1.0" encoding="UTF-8"?>'), ...UTF8_WORD],
    '<?xml version="1.0" encoding="UTF-8"?>表紙', 'utf-8'],
];

for (const [name, bytes, text, encoding] of DECODINGS) {
  test(`decodeText: ${name}`, () => {
    assert.deepEqual(decodeText(new Uint8Array(bytes)), { text, encoding });
  });
}

test('encodingLanguage: legacy encodings imply their language, Unicode none', () => {
  assert.equal(encodingLanguage('shift_jis'), 'ja');
  assert.equal(encodingLanguage('euc-jp'), 'ja');
  assert.equal(encodingLanguage('big5'), 'zh-TW');
  assert.equal(encodingLanguage('utf-8'), null);
  assert.equal(encodingLanguage('utf-16le'), null);
  assert.equal(encodingLanguage('constructor'), null);
});

// The offsets of a group: of its start tag, the end of its start tag, the
// start and the end of its end tag.
const span = ({ id, start, tagEnd, closeStart, end }) => ({ id, start, tagEnd, closeStart, end });

test('findPageGroups gives the offsets of each page group', () => {
  const text = '<svg><g id="page1"><rect/></g><g id="page2"></g></svg>';
  assert.deepEqual(findPageGroups(text).map(span), [
    { id: 'page1', start: 5, tagEnd: 19, closeStart: 26, end: 30 },
    { id: 'page2', start: 30, tagEnd: 44, closeStart: 44, end: 48 },
  ]);
});

test('findPageGroups: a self-closing page group ends where it starts its end', () => {
  assert.deepEqual(findPageGroups('<svg><g id="page1"/></svg>').map(span), [
    { id: 'page1', start: 5, tagEnd: 20, closeStart: 20, end: 20 },
  ]);
});

// Each case: the text and the ids of the page groups found in it.
const GROUP_IDS = [
  ['only the outermost group of nested page ids', '<svg><g id="page1"><g id="page2"/></g><g id="page3"></g></svg>', ['page1', 'page3']],
  ['ids in single quotes and blanks around "="', "<svg><g id = 'page3'></g></svg>", ['page3']],
  ['not ids that merely hold page', '<svg><g id="pages"/><g id="page1a"/><g data-id="page2"/><g id="mypage4"/></svg>', []],
  ['any element, not only g', '<svg><svg id="page1"></svg><rect id="page2"/></svg>', ['page1', 'page2']],
  ['not in comments', '<svg><!-- <g id="page1"> --><g id="page2"></g></svg>', ['page2']],
  ['not in CDATA', '<svg><style><![CDATA[ a > b </g> <g id="page1"> ]]></style><g id="page2"></g></svg>', ['page2']],
  ['after a declaration and a DOCTYPE with entities',
    '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x "<g id=\'page9\'>">]><svg><g id="page1"></g></svg>', ['page1']],
  ['">" inside an attribute', '<svg><g data-x="a>b" id="page1"><text title="&gt;">x</text></g></svg>', ['page1']],
  ['prefixed elements', '<s:svg xmlns:s="http://www.w3.org/2000/svg"><s:g id="page1"></s:g></s:svg>', ['page1']],
  ['none', '<svg><rect/></svg>', []],
];

for (const [name, text, ids] of GROUP_IDS) {
  test(`findPageGroups: ${name}`, () => {
    assert.deepEqual(findPageGroups(text).map((group) => group.id), ids);
  });
}

const MALFORMED = [
  ['an element never closed', '<svg><g id="page1"></g>', /never closed/],
  ['an end tag that closes another element', '<svg><g id="page1"></svg>', /closes no open element/],
  ['a comment that does not end', '<svg><!-- open', /ends inside/],
  ['a tag that does not end', '<svg><g id="page1"', /does not end/],
];

for (const [name, text, message] of MALFORMED) {
  test(`findPageGroups throws for ${name}`, () => {
    assert.throws(() => findPageGroups(text), message);
  });
}

test('withEmptyPages leaves each page group with its tags alone', () => {
  const text = '<svg><title>T</title><g id="page1"><rect/></g><g id="page2"><circle/></g><g id="page3"/></svg>';
  assert.equal(withEmptyPages(text, findPageGroups(text)),
    '<svg><title>T</title><g id="page1"></g><g id="page2"></g><g id="page3"/></svg>');
});

// Each case: the drawing and which of its page groups copies may empty.
const REMOVABLE = [
  ['groups that share nothing', '<svg><g id="page1"><rect/></g><g id="page2"><rect/></g></svg>', [true, true]],
  ['a script element', '<svg><script>1</script><g id="page1"/><g id="page2"/></svg>', [false, false]],
  ['an event attribute', '<svg onload="go()"><g id="page1"/><g id="page2"/></svg>', [false, false]],
  ['an animation', '<svg><g id="page1"><animate attributeName="x"/></g><g id="page2"/></svg>', [false, false]],
  ['a use outside that refers into page 2',
    '<svg><use href="#shape"/><g id="page1"></g><g id="page2"><rect id="shape"/></g></svg>', [true, false]],
  ['page 1 that refers into page 2 by url()',
    '<svg><g id="page1"><rect fill="url(#paint)"/></g><g id="page2"><linearGradient id="paint"/></g></svg>',
    [true, false]],
  ['a reference inside its own group',
    '<svg><g id="page1"/><g id="page2"><rect id="s"/><use xlink:href="#s"/></g></svg>', [true, true]],
  ['a style element inside page 2', '<svg><g id="page1"/><g id="page2"><style>rect{}</style></g></svg>', [true, false]],
  ['a style sheet that selects by content', '<svg><style>g:has(rect){fill:red}</style><g id="page1"><rect/></g><g id="page2"><rect/></g></svg>', [false, false]],
  ['a style sheet outside that sets visibility',
    '<svg><style>rect { visibility: hidden }</style><g id="page1"/><g id="page2"/></svg>', [false, false]],
  ['a visibility inside page 2', '<svg><g id="page1"/><g id="page2"><rect visibility="visible"/></g></svg>', [true, false]],
  ['a group\'s own visibility attribute', '<svg><g id="page1" visibility="visible"/><g id="page2" visibility="hidden"/></svg>', [true, true]],
  ['a page id nested in page 1', '<svg><g id="page1"><g id="page7"/></g><g id="page2"/></svg>', [false, true]],
];

for (const [name, text, expected] of REMOVABLE) {
  test(`removableGroups: ${name}`, () => {
    assert.deepEqual(removableGroups(text, findPageGroups(text)), expected);
  });
}

const VISIBILITIES = [
  ['<g id="page2" visibility="hidden">', 'visible', '<g id="page2" visibility="visible">'],
  ["<g id='page2' visibility='hidden' x='1'>", 'visible', "<g id='page2' visibility='visible' x='1'>"],
  ['<g id="page2">', 'visible', '<g id="page2" visibility="visible">'],
  ['<g id="page1"/>', 'hidden', '<g id="page1" visibility="hidden"/>'],
];

for (const [tag, value, expected] of VISIBILITIES) {
  test(`withVisibility(${tag}, ${value})`, () => {
    assert.equal(withVisibility(tag, value), expected);
  });
}

test('readDrawing says whether the drawing has style sheets, and keeps the groups of one that may run a script', () => {
  const plain = readDrawing('<svg><g id="page1"/></svg>');
  assert.deepEqual([plain.keepsPlaces, plain.removable], [false, [true]]);
  const styled = readDrawing('<?xml-stylesheet href="a.css"?><svg><g id="page1"/></svg>');
  assert.equal(styled.keepsPlaces, true);
  const linked = readDrawing('<svg><link rel="stylesheet" href="a.css"/><g id="page1"/></svg>');
  assert.equal(linked.keepsPlaces, true);
  const scripted = readDrawing('<svg><g id="page1" onclick="x()"/></svg>');
  assert.deepEqual(scripted.removable, [false]);
});

test('confinedStyle makes each style alike name the copy\'s root for :root', () => {
  const named = ':root { fill: red }';
  assert.deepEqual([confinedStyle(named), confinedStyle(named), confinedStyle(named)],
    [':host > * { fill: red }', ':host > * { fill: red }', ':host > * { fill: red }']);
});

const THREE_PAGES = '<?xml version="1.0" encoding="UTF-8"?>\n<svg>' +
  '<g id="page1" visibility="visible"><rect id="a"/></g>' +
  '<g id="page2" visibility="hidden"><rect id="b"/></g>' +
  '<g id="page3" visibility="hidden"><rect id="c"/></g></svg>';

// Each case: the drawing, the page, and the copy's text.
const COPIES = [
  ['page 1 alone; the declaration goes', THREE_PAGES, 1,
    '\n<svg><g id="page1" visibility="visible"><rect id="a"/></g></svg>'],
  ['page 2 shown, page 1 hidden and left out', THREE_PAGES, 2,
    '\n<svg><g id="page2" visibility="visible"><rect id="b"/></g></svg>'],
  ['page 3', THREE_PAGES, 3,
    '\n<svg><g id="page3" visibility="visible"><rect id="c"/></g></svg>'],
  ['hidden groups left out for a style sheet that selects by names alone',
    '<svg><style>rect{fill:red}</style><g id="page1" visibility="visible"><rect/></g><g id="page2" visibility="hidden"><rect/></g></svg>', 2,
    '<svg><style>rect{fill:red}</style><g id="page2" visibility="visible"><rect/></g></svg>'],
  ['hidden groups kept empty in place for a style sheet that selects by position',
    '<svg><style>g:nth-of-type(2) rect{fill:red}</style><g id="page1" visibility="visible"><rect/></g><g id="page2" visibility="hidden"><rect/></g></svg>', 2,
    '<svg><style>g:nth-of-type(2) rect{fill:red}</style><g id="page1" visibility="hidden"></g><g id="page2" visibility="visible"><rect/></g></svg>'],
  ['a group something refers into kept whole, hidden',
    '<svg><g id="page1" visibility="visible"><rect id="r"/></g><g id="page2" visibility="hidden"><use href="#r"/></g></svg>', 2,
    '<svg><g id="page1" visibility="hidden"><rect id="r"/></g><g id="page2" visibility="visible"><use href="#r"/></g></svg>'],
  ['a group without visibility stays as the source has it',
    '<svg><g id="page1" visibility="visible"/><g id="page2"><rect/></g><g id="page3"><circle/></g></svg>', 3,
    '<svg><g id="page2"><rect/></g><g id="page3" visibility="visible"><circle/></g></svg>'],
  ['no processing instruction before the root: no copy applies a style sheet by instruction',
    '<?xml version="1.0"?>\n<?xml-stylesheet type="text/xsl" href="#t"?>\n<!DOCTYPE svg>\n<svg><g id="page1" visibility="visible"/></svg>', 1,
    '\n\n<!DOCTYPE svg>\n<svg><g id="page1" visibility="visible"/></svg>'],
  ['a drawing with a script keeps every group',
    '<svg><script>1</script><g id="page1" visibility="visible"><rect/></g><g id="page2" visibility="hidden"><rect/></g><g id="page3" visibility="hidden"/></svg>', 2,
    '<svg><script>1</script><g id="page1" visibility="hidden"><rect/></g><g id="page2" visibility="visible"><rect/></g><g id="page3" visibility="hidden"/></svg>'],
];

for (const [name, text, k, expected] of COPIES) {
  test(`copyText: ${name}`, () => {
    assert.equal(copyText(readDrawing(text), k), expected);
  });
}

const PIXELS = [
  ['300', 300], ['300px', 300], [' 12.6 ', 13], ['.5', 1], ['0', 0], ['1e3', 1000], ['2.5E2PX', 250],
  ['12pt', 16], ['1pc', 16], ['1in', 96], ['2.54cm', 96], ['10mm', 38], ['595.28pt', 794],
  ['50%', null], ['2em', null], ['3ex', null], ['', null], ['abc', null], ['-5', null], [null, null],
];

for (const [value, expected] of PIXELS) {
  test(`pixels(${JSON.stringify(value)}) is ${expected}`, () => {
    assert.equal(pixels(value), expected);
  });
}

// Each case: a drawing of two pages, and how copies treat its groups where
// hidden: {removable, keepsPlaces, styleMayDiffer}.
const TWO_PAGES = (style, page2 = '<rect/>') => `<svg><style>${style}</style>` +
  `<g id="page1"><rect/></g><g id="page2">${page2}</g></svg>`;
const PLANS = [
  ['a :has() whose subject no group holds: groups emptied, in their places',
    TWO_PAGES('svg:has(.late) g { fill: red }'), { removable: [true, true], keepsPlaces: true, styleMayDiffer: false }],
  ['a :has() whose subject page 2 holds: page 2 whole',
    TWO_PAGES('svg:has(circle.on) rect { fill: red }', '<circle class="on"/>'),
    { removable: [true, false], keepsPlaces: true, styleMayDiffer: false }],
  ['an :empty that no emptied group can be', TWO_PAGES('rect:empty { fill: red }'),
    { removable: [true, true], keepsPlaces: true, styleMayDiffer: false }],
  ['an :empty that an emptied group would become', TWO_PAGES('g:empty + g { fill: red }'),
    { removable: [false, false], keepsPlaces: true, styleMayDiffer: false }],
  ['selector words in a comment', TWO_PAGES('/* :has(rect) */'),
    { removable: [true, true], keepsPlaces: false, styleMayDiffer: false }],
  ['a sheet that sets visibility', TWO_PAGES('rect { visibility: visible }'),
    { removable: [false, false], keepsPlaces: false, styleMayDiffer: false }],
  ['a reference inside a comment refers to nothing',
    '<svg><!-- <use href="#s"/> --><g id="page1"><rect/></g><g id="page2"><rect id="s"/></g></svg>',
    { removable: [true, true], keepsPlaces: false, styleMayDiffer: false }],
  ['an event handler inside a comment runs nothing', '<svg><!-- <g onload="x()"/> --><g id="page1"><rect/></g></svg>',
    { removable: [true], keepsPlaces: false, styleMayDiffer: false }],
  ['an escaped url() in a style attribute still refers',
    '<svg><g id="page1"><rect style="fill: u\\72l(#paint)"/></g><g id="page2"><linearGradient id="paint"/></g></svg>',
    { removable: [true, false], keepsPlaces: false, styleMayDiffer: false }],
];

for (const [name, text, expected] of PLANS) {
  test(`copyPlan: ${name}`, () => {
    const { removable, keepsPlaces, styleMayDiffer } = copyPlan(text, findPageGroups(text));
    assert.deepEqual({ removable, keepsPlaces, styleMayDiffer }, expected);
  });
}

// Returns a drawing of `count` pages, each group holding `content`, under
// the style sheet `style`.
const manyPages = (count, style, content) => {
  const pages = [];
  for (let k = 1; k <= count; k += 1) pages.push(`<g id="page${k}">${content}</g>`);
  return `<svg><style>${style}</style>${pages.join('')}</svg>`;
};

test(`copyPlan: groups held for :has() past ${COPY_BUDGET} characters are emptied, and the copies say their style may differ`, () => {
  const text = manyPages(300, 'svg:has(rect) text { fill: red }', '<rect/>'.repeat(300));
  const plan = copyPlan(text, findPageGroups(text));
  assert.ok(text.length > COPY_BUDGET);
  assert.deepEqual([plan.removable.every(Boolean), plan.keepsPlaces, plan.styleMayDiffer], [true, true, true]);
});

test('copyPlan: past the budget again, the places are left out too', () => {
  const text = manyPages(30000, 'g:nth-of-type(2) { }', '');
  const plan = copyPlan(text, findPageGroups(text));
  assert.deepEqual([plan.removable.every(Boolean), plan.keepsPlaces, plan.styleMayDiffer], [true, false, true]);
});

test('copyPlan: within the budget, the copies are exact', () => {
  const text = manyPages(100, 'svg:has(rect) text { fill: red }', '<rect/>');
  const plan = copyPlan(text, findPageGroups(text));
  assert.deepEqual([plan.removable.some(Boolean), plan.keepsPlaces, plan.styleMayDiffer], [false, true, false]);
});

// A group line that riruride counts: the marker, width and height on one line.
const line = (k, width = 300, height = 200) => `<g id="page${k}" width="${width}" height="${height}">`;
const SIZE = { width: 300, height: 200 };

// Each case: the drawing's text, the pages riruride found in it, and for
// each, whether the viewer reads the same page there.
const PROBLEMS = [
  ['each group where riruride saw it, of its size', `<svg>\n${line(1)}\n</g>\n${line(2)}\n</g>\n</svg>`,
    [SIZE, SIZE], [null, null]],
  ['a group line in a comment: riruride\'s pages after it are not the drawing\'s',
    `<svg>\n<!--\n${line(1)}\n-->\n${line(1)}\n</g>\n${line(2)}\n</g>\n</svg>`, [SIZE, SIZE, SIZE],
    ['unread', 'unread', 'unread']],
  ['a group line in a CDATA section', `<svg>\n<style><![CDATA[\n${line(1)}\n]]></style>\n${line(1)}\n</g>\n</svg>`,
    [SIZE, SIZE], ['unread', 'unread']],
  ['a group line in an entity\'s value', `<!DOCTYPE svg [\n<!ENTITY e '\n${line(1)}\n'>\n]>\n<svg>\n${line(1)}\n</g>\n</svg>`,
    [SIZE, SIZE], ['unread', 'unread']],
  ['a page of another size than its group\'s', `<svg>\n${line(1)}\n</g>\n${line(2)}\n</g>\n</svg>`,
    [{ width: 400, height: 200 }, SIZE], ['unread', null]],
  ['a width that riruride reads from stroke-width', '<svg>\n<g id="page1" stroke-width="2" width="300" height="200">\n</g>\n</svg>',
    [{ width: 2, height: 200 }], ['unread']],
  ['a page without its group', `<svg>\n${line(1)}\n</g>\n</svg>`, [SIZE, SIZE], [null, 'unread']],
  ['a side beyond 200 inches', `<svg>\n${line(1, 19201, 200)}\n</g>\n${line(2, 300, 19200)}\n</g>\n</svg>`,
    [{ width: 19201, height: 200 }, { width: 300, height: 19200 }], ['large', null]],
  ['lengths with a fraction and trailing zeros', '<svg>\n<g id="page1" width="595.280" height="841.89">\n</g>\n</svg>',
    [{ width: 595.28, height: 841.89 }], [null]],
];

for (const [name, text, sizes, expected] of PROBLEMS) {
  test(`pageProblems: ${name}`, () => {
    const groups = findPageGroups(text);
    assert.deepEqual(pageProblems({ text, groups }, sizes), expected);
  });
}

test('shownSize: a page is laid out at its own size, one longer than the viewer shows at its message\'s', () => {
  assert.deepEqual(shownSize({ width: 300, height: 19200 }, null), { width: 300, height: 19200 });
  assert.deepEqual(shownSize({ width: 300, height: 19200 }, 'unread'), { width: 300, height: 19200 });
  assert.deepEqual(shownSize({ width: 300, height: 9000000 }, 'large'), { width: 600, height: 200 });
});

// A line without the digits after "width" is no page; two groups on one
// line are one.
test('pageLines: where the group lines that riruride counts start, with line ends of any kind', () => {
  const text = `<svg>\r${line(1)}\r\n<g id="page9" width="auto">\n${line(2)}</g></g>\r${line(3)}${line(4)}\n</svg>`;
  assert.deepEqual(pageLines(text), [6, 75, 123]);
});

// Each case: the root's start tag, the source's encoding and the language
// the copies and the saved pages are drawn in.
const LANGUAGES = [
  ['the root\'s own xml:lang wins over the encoding', '<svg xml:lang="en-GB" lang="de">', 'shift_jis', 'en-GB'],
  ['the root\'s lang', '<svg lang="de">', 'utf-8', 'de'],
  ['a Shift_JIS drawing that names none is Japanese', '<svg>', 'shift_jis', 'ja'],
  ['a UTF-8 drawing that names none has none, whatever the browser\'s', '<svg>', 'utf-8', ''],
  ['an empty xml:lang is none', '<svg xml:lang="">', 'shift_jis', ''],
];

for (const [name, start, encoding, expected] of LANGUAGES) {
  test(`drawingLanguage: ${name}`, () => {
    assert.equal(drawingLanguage({ root: rootOf(`${start}<g id="page1"/></svg>`) }, encoding), expected);
  });
}

// Each case: a declaration the parser reads, and the page groups after it.
const DECLARATIONS = [
  ['a quote inside a comment of the internal subset',
    '<!DOCTYPE svg [<!-- it\'s --><!ENTITY a "b">]><svg><g id="page1"/></svg>', ['page1']],
  ['a bracket and ">" inside a processing instruction of the subset',
    '<!DOCTYPE svg [<?note ]> ?>]><svg><g id="page1"/></svg>', ['page1']],
  ['markup inside an entity\'s value', '<!DOCTYPE svg [<!ENTITY p \'<g id="page7">\'>]><svg><g id="page1"/></svg>', ['page1']],
];

for (const [name, text, ids] of DECLARATIONS) {
  test(`findPageGroups after a declaration with ${name}`, () => {
    assert.deepEqual(findPageGroups(text).map((group) => group.id), ids);
  });
}
