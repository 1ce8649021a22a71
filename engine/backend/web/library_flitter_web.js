// The browser's side of the web back end: the canvas's 2D context (pictures, texts, lines,
// clips), WebAudio for the game's clips, and the page's state (online, visible). The C++ side
// (WebCanvas, WebAudio, WebBackend) calls these by name.

var LibraryFlitterWeb = {
  // The library's objects are written out as text: the maps are made when the page runs.
  $Flitter__postset: 'Flitter.pictures = new Map(); Flitter.tinted = new Map(); ' +
    'Flitter.metrics = new Map(); Flitter.clips = new Map(); Flitter.loops = new Map();',
  $Flitter: {
    ctx: null,
    pictures: null,  // number -> {canvas, width, height}
    tinted: null,    // "number|rgb" -> canvas, the newest last
    nextPicture: 1,
    metrics: null,   // font -> {ascent, descent}
    // Sound waits for the player's first touch, as browsers require; the AudioContext is made
    // then, not before (making one holds the page up for a good part of its start).
    audio: null,     // AudioContext, made at the first touch
    clips: null,     // number -> {samples: Float32Array, rate, buffer: AudioBuffer once made}
    nextClip: 1,
    loops: null,     // player number -> {clip, volume, voice: {source, gain} once sounding}
    sounding: 0,     // one-shots still playing
    watching: false, // for the first touch
    unlocked: false, // the player has touched the page
    audioPaused: false,
    audioOwner: 0,   // the WebAudio that makes its clips once called ready
    soundReady: false,
    backend: 0,      // the WebBackend, which draws pictures ahead in idle time
    backdrop: null,  // a canvas: what lies under a changing top, kept
    aheadPending: false,
    aheadLast: 0,

    context: function () {
      if (!Flitter.ctx) {
        Flitter.ctx = Module.canvas.getContext('2d', { alpha: false });
        Flitter.ctx.imageSmoothingQuality = 'medium';
      }
      return Flitter.ctx;
    },
    // Some idle time of the page's, or a moment later where the browser does not tell.
    whenIdle: function (f) {
      if (window.requestIdleCallback) window.requestIdleCallback(f, { timeout: 2000 });
      else setTimeout(function () { f(null); }, 50);
    },
    // After painted frames, at most once a second: the pictures the scene holds but has not
    // shown (a hidden panel's) are drawn in idle time, one at a time, not in the frame that
    // first shows them.
    drawAheadLater: function () {
      if (!Flitter.backend || Flitter.aheadPending) return;
      Flitter.aheadPending = true;
      var wait = Math.max(0, 1000 - (performance.now() - Flitter.aheadLast));
      setTimeout(function () { Flitter.whenIdle(Flitter.drawAhead); }, wait);
    },
    drawAhead: function (deadline) {
      // A picture may take tens of milliseconds on a slow phone: only in real idle time.
      if (deadline && !deadline.didTimeout && deadline.timeRemaining() < 8) {
        Flitter.whenIdle(Flitter.drawAhead);
        return;
      }
      Flitter.aheadLast = performance.now();
      if (Flitter.backend && Module['_flitter_web_draw_ahead'](Flitter.backend)) Flitter.whenIdle(Flitter.drawAhead);
      else Flitter.aheadPending = false;
    },
    rgba: function (r, g, b, a) {
      var k = function (v) { return Math.max(0, Math.min(255, Math.round(v * 255))); };
      return 'rgba(' + k(r) + ',' + k(g) + ',' + k(b) + ',' + Math.max(0, Math.min(1, a)) + ')';
    },
    // A picture multiplied by a colour, kept for the next frames that draw it so.
    tint: function (number, picture, r, g, b) {
      var key = number + '|' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255);
      var kept = Flitter.tinted.get(key);
      if (kept) {
        Flitter.tinted.delete(key);
        Flitter.tinted.set(key, kept);
        return kept;
      }
      var canvas = document.createElement('canvas');
      canvas.width = picture.width;
      canvas.height = picture.height;
      var c = canvas.getContext('2d');
      c.drawImage(picture.canvas, 0, 0);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = Flitter.rgba(r, g, b, 1);
      c.fillRect(0, 0, picture.width, picture.height);
      c.globalCompositeOperation = 'destination-in';  // the picture's own transparency again
      c.drawImage(picture.canvas, 0, 0);
      Flitter.tinted.set(key, canvas);
      if (Flitter.tinted.size > 64) Flitter.tinted.delete(Flitter.tinted.keys().next().value);
      return canvas;
    },
    fontMetrics: function (ctx, font) {
      var m = Flitter.metrics.get(font);
      if (!m) {
        var t = ctx.measureText('Hg');
        var size = parseFloat(font.replace(/^bold /, ''));
        m = {
          ascent: t.fontBoundingBoxAscent || size * 0.93,
          descent: t.fontBoundingBoxDescent || size * 0.24,
        };
        if (Flitter.metrics.size > 64) Flitter.metrics.clear();
        Flitter.metrics.set(font, m);
      }
      return m;
    },
    watchForTouch: function () {
      if (Flitter.watching) return;
      Flitter.watching = true;
      var unlock = function () {
        if (Flitter.unlocked) return;
        var AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) return;
        Flitter.unlocked = true;
        Flitter.readySound();  // the loops waiting are handed over first
        try {
          Flitter.audio = new AudioContext();
        } catch (e) {
          console.warn('Flitter: no sound (' + e.message + ')');
          return;
        }
        Flitter.loops.forEach(function (loop) { Flitter.sound(loop); });
        Flitter.settle();
      };
      ['pointerup', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
        window.addEventListener(type, unlock, true);
      });
    },
    // The game's clips are made once the page is idle after its first frame, or at the first
    // touch: not while the first frame waits.
    readySound: function () {
      if (Flitter.soundReady || !Flitter.audioOwner) return;
      Flitter.soundReady = true;
      Module['_flitter_audio_ready'](Flitter.audioOwner);
    },
    afterFirstFrame: function () {
      var later = function () { Flitter.readySound(); };
      if (window.requestIdleCallback) window.requestIdleCallback(later, { timeout: 1000 });
      else setTimeout(later, 200);
    },
    bufferOf: function (clip) {
      if (!clip.buffer) {
        clip.buffer = Flitter.audio.createBuffer(1, clip.samples.length, clip.rate);
        clip.buffer.getChannelData(0).set(clip.samples);
        clip.samples = null;  // the buffer has them now
      }
      return clip.buffer;
    },
    // A loop sounding (once there is a context): its voice made afresh.
    sound: function (loop) {
      var ctx = Flitter.audio, clip = Flitter.clips.get(loop.clip);
      if (!ctx || !clip) return;
      if (loop.voice) loop.voice.source.stop();
      var source = ctx.createBufferSource();
      source.buffer = Flitter.bufferOf(clip);
      source.loop = true;
      var gain = ctx.createGain();
      gain.gain.value = loop.volume;
      source.connect(gain).connect(ctx.destination);
      source.start();
      loop.voice = { source: source, gain: gain };
    },
    // The context runs only while something is heard: a silent one still costs the audio
    // thread its work every few milliseconds.
    settle: function () {
      var ctx = Flitter.audio;
      if (!ctx) return;
      var audible = Flitter.sounding > 0;
      Flitter.loops.forEach(function (loop) { if (loop.voice && loop.volume > 0) audible = true; });
      var run = audible && !Flitter.audioPaused;
      if (run && ctx.state === 'suspended') ctx.resume();
      else if (!run && ctx.state === 'running') ctx.suspend();
    },
  },

  // ---- the canvas ----

  flitter_canvas_resize__deps: ['$Flitter'],
  flitter_canvas_resize: function (width, height) {
    Module.canvas.width = width;
    Module.canvas.height = height;
    Flitter.ctx = null;  // a resized canvas starts from fresh state
  },

  flitter_canvas_begin__deps: ['$Flitter'],
  flitter_canvas_begin: function (rects, count) {
    var ctx = Flitter.context();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    for (var i = 0; i < count; ++i) {
      var p = (rects >> 2) + i * 4;
      ctx.rect(HEAPF32[p], HEAPF32[p + 1], HEAPF32[p + 2], HEAPF32[p + 3]);
    }
    ctx.clip();
    ctx.save();  // the level a clip command replaces
  },

  flitter_canvas_end__deps: ['$Flitter'],
  flitter_canvas_end: function () {
    var ctx = Flitter.context();
    ctx.restore();
    ctx.restore();
    Flitter.drawAheadLater();
  },

  flitter_canvas_clip__deps: ['$Flitter'],
  flitter_canvas_clip: function (x, y, w, h) {
    var ctx = Flitter.context();
    ctx.restore();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
  },

  flitter_canvas_unclip__deps: ['$Flitter'],
  flitter_canvas_unclip: function () {
    var ctx = Flitter.context();
    ctx.restore();
    ctx.save();
  },

  flitter_canvas_fill__deps: ['$Flitter'],
  flitter_canvas_fill: function (a, b, c, d, e, f, r, g, bl, al) {
    var ctx = Flitter.context();
    ctx.setTransform(a, b, c, d, e, f);
    ctx.globalAlpha = 1;
    ctx.fillStyle = Flitter.rgba(r, g, bl, al);
    ctx.fillRect(0, 0, 1, 1);
  },

  flitter_canvas_picture__deps: ['$Flitter'],
  flitter_canvas_picture: function (number, a, b, c, d, e, f, r, g, bl, al) {
    var picture = Flitter.pictures.get(number);
    if (!picture) return;
    var ctx = Flitter.context();
    var w = picture.width, h = picture.height;
    // Drawn at its own size through the transform, so the browser scales it once.
    ctx.setTransform(a / w, b / w, c / h, d / h, e, f);
    ctx.globalAlpha = Math.max(0, Math.min(1, al));
    var plain = r >= 0.999 && g >= 0.999 && bl >= 0.999;
    ctx.drawImage(plain ? picture.canvas : Flitter.tint(number, picture, r, g, bl), 0, 0);
    ctx.globalAlpha = 1;
  },

  flitter_canvas_text__deps: ['$Flitter'],
  flitter_canvas_text: function (text, length, x, y, w, h, size, bold, align, r, g, b, a, clip) {
    var ctx = Flitter.context();
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    var k = clip >> 2;  // what the text may touch: painting past it would outlast its damage
    ctx.beginPath();
    ctx.rect(HEAP32[k], HEAP32[k + 1], HEAP32[k + 2], HEAP32[k + 3]);
    ctx.clip();
    ctx.globalAlpha = 1;
    ctx.fillStyle = Flitter.rgba(r, g, b, a);
    var font = (bold ? 'bold ' : '') + size.toFixed(2) + 'px "DejaVu Sans", sans-serif';
    ctx.font = font;
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    var m = Flitter.fontMetrics(ctx, font);
    var lines = UTF8ToString(text, length).split('\n');
    var skip = m.ascent + m.descent;
    var top = y + h / 2 - skip * lines.length / 2;
    var at = align === 0 ? x : align === 2 ? x + w : x + w / 2;
    for (var i = 0; i < lines.length; ++i)
      if (lines[i]) ctx.fillText(lines[i], at, top + i * skip + m.ascent);
    ctx.restore();
  },

  flitter_canvas_line__deps: ['$Flitter'],
  flitter_canvas_line: function (points, count, startWidth, endWidth, r, g, b, a) {
    var ctx = Flitter.context();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.strokeStyle = Flitter.rgba(r, g, b, a);
    ctx.lineCap = 'square';
    ctx.lineJoin = 'miter';
    var p = points >> 2;
    if (startWidth === endWidth) {
      ctx.lineWidth = startWidth;
      ctx.beginPath();
      ctx.moveTo(HEAPF32[p], HEAPF32[p + 1]);
      for (var i = 1; i < count; ++i) ctx.lineTo(HEAPF32[p + 2 * i], HEAPF32[p + 2 * i + 1]);
      ctx.stroke();
      return;
    }
    // A width that changes along the line: each segment at the width of its middle.
    var total = 0, lengths = [];
    for (var i = 1; i < count; ++i) {
      var dx = HEAPF32[p + 2 * i] - HEAPF32[p + 2 * i - 2], dy = HEAPF32[p + 2 * i + 1] - HEAPF32[p + 2 * i - 1];
      lengths.push(Math.sqrt(dx * dx + dy * dy));
      total += lengths[i - 1];
    }
    var along = 0;
    for (var i = 1; i < count; ++i) {
      var mid = total > 0 ? (along + lengths[i - 1] / 2) / total : 0;
      along += lengths[i - 1];
      ctx.lineWidth = startWidth + (endWidth - startWidth) * mid;
      ctx.beginPath();
      ctx.moveTo(HEAPF32[p + 2 * i - 2], HEAPF32[p + 2 * i - 1]);
      ctx.lineTo(HEAPF32[p + 2 * i], HEAPF32[p + 2 * i + 1]);
      ctx.stroke();
    }
  },

  flitter_canvas_add_picture__deps: ['$Flitter'],
  flitter_canvas_add_picture: function (pixels, width, height) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var c = canvas.getContext('2d');
    // The pixels come as image data's bytes already: one copy out of the heap.
    var bytes = new Uint8ClampedArray(HEAPU8.slice(pixels, pixels + width * height * 4).buffer);
    c.putImageData(new ImageData(bytes, width, height), 0, 0);
    var number = Flitter.nextPicture++;
    Flitter.pictures.set(number, { canvas: canvas, width: width, height: height });
    return number;
  },

  flitter_canvas_drop_picture__deps: ['$Flitter'],
  flitter_canvas_drop_picture: function (number) {
    var picture = Flitter.pictures.get(number);
    if (!picture) return;
    Flitter.pictures.delete(number);
    picture.canvas.width = picture.canvas.height = 0;  // its pixels go now, not at collection
    var prefix = number + '|';
    Array.from(Flitter.tinted.keys()).forEach(function (key) {
      if (key.startsWith(prefix)) Flitter.tinted.delete(key);
    });
  },

  // The canvas as painted so far, copied aside, and painted back under the frame's clip.
  flitter_canvas_keep_backdrop__deps: ['$Flitter'],
  flitter_canvas_keep_backdrop: function () {
    var source = Module.canvas, kept = Flitter.backdrop;
    if (!kept) kept = Flitter.backdrop = document.createElement('canvas');
    if (kept.width !== source.width || kept.height !== source.height) {
      kept.width = source.width;
      kept.height = source.height;
    }
    var c = kept.getContext('2d', { alpha: false });
    if (!c) return 0;
    c.drawImage(source, 0, 0);
    return 1;
  },

  flitter_canvas_paint_backdrop__deps: ['$Flitter'],
  flitter_canvas_paint_backdrop: function () {
    if (!Flitter.backdrop) return;
    var ctx = Flitter.context();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.drawImage(Flitter.backdrop, 0, 0);
  },

  flitter_canvas_drop_backdrop__deps: ['$Flitter'],
  flitter_canvas_drop_backdrop: function () {
    if (!Flitter.backdrop) return;
    Flitter.backdrop.width = Flitter.backdrop.height = 0;  // its pixels go now
    Flitter.backdrop = null;
  },

  // ---- sound ----

  flitter_audio_add_clip__deps: ['$Flitter'],
  flitter_audio_add_clip: function (samples, count, rate) {
    if (count <= 0 || !(window.AudioContext || window.webkitAudioContext)) return 0;
    Flitter.watchForTouch();
    var copy = new Float32Array(count);
    var src = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    for (var i = 0; i < count; ++i) copy[i] = src[i] / 32768;
    var number = Flitter.nextClip++;
    Flitter.clips.set(number, { samples: copy, rate: rate, buffer: null });
    return number;
  },

  flitter_audio_watch__deps: ['$Flitter'],
  flitter_audio_watch: function (audio) {
    Flitter.audioOwner = audio;
    if (audio) Flitter.watchForTouch();
  },

  flitter_audio_play__deps: ['$Flitter'],
  flitter_audio_play: function (clip, volume, loopPlayer) {
    if (!Flitter.clips.has(clip)) return;
    if (loopPlayer !== 0) {
      // Kept, so that it sounds from the first touch if there is no sound yet.
      var loop = Flitter.loops.get(loopPlayer);
      if (loop && loop.voice) loop.voice.source.stop();
      loop = { clip: clip, volume: volume, voice: null };
      Flitter.loops.set(loopPlayer, loop);
      Flitter.sound(loop);
      Flitter.settle();
      return;
    }
    // A one-shot asked before the player touched the page, or while the app is paused, is
    // dropped, as a device whose sound is off drops it.
    var ctx = Flitter.audio;
    if (!ctx || Flitter.audioPaused) return;
    var source = ctx.createBufferSource();
    source.buffer = Flitter.bufferOf(Flitter.clips.get(clip));
    var gain = ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain).connect(ctx.destination);
    ++Flitter.sounding;
    source.onended = function () {
      --Flitter.sounding;
      Flitter.settle();
    };
    source.start();
    Flitter.settle();
  },

  flitter_audio_loop_volume__deps: ['$Flitter'],
  flitter_audio_loop_volume: function (player, volume) {
    var loop = Flitter.loops.get(player);
    if (!loop) return;
    loop.volume = volume;
    if (loop.voice) loop.voice.gain.gain.value = volume;
    Flitter.settle();
  },

  flitter_audio_stop_loop__deps: ['$Flitter'],
  flitter_audio_stop_loop: function (player) {
    var loop = Flitter.loops.get(player);
    if (!loop) return;
    if (loop.voice) loop.voice.source.stop();
    Flitter.loops.delete(player);
    Flitter.settle();
  },

  flitter_audio_pause__deps: ['$Flitter'],
  flitter_audio_pause: function (paused) {
    Flitter.audioPaused = !!paused;
    Flitter.settle();
  },

  // ---- the page ----

  flitter_page_online: function () {
    return navigator.onLine ? 1 : 0;
  },

  flitter_page_hidden: function () {
    return document.visibilityState === 'hidden' ? 1 : 0;
  },

  // Online, offline, a resize, another tab's change to the stored settings and shown again
  // wake a resting loop at once (it has no periodic look); the page's own screens over the
  // game (the request to turn the phone) hold it as a hidden page does.
  flitter_page_watch__deps: ['$Flitter'],
  flitter_page_watch: function (backend) {
    Flitter.backend = backend;
    var wake = function () { Module['_flitter_web_wake'](backend); };
    window.addEventListener('online', wake);
    window.addEventListener('offline', wake);
    window.addEventListener('resize', wake);
    window.addEventListener('storage', wake);
    document.addEventListener('flitter-cover', function (e) {
      Module['_flitter_web_cover'](backend, e.detail ? 1 : 0);
    });
  },

  flitter_page_covered: function () {
    return document.documentElement.classList.contains('flitter-turn') ? 1 : 0;
  },

  flitter_page_canvas_origin: function (selector, xy) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (!canvas) return;
    var r = canvas.getBoundingClientRect();
    HEAPF64[xy >> 3] = r.left;
    HEAPF64[(xy >> 3) + 1] = r.top;
  },

  flitter_page_open: function (url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // The navigation's first drawn frame, for the page's benchmark.
  flitter_page_first_frame__deps: ['$Flitter'],
  flitter_page_first_frame: function () {
    if (window.performance && performance.mark) performance.mark('flitter-first-frame');
    Flitter.afterFirstFrame();
  },

  flitter_page_failed: function (message) {
    var text = UTF8ToString(message);
    console.error('Flitter: ' + text);
    var status = document.getElementById('status');
    if (status) {
      status.textContent = 'Flitter stopped: ' + text;
      status.hidden = false;
    }
  },

  // A full-screen ad over the game, whether the home screen shows, and whether the page may
  // load again at once without the player losing anything: the page's own controls follow them.
  flitter_page_game_state: function (adShown, onHome, safePoint) {
    document.documentElement.classList.toggle('flitter-ad', !!adShown);
    document.documentElement.classList.toggle('flitter-playing', !onHome);
    document.dispatchEvent(new CustomEvent('flitter-state', { detail: { safePoint: !!safePoint } }));
  },

  // The game has quit: a screen of the page's own over the last frame, with a way back in.
  flitter_page_ended: function () {
    try { window.close(); } catch (e) {}
    document.documentElement.classList.add('flitter-ended');
    var ended = document.getElementById('ended');
    if (ended) {
      ended.hidden = false;
      var again = document.getElementById('again');
      if (again) again.focus();
    } else {
      var status = document.getElementById('status');
      if (status) {
        status.textContent = 'Flitter has ended. Reload the page to play again.';
        status.hidden = false;
      }
    }
  },
};

autoAddDeps(LibraryFlitterWeb, '$Flitter');
mergeInto(LibraryManager.library, LibraryFlitterWeb);
