// The browser host's page side: waits that give the browser its turn, the
// canvas, Web Audio. The C++ side (host.cpp, audio.cpp) calls these.
Module.kt11Host = (function () {
  var host = {
    wake: null,
    timer: 0,
    pending: null,
    channel: null,
    source: null,       // the screen at the mode's own size
    sourceImage: null,
    middle: null,       // whole-number enlargement, for sharp fractional scaling
    audio: null,        // { context, node }
    audioFrames: 0,     // frames played so far
    audioPeak: 0,       // the loudest sample of the last block
    presents: 0,
    waits: 0,           // waits that gave the browser its turn
  };

  // The one wait under way: released by its own end, or at once by release().
  function waitFor(start) {
    host.waits++;
    return new Promise(function (resolve) {
      host.pending = function () {
        host.pending = null;
        host.wake = null;
        clearTimeout(host.timer);
        resolve();
      };
      start(host.pending);
    });
  }

  host.release = function () {
    if (host.pending) host.pending();
  };

  // A message-channel round trip: runs after the browser's pending events,
  // without the clamping of a zero timeout.
  host.yieldNow = function () {
    if (!host.channel) {
      host.channel = new MessageChannel();
      host.channel.port1.onmessage = function () { if (host.pending) host.pending(); };
    }
    return waitFor(function () { host.channel.port2.postMessage(0); });
  };

  host.sleep = function (milliseconds) {
    return waitFor(function (done) { host.timer = setTimeout(done, milliseconds); });
  };

  // Until an event arrives or the time is up (a negative time: no limit).
  host.waitForEvent = function (milliseconds) {
    return waitFor(function (done) {
      host.wake = done;
      if (milliseconds >= 0) host.timer = setTimeout(done, milliseconds);
    });
  };

  host.wakeUp = function () {
    if (host.wake) host.wake();
  };

  function canvas() { return document.getElementById('screen'); }

  // The screen keeps 4:3. As in the window host: a whole-number enlargement
  // (in device pixels) where it fills at least 85 % of the height the largest
  // 4:3 picture would; otherwise the largest picture, drawn sharp (a
  // whole-number enlargement scaled down smoothly).
  host.fit = function () {
    var screen = canvas();
    if (!screen) return;
    var stage = screen.parentElement;
    var ratio = window.devicePixelRatio || 1;
    var roomW = Math.max(1, Math.floor(stage.clientWidth * ratio));
    var roomH = Math.max(1, Math.floor(stage.clientHeight * ratio));
    var largestH = Math.min(roomH, Math.floor(roomW * 3 / 4));
    var scale = Math.floor(Math.min(roomW / 640, roomH / 480));
    var w, h;
    if (scale >= 1 && 480 * scale >= 0.85 * largestH) {
      w = 640 * scale; h = 480 * scale;
    } else {
      h = largestH; w = Math.floor(h * 4 / 3);
    }
    if (screen.width !== w || screen.height !== h) {
      screen.width = w; screen.height = h;
    }
    // Placed on whole device pixels: a half-pixel offset would blur it.
    screen.style.position = 'absolute';
    screen.style.width = (w / ratio) + 'px';
    screen.style.height = (h / ratio) + 'px';
    screen.style.left = (Math.floor((roomW - w) / 2) / ratio) + 'px';
    screen.style.top = (Math.floor((roomH - h) / 2) / ratio) + 'px';
    host.draw();
  };

  host.present = function (rgba, width, height) {
    if (!host.source || host.source.width !== width || host.source.height !== height) {
      host.source = document.createElement('canvas');
      host.source.width = width; host.source.height = height;
      host.sourceImage = host.source.getContext('2d').createImageData(width, height);
    }
    host.sourceImage.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
    host.source.getContext('2d').putImageData(host.sourceImage, 0, 0);
    host.presents++;
    host.draw();
  };

  host.draw = function () {
    var screen = canvas();
    if (!screen || !host.source) return;
    var w = screen.width, h = screen.height, sw = host.source.width, sh = host.source.height;
    var context = screen.getContext('2d');
    if (w % sw === 0 && h % sh === 0) {
      context.imageSmoothingEnabled = false;
      context.drawImage(host.source, 0, 0, w, h);
      return;
    }
    var kx = Math.max(1, Math.ceil(w / sw)), ky = Math.max(1, Math.ceil(h / sh));
    if (!host.middle) host.middle = document.createElement('canvas');
    if (host.middle.width !== sw * kx || host.middle.height !== sh * ky) {
      host.middle.width = sw * kx; host.middle.height = sh * ky;
    }
    var middle = host.middle.getContext('2d');
    middle.imageSmoothingEnabled = false;
    middle.drawImage(host.source, 0, 0, sw * kx, sh * ky);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(host.middle, 0, 0, w, h);
  };

  host.screenX = function (clientX) {
    var rect = canvas().getBoundingClientRect();
    return rect.width > 0 ? Math.floor((clientX - rect.left) * 640 / rect.width) : 0;
  };
  host.screenY = function (clientY) {
    var rect = canvas().getBoundingClientRect();
    return rect.height > 0 ? Math.floor((clientY - rect.top) * 480 / rect.height) : 0;
  };

  host.closed = function () {
    if (Module.onKt11Closed) Module.onKt11Closed();
  };

  // A script node pulls blocks of about 90 ms from the kit's fill; the
  // context runs at the kit's own rate, so nothing is resampled here.
  host.audioOpen = function (rate, channels) {
    host.audioClose();
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return false;
    var context = Module.kt11AudioContext;
    if (!context || context.sampleRate !== rate) {
      try { context = new Context({ sampleRate: rate, latencyHint: 'playback' }); } catch (e) { return false; }
      if (Module.kt11AudioContext) Module.kt11AudioContext.close();
      Module.kt11AudioContext = context;
    }
    if (context.state === 'suspended') context.resume();
    var frames = 4096;
    var node = context.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (event) {
      var left = event.outputBuffer.getChannelData(0);
      var right = event.outputBuffer.getChannelData(1);
      var at = Module._browserAudioRender(left.length);
      if (!at) { left.fill(0); right.fill(0); host.audioPeak = 0; return; }
      var start = at >> 2;
      left.set(HEAPF32.subarray(start, start + left.length));
      right.set(HEAPF32.subarray(start + left.length, start + 2 * left.length));
      var peak = 0;
      for (var i = 0; i < left.length; i += 16) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
      host.audioPeak = peak;
      host.audioFrames += left.length;
    };
    node.connect(context.destination);
    host.audio = { context: context, node: node };
    return true;
  };

  // A running context costs the browser's audio thread even in silence.
  host.audioClose = function () {
    if (!host.audio) return;
    host.audio.node.onaudioprocess = null;
    host.audio.node.disconnect();
    host.audio.context.suspend();
    host.audio = null;
  };

  window.addEventListener('resize', function () {
    host.fit();
  });
  return host;
})();
