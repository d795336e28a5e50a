// What keeps a copy drawn inline inert: no part of the drawing may act in
// the viewer's document. A copy is checked while its nodes still belong to
// the document they were parsed in, where nothing runs, and only an inert
// copy is taken into the viewer's document. The checks read the parsed nodes,
// after the parser has resolved entities and character references, so that
// no spelling of a part escapes them.
//
// A part acts when it is
// - a script element, of any namespace;
// - an HTML element other than those that only show text and boxes (frames,
//   objects, embeds, forms, meta and base among those left out);
// - an attribute whose name starts with "on" (an event handler);
// - an attribute whose value names a javascript: or vbscript: URL (a link,
//   an animation's values, a base), however spelt: the scheme is looked for
//   in the parsed value without its ASCII white space and control
//   characters, in any case;
// - a link (an element "a") to a document at a data: URL (HTML, XML, SVG);
// - an animation that sets an href or an event handler.
// A copy is drawn without such parts; only when the reader runs the
// drawing's scripts is a copy that holds them shown in a sandboxed frame
// instead (copies.js).

var XHTML_NS = 'http://www.w3.org/1999/xhtml';

// The HTML elements that show text and boxes and nothing else.
var SHOWING_HTML = new Set([
  'a', 'abbr', 'address', 'article', 'aside', 'b', 'bdi', 'bdo', 'big', 'blockquote', 'body', 'br',
  'caption', 'center', 'cite', 'code', 'col', 'colgroup', 'data', 'dd', 'del', 'dfn', 'div', 'dl',
  'dt', 'em', 'figcaption', 'figure', 'font', 'footer', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header',
  'hr', 'html', 'i', 'img', 'ins', 'kbd', 'label', 'li', 'main', 'mark', 'nav', 'ol', 'p', 'picture',
  'pre', 'q', 'rp', 'rt', 'ruby', 's', 'samp', 'section', 'small', 'source', 'span', 'strike',
  'strong', 'style', 'sub', 'sup', 'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'time', 'tr',
  'tt', 'u', 'ul', 'var', 'wbr',
]);

var ANIMATIONS = new Set(['animate', 'animateColor', 'animateMotion', 'animateTransform', 'set']);

export var EVENT_HANDLER = /^on/i;
// URL parsers drop tabs and line breaks anywhere in a URL, and white space
// and control characters around it: none of them counts.
var NOT_COUNTED = /[\x00-\x20\x7F]+/g;
var SCRIPT_URL = /(?:java|vb)script:/i;
var DATA_URL = /^data:([^,;]*)/i;
var DOCUMENT_TYPE = /html|xml|svg|xsl|^multipart\//i;

export function isScriptUrl(value) {
  return SCRIPT_URL.test(value.replace(NOT_COUNTED, ''));
}

// Whether the value is a data: URL of a document, which a link would open.
export function isDocumentDataUrl(value) {
  var data = DATA_URL.exec(value.replace(NOT_COUNTED, ''));
  return data !== null && DOCUMENT_TYPE.test(data[1]);
}

// Returns the name of the attribute that the animation sets, without its
// prefix, or '' when it names none.
function animatedAttribute(element) {
  var name = (element.getAttribute('attributeName') || '').trim();
  return name.slice(name.indexOf(':') + 1);
}

function elementActs(element) {
  if (element.localName === 'script') return true;
  if (element.namespaceURI === XHTML_NS && !SHOWING_HTML.has(element.localName)) return true;
  if (!ANIMATIONS.has(element.localName)) return false;
  var animated = animatedAttribute(element);
  return animated === 'href' || EVENT_HANDLER.test(animated);
}

function attributeActs(element, attribute) {
  if (EVENT_HANDLER.test(attribute.localName) || isScriptUrl(attribute.value)) return true;
  return element.localName === 'a' && attribute.localName === 'href' && isDocumentDataUrl(attribute.value);
}

// Returns the parts of the tree under `root` (its root included) that would
// act in a document that runs scripts, in document order: {element,
// attribute}, where attribute is null when the element itself acts. The parts
// of an element that acts are not listed.
export function activeParts(root) {
  var parts = [];
  var element = root;
  while (element !== null) {
    var acts = elementActs(element);
    if (acts) {
      parts.push({ element: element, attribute: null });
    } else {
      Array.prototype.forEach.call(element.attributes, function (attribute) {
        if (attributeActs(element, attribute)) parts.push({ element: element, attribute: attribute });
      });
    }
    element = nextElement(element, root, acts);
  }
  return parts;
}

// Returns the element after `element` in document order within `root`,
// passing over its descendants when `skipInside`; null after the last. The
// walk keeps no stack, so any depth of nesting is walked.
function nextElement(element, root, skipInside) {
  if (!skipInside && element.firstElementChild !== null) return element.firstElementChild;
  for (; element !== root; element = element.parentElement) {
    if (element.nextElementSibling !== null) return element.nextElementSibling;
  }
  return null;
}

// Takes the parts that activeParts found out of their tree.
export function removeActiveParts(parts) {
  parts.forEach(function (part) {
    if (part.attribute === null) part.element.remove();
    else part.element.removeAttributeNode(part.attribute);
  });
}
