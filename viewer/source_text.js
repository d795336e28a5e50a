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

// Returns the encoding named by the XML declaration at the start of the
// bytes when TextDecoder knows it, else null.
function declaredEncoding(bytes) {
  var head = String.fromCharCode.apply(null, bytes.subarray(0, 512));
  var match = /^\s*<\?xml\s[^>]*?encoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._\-]*)\1/.exec(head);
  if (!match) return null;
  try {
    return new TextDecoder(match[2]).encoding;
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
