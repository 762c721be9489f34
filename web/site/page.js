// page: the collection in the browser. The programs step by step in the
// learners' order; the chosen one runs at once in the terminal, beside its
// source, which the learner can change and run again, compiled in the page.
//
// Automation: index.html#NAME opens program NAME and starts it,
// index.html#NAME?clock=SECOND starts it with the calendar fixed at SECOND, and
// index.html#NAME:L12 marks line 12 of its first file. window.collection:
// session() returns the run as a transcript; program names the program on show
// and runs counts the runs started, so a script can tell when the run it asked
// for has begun; source() and setSource(text) read and replace the first file's
// text in the editor; runChange() does what Run my change does; watch() opens
// Watch it run on the last run of the program on show (or, before it has run,
// its README session), and resolves once its first step shows; trace() gives
// the trace the view shows;
// share() gives the link that Share copies (share.js), which opens the program
// with the change in its editor: index.html#NAME?change=DATA; tasks() gives the
// program's tasks, [{id, title, done}], and check() does what Check my change
// does, resolving with [{id, passed, difference}].
import {CANNOT_RUN, canRunPrograms, Terminal} from './terminal.js';
import {SharedFolder} from './folder.js';
import {SourceEditor} from './editor.js';
import {addressFor, filesFrom, LONGEST} from './share.js';
import {compilerKept, keepSite, offline, offlineWords} from './offline.js';
import {TasksPanel, showDoneCounts} from './tasks.js';
import {showReadme} from './readme.js';
import {createStore} from './state.js';
import {compilerFetched, compilerIn, megabytes, showCompilerStatus} from './compiler_status.js';

const byId = (id) => document.getElementById(id);

// The page's state (state.js). view: 'welcome', 'program' or 'watch'; program:
// the program on show (its catalogue entry, or null), and shown, a count of the
// programs shown, which a step taken after an await compares; files: its files,
// {name, path, original, shared}; run: what runs in the terminal, {what:
// {change, wasm, files}, state: the terminal's}; lastRun: the last run of the
// program on show that ended or was stopped; change: {edited, the editor's text
// differs from the program as built; compiling, Run my change pressed and its
// result not in yet; notCompiled, the compiler's first message while the change
// last run did not compile; messages, what the compiler said; link, 'read' or
// 'damaged' while a link's change shows, when nothing is kept}; watch: {ask,
// counting the recordings asked for, one closed or overtaken let go; recording,
// what the view says while the tracer records; watched: {key, trace}, what the
// view shows, or last showed}; compiler: the compiler's status (compiler_status.js).
const store = createStore({
  view: 'welcome', program: null, shown: 0, files: [], run: null, lastRun: null,
  change: {edited: false, compiling: false, notCompiled: null, messages: '', link: null},
  watch: {ask: 0, recording: '', watched: null},
  compiler: {state: 'idle', words: '', progress: null},
});
const now = () => store.get();
const changeWith = (changes) => store.update({change: {...now().change, ...changes}});
const watchWith = (changes) => store.update({watch: {...now().watch, ...changes}});
showCompilerStatus({box: byId('compiler'), words: byId('compiler-status'), bar: byId('compiler-progress')}, store);
const folder = new SharedFolder();
const terminal = new Terminal(
    {terminal: byId('terminal'), screen: byId('screen'), ending: byId('ending'),
      windows: byId('window-area')},
    folder);
const editor = new SourceEditor(byId('source'), (name, text) => changed(name, text));
let catalogue = null;
let compiler = null;   // the in-page compiler, once the learner has asked for it
const tasks = new TasksPanel(
    {panel: byId('tasks'), list: byId('task-list'), check: byId('check-change'), status: byId('check-status'),
      link: byId('switch-tasks')},
    {edits: () => now().files.filter((file) => !file.shared).map((file) => ({...file, text: textOf(file)})),
      compile: (program) => compileChange(program), showPlace,
      checked: () => showDoneCounts(byId('program-list'), catalogue.programs)}, store);

async function fetchText(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.text();
}

// ---- the list of programs ----

// One heading per learning step, the programs in the learners' order under it.
function showList() {
  const list = byId('program-list');
  const steps = [...new Set(catalogue.programs.map((program) => program.step))];
  steps.forEach((step, index) => {
    const heading = document.createElement('h2');
    heading.textContent = `Step ${index + 1}: ${step}`;
    heading.id = `step-${index + 1}`;
    const items = document.createElement('ul');
    items.setAttribute('aria-labelledby', heading.id);
    for (const program of catalogue.programs.filter((entry) => entry.step === step)) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = `#${program.name}`;
      link.dataset.program = program.name;
      const name = document.createElement('span');
      name.className = 'name';
      name.textContent = program.name;
      const idea = document.createElement('span');
      idea.className = 'idea';
      idea.textContent = program.idea;
      link.append(name, idea);
      item.append(link);
      item.dataset.words = `${program.name} ${program.idea} ${catalogue.groups[program.group] || ''}`
          .toLowerCase();
      items.append(item);
    }
    list.append(heading, items);
  });
  showDoneCounts(list, catalogue.programs);
}

function filterList() {
  const words = byId('filter').value.trim().toLowerCase().split(/\s+/).filter(Boolean);
  let shown = 0;
  for (const items of byId('program-list').querySelectorAll('ul')) {
    let any = false;
    for (const item of items.children) {
      item.hidden = !words.every((word) => item.dataset.words.includes(word));
      if (!item.hidden) any = true;
      if (!item.hidden) shown += 1;
    }
    items.hidden = !any;
    items.previousElementSibling.hidden = !any;
  }
  const total = catalogue.programs.length;
  byId('filter-count').textContent = words.length === 0 ? '' :
    shown === 0 ? 'No program has these words.' : `${shown} of ${total} programs.`;
}

// ---- the address ----

// What the address asks for: #NAME, #NAME:L12, each with ?clock=SECOND, or
// ?clock=SECOND#NAME; #NAME?change=DATA, a change from a link.
function requested() {
  let hash = location.hash.slice(1);
  try {
    hash = decodeURIComponent(hash);
  } catch (error) {
    // A link cut or changed on its way: read as it stands.
  }
  const [place, query] = hash.split('?');
  const [name, mark] = place.split(':');
  const line = /^L(\d+)$/.exec(mark || '');
  const asked = new URLSearchParams(query || '');
  const clock = asked.get('clock') ?? new URLSearchParams(location.search).get('clock');
  return {name, line: line ? Number(line[1]) : null,
    clock: clock !== null && /^\d+$/.test(clock) ? Number(clock) : null, change: asked.get('change')};
}

function showWelcome(unknownName) {
  terminal.stop(false);
  store.update({view: 'welcome', program: null, shown: now().shown + 1, run: null});
  document.title = 'The teaching collection';
  for (const link of document.querySelectorAll('#program-list a')) link.removeAttribute('aria-current');
  const notice = byId('unknown');
  notice.hidden = !unknownName;
  notice.textContent = unknownName ? `There is no program called "${unknownName}" here: ` +
      'choose one from the list.' : '';
}

async function open({name, line, clock, change = null}) {
  const program = catalogue.programs.find((entry) => entry.name === name);
  if (!program) {
    showWelcome(name);
    return;
  }
  if (program === now().program && line !== null && clock === terminal.clock) {
    // A link to a line of the program on show: the run goes on.
    markLine(now().files[0].name, line);
    return;
  }
  closeWatch(false);
  store.update({view: 'program', program, shown: now().shown + 1, lastRun: null,
    change: {...now().change, notCompiled: null, messages: ''}});
  const shown = now().shown;
  document.title = `${program.name} - The teaching collection`;
  for (const link of document.querySelectorAll('#program-list a')) {
    if (link.dataset.program === name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  byId('watch-open').hidden = program.kind === 'window';
  byId('watch-none').hidden = true;
  byId('program-name').textContent = program.name;
  byId('program-idea').textContent = `The idea it shows: ${program.idea}.`;
  byId('files').hidden = program.kind !== 'files';
  // A window program reads no answers: its windows come first, the terminal is small.
  byId('run').classList.toggle('window-program', program.kind === 'window');
  byId('answer-form').hidden = program.kind === 'window';
  byId('end-input').hidden = program.kind === 'window';
  if (window.matchMedia('(max-width: 45rem)').matches) byId('program-menu').open = false;
  // A compiler still being fetched goes on, with its bar.
  setCompilerState(now().compiler.state === 'loading' ? 'loading' : compiler ? 'ready' : 'idle');
  askOriginal(false);
  byId('readme').replaceChildren();
  const linked = change === null ? null : await filesFrom(change,
      program.sources.map((file) => file.name).filter((file) => !isShared(file)));
  if (now().shown !== shown) return;
  changeWith({link: change === null ? null : linked ? 'read' : 'damaged'});
  await showSources(program, linked || (now().change.link ? {} : null), shown);
  if (now().shown !== shown) return;
  showLinkNote();
  run({change: false, wasm: null, files: ownTexts(true)}, clock);
  focusRun();
  if (line !== null) markLine(now().files[0].name, line);
  await showReadmeOf(program, shown);
}

// What is shown of the program, the welcome or the watch view.
store.subscribe(({view}, before) => {
  if (view === before.view) return;
  byId('welcome').hidden = view !== 'welcome';
  byId('view').hidden = view === 'welcome';
  byId('watch').hidden = view !== 'watch';
  byId('switch').hidden = view === 'watch';
  document.querySelector('.workbench').hidden = view === 'watch';
});

// ---- watch it run ----

// What Watch it run shows is recorded when it is asked for, by the tracer
// (fetched then): the last run of the program on show, ended or stopped, as
// built or as changed, played again on the answers given, at the same clock and
// on the shared folder as it was when the run began; before the program has
// run, its README's first session.

let watchView = null;   // the view, made when first opened
let tracer = null;      // the tracer's module, once a learner has asked to watch

// The program's own files, {file name: text}, by their paths in the collection.
function ownFiles(program, texts) {
  return Object.fromEntries(Object.entries(texts)
      .map(([name, text]) => [`${program.group}/${program.name}/${name}`, text]));
}

// The program's own files as the editor has them, or as built: {file name: text}.
function ownTexts(asBuilt = false) {
  return Object.fromEntries(now().files.filter((file) => !file.shared)
      .map((file) => [file.name, asBuilt ? file.original : textOf(file)]));
}

// The first of the compiler's messages: its first error, or its first line.
function firstMessage(messages) {
  const lines = (Array.isArray(messages) ? messages.join('\n') : String(messages || '')).split('\n');
  return (lines.find((line) => /\berror:/.test(line)) || lines.find((line) => line.trim()) || '').trim();
}

// What Watch it run would show now: the tracer's request, whether it is of the
// learner's change, whether the learner stopped that run; or the reason there
// is nothing to watch.
function toWatch() {
  const {program, run: running, lastRun, change} = now();
  if (change.notCompiled !== null) {
    return {reason: `Nothing to watch: your change did not compile. The compiler said first: ${change.notCompiled}`};
  }
  const session = program.session;
  const run = lastRun || {what: running.what, input: session.input, folder: [], clock: session.clock,
    transcript: session.transcript, stopped: false, id: 0};
  return {request: {program: program.name, files: ownFiles(program, run.what.files), input: run.input,
    files_folder: run.folder, clock: run.clock, transcript: run.transcript, limit: 5000},
  change: run.what.change, stopped: run.stopped, id: run.id};
}

// The button: this run once it has ended, the last one while another runs;
// nothing to watch, and why, after a change that did not compile.
function sayWhatToWatch() {
  const {program, run, lastRun} = now();
  if (!program || program.kind === 'window' || !run) return;
  const asked = toWatch();
  const words = !lastRun ? 'Watch it run' : run.state === 'ended' ? 'Watch this run' : 'Watch the last run';
  const button = byId('watch-open');
  if (button.textContent !== words) button.textContent = words;
  button.disabled = Boolean(asked.reason);
  const none = byId('watch-none');
  none.hidden = !asked.reason;
  if (none.textContent !== (asked.reason || '')) none.textContent = asked.reason || '';
}

// The tracer compiles the program for tracing with the page's own compiler.
async function recordTrace(request) {
  if (!tracer) {
    tracer = import('./tracer.js');
    tracer.catch(() => {
      tracer = null;  // asked again, it is fetched again
    });
  }
  const [{recordTrace: record}, started] = await Promise.all([tracer, startCompiler()]);
  return record(request, {compiler: started});
}

// While the tracer records: what it does, said to a screen reader too; or why
// the run could not be watched.
function sayRecording(words, busy) {
  watchWith({recording: busy ? words : ''});
  const status = byId('watch-status');
  status.hidden = !words;
  byId('watch-words').textContent = words;
  byId('watch-progress').hidden = !busy;
  byId('watch-view').hidden = Boolean(words);
}

// Opens the view on the run toWatch() names, recorded now, with the progress in
// the view's place meanwhile. Resolves once the first step shows; rejects with
// the reason when there is nothing to watch, the run could not be recorded, or
// the view was closed first.
async function openWatch() {
  const {program, run} = now();
  if (!program || program.kind === 'window' || !run) throw new Error('There is no program on show to watch.');
  const asked = toWatch();
  if (asked.reason) throw new Error(asked.reason);
  const ask = now().watch.ask + 1;
  const {watched} = now().watch;
  // A run watched again is not recorded again; the README session is, once its files change.
  const key = JSON.stringify([program.name, asked.id, asked.id ? null : asked.request.files]);
  watchWith({ask});
  store.update({view: 'watch'});
  sayRecording(`Recording ${asked.id ? 'the run' : 'the README\'s session'} of ` +
    `${asked.change ? 'your change' : 'the original program'}, line by line ...`, true);
  byId('watch-close').focus();
  let trace;
  let WatchView;
  try {
    [{WatchView}, trace] = await Promise.all([import('./watch.js'),
      watched && watched.key === key ? watched.trace : recordTrace(asked.request)]);
  } catch (error) {
    if (ask !== now().watch.ask) throw new Error('The view was closed before the run was recorded.');
    const words = error && error.compileErrors ?
      `This run cannot be watched: it did not compile for watching. The compiler said first: ` +
        firstMessage(error.compileErrors) :
      `This run could not be recorded: ${(error && error.message) || error}`;
    sayRecording(words, false);
    throw new Error(words);
  }
  if (ask !== now().watch.ask) throw new Error('The view was closed before the run was recorded.');
  watchWith({watched: {key, trace}});
  watchView = watchView || new WatchView(byId('watch-view'));
  sayRecording('', false);
  watchView.open(trace, {change: asked.change, stopped: asked.stopped});
  // The focus goes into the view, unless the learner took it elsewhere meanwhile.
  if ([byId('watch-close'), document.body, null].includes(document.activeElement)) {
    byId('watch-view').querySelector('button:not([disabled])').focus();
  }
}

function closeWatch(focus) {
  watchWith({ask: now().watch.ask + 1, recording: ''});
  if (now().view !== 'watch') return;
  store.update({view: 'program'});
  if (focus) byId('watch-open').focus();
}

// ---- the run ----

// Runs the program as built, or the change compiled (what: {change, wasm,
// files}, files the program's own as compiled: {file name: text}).
function run(what, clock) {
  const {program} = now();
  store.update({run: {what, state: now().run?.state}, change: {...now().change, notCompiled: null}});
  terminal.start(program.name, {
    clock,
    // A window program's clock runs its timers: it never stands still.
    fixClock: program.kind !== 'window',
    wasm: what.wasm,
    abortsByDesign: (program.traits || []).includes('aborts'),
    statuses: program.statuses || {},
  });
}

// The answer box, or Stop for a window program, which reads no answers.
function focusRun() {
  byId(now().program?.kind === 'window' ? 'stop' : 'answer').focus();
}

// What runs, and the buttons that depend on it, drawn from the state as it changes.
function sayWhatRuns({program, files, run, change}) {
  if (!program) return;
  byId('back-to-original').disabled = !change.edited;
  byId('run-change').disabled = change.compiling || !files.some((file) => !file.shared);
  // Nothing is said between a program shown and its run started.
  if (!run) return;
  let words;
  if (!canRunPrograms) words = '';
  else if (run.what.change) words = 'Running: your change.';
  else if (change.edited) words = 'Running: the original program. Your change runs with Run my change.';
  else words = 'Running: the original program.';
  // Said again only when it changes, as a screen reader reads each change out.
  if (byId('running-what').textContent !== words) byId('running-what').textContent = words;
  byId('running-what').dataset.runs = run.what.change ? 'change' : 'original';
  sayWhatToWatch();
}
store.subscribe(sayWhatRuns);

function controls(state) {
  const {program, run} = now();
  store.update({run: run && {...run, state}});
  if (state === 'ended' && program && run && terminal.program === program.name) {
    store.update({lastRun: {what: run.what, input: terminal.input, folder: terminal.folderAtStart,
      clock: terminal.runClock, transcript: 'your run', stopped: terminal.end === null, id: terminal.runs}});
  }
  const ended = state === 'ended' || state === 'refused';
  const active = document.activeElement;
  const inRun = active === document.body || byId('answer-form').contains(active) ||
      ['end-input', 'stop'].includes(active.id);
  byId('answer').disabled = ended;
  byId('answer-form').querySelector('button').disabled = ended;
  byId('end-input').disabled = ended;
  byId('stop').disabled = ended;
  byId('run-again').disabled = state === 'refused';
  byId('copy-session').disabled = state === 'refused';
  // The focus leaves the controls that an ending disables for Run again.
  if (state === 'ended' && inRun && now().program) byId('run-again').focus();
}

// ---- the source ----

const isShared = (name) => name.includes('/');

// The program's files in the editor: its own as the learner changed them, or
// as `given` has them ({file name: text}, a link's change) when it is given.
async function showSources(program, given, shown) {
  const listed = [...program.sources.map((file) => ({...file, shared: isShared(file.name)})),
    ...(program.shared || []).map((file) => ({...file, shared: true}))];
  const texts = await Promise.all(listed.map((file) => fetchText(file.path)));
  if (now().shown !== shown) return;
  const kept = given ?? storedChange(program.name);
  const files = listed.map((file, index) => ({...file, original: texts[index]}));
  editor.load(files.map((file) => ({name: file.name, shared: file.shared,
    text: !file.shared && typeof kept[file.name] === 'string' ? kept[file.name] : file.original})));
  store.update({files, change: {...now().change, edited: isEdited(files)}});
  const buttons = byId('source-files');
  buttons.replaceChildren();
  for (const file of files) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = file.name;
    button.dataset.file = file.name;
    if (file.shared) {
      button.classList.add('shared');
      button.setAttribute('aria-label', `${file.name} (shared)`);
    }
    button.addEventListener('click', () => showFile(file.name));
    buttons.append(button);
  }
  showFile(files[0].name);
}

function showFile(name) {
  editor.show(name);
  const file = now().files.find((entry) => entry.name === name);
  for (const button of byId('source-files').children) {
    button.setAttribute('aria-pressed', String(button.dataset.file === name));
  }
  byId('file-note').textContent = file.shared ?
    `${name} is shared: other programs are built from it too, so it can be read here, not changed.` :
    `${name} is this program's own: change it, then press Run my change. ` +
    'Tab indents; Esc then Tab leaves the editor.';
  byId('download').textContent = `Download ${name.split('/').pop()}`;
}

function markLine(name, line) {
  if (!now().files.some((file) => file.name === name)) return;
  showFile(name);
  editor.mark(name, line);
}

const textOf = (file) => editor.text(file.name) ?? file.original;

// A change kept per program in the browser: {file name: text}, for the
// program's own files that differ from the original.
const storageKey = (name) => `collection.change.${name}`;

function storedChange(name) {
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey(name)) || '{}');
    return kept && typeof kept === 'object' ? kept : {};
  } catch (error) {
    return {};
  }
}

// The program's own files that differ from the original: {file name: text}.
function changedFiles() {
  const own = {};
  for (const file of now().files) {
    if (!file.shared && textOf(file) !== file.original) own[file.name] = textOf(file);
  }
  return own;
}

const isEdited = (files) => files.some((file) => !file.shared && textOf(file) !== file.original);

function changed() {
  const {program, files, change} = now();
  if (!program) return;
  // The learner's first edit: the compiler comes while they go on typing.
  if (!compiler && !offline()) startCompiler().then((started) => started.prepare?.(), () => {});
  // The learner's own change stays kept while a link's shows, unless they keep this one instead.
  if (!change.link) {
    const kept = changedFiles();
    try {
      if (Object.keys(kept).length) localStorage.setItem(storageKey(program.name), JSON.stringify(kept));
      else localStorage.removeItem(storageKey(program.name));
    } catch (error) {
      // A browser that keeps nothing: the change lives as long as the page.
    }
  }
  changeWith({edited: isEdited(files)});
}

// Asks once before the change is given up: a question beside the button.
function askOriginal(ask) {
  byId('confirm-original').hidden = !ask;
  if (!ask) return;
  const names = now().files.filter((file) => !file.shared && textOf(file) !== file.original)
      .map((file) => file.name);
  byId('confirm-question').textContent =
      `Your change to ${names.join(' and ')} will be lost. Go back to the original?`;
  byId('confirm-yes').focus();
}

function backToOriginal() {
  const {files} = now();
  askOriginal(false);
  changeWith({notCompiled: null});
  editor.load(files.map((file) => ({name: file.name, shared: file.shared, text: file.original})));
  showFile(files[0].name);
  changed();
  changeWith({messages: ''});
  editor.focus();
}

function download() {
  const name = editor.shown;
  const file = now().files.find((entry) => entry.name === name);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([textOf(file)], {type: 'text/plain'}));
  link.download = name.split('/').pop();
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

// ---- a change shared by a link ----

// The link to the program on show with its change: what Share copies.
async function shareLink() {
  const {program} = now();
  if (!program) throw new Error('There is no program on show to share.');
  const address = await addressFor(program.name, changedFiles());
  if (address.length > LONGEST) {
    throw new Error(`Your change is too long for a link: it takes ${Math.ceil(address.length / 1024)} KB ` +
        `of the address, and a link holds at most ${LONGEST / 1024} KB. Download the files to send them instead.`);
  }
  return `${location.href.split('#')[0]}#${address}`;
}

async function share() {
  const status = byId('share-status');
  const {program} = now();
  let link;
  try {
    link = await shareLink();
  } catch (error) {
    status.textContent = error.message;
    return;
  }
  const what = Object.keys(changedFiles()).length ?
    `${program.name} with your change, which runs there with Run my change` :
    `${program.name} as built: you have not changed it`;
  try {
    await navigator.clipboard.writeText(link);
    status.textContent = `The link is on the clipboard: it opens ${what}.`;
  } catch (error) {
    status.textContent = 'The browser did not allow copying the link.';
  }
}

// Says where the change in the editor came from, when it came with a link.
function showLinkNote() {
  const {program, change: {link}} = now();
  byId('link-note').hidden = !link;
  byId('keep-link').hidden = link !== 'read';
  const yours = Object.keys(storedChange(program.name)).length ?
    `Your own change to ${program.name} stays kept in this browser: choose ${program.name} in the list ` +
      'to go back to it.' : '';
  byId('link-words').textContent = link === 'read' ?
    `This change came with a link. It runs when you press Run my change; it is kept in this browser ` +
      `only if you press Keep it as my change. ${yours}`.trim() :
    link === 'damaged' ? 'The link could not be read: it may have been cut or changed on its way. ' +
      `The program is shown as built. ${yours}`.trim() : '';
}

function keepLinked() {
  changeWith({link: null});
  changed();
  showLinkNote();
  history.replaceState(null, '', `#${now().program.name}`);
  editor.focus();
}

// ---- the compiler ----

function setCompilerState(state, words) {
  store.update({compiler: compilerIn(now().compiler, state, words)});
}

function showProgress(progress) {
  store.update({compiler: compilerFetched(now().compiler, progress)});
  // A first watch fetches it too: Watch it run says so while it records.
  const {recording} = now().watch;
  if (recording) {
    const {loaded, total} = progress;
    const fetched = total && loaded >= total;
    byId('watch-words').textContent = fetched ? recording : `${recording} First the ` +
      `compiler is fetched, and kept by your browser: ${megabytes(loaded)}${total ? ` of ${megabytes(total)}` : ''}.`;
  }
}

async function startCompiler() {
  if (!compiler) {
    compiler = import('./compiler/client.js').then(({Compiler}) => new Compiler({
      onState: (state) => setCompilerState(state),
      onProgress: showProgress,
    }));
    compiler.catch(() => {
      compiler = null;  // asked again, it is fetched again
    });
  }
  return compiler;
}

// Compiles the program's own files as they stand in the editor and shows what
// the compiler said. Gives the compiler's result.
async function compileChange(program) {
  const own = now().files.filter((file) => !file.shared).map((file) => ({name: file.name, text: textOf(file)}));
  changeWith({messages: ''});
  if (!compiler && offline() && !await compilerKept()) {
    setCompilerState('failed', 'You are offline, and the compiler has not been fetched yet: ' +
        'try again once you are online.');
    return {ok: false, messages: '', wasm: null};
  }
  changeWith({compiling: true});
  setCompilerState(compiler && now().compiler.state !== 'loading' ? 'compiling' : 'loading');
  let result;
  try {
    result = await (await startCompiler()).compile(program, own);
  } catch (error) {
    changeWith({compiling: false});
    if (now().program === program) {
      setCompilerState('failed', `The compiler could not be started: ${error.message || error}`);
    }
    return {ok: false, messages: '', wasm: null};
  }
  changeWith({compiling: false});
  if (now().program !== program) return result;
  changeWith({messages: result.messages || ''});
  if (!result.ok) {
    setCompilerState('failed', 'Your change did not compile: what the compiler said is below, ' +
        'each place it names linked to its line.');
  }
  return result;
}

// Compiles the change and, when it compiles, runs it in the terminal. Gives the
// compiler's result.
async function runChange() {
  const {program} = now();
  if (!program) return null;
  const texts = ownTexts();
  const result = await compileChange(program);
  if (now().program !== program) return result;
  if (!result.ok) {
    if (result.messages) changeWith({notCompiled: firstMessage(result.messages)});
    return result;
  }
  if (!canRunPrograms) {
    setCompilerState('ready', result.messages ? 'Your change compiled, with warnings (below); ' +
        'this browser cannot run it.' : 'Your change compiled; this browser cannot run it.');
    return result;
  }
  setCompilerState('ready', result.messages ?
    'Your change compiled, with warnings (below), and runs now.' : 'Your change compiled and runs now.');
  run({change: true, wasm: result.wasm, files: texts}, terminal.clock);
  focusRun();
  return result;
}

// The compiler's messages exactly as it wrote them; each FILE:LINE:COL that
// names a file of the program links to that line in the editor.
function showMessages({program, files, change: {messages: text}}) {
  const target = byId('messages');
  target.replaceChildren();
  byId('messages-pane').hidden = text === '';
  const names = new Set(files.map((file) => file.name));
  const place = /^([^\s:][^:]*):(\d+):(\d+):/;
  for (const line of text.split(/(?<=\n)/)) {
    const found = place.exec(line);
    if (!found || !names.has(found[1])) {
      target.append(line);
      continue;
    }
    const [, name, number, column] = found;
    const where = `${name}:${number}:${column}`;
    const link = document.createElement('a');
    link.href = name === files[0].name ? `#${program.name}:L${number}` : `#${program.name}`;
    link.dataset.file = name;
    link.dataset.line = number;
    link.textContent = where;
    link.addEventListener('click', (event) => {
      event.preventDefault();
      markLine(name, Number(number));
      editor.focus();
    });
    target.append(link, line.slice(where.length));
  }
}
store.subscribe((state, before) => {
  if (state.change.messages !== before.change.messages) showMessages(state);
});

// ---- the README ----

async function showReadmeOf(program, shown) {
  const target = byId('readme');
  if (!program.readme) {
    target.replaceChildren();
    return;
  }
  const text = await fetchText(program.readme);
  if (now().shown !== shown) return;
  showReadme(target, text, program, {
    files: now().files.map((file) => ({name: file.name, shared: file.shared, text: textOf(file)})),
    open: (name) => {
      showFile(name);
      editor.focus();
    },
    showPlace,
    toSource: () => {
      byId('source-heading').scrollIntoView();
      editor.focus();
    },
    toTasks: () => {
      byId('tasks-heading').scrollIntoView();
      byId('task-list').querySelector('button').focus();
    },
  });
}

// Marks the first place of `words` in the file, in sight; false when it is not there.
function showPlace(name, words) {
  showFile(name);
  const found = editor.find(name, words);
  byId('source-heading').scrollIntoView();
  editor.focus();
  return found;
}

// ---- the shared folder ----

function showFolder() {
  const list = byId('file-list');
  list.replaceChildren();
  const names = folder.names();
  if (names.length === 0) {
    const empty = document.createElement('li');
    empty.textContent = 'The folder is empty.';
    list.append(empty);
    byId('file-view').hidden = true;
  }
  for (const name of names) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `${name} (${folder.size(name)} bytes)`;
    button.addEventListener('click', () => {
      const view = byId('file-view');
      view.textContent = folder.text(name);
      view.setAttribute('aria-label', `The file ${name}`);
      view.hidden = false;
    });
    item.append(button);
    list.append(item);
  }
}

// ---- wiring ----

function wire() {
  terminal.onChange = controls;
  folder.onChange = showFolder;
  byId('filter').addEventListener('input', filterList);
  byId('answer-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const answer = byId('answer');
    if (terminal.type(answer.value)) answer.value = '';
  });
  byId('answer').addEventListener('keydown', (event) => {
    if (event.key === 'd' && event.ctrlKey) {
      event.preventDefault();
      terminal.endInput();
    }
  });
  byId('end-input').addEventListener('click', () => terminal.endInput());
  byId('stop').addEventListener('click', () => terminal.stop());
  byId('run-again').addEventListener('click', () => {
    if (!now().program || !now().run) return;
    run(now().run.what, terminal.clock);
    focusRun();
  });
  byId('copy-session').addEventListener('click', async () => {
    const status = byId('copy-status');
    try {
      await navigator.clipboard.writeText(terminal.copied());
      status.textContent = 'The session is on the clipboard: what the program wrote, your answers ' +
          'in «», its hints and how it ended.';
    } catch (error) {
      status.textContent = 'The browser did not allow copying.';
    }
  });
  byId('clear-files').addEventListener('click', () => folder.clear());
  byId('run-change').addEventListener('click', () => runChange());
  byId('back-to-original').addEventListener('click', () => askOriginal(true));
  byId('confirm-yes').addEventListener('click', backToOriginal);
  byId('confirm-no').addEventListener('click', () => {
    askOriginal(false);
    byId('back-to-original').focus();
  });
  byId('download').addEventListener('click', download);
  byId('share').addEventListener('click', share);
  byId('keep-link').addEventListener('click', keepLinked);
  // What went wrong is said in the view, or beside the button.
  byId('watch-open').addEventListener('click', () => openWatch().catch(() => {}));
  byId('watch-close').addEventListener('click', () => closeWatch(true));
  for (const link of byId('switch').querySelectorAll('a')) {
    link.addEventListener('click', (event) => {
      event.preventDefault();
      const heading = byId(link.getAttribute('href').slice(1));
      heading.scrollIntoView();
      if (link.dataset.to === 'run') focusRun();
      else if (link.dataset.to === 'source') editor.focus();
      else if (link.dataset.to === 'tasks') byId('check-change').focus();
    });
  }
  window.addEventListener('hashchange', () => open(requested()));
  window.addEventListener('online', sayOffline);
  window.addEventListener('offline', sayOffline);
  window.collection = {
    session: () => terminal.session(),
    get program() {
      return terminal.program;
    },
    get runs() {
      return terminal.runs;
    },
    source: () => (now().files.length ? textOf(now().files[0]) : null),
    setSource: (text) => {
      const {files} = now();
      if (!files.length) return;
      showFile(files[0].name);
      editor.replace(files[0].name, text);
    },
    runChange,
    watch: openWatch,
    trace: () => now().watch.watched?.trace ?? null,
    share: shareLink,
    tasks: () => tasks.tasks(),
    check: () => tasks.check(),
  };
}

async function sayOffline() {
  const words = await offlineWords();
  byId('offline').hidden = words === '';
  if (byId('offline').textContent !== words) byId('offline').textContent = words;
}

async function main() {
  if (!canRunPrograms) {
    byId('cannot-run').textContent = CANNOT_RUN;
    byId('cannot-run').hidden = false;
  }
  wire();
  sayOffline();
  catalogue = JSON.parse(await fetchText('catalogue.json'));
  terminal.endings = catalogue.endings;
  terminal.differences = catalogue.differences;
  showList();
  showFolder();
  const asked = requested();
  if (asked.name) await open(asked);
  else showWelcome(null);
  // The rest of the site is kept once the page has what it shows first.
  keepSite();
}

main();
