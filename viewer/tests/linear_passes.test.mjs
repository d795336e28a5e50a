// Every pass over the drawing's text is linear in its length: crafted inputs
// of a few megabytes (long tags, roots, attributes and values, constructs
// that never close), on which regular expressions that backtrack spent
// seconds to hours, give their results here at once. The checks are on the
// results; the first table holds what the passes read from ordinary markup,
// as they always have.

import assert from 'node:assert/strict';
import test from 'node:test';

import { copyPlan } from '../copy_text.js';
import { confinedStyle, styleFacts } from '../css_text.js';
import { pageLines } from '../drawing.js';
import { textContents } from '../find_text.js';
import { findPageGroups, markupAt, readAttributes, rootOf, withoutXmlDeclaration } from '../markup.js';
import { extractPage } from '../page_extract.js';
import { exactPixels } from '../sizes.js';
import { decodeText } from '../source_text.js';

const MB = 1 << 20;

// Each case: markup and what markupAt reads at its start.
const MARKUP = [
  ['a start tag', '<g id="page1">', { kind: 'start', name: 'g', attributes: ' id="page1"', end: 14 }],
  ['a tag that closes itself', '<rect x="1"/>', { kind: 'empty', name: 'rect', attributes: ' x="1"', end: 13 }],
  ['">" and "/>" inside quoted values', '<g a=">" b=\'/>\'>', { kind: 'start', name: 'g', attributes: ' a=">" b=\'/>\'', end: 16 }],
  ['a prefixed name', '<svg:g>', { kind: 'start', name: 'svg:g', attributes: '', end: 7 }],
  ['an end tag with a blank', '</g >', { kind: 'end', name: 'g', attributes: '', end: 5 }],
  ['a comment', '<!-- <g> -->', { kind: 'other', name: '', attributes: '', end: 12 }],
  ['a processing instruction', '<?pi <g>?>', { kind: 'other', name: '', attributes: '', end: 10 }],
  ['a CDATA section', '<![CDATA[<g>]]>', { kind: 'other', name: '', attributes: '', end: 15 }],
  ['a DOCTYPE with an entity holding markup', '<!DOCTYPE svg [<!ENTITY x "<g>">]>',
    { kind: 'other', name: '', attributes: '', end: 34 }],
];

for (const [name, text, expected] of MARKUP) {
  test(`markupAt: ${name}`, () => {
    assert.deepEqual(markupAt(text, 0), expected);
  });
}

// Each case: a start tag's attributes and those read from it.
const ATTRIBUTES = [
  ['double and single quotes, blanks around "="', ' id = "page1" x=\'2\'',
    [{ name: 'id', value: 'page1', start: 1, end: 13 }, { name: 'x', value: '2', start: 14, end: 19 }]],
  ['references left as written', ' title="a &amp; b"', [{ name: 'title', value: 'a &amp; b', start: 1, end: 18 }]],
  ['a quote of the other kind inside a value', ' a="it\'s"', [{ name: 'a', value: "it's", start: 1, end: 9 }]],
  ['what is no attribute is passed over', ' checked x="1"', [{ name: 'x', value: '1', start: 9, end: 14 }]],
];

for (const [name, attributes, expected] of ATTRIBUTES) {
  test(`readAttributes: ${name}`, () => {
    assert.deepEqual(readAttributes(attributes), expected);
  });
}

test('withoutXmlDeclaration: the declaration at the start goes; a style sheet instruction stays', () => {
  assert.equal(withoutXmlDeclaration('\n <?xml version="1.0"?>\n<svg/>'), '\n<svg/>');
  assert.equal(withoutXmlDeclaration('<?xml-stylesheet href="a.css"?><svg/>'), '<?xml-stylesheet href="a.css"?><svg/>');
});

test('a start tag of 3 MB of attributes that never ends', () => {
  assert.throws(() => findPageGroups(`<svg><g${' a="1"'.repeat(MB / 2)}`), /a tag that does not end/);
});

test('a value of 4 MB of ">" inside a page group\'s start tag', () => {
  assert.deepEqual(findPageGroups(`<svg><g data-x="${'>'.repeat(4 * MB)}" id="page1"></g></svg>`).map((group) => group.id),
    ['page1']);
});

test('a declaration of 2 MB of quotes and brackets that never ends', () => {
  assert.throws(() => findPageGroups(`<!DOCTYPE svg [${'"a" \'b\' ['.repeat(MB / 5)}`), /declaration that does not end/);
});

test('a root of 4 MB of blanks between its attributes, taken out as a page', () => {
  const text = `<svg xmlns="http://www.w3.org/2000/svg" width="10"${' '.repeat(4 * MB)}height="10">` +
    '<g id="page1" visibility="visible"><text>one</text></g></svg>';
  const groups = findPageGroups(text);
  assert.equal(rootOf(text).name, 'svg');
  const file = extractPage({ text, groups, root: rootOf(text), ...copyPlan(text, groups) }, 1, { width: 10, height: 10 });
  assert.ok(file.endsWith('<g id="page1" visibility="visible"><text>one</text></g></svg>'), file.slice(-80));
});

test('find\'s text: 2 MB of text elements that never close inside a comment, and of CDATA starts', () => {
  assert.deepEqual(textContents(`<!--${'<text>'.repeat(MB / 3)}--><text>found</text>`), ['found']);
  assert.deepEqual(textContents(`<text>${'<![CDATA[]]>'.repeat(MB / 6)}x</text>`), ['x']);
});

test('lengths of 4 MB of digits or of blanks', () => {
  assert.equal(exactPixels(`${'1'.repeat(4 * MB)}x`), null);
  assert.equal(exactPixels(`1${' '.repeat(4 * MB)}x`), null);
  assert.equal(exactPixels(`${' '.repeat(2 * MB)}5px${' '.repeat(2 * MB)}`), 5);
});

test('style sheets of 2 MB: nested :has(), escapes, unclosed strings and comments', () => {
  assert.equal(styleFacts(':has('.repeat(MB / 10)).position, true);
  assert.equal(confinedStyle(':h\\6f st '.repeat(MB / 10)), ':not(*) '.repeat(MB / 10));
  assert.equal(confinedStyle(`"${'\\'.repeat(2 * MB)}`).length, 2 * MB + 1);
  assert.deepEqual(styleFacts(`/*${'*'.repeat(2 * MB)}`).contentSubjects, []);
});

test('the page lines of 4 MB with line ends of carriage returns alone', () => {
  const lines = '<g id="page1" width="1" height="1">\r'.repeat(100000);
  assert.equal(pageLines(lines).length, 100000);
});

test('a group 2 MB deep, and an event handler\'s word 2 MB long', () => {
  const deep = `<svg><g id="page1">${'<g>'.repeat(MB / 3)}${'</g>'.repeat(MB / 3)}</g><g id="page2"/></svg>`;
  assert.deepEqual(copyPlan(deep, findPageGroups(deep)).removable, [true, true]);
  const word = `<svg><g id="page1"><rect on${'a'.repeat(2 * MB)}="x"/></g></svg>`;
  assert.deepEqual(copyPlan(word, findPageGroups(word)).removable, [false]);
});

test('an XML declaration of blanks is read within its first 512 bytes', () => {
  const bytes = new TextEncoder().encode(`<?xml${' '.repeat(4 * MB)} encoding="Shift_JIS"?><svg/>`);
  assert.equal(decodeText(bytes).encoding, 'utf-8');
});
