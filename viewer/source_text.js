// The drawing's source: its bytes, carried in base64, decoded to text by
// their byte-order mark, their XML declaration or what they are.

// The languages that a legacy encoding implies; a browser picks its fonts by
// them when the drawing says no language of its own.
var ENCODING_LANGUAGES = {
  'shift_jis': 'ja', 'euc-jp': 'ja', 'iso-2022-jp': 'ja',
  'gbk': 'zh-CN', 'gb18030': 'zh-CN', 'big5': 'zh-TW', 'euc-kr': 'ko',
};

// Returns the bytes of the base64 text (ASCII white space is skipped).
export function decodeBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text);
  var binary = atob(text.replace(/\s+/g, ''));
  var bytes = new Uint8Array(binary.length);
  for (var i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The XML declaration's start and the parts of its encoding, read by sticky
// runs that cannot backtrack.
var DECLARATION_START = /\s*<\?xml\s/y;
var EQUALS = /\s*=\s*/y;
var ENCODING_NAME = /[A-Za-z][A-Za-z0-9._\-]*/y;

// Returns the encoding that the declaration `head` names after `at` (the
// index of an "encoding" in it), or null.
function encodingAfter(head, at) {
  EQUALS.lastIndex = at + 'encoding'.length;
  if (!EQUALS.test(head)) return null;
  var quote = head.charAt(EQUALS.lastIndex);
  if (quote !== '"' && quote !== "'") return null;
  ENCODING_NAME.lastIndex = EQUALS.lastIndex + 1;
  var name = ENCODING_NAME.exec(head);
  return name !== null && head.charAt(ENCODING_NAME.lastIndex) === quote ? name[0] : null;
}

// Returns the encoding named by the XML declaration at the start of the
// bytes when TextDecoder knows it, else null.
function declaredEncoding(bytes) {
  var head = String.fromCharCode.apply(null, bytes.subarray(0, 512));
  DECLARATION_START.lastIndex = 0;
  if (!DECLARATION_START.test(head)) return null;
  var close = head.indexOf('>', DECLARATION_START.lastIndex);
  var end = close === -1 ? head.length : close;
  var name = null;
  for (var at = head.indexOf('encoding', DECLARATION_START.lastIndex); name === null && at !== -1 && at < end;
    at = head.indexOf('encoding', at + 1)) {
    name = encodingAfter(head, at);
  }
  if (name === null) return null;
  try {
    return new TextDecoder(name).encoding;
  } catch (unknown) {
    return null;
  }
}

// Returns {text, encoding}: the bytes decoded by their byte-order mark, else
// by their XML declaration, else as UTF-8 when they are valid UTF-8, else as
// Shift_JIS.
export function decodeText(bytes) {
  var encoding;
  if (bytes[0] === 0xFF && bytes[1] === 0xFE) encoding = 'utf-16le';
  else if (bytes[0] === 0xFE && bytes[1] === 0xFF) encoding = 'utf-16be';
  else if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) encoding = 'utf-8';
  else encoding = declaredEncoding(bytes);
  if (encoding === null) {
    try {
      return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'utf-8' };
    } catch (notUtf8) {
      encoding = 'shift_jis';
    }
  }
  return { text: new TextDecoder(encoding).decode(bytes), encoding: encoding };
}

// Returns the language that the encoding implies, or null for Unicode.
export function encodingLanguage(encoding) {
  return Object.prototype.hasOwnProperty.call(ENCODING_LANGUAGES, encoding) ?
    ENCODING_LANGUAGES[encoding] : null;
}
