// The notices: a bar at the foot of the window that says what the viewer
// holds back from a drawing and offers it to the reader. The drawing's
// scripts run nowhere until the reader asks (copies.js shows every page as
// its inert copy); once a copy is found to hold parts that would act, the bar
// says so with a button that runs them, in sandboxed frames. Pictures of the
// network are not loaded (network_pictures.js); when the drawing links some,
// the bar says how many, with a button that loads them for this view where
// the browser allows it. Each notice is a status, told to a screen reader
// when it appears; the bar shows while it holds one. Once the scripts run,
// the browser asks the reader before the viewer is left or closed: Firefox
// lets a sandboxed frame's script close the window.
//
// createNotices({bus, words, networkPictures, network}) -> {element}
//   `networkPictures`: how many links of pictures lead to the network;
//   `network`: holdNetworkPictures()'s answer. Hears scriptsfound; raises
//   runscripts.

import { element } from './dom.js';
import { fill } from './strings.js';

// Asks the reader before the document is left or closed.
function askBeforeLeaving(event) {
  event.preventDefault();
  event.returnValue = '';
}

export function createNotices(parts) {
  var words = parts.words;
  var bar = element('div', { id: 'notices', hidden: '' });

  // Adds a notice whose text is told once it shows, with the button `id`
  // labelled `label` that calls `act`, when given; returns the notice's
  // status element.
  function addNotice(id, text, label, act) {
    var status = element('span', { role: 'status' });
    var notice = element('p', { id: id, class: 'notice' }, [status]);
    if (label) {
      var control = element('button', { id: id + 'Button', type: 'button' }, [label]);
      control.addEventListener('click', act);
      notice.append(control);
    }
    bar.append(notice);
    bar.hidden = false;
    requestAnimationFrame(function () { status.textContent = text; });
    return status;
  }

  var network = parts.network;
  var count = parts.networkPictures || 0;
  if (network.shown) {
    addNotice('networkNotice', words.networkPicturesShown);
  } else if (count > 0) {
    addNotice('networkNotice', count === 1 ? words.networkPicture : fill(words.networkPictures, count),
      network.canLoad ? words.loadNetworkPictures : null, function () {
        window.removeEventListener('beforeunload', askBeforeLeaving);
        network.load();
      });
  }

  var scripts = null;
  parts.bus.on('scriptsfound', function () {
    if (scripts !== null) return;
    scripts = addNotice('scriptsNotice', words.scriptsHeld, words.runScripts, function () {
      var notice = document.getElementById('scriptsNotice');
      var control = document.getElementById('scriptsNoticeButton');
      // The focus stays in the notice, on its text.
      notice.tabIndex = -1;
      if (document.activeElement === control) notice.focus();
      control.remove();
      scripts.textContent = words.scriptsRun;
      window.addEventListener('beforeunload', askBeforeLeaving);
      parts.bus.dispatch('runscripts');
    });
  });
  return { element: bar };
}
