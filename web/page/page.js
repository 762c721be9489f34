// page: the collection in the browser. The programs by group in the learners'
// order; the chosen one runs at once in the terminal, beside its README and source.
//
// Automation: index.html#NAME opens program NAME and starts it, and
// index.html#NAME?clock=SECOND starts it with the calendar fixed at SECOND.
// window.collection.session() returns the Copy session text; .program names the
// program on show and .runs counts the runs started, so a script can tell when
// the run it asked for has begun.
import hljs from './vendor/highlight.js';
import {marked} from './vendor/marked.js';
import DOMPurify from './vendor/purify.js';
import {Terminal} from './terminal.js';
import {SharedFolder} from './folder.js';

const byId = (id) => document.getElementById(id);

const folder = new SharedFolder();
const terminal = new Terminal(
    {terminal: byId('terminal'), screen: byId('screen'), ending: byId('ending'),
      windows: byId('window-area')},
    folder);
let catalogue = null;
let current = null;  // the program on show

async function fetchText(path) {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.text();
}

// The list of programs: one heading per group, the programs in the learners'
// order, and the groups in the order a learner first meets them.
function showList() {
  const list = byId('program-list');
  const groups = [...new Set(catalogue.programs.map((program) => program.group))];
  for (const group of groups) {
    const title = catalogue.groups[group];
    const heading = document.createElement('h2');
    heading.textContent = title;
    heading.id = `group-${group}`;
    const items = document.createElement('ul');
    items.setAttribute('aria-labelledby', heading.id);
    for (const program of catalogue.programs.filter((entry) => entry.group === group)) {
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
      const step = document.createElement('span');
      step.className = 'step';
      step.textContent = `step: ${program.step}`;
      link.append(name, idea, step);
      item.append(link);
      items.append(item);
    }
    list.append(heading, items);
  }
}

// What the address asks for: #NAME, #NAME?clock=SECOND, or ?clock=SECOND#NAME.
function requested() {
  const [name, query] = decodeURIComponent(location.hash.slice(1)).split('?');
  const clock = new URLSearchParams(query || '').get('clock') ??
      new URLSearchParams(location.search).get('clock');
  return {name, clock: clock !== null && /^\d+$/.test(clock) ? Number(clock) : null};
}

async function open({name, clock}, chosen) {
  const program = catalogue.programs.find((entry) => entry.name === name);
  if (!program) {
    byId('welcome').hidden = false;
    byId('view').hidden = true;
    return;
  }
  current = program;
  document.title = `${program.name} - The teaching collection`;
  for (const link of document.querySelectorAll('#program-list a')) {
    if (link.dataset.program === name) link.setAttribute('aria-current', 'page');
    else link.removeAttribute('aria-current');
  }
  byId('welcome').hidden = true;
  byId('view').hidden = false;
  byId('program-name').textContent = program.name;
  byId('program-idea').textContent = `The idea it shows: ${program.idea}.`;
  byId('files').hidden = program.kind !== 'files';
  // A window program reads no answers: its windows come first, the terminal is small.
  byId('run').classList.toggle('window-program', program.kind === 'window');
  byId('answer-form').hidden = program.kind === 'window';
  byId('end-input').hidden = program.kind === 'window';
  if (window.matchMedia('(max-width: 45rem)').matches) byId('program-menu').open = false;
  terminal.start(program.name, clock);
  if (chosen) byId(program.kind === 'window' ? 'stop' : 'answer').focus();
  await Promise.all([showReadme(program), showSources(program)]);
}

// The README as a page: marked's HTML, sanitised, with links to the program's
// own files opening them in the source view below.
async function showReadme(program) {
  const target = byId('readme');
  if (!program.readme) {
    target.replaceChildren();
    return;
  }
  const text = await fetchText(program.readme);
  if (current !== program) return;
  target.innerHTML = DOMPurify.sanitize(marked.parse(text), {FORBID_TAGS: ['style', 'form']});
  for (const heading of target.querySelectorAll('h1, h2, h3, h4')) {
    // The README's headings sit below the page's own.
    const level = Math.min(6, Number(heading.tagName[1]) + 3);
    const demoted = document.createElement(`h${level}`);
    demoted.append(...heading.childNodes);
    heading.replaceWith(demoted);
  }
  for (const image of target.querySelectorAll('img')) image.remove();
  for (const link of target.querySelectorAll('a')) {
    const href = link.getAttribute('href') || '';
    const source = program.sources.find((file) => file.name === href);
    if (source) {
      link.href = `#${program.name}`;
      link.addEventListener('click', (event) => {
        event.preventDefault();
        showSource(program, source, true);
      });
    } else if (!/^https?:/.test(href)) {
      // Links into the repository lead nowhere on the page; their text stays.
      link.replaceWith(...link.childNodes);
    }
  }
}

async function showSources(program) {
  const buttons = byId('source-files');
  buttons.replaceChildren();
  for (const file of program.sources) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = file.name;
    button.addEventListener('click', () => showSource(program, file, false));
    buttons.append(button);
  }
  if (program.sources.length) await showSource(program, program.sources[0], false);
}

async function showSource(program, file, focus) {
  const text = await fetchText(file.path);
  if (current !== program) return;
  for (const button of byId('source-files').children) {
    button.setAttribute('aria-pressed', String(button.textContent === file.name));
  }
  const lines = text.endsWith('\n') ? text.slice(0, -1).split('\n') : text.split('\n');
  byId('source-lines').textContent = lines.map((_, index) => index + 1).join('\n');
  // highlight.js escapes the source itself; its HTML holds only its own spans.
  byId('source-text').innerHTML = hljs.highlight(text, {language: 'cpp'}).value;
  byId('source').setAttribute('aria-label', `Source code: ${file.name}`);
  if (focus) byId('source').focus();
}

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

function controls(state) {
  const ended = state === 'ended';
  byId('answer').disabled = ended;
  byId('answer-form').querySelector('button').disabled = ended;
  byId('end-input').disabled = ended;
  byId('stop').disabled = ended;
}

function wire() {
  terminal.onChange = controls;
  folder.onChange = showFolder;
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
    if (!current) return;
    terminal.start(current.name, terminal.clock);
    byId('answer').focus();
  });
  byId('copy-session').addEventListener('click', async () => {
    const status = byId('copy-status');
    try {
      await navigator.clipboard.writeText(terminal.session());
      status.textContent = 'The session is on the clipboard: save it as NAME.session beside the program.';
    } catch (error) {
      status.textContent = 'The browser did not allow copying.';
    }
  });
  byId('clear-files').addEventListener('click', () => folder.clear());
  window.addEventListener('hashchange', () => open(requested(), true));
  window.collection = {
    session: () => terminal.session(),
    get program() {
      return terminal.program;
    },
    get runs() {
      return terminal.runs;
    },
  };
}

async function main() {
  wire();
  catalogue = JSON.parse(await fetchText('catalogue.json'));
  showList();
  showFolder();
  await open(requested(), false);
}

main();
