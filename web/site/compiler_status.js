// compiler_status: the line under Run my change that says what the in-page
// compiler does (fetched when a learner first changes a program, fetching,
// compiling, ready or failed), with the bar of its progress while it is
// fetched. The status is the state's `compiler`: {state, words, progress}.

const WORDS = {
  idle: 'The compiler is fetched when you first change a program, and kept by your browser.',
  loading: 'Fetching the compiler ...',
  compiling: 'Compiling your change ...',
  ready: '',
  failed: '',
};

export const megabytes = (bytes) => `${(bytes / 1048576).toFixed(1)} MB`;

// The status in `state`, said in `words` or in the state's own; the bar of a
// compiler being fetched stays.
export function compilerIn(status, state, words) {
  return {state, words: words ?? WORDS[state], progress: state === 'loading' ? status.progress : null};
}

// The status once `loaded` of `total` bytes of the compiler have come.
export function compilerFetched(status, {loaded, total}) {
  return {...status, progress: {loaded, total}, words: total ?
    `Fetching the compiler: ${megabytes(loaded)} of ${megabytes(total)}.` :
    `Fetching the compiler: ${megabytes(loaded)}.`};
}

// Draws the state's compiler status in elements {box, words, bar} as it changes.
export function showCompilerStatus(elements, store) {
  store.subscribe(({compiler}, before) => {
    if (compiler === before.compiler) return;
    elements.box.dataset.state = compiler.state;
    elements.words.textContent = compiler.words;
    elements.bar.hidden = !compiler.progress;
    if (!compiler.progress) return;
    const {loaded, total} = compiler.progress;
    elements.bar.max = total || 1;
    elements.bar.value = Math.min(loaded, total || loaded);
  });
}
