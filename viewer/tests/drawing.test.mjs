// The drawing's text: decoding, page groups, which groups copies may empty,
// the text of copy k, and the sizes read from attributes.

import assert from 'node:assert/strict';
import test from 'node:test';

import { copyText, removableGroups, withVisibility } from '../copy_text.js';
import { readDrawing } from '../drawing.js';
import { findPageGroups, withEmptyPages } from '../markup.js';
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
  ['a style sheet that selects by content', '<svg><style>g:has(rect){fill:red}</style><g id="page1"/><g id="page2"/></svg>', [false, false]],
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

test('readDrawing tells each drawing alike whether its styles name the root', () => {
  const named = '<svg><style>:root { fill: red }</style><g id="page1"/></svg>';
  assert.deepEqual([readDrawing(named).namesRoot, readDrawing(named).namesRoot, readDrawing(named).namesRoot],
    [true, true, true]);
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
  ['hidden groups kept empty in place for a style sheet',
    '<svg><style>rect{fill:red}</style><g id="page1" visibility="visible"><rect/></g><g id="page2" visibility="hidden"><rect/></g></svg>', 2,
    '<svg><style>rect{fill:red}</style><g id="page1" visibility="hidden"></g><g id="page2" visibility="visible"><rect/></g></svg>'],
  ['a group something refers into kept whole, hidden',
    '<svg><g id="page1" visibility="visible"><rect id="r"/></g><g id="page2" visibility="hidden"><use href="#r"/></g></svg>', 2,
    '<svg><g id="page1" visibility="hidden"><rect id="r"/></g><g id="page2" visibility="visible"><use href="#r"/></g></svg>'],
  ['a group without visibility stays as the source has it',
    '<svg><g id="page1" visibility="visible"/><g id="page2"><rect/></g><g id="page3"><circle/></g></svg>', 3,
    '<svg><g id="page2"><rect/></g><g id="page3" visibility="visible"><circle/></g></svg>'],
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
