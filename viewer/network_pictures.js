// Pictures of the network: a picture a drawing links on a server would tell
// the server's owner who opened the file and when, so none is loaded unless
// the reader asks. The document's own policy lets pictures come from the
// network; the viewer's first act adds a second, stricter one (policies add
// up) that lets them come only from what the document carries, and the
// drawing's links to the network are emptied before it is read
// (carried_files.js). "Load them" marks the document's address in the
// session's storage and loads the document again at the same place; that
// opening takes the mark away, adds no stricter policy and keeps the
// drawing's http: and https: links, so that the pictures are loaded for it
// alone. Where the browser keeps no session storage for the document, the
// reader cannot ask.
//
// holdNetworkPictures() -> {shown, canLoad, load()}
//   shown: whether this opening loads the drawing's pictures of the network;
//   canLoad: whether load() can work;
//   load(): loads the document again with its pictures of the network.

// What a picture may come from unless the reader asked for the network.
export var CARRIED_PICTURES_ONLY = 'img-src data: blob:';
var MARK = 'riruride-network-pictures ';

// Returns the session's storage, or null where the browser refuses it.
function sessionStore() {
  try {
    var storage = window.sessionStorage;
    storage.setItem(MARK, '1');
    storage.removeItem(MARK);
    return storage;
  } catch (refused) {
    return null;
  }
}

// Returns the mark's key for this document, whatever its fragment.
function markKey() {
  return MARK + location.href.replace(/#.*$/, '');
}

export function holdNetworkPictures() {
  var storage = sessionStore();
  var shown = storage !== null && storage.getItem(markKey()) !== null;
  if (shown) {
    storage.removeItem(markKey());
  } else {
    var policy = document.createElement('meta');
    policy.setAttribute('http-equiv', 'Content-Security-Policy');
    policy.setAttribute('content', CARRIED_PICTURES_ONLY);
    document.head.append(policy);
  }
  return {
    shown: shown,
    canLoad: storage !== null,
    load: function () {
      storage.setItem(markKey(), '1');
      location.reload();
    },
  };
}
