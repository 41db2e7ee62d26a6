// Runs inside the game's module before main: takes the page's storage lock,
// mounts the storage folder on the browser's persistent store (IndexedDB)
// and reads it back, and offers the push the game calls after every write
// (engine/core/Platform.cpp). Under node the folder stays in memory, as a
// fresh temporary folder would.
//
// One tab at a time plays on the store, as one desktop copy per storage
// folder: each tab holds its own copy of the folder and pushes all of it, so
// a second tab would overwrite the first one's progress. The first tab holds
// the Web Lock "mergefront-storage" until it closes; a tab that cannot get it
// within three seconds mounts nothing (busy) and the game refuses to start
// there.
Module.mfStorage = { mounted: false, busy: false, refused: '', folder: '', lastError: '', syncing: false, again: false,
  pushes: 0 };
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  if (ENVIRONMENT_IS_NODE) return;
  var state = Module.mfStorage;
  var folder = '/storage';
  FS.mkdir(folder);
  var db = null;
  try {
    db = typeof indexedDB !== 'undefined' ? indexedDB : null;
  } catch (e) {
    db = null; // a browser that forbids storage may throw on the mere access
  }
  if (!db) {
    state.refused = 'IndexedDB is not available';
    return;
  }
  addRunDependency('mf-storage');
  var started = false;
  var mount = function () {
    if (started) return;
    started = true;
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, function (err) {
      if (err) {
        state.refused = String((err && err.message) || err || 'IndexedDB refused');
      } else {
        state.mounted = true;
        state.folder = folder;
      }
      removeRunDependency('mf-storage');
    });
  };
  var locks = null;
  try {
    locks = typeof navigator !== 'undefined' && navigator.locks ? navigator.locks : null;
  } catch (e) {
    locks = null;
  }
  // Without Web Locks (pages outside a secure context) the store is used
  // without the guard.
  if (!locks) {
    mount();
    return;
  }
  // A reload releases the old page's lock only as it goes: wait for the lock
  // a little before calling it held by another tab.
  var waiting = new AbortController();
  var timer = setTimeout(function () {
    waiting.abort();
  }, 3000);
  locks.request('mergefront-storage', { signal: waiting.signal }, function () {
    clearTimeout(timer);
    mount();
    return new Promise(function () {}); // held for the page's lifetime
  }).catch(function (e) {
    clearTimeout(timer);
    if (e && e.name === 'AbortError') {
      state.busy = true;
      removeRunDependency('mf-storage');
      return;
    }
    // A lock request the browser refuses leaves the store unguarded rather than unused.
    console.warn('storage lock: ' + ((e && e.message) || e));
    mount();
  });
});

// One push at a time; a write during a push asks for one more afterwards.
Module.mfPersistStorage = function () {
  var state = Module.mfStorage;
  if (!state.mounted) return;
  if (state.syncing) {
    state.again = true;
    return;
  }
  state.syncing = true;
  FS.syncfs(false, function (err) {
    state.syncing = false;
    state.lastError = err ? String((err && err.message) || err) : '';
    state.pushes++;
    if (state.again) {
      state.again = false;
      Module.mfPersistStorage();
    }
  });
};
