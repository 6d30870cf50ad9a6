// The page around the reader: the start screen and its switches, full
// screen, the keys' input field, downloads, and leaving the page.
var kt11 = { printed: [], ready: false, running: false, ended: false, startAsked: null };

var Module = {
  noInitialRun: true,
  print: function (line) { kt11.printed.push(line); console.log(line); },
  printErr: function (line) { kt11.printed.push(line); console.warn(line); },
  onRuntimeInitialized: function () {
    kt11.ready = true;
    document.getElementById('loading').textContent = '';
    if (kt11.startAsked) start(kt11.startAsked);
  },
  onKt11Closed: function () {
    kt11.running = false;
    kt11.ended = true;
    Module.kt11Files.save();
    document.getElementById('console').textContent = kt11.printed.join('\n');
    document.getElementById('ended').hidden = false;
  },
  onKt11File: function (name, bytes, text) {
    var list = document.getElementById('downloads');
    var links = list.querySelectorAll('a[data-name="' + name + '"]');
    links.forEach(function (a) { URL.revokeObjectURL(a.href); a.remove(); });
    function offer(label, blob, fileName) {
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = fileName;
      a.dataset.name = name;
      a.textContent = label;
      list.appendChild(a);
    }
    if (text !== null) {
      offer(name + ' (UTF-8)', new Blob([text.replace(/\r?\n/g, '\r\n')], { type: 'text/plain;charset=utf-8' }),
            name.replace(/\.TXT$/i, '') + '-utf8.txt');
      offer(name + ' (eredeti / original)', new Blob([bytes], { type: 'application/octet-stream' }), name);
    } else {
      offer(name, new Blob([bytes], { type: 'application/octet-stream' }), name);
    }
  },
};

function switches() {
  var chosen = [];
  document.querySelectorAll('#switches input:checked').forEach(function (box) { chosen.push(box.name); });
  return chosen;
}

function focusKeys() { document.getElementById('keys').focus({ preventScroll: true }); }

function start(args) {
  if (!kt11.ready) { kt11.startAsked = args; return; }
  kt11.startAsked = null;
  kt11.running = true;
  document.getElementById('start').hidden = true;
  focusKeys();
  Module.kt11Host.fit();
  Module.callMain(args);
}

document.getElementById('go').addEventListener('click', function () {
  // Browsers start sound only from a gesture: the context is made here.
  var Context = window.AudioContext || window.webkitAudioContext;
  if (Context && !Module.kt11AudioContext) {
    try { Module.kt11AudioContext = new Context({ sampleRate: 44100, latencyHint: 'playback' }); } catch (e) {}
  }
  // Unlocked by this gesture, it rests until the program opens its sound.
  var context = Module.kt11AudioContext;
  if (context) context.resume().then(function () {
    if (!Module.kt11Host.audio) context.suspend();
  });
  start(switches());
});

document.getElementById('again').addEventListener('click', function () { location.reload(); });

function toggleFullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else document.documentElement.requestFullscreen().catch(function () {});
}
document.getElementById('full').addEventListener('click', function () { toggleFullScreen(); focusKeys(); });
window.addEventListener('keydown', function (event) {
  if (event.key === 'F11') { event.preventDefault(); toggleFullScreen(); }
});
document.addEventListener('fullscreenchange', function () { Module.kt11Host.fit(); });

// Text that arrives as input (dead keys, input methods) goes to the program.
var keys = document.getElementById('keys');
keys.addEventListener('input', function () {
  if (kt11.running && keys.value) Module.ccall('browserTypedText', null, ['string'], [keys.value]);
  keys.value = '';
});
var screen = document.getElementById('screen');
screen.addEventListener('contextmenu', function (event) { event.preventDefault(); });
screen.addEventListener('mouseup', function () { focusKeys(); });

// Leaving the page: the program ends through its normal shutdown, and what
// it wrote is stored before the page goes. beforeunload comes while the page
// is still whole; pagehide is the last chance where it does not come.
function leave() {
  if (kt11.running) {
    kt11.running = false;
    Module._browserLeave();
  }
  if (Module.kt11Files) Module.kt11Files.save();
}
window.addEventListener('beforeunload', leave);
window.addEventListener('pagehide', leave);
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module.kt11Files) Module.kt11Files.save();
});

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch(function () {});
