// The player's data folder (profile and analytics) lives in IndexedDB: mounted on IDBFS and
// loaded before main runs, so the stores open on the saved files. Saving copies the folder's
// changed files into IndexedDB in one transaction; at most one save runs at a time, and a
// request made meanwhile runs right after it, so the last change is never skipped.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var folder = '/data';
  var data = Module.horndashData = { saves: 0, loaded: false, busy: false, again: false,
    timer: 0, failed: '' };
  function save() {
    clearTimeout(data.timer);
    data.timer = 0;
    // A folder that never loaded must not overwrite what IndexedDB still holds.
    if (!data.loaded) return;
    if (data.busy) {
      data.again = true;
      return;
    }
    data.busy = true;
    FS.syncfs(false, function (err) {
      data.busy = false;
      if (err) {
        var text = String(err && err.message || err);
        if (text !== data.failed) console.warn('horndash: cannot save the profile to IndexedDB (' + text + '); retrying with the next change');
        data.failed = text;
      } else {
        data.failed = '';
        data.saves++;
      }
      if (data.again) {
        data.again = false;
        save();
      }
    });
  }
  data.saveNow = save;
  // A frame's change waits a moment, so a burst of frames that write costs one save.
  data.saveSoon = function () {
    if (data.busy) data.again = true;
    else if (!data.timer) data.timer = setTimeout(save, 200);
  };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') save();
  });
  window.addEventListener('pagehide', save);

  // Not before this tab may play (tab_lock.js): a refused tab never reads nor writes it.
  addRunDependency('horndash-data');
  (Module.horndashWhenOwner || function (f) { f(); })(function () {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, function (err) {
      if (err) console.warn('horndash: cannot load the saved profile from IndexedDB (' + String(err && err.message || err) + '); this visit plays with a fresh profile and saves nothing');
      else data.loaded = true;
      removeRunDependency('horndash-data');
    });
  });
});
