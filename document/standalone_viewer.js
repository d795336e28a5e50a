// The script of the standalone viewer document. riruride writes it after two
// lines of its own, "var  mPage=<page count>;" and "var  mSource=<the
// source's file: URL>;". The document carries the source's bytes, base64
// encoded, in the element "source"; the page list holds one iframe per page
// group, "svg1" to "svg"+mPage. This script decodes the bytes once, parses
// them as SVG and shows in iframe k a copy of the drawing that shows page k:
// in copy k (k >= 2) the element "page1" is hidden and "page"+k made visible.
// A copy is made when its iframe comes near the view, and page groups hidden
// in it are left out of it when nothing else in the drawing refers into them.
//
// The text is copied into a script element of a Shift-JIS HTML document:
// keep it ASCII, and never write in it the tags of a script element or the
// start of an HTML comment (the build refuses them).

(function () {
  'use strict';

  var PAGE_ID = /^page[0-9]+$/;
  var HAS_SCHEME = /^[A-Za-z][A-Za-z0-9+.\-]*:/;
  var URL_REFERENCE = /url\(\s*["']?#([^"')\s]+)/g;
  var SVG_NS = 'http://www.w3.org/2000/svg';
  var XLINK_NS = 'http://www.w3.org/1999/xlink';
  var ANIMATION = { animate: 1, set: 1, animateColor: 1, animateMotion: 1, animateTransform: 1 };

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

  // Returns the parsed drawing, or throws an Error that says why it is none.
  // The parsers report an error by an element "parsererror" of their own
  // namespace (Chromium's holds the detail in a div).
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

  // Makes relative href, xlink:href and src values absolute against the
  // source's own location, as they would be read in the file itself.
  function resolveReferences(drawing, base) {
    var elements = drawing.getElementsByTagName('*');
    function resolve(element, namespace, name) {
      var value = element.getAttributeNS(namespace, name);
      if (!value || value.charAt(0) === '#' || HAS_SCHEME.test(value)) return;
      try {
        element.setAttributeNS(namespace, element.getAttributeNodeNS(namespace, name).name,
          new URL(value, base).href);
      } catch (badUrl) {
        // A value that forms no URL stays as it is.
      }
    }
    for (var i = 0; i < elements.length; i += 1) {
      resolve(elements[i], null, 'href');
      resolve(elements[i], XLINK_NS, 'href');
      resolve(elements[i], null, 'src');
    }
  }

  // Returns the ids that a value refers to: "#id" links and url(#id) paints.
  function referencesIn(name, value, found) {
    if ((name === 'href' || name === 'xlink:href') && value.charAt(0) === '#') {
      found.push(value.slice(1));
    }
    if (value.indexOf('url(') !== -1) {
      URL_REFERENCE.lastIndex = 0;
      for (var match; (match = URL_REFERENCE.exec(value)) !== null;) found.push(match[1]);
    }
  }

  // Walks the drawing once and returns what copies need to know of it: the
  // outermost page groups, which of them may be left out of a copy where they
  // are hidden, and the elements on the way to them.
  function surveyDrawing(drawing) {
    var survey = {
      groups: [],          // outermost elements whose id is page<number>
      removable: new Set(),
      spine: new Set(),    // ancestors of the groups
      anyRemoval: true,    // false when the drawing has scripts or animations
    };
    var groupOfId = new Map();
    var references = [];   // [id, group of the referring element or null]
    var unsafe = new Set();

    function visit(element, group) {
      var id = element.getAttribute('id');
      if (id !== null && PAGE_ID.test(id)) {
        if (group === null) {
          group = element;
          survey.groups.push(element);
        } else {
          unsafe.add(group);  // a page inside a page: keep the outer one
        }
      }
      if (id !== null && !groupOfId.has(id)) groupOfId.set(id, group);
      var name = element.localName;
      if (name === 'script' || ANIMATION[name] === 1) survey.anyRemoval = false;
      if (name === 'style' || name === 'link') {
        if (group !== null) unsafe.add(group);
        if (/visibility/i.test(element.textContent)) survey.anyRemoval = false;
        var fromStyle = [];
        referencesIn('', element.textContent, fromStyle);
        fromStyle.forEach(function (target) { references.push([target, group]); });
      }
      var attributes = element.attributes;
      for (var i = 0; i < attributes.length; i += 1) {
        var attribute = attributes[i];
        if (attribute.name.slice(0, 2).toLowerCase() === 'on') survey.anyRemoval = false;
        if (group !== null && element !== group &&
            (attribute.name === 'visibility' ||
             (attribute.name === 'style' && /visibility/i.test(attribute.value)))) {
          unsafe.add(group);
        }
        if (element === group && attribute.name === 'style' && /visibility/i.test(attribute.value)) {
          unsafe.add(group);
        }
        var targets = [];
        referencesIn(attribute.name, attribute.value, targets);
        for (var t = 0; t < targets.length; t += 1) references.push([targets[t], group]);
      }
      for (var child = element.firstElementChild; child !== null; child = child.nextElementSibling) {
        visit(child, group);
      }
    }
    visit(drawing.documentElement, null);

    references.forEach(function (reference) {
      var target = groupOfId.get(reference[0]);
      if (target && target !== reference[1]) unsafe.add(target);
    });
    survey.groups.forEach(function (group) {
      if (!unsafe.has(group)) survey.removable.add(group);
      for (var up = group.parentNode; up !== null && !survey.spine.has(up); up = up.parentNode) {
        survey.spine.add(up);
      }
    });
    return survey;
  }

  // Returns the visibility attribute that copy k gives the page group.
  function visibilityIn(k, group) {
    var id = group.getAttribute('id');
    if (k >= 2 && id === 'page' + k) return 'visible';
    if (k >= 2 && id === 'page1') return 'hidden';
    return group.getAttribute('visibility');
  }

  // Returns copy k of the drawing as a new document: page groups hidden in it
  // that may go are left out, page1 is hidden and page k shown (k >= 2).
  function makeCopy(drawing, survey, k) {
    var leaveOut = new Set();
    if (survey.anyRemoval) {
      survey.groups.forEach(function (group) {
        if (survey.removable.has(group) && visibilityIn(k, group) === 'hidden') leaveOut.add(group);
      });
    }
    var copy = drawing.cloneNode(false);
    function copyOf(node) {
      if (!survey.spine.has(node)) return copy.importNode(node, true);
      var shallow = copy.importNode(node, false);
      for (var child = node.firstChild; child !== null; child = child.nextSibling) {
        if (!leaveOut.has(child)) shallow.appendChild(copyOf(child));
      }
      return shallow;
    }
    for (var node = drawing.firstChild; node !== null; node = node.nextSibling) {
      copy.appendChild(copyOf(node));
    }
    if (k >= 2) {
      var first = copy.getElementById('page1');
      if (first !== null) first.setAttribute('visibility', 'hidden');
      var own = copy.getElementById('page' + k);
      if (own !== null) own.setAttribute('visibility', 'visible');
    }
    return copy;
  }

  // Shows copy k in its iframe through a blob URL, freed once it has loaded.
  // The iframe's data-copy attribute tells how far it got.
  function showCopy(drawing, survey, k, frame) {
    frame.setAttribute('data-copy', 'loading');
    var text = new XMLSerializer().serializeToString(makeCopy(drawing, survey, k));
    var address = URL.createObjectURL(new Blob([text], { type: 'image/svg+xml;charset=utf-8' }));
    frame.addEventListener('load', function loaded() {
      frame.removeEventListener('load', loaded);
      URL.revokeObjectURL(address);
      frame.setAttribute('data-copy', 'shown');
    });
    frame.src = address;
  }

  // Makes each copy when its iframe comes near the view, nearest first, one
  // per task so that the page stays responsive.
  function showCopiesLazily(drawing, survey, frames) {
    var numbers = new Map();
    frames.forEach(function (frame) { numbers.set(frame.frame, frame.k); });
    var waiting = [];
    var scheduled = false;
    function showNext() {
      scheduled = false;
      var next = waiting.shift();
      if (next === undefined) return;
      showCopy(drawing, survey, next.k, next.frame);
      if (waiting.length !== 0) schedule();
    }
    function schedule() {
      if (!scheduled) {
        scheduled = true;
        setTimeout(showNext, 0);
      }
    }
    if (typeof IntersectionObserver !== 'function') {
      waiting = frames.slice();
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
    frames.forEach(function (frame) { observer.observe(frame.frame); });
  }

  // Writes the drawing's own page titles into the table of contents, which
  // holds them as raw bytes, when it has one link per titled outline entry.
  function readTitles(drawing) {
    var links = document.querySelectorAll('li > a[href^="#page"]');
    var entries = drawing.getElementsByTagNameNS('*', 'page');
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
    var message = document.createElement('p');
    message.id = 'viewer-message';
    message.style.color = '#b00020';
    message.textContent = text;
    document.body.insertBefore(message, document.body.firstChild);
  }

  function start() {
    var frames = [];
    for (var k = 1; k <= mPage; k += 1) {
      var frame = document.getElementById('svg' + k);
      if (frame !== null) frames.push({ k: k, frame: frame });
    }
    var drawing;
    try {
      var carrier = document.getElementById('source');
      if (carrier === null) throw new Error('the document holds no drawing');
      drawing = parseDrawing(decodeText(decodeBase64(carrier.textContent)));
    } catch (error) {
      showMessage('The drawing cannot be shown: ' + error.message);
      return;
    }
    readTitles(drawing);
    // A relative source path is relative to this document, as an embed's is.
    resolveReferences(drawing, new URL(mSource, document.baseURI).href);
    showCopiesLazily(drawing, surveyDrawing(drawing), frames);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
