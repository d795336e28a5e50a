// The controls' words by the browser's languages, and the filling of their
// patterns.

import assert from 'node:assert/strict';
import test from 'node:test';

import { WORDS, fill, wordsFor } from '../strings.js';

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
