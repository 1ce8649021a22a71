// The page around the game: the module's set-up before flitter.js runs, the web font, the
// service worker that keeps the game for offline play and offers a new build, and the
// full-screen button.
// A script or module that does not load says so, with a button that tries again.
'use strict';

(function () {
  const status = document.getElementById('status');
  const canvas = document.getElementById('screen');
  const fullscreenButton = document.getElementById('fullscreen');
  const root = document.documentElement;

  // Held upright a phone or a tablet is asked to turn (the page's style shows the request): the
  // game is held meanwhile, as when the page is hidden.
  const upright = window.matchMedia('(orientation: portrait) and (max-width: 1099px) and (pointer: coarse)');
  function followTurn() {
    root.classList.toggle('flitter-turn', upright.matches);
    if (upright.matches)
      document.getElementById('turn-text').textContent =
        `Turn your ${Math.min(innerWidth, innerHeight) < 600 ? 'phone' : 'tablet'} sideways to play`;
    document.dispatchEvent(new CustomEvent('flitter-cover', { detail: upright.matches }));
  }
  if (upright.addEventListener) upright.addEventListener('change', followTurn);
  followTurn();

  document.getElementById('again').addEventListener('click', () => location.reload());

  function fail(message, { retry = false } = {}) {
    status.textContent = message;
    if (retry) {
      const again = document.createElement('button');
      again.type = 'button';
      again.textContent = 'Try again';
      again.addEventListener('click', () => location.reload());
      status.append(again);
    }
    status.classList.add('failed');
    status.hidden = false;
  }
  const notLoaded = () => fail('Flitter could not be loaded. Check the connection.', { retry: true });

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

  // The module, asked for by the page's head (a preload link is not taken up by a later fetch
  // in every browser, which then downloads it twice).
  const wasm = (window.flitterWasm || fetch('flitter.wasm', { credentials: 'same-origin' })).then((response) => {
    if (!response.ok) throw new Error('flitter.wasm: ' + response.status);
    return response;
  });
  // On a first visit the module is handed to the service worker that keeps the offline copy,
  // which would otherwise ask for it again (not every browser's worker finds it in the cache).
  const handedOver = wasm.then((response) => {
    if (!window.caches || !navigator.serviceWorker || navigator.serviceWorker.controller) return;
    const copy = response.clone();  // now, before the module's compile takes the body
    return caches.open('flitter-handover').then((c) => c.put('flitter.wasm', copy));
  }).catch(() => {});
  function instantiateWasm(imports, receive) {
    const fromBytes = (response) => response.arrayBuffer()
      .then((bytes) => WebAssembly.instantiate(bytes, imports));
    wasm.then((response) => {
      if (typeof WebAssembly.instantiateStreaming !== 'function') return fromBytes(response);
      // A server that does not say application/wasm: the bytes, asked for again.
      return WebAssembly.instantiateStreaming(response, imports).catch(() =>
        fetch('flitter.wasm', { credentials: 'same-origin' }).then(fromBytes));
    }).then((made) => receive(made.instance, made.module), (e) => {
      console.warn('Flitter: ' + e.message);
      notLoaded();
    });
    return {};
  }

  window.Module = {
    canvas,
    instantiateWasm,
    preRun: [function () {
      Module.addRunDependency('fonts');
      fontsReady().then(() => Module.removeRunDependency('fonts'));
    }],
    onRuntimeInitialized() {
      // The module is in and its runtime up: the benchmark's start of the game's own work.
      if (window.performance && performance.mark) performance.mark('flitter-runtime-ready');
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
    if (e.target && e.target.tagName === 'SCRIPT') notLoaded();
  }, true);

  // After one visit the service worker has the whole game: it loads and runs without a network.
  // A new build is looked for whenever the page is shown again (at most once a minute): its
  // worker stores it meanwhile and takes over, so the next load is the new build. The player is
  // offered it at once, but only where loading again loses nothing (the game says when: its
  // home screen, every value stored); Later leaves it for the next load.
  const offer = document.getElementById('update');
  let newBuild = false, declined = false, safePoint = false;
  function followOffer() {
    const show = newBuild && !declined && safePoint &&
      !root.classList.contains('flitter-turn') && !root.classList.contains('flitter-ended');
    if (show === !offer.hidden) return;
    offer.hidden = !show;
    if (show) document.getElementById('update-now').focus();
    else if (document.activeElement && offer.contains(document.activeElement)) canvas.focus();
  }
  document.addEventListener('flitter-state', (e) => {
    safePoint = e.detail.safePoint;
    followOffer();
  });
  document.addEventListener('flitter-cover', followOffer);
  document.getElementById('update-now').addEventListener('click', () => location.reload());
  document.getElementById('update-later').addEventListener('click', () => {
    declined = true;
    followOffer();
  });
  if ('serviceWorker' in navigator && window.isSecureContext) {
    // A page that no worker served is the build the first worker stores: only a later change
    // of worker is a new build.
    let served = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (served) newBuild = true;
      served = true;
      followOffer();
    });
    const loaded = new Promise((resolve) => window.addEventListener('load', resolve));
    Promise.all([loaded, handedOver]).then(() => {
      navigator.serviceWorker.register('sw.js', { scope: './' }).then((registration) => {
        let looked = 0;
        document.addEventListener('visibilitychange', () => {
          if (document.visibilityState !== 'visible' || Date.now() - looked < 60000) return;
          looked = Date.now();
          registration.update().catch(() => {});  // offline: looked for again next time
        });
      }).catch((e) => {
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
    // A tap that reaches it while something covers the game does nothing.
    if (!root.requestFullscreen || getComputedStyle(fullscreenButton).display === 'none') return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      if (screen.orientation && screen.orientation.lock)
        return screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {}).finally(() => canvas.focus());
  });
  document.addEventListener('fullscreenchange', showFullscreenButton);
  showFullscreenButton();
  canvas.focus();
})();
