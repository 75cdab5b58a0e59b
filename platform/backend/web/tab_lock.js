// One tab of the game plays at a time: two tabs on one profile would each save their own copy
// of it over the other's. The first tab holds a Web Lock for as long as it lives; a page that
// is no secure context has no Web Locks, and asks the open tabs over a BroadcastChannel
// instead. A refused tab shows the "already open" screen and touches no saved data: the data
// folder waits for Module.horndashWhenOwner. When the other tab goes, it offers to play here.
(function () {
  var name = 'horndash-tab';
  var tab = Module.horndashTab = { state: 'asking', how: 'none', waiting: [] };

  function screen(free) {
    var box = document.getElementById('busy');
    if (!box) return;
    var status = document.getElementById('status');
    if (status) status.hidden = true;
    box.hidden = false;
    document.getElementById('busy-text').textContent = free
      ? 'The other tab has closed.'
      : 'Horn Dash is already open in another tab.';
    document.getElementById('busy-hint').textContent = free
      ? 'Your progress is saved and ready here.'
      : 'Close it to play here: one tab at a time keeps your progress safe.';
    document.getElementById('busy-play').hidden = !free;
  }
  function own() {
    if (tab.state === 'owner') return;
    tab.state = 'owner';
    var box = document.getElementById('busy');
    if (box) box.hidden = true;
    var status = document.getElementById('status');
    if (status) status.hidden = false;
    var waiting = tab.waiting;
    tab.waiting = [];
    waiting.forEach(function (f) { f(); });
  }
  function refuse() {
    tab.state = 'refused';
    screen(false);
  }
  function free(playHere) {
    tab.state = 'free';
    screen(true);
    document.getElementById('busy-play').onclick = playHere;
  }
  Module.horndashWhenOwner = function (f) {
    if (tab.state === 'owner') f();
    else tab.waiting.push(f);
  };

  var forever = function () { return new Promise(function () {}); };
  if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
    tab.how = 'locks';
    navigator.locks.request(name, { ifAvailable: true }, function (lock) {
      if (lock) {
        own();
        return forever();  // held until the page goes
      }
      refuse();
      // Queued behind the other tab: granted when it goes, and kept for this one.
      navigator.locks.request(name, function () {
        free(own);
        return forever();
      });
    });
  } else if (typeof BroadcastChannel === 'function') {
    tab.how = 'broadcast';
    var channel = new BroadcastChannel(name);
    var id = Date.now() + Math.random();
    var yielded = false;
    channel.onmessage = function (event) {
      var m = event.data || {};
      if (m.type === 'ask') {
        if (tab.state === 'owner') channel.postMessage({ type: 'owned' });
        // Two tabs asking at once: the older one plays.
        else if (tab.state === 'asking' && m.id < id) yielded = true;
      } else if (m.type === 'owned') {
        if (tab.state === 'asking') refuse();
        // Back from the browser's page cache while another tab took over: let that one play.
        else if (tab.state === 'owner') location.reload();
      } else if (m.type === 'gone') {
        // Another tab may ask first: asking again from a fresh page settles it.
        if (tab.state === 'refused') free(function () { location.reload(); });
      }
    };
    window.addEventListener('pagehide', function () {
      if (tab.state === 'owner') channel.postMessage({ type: 'gone' });
    });
    window.addEventListener('pageshow', function (event) {
      if (event.persisted && tab.state === 'owner') channel.postMessage({ type: 'ask', id: id });
    });
    channel.postMessage({ type: 'ask', id: id });
    setTimeout(function () {
      if (tab.state !== 'asking') return;
      if (yielded) refuse();
      else own();
    }, 300);
  } else {
    own();  // nothing to ask with: play
  }
})();
