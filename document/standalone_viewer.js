// The script of the standalone viewer document. riruride writes it after two
// lines of its own, "var  mPage=<page count>;" and "var  mSource=<the
// source's file: URL>;". The document carries the source's bytes, base64
// encoded, in the element "source"; the page list holds one iframe per page
// group, "svg1" to "svg"+mPage. This script decodes the bytes once and shows
// in iframe k a copy of the drawing that shows page k: in copy k (k >= 2) the
// element "page1" is hidden and "page"+k made visible.
//
// A large drawing takes seconds to parse whole, so the drawing is not parsed
// as one document here. The text is read once for its tags; the page groups
// (the outermost elements whose id is page<number>) are found in it, and the
// rest, with each group emptied, is parsed as SVG: that finds the errors
// outside the pages and gives the outline's titles. Copy k is the text with
// the page groups that are hidden in it left out, unless something else in
// the drawing refers into them or could show them; each iframe parses its own
// copy, and shows the browser's own message should that copy not parse. A
// copy is made when its iframe comes near the view. The body's data-viewer
// attribute says "ready" once the copies can be made, "failed" after a
// message.
//
// The text is copied into a script element of a Shift-JIS HTML document:
// keep it ASCII, and never write in it the tags of a script element or the
// start of an HTML comment (the build refuses them).

(function () {
  'use strict';

  var SVG_NS = 'http://www.w3.org/2000/svg';
  var PAGE_ID = /^page[0-9]+$/;
  var HAS_SCHEME = /^[A-Za-z][A-Za-z0-9+.\-]*:/;
  var XML_DECLARATION = /^\s*<\?xml\s[\s\S]*?\?>/;
  var START_TAG = /<([^\s\/>!?]+)((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/y;
  var END_TAG = /<\/([^\s>]+)\s*>/y;
  var DECLARATION = /<!(?:[^>"'\[]|"[^"]*"|'[^']*'|\[(?:[^\]"']|"[^"]*"|'[^']*')*\])*>/y;
  var PAGE_ID_ATTRIBUTE = /\sid\s*=\s*(["'])(page[0-9]+)\1/;
  var ID_ATTRIBUTE = /\sid\s*=\s*(["'])([^"']*)\1/g;
  var REFERENCE = /href\s*=\s*(["'])#([^"']*)\1|url\(\s*["']?#([^"')\s]+)/g;
  var LINK_VALUE = /(\s(?:xlink:)?href|\ssrc)(\s*=\s*)(["'])([^"']*)\3/g;
  var RUNS_SCRIPT = /<(?:[A-Za-z_][\w.\-]*:)?(?:script|animate|set|animateColor|animateMotion|animateTransform)[\s\/>]|\son[a-z]+\s*=/i;
  var STYLE_ELEMENT = /<(?:[A-Za-z_][\w.\-]*:)?(?:style|link)[\s\/>]/g;
  var VISIBILITY = /visibility/g;
  var CSS_VISIBILITY = /visibility\s*:/;
  var VISIBILITY_ATTRIBUTE = /(\svisibility\s*=\s*)(["'])[^"']*\2/;

  // Returns the bytes of the base64 text (ASCII white space is skipped).
  function decodeBase64(text) {
    if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Returns the encoding label of the XML declaration at the start of the
  // bytes when TextDecoder knows it, else null.
  function declaredEncoding(bytes) {
    var head = String.fromCharCode.apply(null, bytes.subarray(0, 512));
    var match = /^\s*<\?xml\s[^>]*?encoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._\-]*)\1/.exec(head);
    if (!match) return null;
    try {
      new TextDecoder(match[2]);
      return match[2];
    } catch (unknown) {
      return null;
    }
  }

  // Returns the source as text: by its byte-order mark, else by its XML
  // declaration, else UTF-8 when the bytes are valid UTF-8, else Shift_JIS.
  function decodeText(bytes) {
    if (bytes[0] === 0xFF && bytes[1] === 0xFE) return new TextDecoder('utf-16le').decode(bytes);
    if (bytes[0] === 0xFE && bytes[1] === 0xFF) return new TextDecoder('utf-16be').decode(bytes);
    if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) {
      return new TextDecoder('utf-8').decode(bytes);
    }
    var declared = declaredEncoding(bytes);
    if (declared) return new TextDecoder(declared).decode(bytes);
    try {
      return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch (notUtf8) {
      return new TextDecoder('shift_jis').decode(bytes);
    }
  }

  // Returns the text with relative href, xlink:href and src values made
  // absolute against `base`, the source's own location.
  function resolveReferences(text, base) {
    return text.replace(LINK_VALUE, function (whole, name, equals, quote, value) {
      if (!value || value.charAt(0) === '#' || HAS_SCHEME.test(value)) return whole;
      try {
        return name + equals + quote + new URL(value, base).href + quote;
      } catch (badUrl) {
        return whole;
      }
    });
  }

  // Returns the index just past the construct that starts with "<" at `at`:
  // a comment, CDATA section, processing instruction or declaration.
  function skipMarkup(text, at) {
    function past(terminator, from) {
      var end = text.indexOf(terminator, from);
      if (end === -1) throw new Error('the drawing ends inside ' + text.substr(at, 12) + '...');
      return end + terminator.length;
    }
    if (text.startsWith('\x3C!--', at)) return past('--\x3E', at + 4);
    if (text.startsWith('<![CDATA[', at)) return past(']]>', at + 9);
    if (text.startsWith('<?', at)) return past('?>', at + 2);
    DECLARATION.lastIndex = at;
    if (!DECLARATION.test(text)) throw new Error('a declaration that does not end: ' + text.substr(at, 20));
    return DECLARATION.lastIndex;
  }

  // Reads the tags of the whole text and returns the outermost page groups,
  // each as {id, start, tagEnd, closeStart, end}: offsets of its start tag,
  // the end of the start tag, the start and the end of its end tag. Throws
  // when the tags do not nest.
  function findPageGroups(text) {
    var groups = [];
    var open = [];
    var group = null;
    for (var at = text.indexOf('<'); at !== -1; at = text.indexOf('<', at)) {
      var next = text.charCodeAt(at + 1);
      if (next === 33 || next === 63) {  // "!" or "?"
        at = skipMarkup(text, at);
        continue;
      }
      if (next === 47) {  // "/"
        END_TAG.lastIndex = at;
        var end = END_TAG.exec(text);
        if (end === null || open.pop() !== end[1]) {
          throw new Error('an end tag that closes no open element: ' + text.substr(at, 40));
        }
        if (group !== null && open.length === group.depth) {
          group.closeStart = at;
          group.end = END_TAG.lastIndex;
          groups.push(group);
          group = null;
        }
        at = END_TAG.lastIndex;
        continue;
      }
      START_TAG.lastIndex = at;
      var tag = START_TAG.exec(text);
      if (tag === null) throw new Error('a tag that does not end: ' + text.substr(at, 40));
      var selfClosing = tag[3] === '/';
      var id = group === null && tag[2].indexOf('page') !== -1 ? PAGE_ID_ATTRIBUTE.exec(tag[2]) : null;
      if (id !== null) {
        group = { id: id[2], start: at, tagEnd: START_TAG.lastIndex, depth: open.length };
        if (selfClosing) {
          group.closeStart = group.end = group.tagEnd;
          groups.push(group);
          group = null;
        }
      }
      if (!selfClosing) open.push(tag[1]);
      at = START_TAG.lastIndex;
    }
    if (open.length !== 0) throw new Error('the element "' + open.pop() + '" is never closed');
    return groups;
  }

  // Returns the drawing's text with the content of every page group left out.
  function withEmptyPages(text, groups) {
    var pieces = [];
    var from = 0;
    groups.forEach(function (group) {
      pieces.push(text.slice(from, group.tagEnd));
      from = group.closeStart;
    });
    pieces.push(text.slice(from));
    return pieces.join('');
  }

  // Parses `text` as SVG and returns the document, or throws an Error that
  // says why it is none. The parsers report an error by an element
  // "parsererror" of their own namespace (Chromium's holds the detail in a div).
  function parseDrawing(text) {
    var drawing = new DOMParser().parseFromString(text, 'image/svg+xml');
    var errors = drawing.getElementsByTagNameNS('*', 'parsererror');
    for (var i = 0; i < errors.length; i += 1) {
      if (errors[i].namespaceURI !== SVG_NS) {
        var detail = errors[i].getElementsByTagNameNS('*', 'div')[0] || errors[i];
        throw new Error(detail.textContent.trim());
      }
    }
    return drawing;
  }

  // Returns the index of the page group that holds `position`, or -1.
  function groupAt(groups, position) {
    var low = 0;
    var high = groups.length - 1;
    while (low <= high) {
      var middle = (low + high) >> 1;
      if (position < groups[middle].start) high = middle - 1;
      else if (position >= groups[middle].end) low = middle + 1;
      else return middle;
    }
    return -1;
  }

  // Returns, for each page group, whether copies may leave it out where it
  // is hidden: not when the drawing runs scripts or animations, nor when
  // something outside the group refers to an id inside it, nor when the group
  // holds a style sheet, another page group or a visibility of its own
  // making, nor when a style sheet outside sets visibility.
  function removableGroups(text, groups) {
    var runsScript = RUNS_SCRIPT.test(text);
    var removable = groups.map(function () { return !runsScript; });
    if (runsScript) return removable;
    var groupOfId = new Map();
    var match;
    ID_ATTRIBUTE.lastIndex = 0;
    while ((match = ID_ATTRIBUTE.exec(text)) !== null) {
      var holder = groupAt(groups, match.index);
      if (!groupOfId.has(match[2])) groupOfId.set(match[2], holder);
      if (holder !== -1 && match[2] !== groups[holder].id && PAGE_ID.test(match[2])) removable[holder] = false;
    }
    REFERENCE.lastIndex = 0;
    while ((match = REFERENCE.exec(text)) !== null) {
      var target = groupOfId.get(match[2] !== undefined ? match[2] : match[3]);
      if (target !== undefined && target !== -1 && target !== groupAt(groups, match.index)) {
        removable[target] = false;
      }
    }
    STYLE_ELEMENT.lastIndex = 0;
    while ((match = STYLE_ELEMENT.exec(text)) !== null) {
      var inside = groupAt(groups, match.index);
      if (inside !== -1) removable[inside] = false;
    }
    VISIBILITY.lastIndex = 0;
    while ((match = VISIBILITY.exec(text)) !== null) {
      var owner = groupAt(groups, match.index);
      var css = CSS_VISIBILITY.test(text.substr(match.index, 40));
      if (owner === -1 && css) return removable.map(function () { return false; });
      if (owner !== -1 && (css || match.index >= groups[owner].tagEnd)) removable[owner] = false;
    }
    return removable;
  }

  // Returns the start tag with its visibility attribute set to `value`.
  function withVisibility(tag, value) {
    if (VISIBILITY_ATTRIBUTE.test(tag)) {
      return tag.replace(VISIBILITY_ATTRIBUTE, function (whole, name, quote) {
        return name + quote + value + quote;
      });
    }
    var end = tag.endsWith('/>') ? tag.length - 2 : tag.length - 1;
    return tag.slice(0, end) + ' visibility="' + value + '"' + tag.slice(end);
  }

  // Returns the visibility attribute that copy k gives the page group.
  function visibilityIn(k, group, text) {
    if (k >= 2 && group.id === 'page' + k) return 'visible';
    if (k >= 2 && group.id === 'page1') return 'hidden';
    var own = VISIBILITY_ATTRIBUTE.exec(text.slice(group.start, group.tagEnd));
    return own === null ? null : own[0].replace(/^[^"']*["']/, '').slice(0, -1);
  }

  // Returns the text of copy k: without its XML declaration (the copy is
  // UTF-8 whatever the source was), with page1 hidden and page k shown
  // (k >= 2), and without the page groups hidden in it that may go.
  function copyText(drawing, k) {
    var text = drawing.text;
    var pieces = [];
    var from = 0;
    var first = 'page1';
    var own = 'page' + k;
    drawing.groups.forEach(function (group, index) {
      pieces.push(text.slice(from, group.start));
      from = group.end;
      var shown = visibilityIn(k, group, text);
      if (drawing.removable[index] && shown === 'hidden') return;
      var tag = text.slice(group.start, group.tagEnd);
      if (k >= 2 && (group.id === first || group.id === own)) tag = withVisibility(tag, shown);
      pieces.push(tag, text.slice(group.tagEnd, group.end));
    });
    pieces.push(text.slice(from));
    return pieces.join('').replace(XML_DECLARATION, '');
  }

  // Shows copy k in its iframe through a blob URL, freed once it has loaded.
  // The iframe's data-copy attribute tells how far it got.
  function showCopy(drawing, k, frame) {
    frame.setAttribute('data-copy', 'loading');
    var blob = new Blob([copyText(drawing, k)], { type: 'image/svg+xml;charset=utf-8' });
    var address = URL.createObjectURL(blob);
    frame.addEventListener('load', function loaded() {
      frame.removeEventListener('load', loaded);
      URL.revokeObjectURL(address);
      frame.setAttribute('data-copy', 'shown');
    });
    frame.src = address;
  }

  // Makes each copy when its iframe comes near the view, in the order they
  // come, one per task so that the page stays responsive.
  function showCopiesLazily(drawing, pages) {
    var numbers = new Map();
    pages.forEach(function (page) { numbers.set(page.frame, page.k); });
    var waiting = [];
    var scheduled = false;
    function showNext() {
      scheduled = false;
      var next = waiting.shift();
      if (next === undefined) return;
      showCopy(drawing, next.k, next.frame);
      if (waiting.length !== 0) schedule();
    }
    function schedule() {
      if (!scheduled) {
        scheduled = true;
        setTimeout(showNext, 0);
      }
    }
    if (typeof IntersectionObserver !== 'function') {
      waiting = pages.slice();
      schedule();
      return;
    }
    var observer = new IntersectionObserver(function (entries) {
      entries.forEach(function (entry) {
        if (!entry.isIntersecting) return;
        observer.unobserve(entry.target);
        waiting.push({ k: numbers.get(entry.target), frame: entry.target });
      });
      schedule();
    }, { rootMargin: '100% 0px' });
    pages.forEach(function (page) { observer.observe(page.frame); });
  }

  // Writes the drawing's own page titles into the table of contents, which
  // holds them as raw bytes, when it has one link per titled outline entry.
  function readTitles(outline) {
    var links = document.querySelectorAll('li > a[href^="#page"]');
    var entries = outline.getElementsByTagNameNS('*', 'page');
    var titles = [];
    for (var i = 0; i < entries.length; i += 1) {
      if (entries[i].hasAttribute('title')) titles.push(entries[i].getAttribute('title'));
    }
    if (links.length === 0 || links.length !== titles.length) return;
    for (var k = 0; k < links.length; k += 1) {
      var title = titles[k] === 'New Page' ? '' : titles[k];
      links[k].textContent = '[' + (k + 1) + '] ' + title;
    }
  }

  function showMessage(text) {
    document.body.setAttribute('data-viewer', 'failed');
    var message = document.createElement('p');
    message.id = 'viewer-message';
    message.style.color = '#b00020';
    message.textContent = text;
    document.body.insertBefore(message, document.body.firstChild);
  }

  function start() {
    var pages = [];
    for (var k = 1; k <= mPage; k += 1) {
      var frame = document.getElementById('svg' + k);
      if (frame !== null) pages.push({ k: k, frame: frame });
    }
    var drawing = {};
    try {
      var carrier = document.getElementById('source');
      if (carrier === null) throw new Error('the document holds no drawing');
      // A relative source path is relative to this document, as an embed's is.
      drawing.text = resolveReferences(decodeText(decodeBase64(carrier.textContent)),
        new URL(mSource, document.baseURI).href);
      drawing.groups = findPageGroups(drawing.text);
      var outline = parseDrawing(withEmptyPages(drawing.text, drawing.groups));
    } catch (error) {
      showMessage('The drawing cannot be shown: ' + error.message);
      return;
    }
    readTitles(outline);
    drawing.removable = removableGroups(drawing.text, drawing.groups);
    showCopiesLazily(drawing, pages);
    document.body.setAttribute('data-viewer', 'ready');
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
