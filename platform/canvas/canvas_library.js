// canvas_library: the worker's side of canvas_backend.cpp. Each call is handed
// to the runner (web/runner.js, Module.canvas), which tells the page; the two
// waiting calls sleep through Asyncify until the page has something to say.
mergeInto(LibraryManager.library, {
  canvas_open: function (surface, title, width, height, resizable) {
    Module['canvas']['open'](surface, UTF8ToString(title), width, height, resizable !== 0);
  },

  canvas_show: function (surface) {
    Module['canvas']['show'](surface);
  },

  canvas_close: function (surface) {
    Module['canvas']['close'](surface);
  },

  // The changed area, as RGBA bytes for the page's canvas.
  canvas_present: function (surface, pixels, width, height, left, top, right, bottom) {
    var areaWidth = right - left;
    var areaHeight = bottom - top;
    var rgba = new Uint8ClampedArray(areaWidth * areaHeight * 4);
    var at = 0;
    for (var y = top; y < bottom; y++) {
      var row = (pixels >> 2) + y * width;
      for (var x = left; x < right; x++) {
        var colour = HEAPU32[row + x];
        rgba[at] = (colour >> 16) & 255;
        rgba[at + 1] = (colour >> 8) & 255;
        rgba[at + 2] = colour & 255;
        rgba[at + 3] = 255;
        at += 4;
      }
    }
    Module['canvas']['present'](surface, rgba, left, top, areaWidth, areaHeight);
  },

  canvas_full_screen: function (surface, width, height) {
    Module['canvas']['fullScreen'](surface, width, height);
    return 1;
  },

  canvas_wait: function (limitMs, surfacePointer) {
    function deliver(event) {
      if (!event) return 0;
      HEAP32[surfacePointer >> 2] = event.surface;
      return 1;
    }
    // An event already waiting is taken at once; so is a limit already reached.
    // (When the program wakes, this call is made again to rewind it.)
    if (Asyncify.state === Asyncify.State.Normal) {
      var ready = Module['canvas']['nextEvent']();
      if (ready || limitMs === 0) return deliver(ready);
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module['canvas']['awaitEvent'](limitMs, function (event) {
        wakeUp(deliver(event));
      });
    });
  },

  // 0: OK, 1: Cancel, 2: no box shown.
  canvas_message_box: function (text, caption, okCancel, information) {
    var question = {
      text: UTF8ToString(text),
      caption: UTF8ToString(caption),
      buttons: okCancel ? 'ok-cancel' : 'ok',
      icon: information ? 'information' : 'none',
    };
    return Asyncify.handleSleep(function (wakeUp) {
      Module['canvas']['messageBox'](question, function (answer) {
        wakeUp(answer === 'ok' ? 0 : answer === 'cancel' ? 1 : 2);
      });
    });
  },
});
