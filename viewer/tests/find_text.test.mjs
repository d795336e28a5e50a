// The text that find searches: <text> contents read from markup, entities,
// folding of case, width and white space, and the matches.

import assert from 'node:assert/strict';
import test from 'node:test';

import { foldPieces, foldQuery, matchStarts, textContents } from '../find_text.js';
import { decodeEntities } from '../markup.js';

const ENTITIES = [
  ['&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;', '<a> & "b" \'c\''],
  ['&#65;&#x42;&#x3042;', 'ABあ'],
  ['&#128512;', '😀'],
  ['&amp;lt;', '&lt;'],
  ['&nbsp;', '&nbsp;'],
  ['&#0;', '&#0;'],
  ['&#x110000;', '&#x110000;'],
  ['no entity', 'no entity'],
];

for (const [text, expected] of ENTITIES) {
  test(`decodeEntities(${JSON.stringify(text)})`, () => {
    assert.equal(decodeEntities(text), expected);
  });
}

const CONTENTS = [
  ['two text elements among others', '<g><text x="1">Hello</text><rect/><text>World</text></g>', ['Hello', 'World']],
  ['tspans joined', '<text>A<tspan dx="3">B</tspan>C</text>', ['ABC']],
  ['a text path', '<text><textPath href="#p">On a path</textPath></text>', ['On a path']],
  ['entities decoded', '<text>a &amp; b &#x56F3;</text>', ['a & b 図']],
  ['CDATA kept as it is', '<text><![CDATA[x < y & z &amp;]]></text>', ['x < y & z &amp;']],
  ['a prefixed element', '<svg:text>Q</svg:text>', ['Q']],
  ['white space kept', '<text>\n  two  words\n</text>', ['\n  two  words\n']],
  ['an empty text element', '<text/><text></text><text>B</text>', ['', 'B']],
  ['no text elements', '<g><rect/><textArea>no</textArea><title>T</title></g>', []],
  ['Japanese', '<text font-size="40">平面図</text>', ['平面図']],
];

for (const [name, markup, expected] of CONTENTS) {
  test(`textContents: ${name}`, () => {
    assert.deepEqual(textContents(markup), expected);
  });
}

test('textContents can be called again on other markup', () => {
  assert.deepEqual(textContents('<text>one</text><text>two</text>'), ['one', 'two']);
  assert.deepEqual(textContents('<text>three</text>'), ['three']);
});

// Each case: the pieces, the folded text, and where each of its characters
// came from as [piece, offset].
const FOLDS = [
  ['case', ['Hello World'], 'hello world',
    [[0, 0], [0, 1], [0, 2], [0, 3], [0, 4], [0, 5], [0, 6], [0, 7], [0, 8], [0, 9], [0, 10]]],
  ['runs of white space, and white space at the ends', ['  A \t B  '], 'a b', [[0, 2], [0, 5], [0, 6]]],
  ['pieces joined by a line feed', ['AB', 'cd'], 'ab\ncd', [[0, 0], [0, 1], [0, 2], [1, 0], [1, 1]]],
  ['full-width letters and digits', ['ＡＢ１２'], 'ab12', [[0, 0], [0, 1], [0, 2], [0, 3]]],
  ['half-width katakana', ['ｶﾀｶﾅ'], 'カタカナ', [[0, 0], [0, 1], [0, 2], [0, 3]]],
  ['an ideographic space and a no-break space', ['図面\u3000一覧\u00A0B'], '図面 一覧 b',
    [[0, 0], [0, 1], [0, 2], [0, 3], [0, 4], [0, 5], [0, 6]]],
  ['a character that folds into four', ['㍿A'], '株式会社a', [[0, 0], [0, 0], [0, 0], [0, 0], [0, 1]]],
  ['a character beyond the BMP', ['😀x'], '😀x', [[0, 0], [0, 0], [0, 2]]],
  ['an empty piece', ['', 'a'], '\na', [[0, 0], [1, 0]]],
];

for (const [name, pieces, text, from] of FOLDS) {
  test(`foldPieces: ${name}`, () => {
    assert.deepEqual(foldPieces(pieces), { text, from });
  });
}

const QUERIES = [
  ['  Ｆｏｏ   Bar ', 'foo bar'],
  ['ﾃｽﾄ', 'テスト'],
  ['PLAN', 'plan'],
  ['   ', ''],
  ['', ''],
];

for (const [query, expected] of QUERIES) {
  test(`foldQuery(${JSON.stringify(query)}) is ${JSON.stringify(expected)}`, () => {
    assert.equal(foldQuery(query), expected);
  });
}

const MATCHES = [
  ['abcabc', 'abc', [0, 3]],
  ['aaaa', 'aa', [0, 2]],
  ['aaa', 'aa', [0]],
  ['abc', '', []],
  ['abc', 'x', []],
  ['a\nb', 'a b', []],
  ['平面図 平面', '平面', [0, 4]],
];

for (const [text, query, expected] of MATCHES) {
  test(`matchStarts(${JSON.stringify(text)}, ${JSON.stringify(query)})`, () => {
    assert.deepEqual(matchStarts(text, query), expected);
  });
}

test('a query folded as the text is finds it whatever its case and width', () => {
  const folded = foldPieces(textContents('<text>Ground  FLOOR</text><text>ＰＬＡＮ ｶﾀｶﾅ</text>'));
  assert.deepEqual(matchStarts(folded.text, foldQuery('ground floor')), [0]);
  assert.deepEqual(matchStarts(folded.text, foldQuery('plan カタカナ')), [13]);
});

// A half-width voiced sound mark folds with the letter before it: "ｸﾞ" is "グ".
test('half-width katakana with voiced sound marks match their full-width spelling', () => {
  const folded = foldPieces(['ｸﾞﾗﾝﾄﾞ']);
  assert.deepEqual(matchStarts(folded.text, foldQuery('グランド')), [0]);
});
