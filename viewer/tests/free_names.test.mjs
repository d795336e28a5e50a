// Every name a viewer module uses is declared in it, imported, or a global
// of the language or the browser (free_names.mjs): a name used without its
// import would pass the build and fail only where the line runs. The
// reading itself is checked on small modules whose free names are known.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import test from 'node:test';

import { freeNames, viewerModules } from './free_names.mjs';

for (const file of viewerModules()) {
  test(`${path.basename(file)} uses no name it neither declares nor imports`, () => {
    const free = freeNames(fs.readFileSync(file, 'utf8'));
    assert.deepEqual(free.map((use) => `line ${use.line}: ${use.name}`), []);
  });
}

// Each case: what is read; the names it uses free, in order.
const READINGS = [
  ['a parameter is declared, another name is not', 'function f(a) { return a + b; }', ['b']],
  ['properties and keys are no names', 'var o = { b: 1, class: 2 }; o.c; o.d = e;', ['e']],
  ['a shorthand key uses its name', 'var o = { b, c: d };', ['b', 'd']],
  ['names inside strings and regular expressions are text', "var r = /a\\/b[/]c/g.test('x' + \"y\") / z;", ['z']],
  ['a comment holds no names', '/* a b */ var c = 1; // d\nc;', []],
  ['a catch parameter is known inside its block only', 'try { f(); } catch (err) { g(err); } h(err);',
    ['f', 'g', 'h', 'err']],
  ['a function expression is named inside itself only', 'var f = function named() { return named; }; named();',
    ['named']],
  ['a function declaration is known before it', 'g(); function g() { return 1; }', []],
  ['var is known in the whole function', 'function f() { if (x) { var y = 1; } return y; }', ['x']],
  ['let is known in its block only', 'if (a) { let z = 1; z; } z;', ['a', 'z']],
  ['the loop variable is declared, the list used', 'for (var x of list) use(x);', ['list', 'use']],
  ['arrow parameters are declared', 'list.map((a, b) => a + b + c); list.map(a => a * z);', ['list', 'c', 'list', 'z']],
  ['an arrow body ends with its expression', 'var f = (a) => a, g = a;', ['a']],
  ['names in template substitutions are used', 'var t = `a ${p} b ${q + `x${r}`} s`;', ['p', 'q', 'r']],
  ['an import declares its names', "import { element } from './dom.js';\nelement(1); button(2);", ['button']],
  ['declarators after a function expression', 'var a = 1, b = function () { var c; }, d; d; c;', ['c']],
  ['methods, accessors and their bodies', 'var o = { s: function () { return q; }, m(n) { return n + w; }, get v() { return s; } };',
    ['q', 'w', 's']],
  ['objects after a ternary', 'x = c ? { a: 1 } : { b: k };', ['x', 'c', 'k']],
  ['case values are used', 'switch (v) { case A: break; default: m(); }', ['v', 'A', 'm']],
  ['keywords as property names', 'promise.catch(function (e) { return e; }).finally(done);', ['promise', 'done']],
  ['globals of the language and the browser are known', 'new Map(); Math.max(1); document.body; setTimeout(f, 0);',
    ['f']],
  ['arguments inside a function, not outside', 'function f() { return arguments; } arguments;', ['arguments']],
  ['the line of each use', 'var a = 1;\n\nb(a);\n  c;', [['b', 3], ['c', 4]]],
];

for (const [name, text, expected] of READINGS) {
  test(`freeNames: ${name}`, () => {
    const free = freeNames(text);
    if (expected.length !== 0 && Array.isArray(expected[0])) {
      assert.deepEqual(free.map((use) => [use.name, use.line]), expected);
    } else {
      assert.deepEqual(free.map((use) => use.name), expected);
    }
  });
}

// Each case: what cannot be read for certain, and the words of the refusal.
const REFUSALS = [
  ['a class', 'class A {}', /line 1: class/],
  ['destructuring', 'var { a } = b;', /line 1: destructuring/],
  ['a default value', 'function f(a = 1) {}', /line 1: parameters other than plain names/],
  ['a label', 'function f() {\n  outer: for (;;) { break outer; }\n}', /line 2: a label/],
  ['with', 'with (o) { a; }', /line 1: with/],
  ['a generator', 'function* g() {}', /line 1: a generator/],
  ['an import of another form', "import x from './dom.js';", /line 1: an import of another form/],
  ['a bracket never closed', 'function f() {\n  g(;\n', /a .* where \) was due|never closed/],
  ['a bracket that closes nothing', 'a);', /line 1: a \) that closes nothing/],
  ['a regular expression that does not compile', 'var r = /a(/;', /line 1: a regular expression that does not compile/],
];

for (const [name, text, expected] of REFUSALS) {
  test(`freeNames refuses ${name}`, () => {
    assert.throws(() => freeNames(text), expected);
  });
}
