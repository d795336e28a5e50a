// The drawing's style text read as CSS tokens, without the browser: what
// its selectors depend on (the content of other elements, the place of an
// element among its siblings), whether it sets visibility, the ids its url()
// values name, and the rewrite that keeps a copy's style inside its copy.
// Comments and strings are never selectors, and an escaped name is read as
// the name it spells. The tokenizer steps over each character a fixed number
// of times: every pass here is linear in the text's length.

import { runEnd } from './markup.js';

var BLANK_RUN = /[ \t\n\r\f]*/y;
var NAME_RUN = /[A-Za-z0-9_\-\u0080-\uFFFF]*/y;
var NUMBER_RUN = /[0-9.]*/y;
var HEX_RUN = /[0-9A-Fa-f]{1,6}/y;

// The pseudo-classes whose match depends on an element's siblings.
var POSITION_CLASSES = new Set([
  'first-child', 'last-child', 'only-child', 'first-of-type', 'last-of-type', 'only-of-type',
  'nth-child', 'nth-last-child', 'nth-of-type', 'nth-last-of-type',
]);
// The functional pseudo-classes whose arguments are selectors.
var SELECTOR_FUNCTIONS = new Set([
  'is', 'where', 'not', 'has', 'matches', 'any', '-webkit-any', '-moz-any', 'host', 'host-context', 'slotted',
  'nth-child', 'nth-last-child',
]);
// What a copy's style says instead of a selector of the viewer's host or its
// slots: a selector that matches nothing, as those match nothing in the
// drawing shown alone.
var NOTHING = ':not(*)';
// What names the copy's root in a copy's style instead of :root.
export var COPY_ROOT = ':host > *';

function isBlankCode(code) {
  return code === 32 || code === 9 || code === 10 || code === 13 || code === 12;
}

function isNameStart(code) {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code === 95 || code >= 0x80;
}

function isNameCode(code) {
  return isNameStart(code) || (code >= 48 && code <= 57) || code === 45;
}

// Whether a backslash at `at` starts an escape.
function isEscape(text, at) {
  return text.charCodeAt(at) === 92 && at + 1 < text.length && text.charAt(at + 1) !== '\n';
}

// Returns {end, text}: what the escape at `at` (a backslash) stands for and
// the index past it.
function readEscape(text, at) {
  HEX_RUN.lastIndex = at + 1;
  var hex = HEX_RUN.exec(text);
  if (hex === null) return { end: at + 2, text: text.charAt(at + 1) };
  var code = parseInt(hex[0], 16);
  var end = HEX_RUN.lastIndex;
  if (isBlankCode(text.charCodeAt(end))) end += 1;
  var valid = code !== 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return { end: end, text: valid ? String.fromCodePoint(code) : '\uFFFD' };
}

// Returns {end, name}: the name that starts at `at` (an identifier's
// characters, escapes resolved) and the index past it.
function readName(text, at) {
  var name = '';
  for (;;) {
    var end = runEnd(NAME_RUN, text, at);
    name += text.slice(at, end);
    at = end;
    if (!isEscape(text, at)) return { end: at, name: name };
    var escape = readEscape(text, at);
    name += escape.text;
    at = escape.end;
  }
}

// Whether an identifier starts at `at`: a name start or an escape, or "-"
// before either or before another "-".
function startsName(text, at) {
  var code = text.charCodeAt(at);
  if (code === 45) {
    var next = text.charCodeAt(at + 1);
    return next === 45 || isNameStart(next) || isEscape(text, at + 1);
  }
  return isNameStart(code) || isEscape(text, at);
}

// Returns {end, value}: the string whose quote is at `at`, its escapes
// resolved, and the index past it. A string ends at its quote, at a line end
// (a bad string) or at the end of the text.
function readString(text, at) {
  var quote = text.charAt(at);
  var value = '';
  var from = at + 1;
  for (var i = from; i < text.length; i += 1) {
    var c = text.charAt(i);
    if (c === quote || c === '\n') return { end: c === quote ? i + 1 : i, value: value + text.slice(from, i) };
    if (c === '\\') {
      value += text.slice(from, i);
      var escape = text.charAt(i + 1) === '\n' ? { end: i + 2, text: '' } : readEscape(text, i);
      value += escape.text;
      from = escape.end;
      i = escape.end - 1;
    }
  }
  return { end: text.length, value: value + text.slice(from) };
}

// Returns the tokens of `text`: {type, start, end, name}, where type is
// "space", "ident", "function" (name without its "("), "at", "hash",
// "string" (name its value), "url" (an unquoted url(), name its value),
// "number", "colon", "comma", "semicolon", "open" or "close" (name the
// bracket) or "delim" (name the character). Names are as written, escapes
// resolved; `key` is the name in lower case, as keywords are compared.
// Comments are left out.
export function cssTokens(text) {
  var tokens = [];
  var at = 0;
  function push(type, end, name) {
    tokens.push({ type: type, start: at, end: end, name: name, key: name.toLowerCase() });
    at = end;
  }
  while (at < text.length) {
    var c = text.charAt(at);
    var code = text.charCodeAt(at);
    if (c === '/' && text.charAt(at + 1) === '*') {
      var close = text.indexOf('*/', at + 2);
      at = close === -1 ? text.length : close + 2;
    } else if (isBlankCode(code)) {
      push('space', runEnd(BLANK_RUN, text, at), ' ');
    } else if (c === '"' || c === "'") {
      var string = readString(text, at);
      push('string', string.end, string.value);
    } else if (startsName(text, at)) {
      var word = readName(text, at);
      if (text.charAt(word.end) !== '(') {
        push('ident', word.end, word.name);
        continue;
      }
      var argument = text.charAt(runEnd(BLANK_RUN, text, word.end + 1));
      var quoted = argument === '"' || argument === "'";
      if (word.name.toLowerCase() === 'url' && !quoted) {
        var urlEnd = text.indexOf(')', word.end);
        urlEnd = urlEnd === -1 ? text.length : urlEnd + 1;
        push('url', urlEnd, text.slice(word.end + 1, urlEnd - 1).trim());
      } else {
        push('function', word.end + 1, word.name);
      }
    } else if (c === '#' && (isNameCode(text.charCodeAt(at + 1)) || isEscape(text, at + 1))) {
      var hash = readName(text, at + 1);
      push('hash', hash.end, hash.name);
    } else if (c === '@' && startsName(text, at + 1)) {
      var rule = readName(text, at + 1);
      push('at', rule.end, rule.name);
    } else if ((code >= 48 && code <= 57) || ((c === '+' || c === '-' || c === '.') && /[0-9]/.test(text.charAt(at + 1)))) {
      var unitStart = runEnd(NUMBER_RUN, text, at + 1);
      push('number', startsName(text, unitStart) ? readName(text, unitStart).end : unitStart, '');
    } else if (c === ':' || c === ',' || c === ';') {
      push(c === ':' ? 'colon' : c === ',' ? 'comma' : 'semicolon', at + 1, c);
    } else if (c === '{' || c === '(' || c === '[') {
      push('open', at + 1, c);
    } else if (c === '}' || c === ')' || c === ']') {
      push('close', at + 1, c);
    } else {
      push('delim', at + 1, c);
    }
  }
  return tokens;
}

function opens(token) {
  return token.type === 'open' || token.type === 'function';
}

// Returns, for each token that opens a block (a function or a bracket), the
// index of the token that closes it (tokens.length when none does).
function blockEnds(tokens) {
  var ends = new Map();
  var open = [];
  tokens.forEach(function (token, index) {
    if (opens(token)) open.push(index);
    else if (token.type === 'close' && open.length !== 0) ends.set(open.pop(), index);
  });
  open.forEach(function (index) { ends.set(index, tokens.length); });
  return ends;
}

// Returns the token after the space that may follow `index`.
function nextSolid(tokens, index) {
  var next = tokens[index + 1];
  return next !== undefined && next.type === 'space' ? tokens[index + 2] : next;
}

// Returns the ids that the url() values of `text` name: url(#id).
export function urlReferences(text) {
  var ids = [];
  var tokens = cssTokens(text);
  tokens.forEach(function (token, index) {
    var value = null;
    if (token.type === 'url') {
      value = token.name;
    } else if (token.type === 'function' && token.key === 'url') {
      var next = nextSolid(tokens, index);
      if (next !== undefined && next.type === 'string') value = next.name;
    }
    if (value !== null && value.charAt(0) === '#' && value.length > 1) ids.push(value.slice(1));
  });
  return ids;
}

// Returns what the selectors and declarations of the style sheet `text`
// depend on: {position, visibility, imports, contentSubjects, emptySubjects}:
// whether a selector depends on an element's place among its siblings (a
// sibling combinator, an nth-, -child or -of-type pseudo-class, or :has(),
// which may look at siblings), whether a declaration sets visibility,
// whether the sheet imports another (whose rules cannot be read here), the
// subjects of the selectors inside each :has(), and the compound selectors
// that hold :empty. A subject or compound is {type, ids, classes}: what an
// element must be to match it (type null for any element), as far as its
// names tell; its pseudo-classes and attributes are taken to match anything.
export function styleFacts(text) {
  var tokens = cssTokens(text);
  var facts = { position: false, visibility: false, imports: false, contentSubjects: [], emptySubjects: [] };
  // One level per open block: whether selectors may stand in it, whether it
  // is the argument of :has(), its compound now and its last one.
  var levels = [{ selectors: true, has: false, current: null, last: null }];
  var compounds = [];
  // The delimiter just before the token ("." before a class, "|" before a
  // type after its namespace), or ''.
  var after = '';
  function level() {
    return levels[levels.length - 1];
  }
  // Returns the compound being read, begun when none is.
  function compound() {
    var here = level();
    if (here.current === null) {
      here.current = { type: null, ids: [], classes: [], empty: false };
      here.last = here.current;
      if (here.selectors) compounds.push(here.current);
    }
    return here.current;
  }
  function endSubject() {
    var here = level();
    if (here.has && here.last !== null) facts.contentSubjects.push(here.last);
    here.last = null;
  }
  function open(selectors, has) {
    levels.push({ selectors: selectors, has: has, current: null, last: null });
  }
  for (var i = 0; i < tokens.length; i += 1) {
    var token = tokens[i];
    var before = after;
    after = '';
    if (token.type === 'colon') {
      var doubled = tokens[i + 1] !== undefined && tokens[i + 1].type === 'colon';
      if (doubled) i += 1;
      var named = tokens[i + 1];
      if (named === undefined || (named.type !== 'ident' && named.type !== 'function')) continue;
      var inSelector = level().selectors;
      if (!doubled && inSelector) {
        if (POSITION_CLASSES.has(named.key) || (named.key === 'has' && named.type === 'function')) facts.position = true;
        if (named.key === 'empty' && named.type === 'ident') compound().empty = true;
      }
      compound();
      i += 1;
      if (named.type === 'function') open(inSelector && SELECTOR_FUNCTIONS.has(named.key), !doubled && named.key === 'has');
    } else if (opens(token)) {
      if (token.name === '{') level().current = null;
      open(token.name === '{', false);
    } else if (token.type === 'close') {
      if (levels.length > 1) {
        endSubject();
        levels.pop();
      }
      if (token.name === '}') level().current = null;
    } else if (token.type === 'comma' || token.type === 'semicolon') {
      level().current = null;
      if (token.type === 'comma') endSubject();
    } else if (token.type === 'space' || (token.type === 'delim' && '>+~'.indexOf(token.name) !== -1)) {
      if (token.type === 'delim' && token.name !== '>' && level().selectors) facts.position = true;
      level().current = null;
    } else if (token.type === 'ident') {
      var next = nextSolid(tokens, i);
      if (token.key === 'visibility' && next !== undefined && next.type === 'colon') facts.visibility = true;
      if (before === '.') compound().classes.push(token.name);
      else if (before === '|' || compound().type === null) compound().type = token.name;
    } else if (token.type === 'hash') {
      compound().ids.push(token.name);
    } else if (token.type === 'at' && token.key === 'import') {
      facts.imports = true;
    } else if (token.type === 'delim' && (token.name === '*' || token.name === '.' || token.name === '|' || token.name === '&')) {
      if (token.name === '*') compound().type = '*';
      else compound();
      after = token.name;
    }
  }
  // "*" stood for a type written as any, which no later name replaces.
  compounds.concat(facts.contentSubjects).forEach(function (found) {
    if (found.type === '*') found.type = null;
  });
  facts.emptySubjects = compounds.filter(function (found) { return found.empty; });
  return facts;
}

// Returns the style text with what would reach out of a copy made harmless:
// :host, :host(), :host-context() and ::slotted() select nothing, as they
// select nothing in the drawing shown alone, so that no rule styles the
// viewer's element that holds the copy or depends on it; element() and
// -moz-element(), which paint an element of the viewer's document (another
// copy among them), paint nothing; and :root names the copy's root, as it
// names the drawing's root when the drawing is shown alone. Returns `text`
// itself when nothing changes.
export function confinedStyle(text) {
  var tokens = cssTokens(text);
  var ends = blockEnds(tokens);
  var pieces = [];
  var from = 0;
  function replace(first, last, by) {
    pieces.push(text.slice(from, tokens[first].start), by);
    from = last < tokens.length ? tokens[last].end : text.length;
  }
  for (var i = 0; i < tokens.length; i += 1) {
    var token = tokens[i];
    if (token.type === 'function' && (token.key === 'element' || token.key === '-moz-element')) {
      replace(i, ends.get(i), 'none');
      i = ends.get(i);
      continue;
    }
    if (token.type !== 'colon') continue;
    var doubled = tokens[i + 1] !== undefined && tokens[i + 1].type === 'colon';
    var named = tokens[doubled ? i + 2 : i + 1];
    if (named === undefined) continue;
    var at = doubled ? i + 2 : i + 1;
    var last = named.type === 'function' ? ends.get(at) : at;
    if (!doubled && named.key === 'root' && named.type === 'ident') {
      replace(i, last, COPY_ROOT);
    } else if ((!doubled && (named.key === 'host' || named.key === 'host-context')) || (doubled && named.key === 'slotted')) {
      replace(i, last, NOTHING);
    } else {
      continue;
    }
    i = last;
  }
  if (pieces.length === 0) return text;
  pieces.push(text.slice(from));
  return pieces.join('');
}
