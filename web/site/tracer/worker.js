// worker: the tracer's Web Worker. Records one run of a program built for
// tracing (record.js) and sends its trace back, off the page's main thread.
// A classic worker: the runner's script (web/site/runner.js) runs first in the same
// global scope, so that the traced run has the runner's own system interface.
//
// The page sends:   {type: 'record', bytes, ownFiles: [[compiled path, collection path]],
//                    sources, program, transcript, input, files, clock, limit, deadline}
// The worker sends: {type: 'trace', trace, files}  or  {type: 'error', message}
/* global runnerAccess */
importScripts('../runner.js', 'runner_access.js');

self.onmessage = async ({data}) => {
  if (data.type !== 'record') return;
  try {
    const {recordRun} = await import('./record.js');
    const {trace, files} = recordRun({...data, runner: runnerAccess, bytes: new Uint8Array(data.bytes),
      ownFiles: new Map(data.ownFiles)});
    postMessage({type: 'trace', trace, files});
  } catch (error) {
    postMessage({type: 'error', message: String(error && error.message || error)});
  }
};
