// Runs inside the game's module before main: mounts the storage folder on
// the browser's persistent store (IndexedDB) and reads it back, and offers
// the push the game calls after every write (engine/core/Platform.cpp).
// Under node the folder stays in memory, as a fresh temporary folder would.
Module.mfStorage = { mounted: false, refused: '', folder: '', lastError: '', syncing: false, again: false, pushes: 0 };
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
  FS.mount(IDBFS, {}, folder);
  addRunDependency('mf-storage');
  FS.syncfs(true, function (err) {
    if (err) {
      state.refused = String((err && err.message) || err || 'IndexedDB refused');
    } else {
      state.mounted = true;
      state.folder = folder;
    }
    removeRunDependency('mf-storage');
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
