// console_library: the console of a program that runs in the page's worker.
// Standard input is answered by the page, one typed line at a time; the program
// sleeps (through Asyncify) while it waits. Standard output and standard error
// go to the page byte for byte, as soon as the program writes them. Every other
// descriptor is a file of the program's in-memory file system.
mergeInto(LibraryManager.library, {
  // A call on a file: 0, or the file system's error number.
  $onFileSystem__deps: ['$FS'],
  $onFileSystem: function (call) {
    try {
      call();
      return 0;
    } catch (e) {
      if (!(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },

  fd_read__deps: ['$SYSCALLS', '$onFileSystem'],
  fd_read__sig: 'iiiii',
  fd_read: function (fd, iov, iovcnt, pnum) {
    function fill(bytes) {
      var taken = 0;
      for (var i = 0; i < iovcnt && taken < bytes.length; i++) {
        var base = HEAP32[(iov + i * 8) >> 2];
        var length = HEAP32[(iov + i * 8 + 4) >> 2];
        var part = bytes.subarray(taken, taken + length);
        HEAPU8.set(part, base);
        taken += part.length;
      }
      HEAP32[pnum >> 2] = taken;
      return taken;
    }
    function capacity() {
      var total = 0;
      for (var i = 0; i < iovcnt; i++) total += HEAP32[(iov + i * 8 + 4) >> 2];
      return total;
    }
    if (fd !== 0) {
      return onFileSystem(function () {
        HEAP32[pnum >> 2] = SYSCALLS.doReadv(SYSCALLS.getStreamFromFD(fd), iov, iovcnt);
      });
    }
#if ASYNCIFY
    // Typed input already waiting is read at once. (When the program wakes from
    // its wait, this call is made again to rewind it: handleSleep then gives
    // the result that the wait ended with, and no input is taken twice.)
    if (Asyncify.state === Asyncify.State.Normal) {
      var ready = Module['takeInput'](capacity());
      if (ready !== null) {
        fill(ready);
        return 0;
      }
    }
#else
    // A program built not to wait takes what is typed already, or the end.
    fill(Module['takeInput'](capacity()) || new Uint8Array(0));
    return 0;
#endif
#if ASYNCIFY
    return Asyncify.handleSleep(function (wakeUp) {
      Module['awaitInput'](capacity(), function (bytes) {
        fill(bytes);
        wakeUp(0);
      });
    });
#endif
  },

  fd_write__deps: ['$SYSCALLS', '$onFileSystem'],
  fd_write__sig: 'iiiii',
  fd_write: function (fd, iov, iovcnt, pnum) {
    if (fd !== 1 && fd !== 2) {
      return onFileSystem(function () {
        HEAP32[pnum >> 2] = SYSCALLS.doWritev(SYSCALLS.getStreamFromFD(fd), iov, iovcnt);
      });
    }
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var base = HEAP32[(iov + i * 8) >> 2];
      var length = HEAP32[(iov + i * 8 + 4) >> 2];
      if (length > 0) Module['write'](fd, HEAPU8.slice(base, base + length));
      written += length;
    }
    HEAP32[pnum >> 2] = written;
    return 0;
  },

  // How the runner ends the run once main has returned: as exit() does.
  end_program__deps: ['emscripten_force_exit'],
  end_program__postset: "Module['endProgram'] = _end_program;",
  end_program: function (status) {
    _emscripten_force_exit(status);
  },

  // exit() ends the run at once, even while the program is between two answers;
  // the runtime's end flushes the streams and runs the program's atexit work.
  exit__deps: ['emscripten_force_exit'],
  exit__sig: 'vi',
  exit: function (status) {
    _emscripten_force_exit(status);
  },
});
