// The browser host's files. The issue arrives preloaded in /issue; the
// current folder (/kt11) and C:\ (/C) are kept in IndexedDB, so settings and
// generated pages outlive a reload. The issue's own files are put back from
// /issue at every start, as a normal end leaves them. Files the program
// writes for the reader (exported articles, extracted pictures) are offered
// to the page as downloads.
Module.kt11Files = (function () {
  var DatabaseName = 'kt11-files', StoreName = 'files';
  var Folders = ['/kt11', '/C'];
  // Written by the program for itself, not for the reader.
  var OwnFiles = { 'KT#11.CFG': true, 'SOUND.CFG': true };
  var files = { db: null, saved: {}, issueNames: {}, timer: 0 };

  function openDatabase() {
    return new Promise(function (resolve) {
      if (!window.indexedDB) return resolve(null);
      var request;
      try { request = indexedDB.open(DatabaseName, 1); } catch (e) { return resolve(null); }
      request.onupgradeneeded = function () { request.result.createObjectStore(StoreName); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { resolve(null); };
    });
  }

  function readEverything(db) {
    return new Promise(function (resolve) {
      var entries = [];
      if (!db) return resolve(entries);
      var request = db.transaction(StoreName, 'readonly').objectStore(StoreName).openCursor();
      request.onsuccess = function () {
        var cursor = request.result;
        if (!cursor) return resolve(entries);
        entries.push([cursor.key, cursor.value]);
        cursor.continue();
      };
      request.onerror = function () { resolve(entries); };
    });
  }

  // Straight from the node: a file the program made read-only (or one
  // without any permission bits) is still to be kept.
  function contentsOf(node) {
    var contents = node.contents;
    if (!contents) return new Uint8Array(0);
    return contents.subarray ? contents.slice(0, node.usedBytes) : new Uint8Array(contents.slice(0, node.usedBytes));
  }

  function baseName(path) { return path.substring(path.lastIndexOf('/') + 1); }

  function isIssueFile(path) {
    return path.lastIndexOf('/kt11/', 0) === 0 && path.indexOf('/', 6) < 0 &&
           files.issueNames[baseName(path).toUpperCase()];
  }

  // Every folder and file under the kept folders, with a stamp that changes
  // with the contents.
  function listKept() {
    var out = {};
    function walk(path) {
      var names;
      try { names = FS.readdir(path); } catch (e) { return; }
      names.forEach(function (name) {
        // A file being written lives under a temporary name until it is closed.
        if (name === '.' || name === '..' || name.lastIndexOf('.kt11-', 0) === 0) return;
        var full = path + '/' + name;
        var node = FS.lookupPath(full).node;
        if (FS.isDir(node.mode)) {
          out[full] = { folder: true, stamp: 'folder', node: node };
          walk(full);
        } else if (FS.isFile(node.mode) && !isIssueFile(full)) {
          out[full] = { folder: false, stamp: node.timestamp + ':' + node.usedBytes + ':' + node.mode, node: node };
        }
      });
    }
    Folders.forEach(walk);
    return out;
  }

  // Writes what changed since the last save in one transaction, committed at
  // once: the page may be on its way out.
  files.save = function () {
    clearTimeout(files.timer);
    files.timer = 0;
    var now = listKept(), puts = [], deletes = [];
    Object.keys(now).forEach(function (path) {
      if (files.saved[path] !== now[path].stamp) puts.push(path);
    });
    Object.keys(files.saved).forEach(function (path) {
      if (!now[path]) deletes.push(path);
    });
    if (!puts.length && !deletes.length) return;
    var store = null;
    if (files.db) {
      try {
        var transaction = files.db.transaction(StoreName, 'readwrite');
        store = transaction.objectStore(StoreName);
        if (transaction.commit) Promise.resolve().then(function () { try { transaction.commit(); } catch (e) {} });
      } catch (e) { store = null; }
    }
    puts.forEach(function (path) {
      var entry = now[path];
      var value = entry.folder ? { folder: true, mode: entry.node.mode }
                               : { folder: false, mode: entry.node.mode, data: contentsOf(entry.node) };
      if (store) store.put(value, path);
      files.saved[path] = entry.stamp;
      if (!entry.folder && path.lastIndexOf('/kt11/', 0) === 0 && path.indexOf('/', 6) < 0 &&
          !OwnFiles[baseName(path).toUpperCase()])
        files.offer(baseName(path), value.data);
    });
    deletes.forEach(function (path) {
      if (store) store.delete(path);
      delete files.saved[path];
    });
  };

  files.changed = function () {
    if (!files.timer) files.timer = setTimeout(files.save, 250);
  };

  // An exported article is text in the program's code page: offered as it is
  // and as UTF-8 (control bytes such as CR LF kept).
  files.offer = function (name, bytes) {
    var text = null;
    if (/\.TXT$/i.test(name)) {
      var table = files.codePage || (files.codePage = (function () {
        var t = [];
        for (var b = 0; b < 256; b++) t.push(String.fromCodePoint(b < 32 ? b : Module._browserUnicodeOf(b) || b));
        return t;
      })());
      var parts = [];
      for (var i = 0; i < bytes.length; i++) parts.push(table[bytes[i]]);
      text = parts.join('');
    }
    if (Module.onKt11File) Module.onKt11File(name, bytes, text);
  };

  // Watches the calls through which the program's file services change files.
  function watch() {
    ['close', 'rename', 'unlink', 'mkdir', 'rmdir', 'truncate', 'ftruncate', 'chmod', 'fchmod'].forEach(function (name) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(FS, arguments);
        files.changed();
        return result;
      };
    });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('kt11-files');
    Folders.forEach(function (folder) { try { FS.mkdir(folder); } catch (e) {} });
    openDatabase().then(function (db) {
      files.db = db;
      return readEverything(db);
    }).then(function (entries) {
      entries.sort(function (a, b) { return a[0] < b[0] ? -1 : 1; });
      entries.forEach(function (entry) {
        var path = entry[0], value = entry[1];
        try {
          if (value.folder) FS.mkdirTree(path);
          else FS.writeFile(path, value.data);
          FS.chmod(path, value.mode);
        } catch (e) {}
      });
      removeRunDependency('kt11-files');
    });
  });

  // Once the preloaded issue is in place, and before the program starts.
  files.prepare = function () {
    FS.readdir('/issue').forEach(function (name) {
      if (name === '.' || name === '..') return;
      var target = '/kt11/' + name;
      var upper = name.toUpperCase();
      // SOUND.CFG is the issue's only until the set-up screen writes another.
      if (upper === 'SOUND.CFG') {
        if (!FS.analyzePath(target).exists) FS.writeFile(target, FS.readFile('/issue/' + name));
        return;
      }
      files.issueNames[upper] = true;
      try { FS.unlink(target); } catch (e) {}
      FS.writeFile(target, FS.readFile('/issue/' + name));
    });
    var now = listKept();
    Object.keys(now).forEach(function (path) { files.saved[path] = now[path].stamp; });
    FS.chdir('/kt11');
    watch();
  };

  var pageInitialised = Module.onRuntimeInitialized;
  Module.onRuntimeInitialized = function () {
    files.prepare();
    if (pageInitialised) pageInitialised();
  };
  return files;
})();
