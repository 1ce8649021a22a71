// The page around the game: the module's set-up before flitter.js runs, the web font, the
// service worker that keeps the game for offline play, and the full-screen button.
'use strict';

(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('screen');
  const fullscreenButton = document.getElementById('fullscreen');

  function fail(message) {
    status.textContent = message;
    status.classList.add('failed');
    status.hidden = false;
  }

  if (typeof WebAssembly !== 'object') {
    fail('Flitter needs a browser with WebAssembly.');
    return;
  }

  // Texts are drawn on the canvas in the web font: the game starts once both faces are in,
  // or after a few seconds without them (texts then fall back to the browser's sans-serif).
  function fontsReady() {
    if (!document.fonts || !document.fonts.load) return Promise.resolve();
    const faces = ['20px "DejaVu Sans"', 'bold 20px "DejaVu Sans"'].map((f) => document.fonts.load(f));
    const late = new Promise((resolve) => setTimeout(resolve, 5000));
    return Promise.race([Promise.all(faces), late]).catch(() => {});
  }

  window.Module = {
    canvas,
    preRun: [function () {
      Module.addRunDependency('fonts');
      fontsReady().then(() => Module.removeRunDependency('fonts'));
    }],
    onRuntimeInitialized() {
      status.hidden = true;
    },
    print: (text) => console.log(text),
    printErr: (text) => console.log(text),  // the game's log lines
    onAbort: (what) => fail('Flitter stopped: ' + what),
  };

  // A small hook for tests and the curious: the driver's read-only answers ("board", "state",
  // "prefs dump") on the running game.
  window.flitter = {
    command(line) {
      if (!Module.calledRun) return null;
      return Module.ccall('flitter_page_command', 'string', ['string'], [String(line)]);
    },
    get started() { return !!Module.calledRun; },
  };

  window.addEventListener('error', (e) => {
    if (e.target && e.target.tagName === 'SCRIPT') fail('Flitter could not be loaded.');
  }, true);

  // After one visit the service worker has the whole game: it loads and runs without a network.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js', { scope: './' }).catch((e) => {
        console.warn('Flitter: no offline copy (' + e.message + ')');
      });
    });
  }

  // Full screen where the browser allows it, and landscape, for which the layouts are made.
  function inFullscreen() {
    return !!document.fullscreenElement ||
      window.matchMedia('(display-mode: fullscreen)').matches ||
      window.matchMedia('(display-mode: standalone)').matches;
  }
  function showFullscreenButton() {
    fullscreenButton.hidden = !document.fullscreenEnabled || inFullscreen();
  }
  fullscreenButton.addEventListener('click', () => {
    const root = document.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {}).finally(() => canvas.focus());
  });
  document.addEventListener('fullscreenchange', showFullscreenButton);
  showFullscreenButton();
  canvas.focus();
})();
