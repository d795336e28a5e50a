// The names a viewer module uses without declaring or importing them. The
// build joins the modules into one script, each in a scope of its own with
// only what it imports (cmake/embed_script.cmake), so a name that a module
// uses but neither declares nor imports is a global of the browser, or a
// fault that only shows when the line runs.
//
// freeNames(text) reads a module of the viewer's own style: declarations
// by var, let, const and function (parameters, catch, arrow functions with
// plain parameters), imports in the one form the build joins, object
// literals with keys, shorthands and methods, regular expressions and
// template strings. It returns [{name, line}] for every use of a name that
// no enclosing scope declares and that is no global of the language or of
// the browser (LANGUAGE_GLOBALS, BROWSER_GLOBALS), in order. It never guesses:
// what it cannot read for certain (classes, destructuring, default values,
// labels, with, generators, await, brackets that do not match, a regular
// expression that does not compile) throws an Error naming the line, so
// that a module either passes a full reading or fails it.
//
// From the top of the repository, `node viewer/tests/free_names.mjs
// [FILE.js...]` prints the free names of the viewer's modules (or of the
// files named) and exits with 1 when there is one.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

// The globals of the language itself: those of a fresh context, where
// neither Node nor a browser has added any.
export const LANGUAGE_GLOBALS = new Set(vm.runInNewContext('Object.getOwnPropertyNames(globalThis)'));

// The globals of the browsers that the viewer may use. A name belongs here
// only when Chromium, Firefox and WebKit all give it to a page's script.
export const BROWSER_GLOBALS = new Set([
  'window', 'self', 'document', 'navigator', 'location', 'history', 'screen', 'performance', 'console',
  'localStorage', 'sessionStorage', 'devicePixelRatio', 'innerWidth', 'innerHeight', 'scrollX', 'scrollY',
  'getComputedStyle', 'matchMedia', 'requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout',
  'clearTimeout', 'setInterval', 'clearInterval', 'queueMicrotask', 'structuredClone', 'atob', 'btoa',
  'Node', 'NodeFilter', 'Element', 'HTMLElement', 'SVGElement', 'Document', 'DocumentFragment', 'ShadowRoot',
  'Event', 'CustomEvent', 'EventTarget', 'KeyboardEvent', 'PointerEvent', 'MouseEvent', 'WheelEvent',
  'IntersectionObserver', 'ResizeObserver', 'MutationObserver', 'CSSStyleSheet', 'CSS',
  'XMLSerializer', 'DOMParser', 'Range', 'TextDecoder', 'TextEncoder', 'URL', 'URLSearchParams', 'Blob',
  'File', 'FileReader', 'Image', 'MessageChannel', 'AbortController',
]);

// Words that are never a name here: keywords and the literals.
const KEYWORDS = new Set([
  'break', 'case', 'catch', 'continue', 'debugger', 'default', 'delete', 'do', 'else', 'export', 'finally',
  'for', 'function', 'if', 'import', 'in', 'instanceof', 'let', 'const', 'var', 'new', 'return', 'switch',
  'this', 'throw', 'try', 'typeof', 'void', 'while', 'null', 'true', 'false',
]);

// What this reading does not follow.
const REFUSED = new Set(['class', 'with', 'super', 'yield', 'await', 'enum']);

// The words after which a slash starts a regular expression, not a division.
const BEFORE_EXPRESSION = new Set([
  'return', 'typeof', 'instanceof', 'in', 'of', 'new', 'delete', 'void', 'throw', 'case', 'do', 'else',
]);

const PUNCTUATORS = [
  '>>>=', '...', '===', '!==', '**=', '<<=', '>>=', '>>>', '&&=', '||=', '??=', '=>', '==', '!=', '<=', '>=',
  '&&', '||', '??', '?.', '++', '--', '+=', '-=', '*=', '/=', '%=', '&=', '|=', '^=', '<<', '>>', '**',
  '{', '}', '(', ')', '[', ']', ';', ',', '<', '>', '+', '-', '*', '/', '%', '&', '|', '^', '!', '~', '?', ':',
  '=', '.',
];

const NAME = /[A-Za-z_$][A-Za-z0-9_$]*/y;
const NUMBER = /(?:0[xXoObB][0-9a-fA-F_]+|(?:[0-9][0-9_]*\.?[0-9_]*|\.[0-9][0-9_]*)(?:[eE][+-]?[0-9]+)?)n?/y;

function refuse(line, what) {
  throw new Error(`line ${line}: ${what}, which this check does not read`);
}

// Returns whether a slash after `last` (the token before, or null) starts a
// regular expression.
function slashStartsExpression(last) {
  if (last === null) return true;
  if (last.type === 'punct') return ![')', ']', '++', '--'].includes(last.value);
  if (last.type === 'name') return BEFORE_EXPRESSION.has(last.value);
  return false;
}

// Returns the tokens of `text`: {type: name, punct, string, number or
// regex, value, line}. A template string is a string, or, with
// substitutions, the punctuators "`${" and "}`" around each substitution's
// tokens.
export function tokens(text) {
  const found = [];
  // What each open brace is: a block or object ("{") or a substitution.
  const braces = [];
  let line = 1;
  let at = 0;
  const last = () => (found.length === 0 ? null : found[found.length - 1]);
  const push = (type, value) => found.push({ type, value, line });

  // Reads a template's characters from `at` to its end or its next
  // substitution.
  function templatePart() {
    for (;;) {
      if (at >= text.length) refuse(line, 'a template string that does not end');
      const c = text[at];
      if (c === '\\') {
        at += 2;
      } else if (c === '`') {
        at += 1;
        push('string', '`');
        return;
      } else if (c === '$' && text[at + 1] === '{') {
        at += 2;
        push('punct', '`${');
        braces.push('`');
        return;
      } else {
        if (c === '\n') line += 1;
        at += 1;
      }
    }
  }

  while (at < text.length) {
    const c = text[at];
    if (c === '\n') {
      line += 1;
      at += 1;
    } else if (/\s/.test(c)) {
      at += 1;
    } else if (text.startsWith('//', at)) {
      const end = text.indexOf('\n', at);
      at = end === -1 ? text.length : end;
    } else if (text.startsWith('/*', at)) {
      const end = text.indexOf('*/', at + 2);
      if (end === -1) refuse(line, 'a comment that does not end');
      line += text.slice(at, end).split('\n').length - 1;
      at = end + 2;
    } else if (c === '"' || c === "'") {
      let end = at + 1;
      while (end < text.length && text[end] !== c) {
        if (text[end] === '\n') refuse(line, 'a string that runs past its line');
        end += text[end] === '\\' ? 2 : 1;
      }
      if (end >= text.length) refuse(line, 'a string that does not end');
      push('string', text.slice(at, end + 1));
      at = end + 1;
    } else if (c === '`') {
      at += 1;
      templatePart();
    } else if (c === '/' && slashStartsExpression(last())) {
      let end = at + 1;
      let inClass = false;
      while (end < text.length && (inClass || text[end] !== '/')) {
        if (text[end] === '\n') refuse(line, 'a regular expression that runs past its line');
        if (text[end] === '\\') end += 1;
        else if (text[end] === '[') inClass = true;
        else if (text[end] === ']') inClass = false;
        end += 1;
      }
      const flags = /[a-z]*/y;
      flags.lastIndex = end + 1;
      const flagText = flags.exec(text)[0];
      const body = text.slice(at + 1, end);
      try {
        new RegExp(body, flagText);
      } catch (error) {
        refuse(line, `a regular expression that does not compile (/${body}/${flagText})`);
      }
      push('regex', text.slice(at, end + 1 + flagText.length));
      at = end + 1 + flagText.length;
    } else if (/[0-9]/.test(c) || (c === '.' && /[0-9]/.test(text[at + 1] || ''))) {
      NUMBER.lastIndex = at;
      const value = NUMBER.exec(text)[0];
      push('number', value);
      at += value.length;
    } else if (/[A-Za-z_$]/.test(c)) {
      NAME.lastIndex = at;
      const value = NAME.exec(text)[0];
      if (/[^\x00-\x7f\\]/.test(text[at + value.length] || '') || text[at + value.length] === '\\') {
        refuse(line, 'a name that is not plain ASCII');
      }
      push('name', value);
      at += value.length;
    } else if (c === '}' && braces[braces.length - 1] === '`') {
      braces.pop();
      at += 1;
      push('punct', '}`');
      templatePart();
    } else {
      const value = PUNCTUATORS.find((p) => text.startsWith(p, at) && !(p === '?.' && /[0-9]/.test(text[at + 2] || '')));
      if (value === undefined) refuse(line, `the character ${JSON.stringify(c)}`);
      if (value === '{') braces.push('{');
      if (value === '}') braces.pop();
      push('punct', value);
      at += value.length;
    }
  }
  return found;
}

function newScope(parent, isFunction) {
  return { parent, isFunction, names: new Set(isFunction && parent !== null ? ['arguments'] : []) };
}

function varScope(scope) {
  let found = scope;
  while (!found.isFunction) found = found.parent;
  return found;
}

function isDeclared(scope, name) {
  for (let found = scope; found !== null; found = found.parent) if (found.names.has(name)) return true;
  return false;
}

const is = (token, value) => token !== undefined && token !== null && token.type === 'punct' && token.value === value;
const isWord = (token, value) => token !== undefined && token !== null && token.type === 'name' && token.value === value;

// Returns whether `token` (the token before) ends a statement, so that what
// follows starts one.
function startsStatement(token) {
  return token === null || (token.type === 'punct' && [';', '{', '}'].includes(token.value)) || isWord(token, 'export');
}

// Returns the names of the parameters between the tokens from..to (the
// brackets left out): plain names, a rest parameter last.
function plainParameters(list, from, to) {
  const names = [];
  for (let i = from; i < to; i += 1) {
    if (is(list[i], '...')) i += 1;
    const name = list[i];
    if (name === undefined || name.type !== 'name' || KEYWORDS.has(name.value) || (i + 1 < to && !is(list[i + 1], ','))) {
      refuse(list[Math.min(i, list.length - 1)].line, 'parameters other than plain names (defaults, destructuring)');
    }
    names.push(name.value);
    i += 1;
  }
  return names;
}

export function freeNames(text) {
  const list = tokens(text);
  const module = newScope(null, true);
  let scope = module;
  const uses = [];
  // The open brackets, innermost last: {kind (paren, params, catch, forHead,
  // bracket, template, object, block or body), start (the index of its
  // token), outer (the scope before it), scope (the scope of its content),
  // ternaries (its "?" still waiting for their ":"), keyNext (in an object:
  // whether a key comes next), uses (how many uses came before it)}.
  const frames = [{ kind: 'block', scope: module, ternaries: 0 }];
  const frame = () => frames[frames.length - 1];
  // A function whose parameters or body come next: {scope, stage}.
  let nextFunction = null;
  // The scope of the catch block that comes next, with its parameter.
  let nextCatch = null;
  // The declarations being read, innermost last: {scope, depth, nameNext}.
  const declaring = [];
  const declaration = () => {
    const last = declaring[declaring.length - 1];
    return last !== undefined && last.depth === frames.length ? last : null;
  };
  // The arrow functions with an expression body being read: the depth of
  // the frame they end in and the scope they leave.
  const arrows = [];
  let index = 0;

  function open(kind, inner) {
    frames.push({ kind, start: index, outer: scope, scope: inner, ternaries: 0, keyNext: kind === 'object', uses: uses.length });
    scope = inner;
  }

  // Ends the arrow functions whose expression ends at the depth `depth`.
  function endArrows(depth) {
    while (arrows.length !== 0 && arrows[arrows.length - 1].depth >= depth) scope = arrows.pop().outer;
  }

  function close(token) {
    endArrows(frames.length);
    const closed = frames.pop();
    if (frames.length === 0) refuse(token.line, `a ${token.value} that closes nothing`);
    const wanted = { paren: ')', params: ')', catch: ')', forHead: ')', bracket: ']', template: '}`' }[closed.kind] || '}';
    if (token.value !== wanted) refuse(token.line, `a ${token.value} where ${wanted} was due`);
    scope = closed.outer;
    while (declaring.length !== 0 && declaring[declaring.length - 1].depth > frames.length) declaring.pop();
    const names = closed.kind === 'params' || closed.kind === 'catch' ? plainParameters(list, closed.start + 1, index) : [];
    if (closed.kind === 'params') {
      nextFunction.stage = 'body';
      names.forEach((name) => nextFunction.scope.names.add(name));
    } else if (closed.kind === 'catch') {
      nextCatch = newScope(scope, false);
      names.forEach((name) => nextCatch.names.add(name));
    }
    token.closed = closed;
  }

  // Starts the function whose keyword is at `index`; its name, if any, is
  // declared where it is seen: inside it for an expression.
  function startFunction(token, expression) {
    if (is(list[index + 1], '*')) refuse(token.line, 'a generator');
    const inner = newScope(scope, true);
    const name = list[index + 1];
    if (name !== undefined && name.type === 'name') {
      (expression ? inner : scope).names.add(name.value);
      index += 1;
    }
    nextFunction = { scope: inner, stage: 'params' };
  }

  // Starts an arrow function whose parameters are `names`, its body next.
  function startArrow(token, names) {
    const inner = newScope(scope, true);
    names.forEach((name) => inner.names.add(name));
    if (list[index + 1] === undefined) refuse(token.line, 'an arrow function without a body');
    if (is(list[index + 1], '{')) {
      nextFunction = { scope: inner, stage: 'body' };
    } else {
      arrows.push({ depth: frames.length, outer: scope });
      scope = inner;
    }
  }

  // Returns whether the token at `at` is the keyword `word`, not a property
  // of that name.
  function isKeyword(at, word) {
    return isWord(list[at], word) && !is(list[at - 1], '.') && !is(list[at - 1], '?.');
  }

  // Returns whether a brace after `before` opens a block, not an object.
  function braceOpensBlock(before) {
    if (before === null) return true;
    if (before.type === 'punct') {
      if ([';', '{', '}', ')'].includes(before.value)) return true;
      if (before.value === ':') return before.colon === 'statement';
      return false;
    }
    if (before.type === 'name') {
      if (['else', 'do', 'try', 'finally', 'catch'].includes(before.value)) return true;
      if (BEFORE_EXPRESSION.has(before.value)) return false;
    }
    return refuse(before.line, `a brace after ${before.value}`);
  }

  function readPunctuator(token, before, current) {
    switch (token.value) {
      case '(':
        if (nextFunction !== null && nextFunction.stage === 'params') open('params', scope);
        else if (isKeyword(index - 1, 'catch')) open('catch', scope);
        else open(isKeyword(index - 1, 'for') ? 'forHead' : 'paren', scope);
        break;
      case '[':
        current.keyNext = false;
        open('bracket', scope);
        break;
      case '`${':
        open('template', scope);
        break;
      case '{':
        if (nextFunction !== null && nextFunction.stage === 'body') {
          open('body', nextFunction.scope);
          nextFunction = null;
        } else if (nextCatch !== null) {
          open('block', nextCatch);
          nextCatch = null;
        } else if (braceOpensBlock(before)) {
          open('block', newScope(scope, false));
        } else {
          open('object', scope);
        }
        break;
      case ')': case ']': case '}': case '}`':
        close(token);
        break;
      case ',':
        endArrows(frames.length);
        current.keyNext = current.kind === 'object';
        if (declaration() !== null) declaration().nameNext = true;
        break;
      case ';':
        endArrows(frames.length);
        if (declaration() !== null) declaring.pop();
        break;
      case '?':
        current.ternaries += 1;
        break;
      case ':':
        if (current.ternaries > 0) {
          current.ternaries -= 1;
          endArrows(frames.length);
          token.colon = 'expression';
        } else {
          token.colon = current.kind === 'object' ? 'expression' : 'statement';
        }
        break;
      case '=>':
        if (is(before, ')')) {
          uses.length = before.closed.uses;
          startArrow(token, plainParameters(list, before.closed.start + 1, index - 1));
        } else if (before !== null && before.type === 'name' && uses.length !== 0 && uses[uses.length - 1].token === before) {
          uses.pop();
          startArrow(token, [before.value]);
        } else {
          refuse(token.line, 'an arrow function of another form');
        }
        break;
      case '...':
        current.keyNext = false;
        break;
      default:
    }
  }

  // Reads the name `token`: a property, a key, a keyword, a declared name
  // or a use.
  function readName(token, before, after, current) {
    if (is(before, '.') || is(before, '?.') || current.kind === 'params' || current.kind === 'catch') return;
    if (current.kind === 'object' && current.keyNext) {
      if ((token.value === 'get' || token.value === 'set') && after !== undefined &&
        (after.type === 'name' || after.type === 'string' || after.type === 'number')) return;
      current.keyNext = false;
      if (is(after, ':')) return;
      if (is(after, '(')) {
        nextFunction = { scope: newScope(scope, true), stage: 'params' };
        return;
      }
      if (!is(after, ',') && !is(after, '}')) refuse(token.line, `the key ${token.value}`);
      // A shorthand: the name is used.
    } else if (REFUSED.has(token.value) || (token.value === 'async' && (isWord(after, 'function') || is(after, '=>')))) {
      refuse(token.line, token.value);
    } else if (token.value === 'var' || token.value === 'let' || token.value === 'const') {
      if (is(after, '{') || is(after, '[')) refuse(token.line, 'destructuring');
      if (token.value !== 'var' && current.kind === 'forHead') refuse(token.line, `${token.value} in the head of a for`);
      declaring.push({ scope: token.value === 'var' ? varScope(scope) : scope, depth: frames.length, nameNext: true });
      return;
    } else if (token.value === 'function') {
      startFunction(token, !startsStatement(before));
      return;
    } else if (token.value === 'import') {
      index = readImport(list, index, module);
      return;
    } else if (token.value === 'export') {
      if (!after || !['function', 'var', 'let', 'const'].includes(after.value)) refuse(token.line, 'an export of another form');
      return;
    } else if (KEYWORDS.has(token.value) || (token.value === 'of' && current.kind === 'forHead')) {
      return;
    } else if (declaration() !== null && declaration().nameNext) {
      declaration().scope.names.add(token.value);
      declaration().nameNext = false;
      return;
    } else if (startsStatement(before) && is(after, ':') && current.kind !== 'object') {
      refuse(token.line, 'a label');
    }
    uses.push({ name: token.value, line: token.line, scope, token });
  }

  for (; index < list.length; index += 1) {
    const token = list[index];
    const before = index === 0 ? null : list[index - 1];
    const current = frame();
    if (token.type === 'punct') readPunctuator(token, before, current);
    else if (token.type === 'name') readName(token, before, list[index + 1], current);
    else current.keyNext = false;
  }
  if (frames.length !== 1) refuse(list[list.length - 1].line, 'a bracket that is never closed');
  return uses.filter((use) => !isDeclared(use.scope, use.name) && !LANGUAGE_GLOBALS.has(use.name) &&
    !BROWSER_GLOBALS.has(use.name)).map((use) => ({ name: use.name, line: use.line }));
}

// Reads the import at `index` in the build's one form, import { a, b } from
// './name.js'; declares its names in `module` and returns the index of its
// last token.
function readImport(list, index, module) {
  const line = list[index].line;
  if (!is(list[index + 1], '{')) refuse(line, 'an import of another form than import { ... } from');
  let at = index + 2;
  for (; at < list.length && !is(list[at], '}'); at += 1) {
    const name = list[at];
    if (name.type !== 'name' || !(is(list[at + 1], ',') || is(list[at + 1], '}'))) {
      refuse(line, 'an import of another form than import { ... } from');
    }
    module.names.add(name.value);
    if (is(list[at + 1], ',')) at += 1;
  }
  if (!isWord(list[at + 1], 'from') || list[at + 2]?.type !== 'string') refuse(line, 'an import without from');
  return is(list[at + 3], ';') ? at + 3 : at + 2;
}

const VIEWER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

// Returns the viewer's modules, in the order of script_order.txt.
export function viewerModules() {
  return fs.readFileSync(path.join(VIEWER, 'script_order.txt'), 'utf8').split('\n').filter(Boolean)
    .map((name) => path.join(VIEWER, name));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const files = process.argv.length > 2 ? process.argv.slice(2) : viewerModules();
  let found = 0;
  for (const file of files) {
    try {
      for (const use of freeNames(fs.readFileSync(file, 'utf8'))) {
        console.log(`${path.relative(process.cwd(), file)}:${use.line}: ${use.name} is neither declared nor imported`);
        found += 1;
      }
    } catch (error) {
      console.log(`${path.relative(process.cwd(), file)}: ${error.message}`);
      found += 1;
    }
  }
  process.exit(found === 0 ? 0 : 1);
}
