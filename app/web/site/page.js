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

  // What the page's head asked for (a preload link is not taken up by a later fetch in every
  // browser, which then downloads it twice). On a first visit each is handed, as it comes, to
  // the service worker that keeps the offline copy, which would otherwise ask for it again (not
  // every browser's worker finds the page's files in its cache, and a private window has none).
  const firstVisit = !!window.caches && !!navigator.serviceWorker && !navigator.serviceWorker.controller;
  const handovers = [];
  function asked(name) {
    const fetched = (window.flitterFiles && window.flitterFiles[name]) ||
      (name === 'flitter.wasm' && window.flitterWasm) || fetch(name, { credentials: 'same-origin' });
    return fetched.then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      if (firstVisit) {
        const copy = response.clone();  // now, before the body is taken
        handovers.push(caches.open('flitter-handover').then((c) => c.put(name, copy)).catch(() => {}));
      }
      return response;
    });
  }

  // Texts are drawn on the canvas in the web font: the game starts once both faces are in,
  // or after a few seconds without them (texts then fall back to the browser's sans-serif).
  const faces = [['fonts/DejaVuSans.woff2', 'normal'], ['fonts/DejaVuSans-Bold.woff2', 'bold']].map(
    ([name, weight]) => asked(name).then((response) => response.arrayBuffer()).then((bytes) => {
      const face = new FontFace('DejaVu Sans', bytes, { weight, display: 'block' });
      document.fonts.add(face);
      return face.load();
    }));
  function fontsReady() {
    const late = new Promise((resolve) => setTimeout(resolve, 5000));
    return Promise.race([Promise.all(faces), late]).catch((e) => {
      console.warn('Flitter: no web font (' + e.message + ')');
    });
  }

  const wasm = asked('flitter.wasm');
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

  // The game's script runs once Module above is set.
  const script = asked('flitter.js').then((response) => response.text()).then((text) => {
    const script = document.createElement('script');
    script.text = text;
    document.body.append(script);
  }, (e) => {
    console.warn('Flitter: ' + e.message);
    notLoaded();
  });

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
    // Registered once the page's own downloads are in and handed over.
    const handedOver = Promise.all([wasm, ...faces, script, loaded].map((p) => p.catch(() => {})))
      .then(() => Promise.all(handovers));
    handedOver.then(() => {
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
