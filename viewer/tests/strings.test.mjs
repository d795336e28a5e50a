// The controls' words by the browser's languages, and the filling of their
// patterns.

import assert from 'node:assert/strict';
import test from 'node:test';

import { WORDS, baseName, fill, pageLabel, wordsFor } from '../strings.js';

const LANGUAGES = [
  [['ja'], 'ja'],
  [['ja-JP'], 'ja'],
  [['JA'], 'ja'],
  [['en-US', 'ja'], 'ja'],
  [['en-US'], 'en'],
  [['fr-FR', 'de'], 'en'],
  [['jv'], 'en'],
  [['jam'], 'en'],
  [[], 'en'],
  [undefined, 'en'],
];

for (const [languages, expected] of LANGUAGES) {
  test(`wordsFor(${JSON.stringify(languages)}) gives the ${expected} words`, () => {
    assert.equal(wordsFor(languages), WORDS[expected]);
  });
}

test('every control word has an English and a Japanese wording', () => {
  assert.deepEqual(Object.keys(WORDS.ja).sort(), Object.keys(WORDS.en).sort());
  for (const [key, word] of Object.entries(WORDS.ja)) {
    assert.ok(typeof word === 'string' && word !== '', `ja.${key}`);
  }
});

test('the Japanese words read as Japanese', () => {
  assert.equal(WORDS.ja.print, '印刷');
  assert.equal(WORDS.ja.next, '次のページ');
  assert.equal(WORDS.ja.outline, '目次');
});

const FILLS = [
  [['{0} of {1}', 3, 10], '3 of 10'],
  [[WORDS.ja.matchOf, 3, 10], '3 / 10 件'],
  [['{1} before {0}', 'a', 'b'], 'b before a'],
  [['{0}{0}', 7], '77'],
  [['no place to fill', 1], 'no place to fill'],
  [['{0}!', '$& $1'], '$& $1!'],
];

for (const [args, expected] of FILLS) {
  test(`fill(${JSON.stringify(args)})`, () => {
    assert.equal(fill(...args), expected);
  });
}

const PAGE_LABELS = [
  [['en', 3, 40, 'Ground floor'], 'Page 3 of 40, Ground floor'],
  [['en', 1, 1, ''], 'Page 1 of 1'],
  [['en', 12, 1000, undefined], 'Page 12 of 1000'],
  [['ja', 3, 40, '平面図'], 'ページ 3 / 40、平面図'],
  [['ja', 5, 5, ''], 'ページ 5 / 5'],
  [['en', 2, 9, '{0} and $&'], 'Page 2 of 9, {0} and $&'],
];

for (const [[language, k, count, title], expected] of PAGE_LABELS) {
  test(`pageLabel(${language}, ${k}, ${count}, ${JSON.stringify(title)}) names the page "${expected}"`, () => {
    assert.equal(pageLabel(WORDS[language], k, count, title), expected);
  });
}

const BASE_NAMES = [
  ['/home/ann/drawings/plan.svg', 'plan.svg'],
  ['C:\\Users\\ann\\図面 #1.svg', '図面 #1.svg'],
  ['\\\\server\\share\\a/b\\c.svg', 'c.svg'],
  ['plan.svg', 'plan.svg'],
  ['drawings/', ''],
];

for (const [path, expected] of BASE_NAMES) {
  test(`baseName(${JSON.stringify(path)}) is ${JSON.stringify(expected)}`, () => {
    assert.equal(baseName(path), expected);
  });
}

test('the document\'s language follows the words', () => {
  assert.deepEqual([WORDS.en.language, WORDS.ja.language], ['en', 'ja']);
});
