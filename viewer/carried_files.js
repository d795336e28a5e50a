// The pictures and fonts the document carries (document/carried_files.h):
// each file's bytes, in base64, in an element of its own, and every spelling
// by which the drawing links it. Before the drawing is read, each link that
// names a carried file (an href, xlink:href or src value, or what stands in
// a url()) is swapped for a data: URL of the file, so that the copies, the
// pictures of the thumbnails and the pages saved as SVG or PNG hold the file
// itself. Every other link that would load a file or a resource of the
// network (a path, file:, http:, https:, //host) becomes a picture of
// nothing, so that opening the document fetches nothing, from the disk or a
// server: its policy keeps Chromium and WebKit from it, but Firefox loads
// files beside a page opened from disk all the same. The href of an <a>,
// which loads nothing until it is followed, stays, as do fragments (#id),
// data: URLs and other schemes. When the reader has asked for the pictures
// of the network (network_pictures.js), http: and https: links stay too.
//
// carriedLinks(files, encoding, readCarrier) -> Map
//   what takes the place of each spelling of each carried file (its data:
//   URL), by the spelling's key; `readCarrier(id)` returns the base64 text
//   of the element `id`, null when there is none (the file is then left out).
// carryLinks(text, links, network) -> the text with the links swapped; with
//   `network`, http: and https: links are kept.

import { decodeEntities } from './markup.js';
import { charactersText } from './viewer_data.js';

var BLANKS_AROUND = /^[ \t\r\n]+|[ \t\r\n]+$/g;
var LINE_BREAKS = /[\t\r\n]/g;
// An href, xlink:href (any prefix) or src attribute up to its opening quote,
// or the start of a url(); neither has a quantifier inside another.
var LINK_START = /(\s(?:[A-Za-z_][\w.\-]*:)?(?:href|src)[ \t\r\n]*=[ \t\r\n]*)(["'])|[uU][rR][lL]\(/g;
var CSS_NAME_CHARACTER = /[\w\-]/;
// A link as the URL parser reads it: no tab or line end inside, no control
// character or blank around it.
var URL_IGNORED = /[\t\n\r]/g;
var URL_AROUND = /^[\x00-\x20]+|[\x00-\x20]+$/g;
var SCHEME = /^([A-Za-z][A-Za-z0-9+.\-]*):/;
var LOADING_SCHEMES = { file: true, http: true, https: true };
var NETWORK_SCHEMES = { http: true, https: true };
// What takes the place of a link that would load from outside: an empty SVG
// picture, which shows nothing (no broken picture's sign either).
export var NOTHING = 'data:image/svg+xml,%3Csvg%20xmlns=%22http://www.w3.org/2000/svg%22/%3E';
// The name of an element after its "<": a hyperlink's is "a", with or
// without a prefix.
var ELEMENT_NAME = /[^\s\/>]*/y;
var HYPERLINK = /(?:^|:)a$/;

// Returns the key of a link's value as the drawing spells it: its tabs and
// line ends read as blanks, its character references resolved, the blanks
// and one pair of quotes around it taken away.
export function linkKey(value) {
  var text = decodeEntities(value.replace(LINE_BREAKS, ' ')).replace(BLANKS_AROUND, '');
  var first = text.charAt(0);
  if (text.length >= 2 && (first === '"' || first === "'") && text.charAt(text.length - 1) === first) {
    text = text.slice(1, -1).replace(BLANKS_AROUND, '');
  }
  return text;
}

// Returns what takes a link's place: the file's data: URL and the link's
// own fragment, written so that it stays text in an attribute.
function replacementFor(dataUrl, key) {
  var hash = key.indexOf('#');
  if (hash < 0) return dataUrl;
  return dataUrl + key.slice(hash).replace(/&/g, '&amp;').replace(/[<]/g, '&lt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
}

export function carriedLinks(files, encoding, readCarrier) {
  var links = new Map();
  (files || []).forEach(function (file) {
    var base64 = readCarrier(file.carrier);
    if (base64 === null) return;
    var dataUrl = 'data:' + file.type + ';base64,' + base64.replace(/\s+/g, '');
    file.refs.forEach(function (spelling) {
      var key = linkKey(charactersText(spelling, encoding));
      if (key !== '') links.set(key, replacementFor(dataUrl, key));
    });
  });
  return links;
}

// Returns the end of the url() value that starts at `start` (just after
// "url("): the index of its ")", or -1 when it holds what a url() cannot
// before. The search stops at the next quote of its own kind, or, unquoted,
// at the next "(" or quote; as each "url(" holds one of those, searches of
// one kind never pass over the same text.
function urlEnd(text, start) {
  var at = start;
  var stop = text.length;
  while (at < stop && ' \t\r\n'.indexOf(text.charAt(at)) >= 0) at += 1;
  var quote = text.charAt(at);
  if (quote === '"' || quote === "'") {
    for (at += 1; at < stop && text.charAt(at) !== quote; at += 1) {
      if ('\r\n<'.indexOf(text.charAt(at)) >= 0) return -1;
    }
    for (at += 1; at < stop && ' \t\r\n'.indexOf(text.charAt(at)) >= 0; at += 1);
    return at < stop && text.charAt(at) === ')' ? at : -1;
  }
  for (; at < stop; at += 1) {
    var c = text.charAt(at);
    if (c === ')') return at;
    if ('"\'(<>'.indexOf(c) >= 0) return -1;
  }
  return -1;
}

// Returns the link as the URL parser reads it: without tabs and line ends,
// and without the control characters and blanks around it.
export function urlOf(link) {
  return link.replace(URL_IGNORED, '').replace(URL_AROUND, '');
}

// Returns the scheme of `url` (as urlOf gives it) in lower case, or '' for
// none (a path).
export function schemeOf(url) {
  var scheme = SCHEME.exec(url);
  return scheme === null ? '' : scheme[1].toLowerCase();
}

// Returns whether the link of that key would load a file or a resource of
// the network: a path (relative, absolute or //host, the empty one naming
// the document itself), or a file:, http: or https: URL.
export function loadsFromOutside(key) {
  var url = urlOf(key);
  if (url.charAt(0) === '#') return false;
  var scheme = schemeOf(url);
  return scheme === '' || LOADING_SCHEMES[scheme] === true;
}

// Returns whether the link of that key is an http: or https: URL.
export function isNetworkLink(key) {
  return NETWORK_SCHEMES[schemeOf(urlOf(key))] === true;
}

export function carryLinks(text, links, network) {
  var pieces = [];
  var copied = 0;
  var swap = function (start, end, loads) {
    var key = linkKey(text.slice(start, end));
    var replacement = links.get(key);
    if (replacement === undefined && loads && loadsFromOutside(key) && !(network && isNetworkLink(key))) {
      replacement = NOTHING;
    }
    if (replacement === undefined) return;
    pieces.push(text.slice(copied, start), replacement);
    copied = end;
  };
  // The tag the search is in, followed from one "<" to the next: whether it
  // is a hyperlink's.
  var nextTag = text.indexOf('<');
  var hyperlink = false;
  var inHyperlink = function (at) {
    var tagStart = -1;
    while (nextTag >= 0 && nextTag < at) {
      tagStart = nextTag;
      nextTag = text.indexOf('<', nextTag + 1);
    }
    if (tagStart >= 0) {
      ELEMENT_NAME.lastIndex = tagStart + 1;
      hyperlink = HYPERLINK.test(ELEMENT_NAME.exec(text)[0]);
    }
    return hyperlink;
  };
  var start = new RegExp(LINK_START.source, 'g');
  var match;
  while ((match = start.exec(text)) !== null) {
    var valueStart = start.lastIndex;
    if (match[2]) {
      // An attribute's value is passed over whole, whatever it holds.
      var valueEnd = text.indexOf(match[2], valueStart);
      if (valueEnd < 0) break;
      swap(valueStart, valueEnd, !inHyperlink(match.index));
      start.lastIndex = valueEnd + 1;
    } else if (!CSS_NAME_CHARACTER.test(text.charAt(match.index - 1))) {
      var close = urlEnd(text, valueStart);
      if (close >= 0) {
        swap(valueStart, close, true);
        start.lastIndex = close + 1;
      }
    }
  }
  if (pieces.length === 0) return text;
  pieces.push(text.slice(copied));
  return pieces.join('');
}
