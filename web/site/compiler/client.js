// client: the page's compiler. Compiles a learner's change of a program in a
// module Worker (worker.js) with clang and lld in WebAssembly, as the site's
// programs were built (toolchain.js), and gives the program to run.
//
//   const compiler = new Compiler({onState, onProgress});
//   const {ok, messages, wasm} = await compiler.compile(program, files);
//   ... = await compiler.compile(program, files, {trace: true});
//
// program is the program's entry of catalogue.json; files its own files as
// edited ([{name, text}], names as in the entry's sources); the other files of
// the entry are fetched from the site as they are. The compiler itself is
// fetched on the first compile (onProgress tells the bytes) and kept in the
// browser's Cache Storage for the next visit; prepare() fetches it at once,
// ahead of the first compile. onState hears 'loading', 'compiling', 'ready'
// (after a compile, or once loaded), 'failed' (a compile that gave errors, or
// a compiler that could not be loaded) and 'idle' (a compiler fetched ahead
// that could not be loaded: the first compile tries again, and says why).
// With {trace: true} the program is built for the page's tracer instead
// (web/tracer/compile.js: no optimisation, debug information, the tracer's
// runtime), which is fetched only then.
export class Compiler {
  constructor({onState = () => {}, onProgress = () => {}} = {}) {
    this.onState = onState;
    this.onProgress = onProgress;
    this.worker = null;
    this.waiting = new Map();  // compile number -> {resolve, reject}
    this.next = 0;
    this.queue = Promise.resolve();
  }

  start() {
    if (this.worker) return;
    this.onState('loading');
    this.worker = new Worker(new URL('./worker.js', import.meta.url), {type: 'module'});
    this.worker.onmessage = ({data}) => {
      if (data.type === 'progress') {
        this.onProgress({loaded: data.loaded, total: data.total});
      } else if (data.type === 'compiling') {
        this.onState('compiling');
      } else if (data.type === 'loaded') {
        if (this.waiting.size === 0) this.onState(data.ok ? 'ready' : 'idle');
      } else if (data.type === 'result' || data.type === 'error') {
        const waiter = this.waiting.get(data.id);
        this.waiting.delete(data.id);
        if (data.type === 'result') {
          this.onState(data.result.ok ? 'ready' : 'failed');
          waiter.resolve(data.result);
        } else {
          this.onState('failed');
          waiter.reject(new Error(data.message));
        }
      }
    };
    this.worker.onerror = (event) => {
      this.onState('failed');
      for (const waiter of this.waiting.values()) waiter.reject(new Error(event.message || 'the compiler failed'));
      this.waiting.clear();
      this.worker = null;
    };
  }

  // Fetches the compiler now, before anything is compiled.
  prepare() {
    this.start();
    this.worker.postMessage({type: 'load'});
  }

  // The program's files: the edited ones given, the others as the site has them.
  async filesOf(program, files) {
    const edited = new Map(files.map((file) => [file.name, file.text]));
    return Promise.all(program.sources.map(async ({name, path}) => ({
      name,
      text: edited.has(name) ? edited.get(name) :
        await fetch(new URL(`../${path}`, import.meta.url)).then((response) => response.text()),
    })));
  }

  // One compile at a time, in the order asked.
  compile(program, files = [], {trace = false} = {}) {
    const run = this.queue.then(async () => {
      const all = await this.filesOf(program, files);
      this.start();
      const id = this.next++;
      return new Promise((resolve, reject) => {
        this.waiting.set(id, {resolve, reject});
        this.worker.postMessage({type: 'compile', id, trace,
          program: {libraries: program.libraries}, files: all});
      });
    });
    this.queue = run.catch(() => {});
    return run;
  }
}
