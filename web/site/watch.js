// watch: "Watch it run", one recorded run of a program shown step by step: the
// line that runs, the calls with their variables (what changed at this step
// marked), and what the program has written so far, with the answer it reads.
//
// A trace is recorded from a real run of the program (its form is told in
// testing/traces/TRACES.md), in the page when the view is opened: for every
// step the line about to run, the calls innermost first with their variables
// (`changed` marks what the step changed), the program-wide variables, what
// the step wrote and the answer it read. The sources it names come with it:
// for a change, the learner's own text.
//
// Keys, wherever the focus is in the view: ArrowRight and ArrowLeft step,
// Home and End go to the first and the last step.

// What the view knows of every step before it shows any: the output written up
// to each.
export function prepare(trace) {
  const steps = trace.steps;
  const written = [];
  let output = '';
  for (const step of steps) {
    output += step.wrote || '';
    written.push(output.length);
  }
  return {trace, steps, output, written};
}

// The output the program has written up to and including step `index`.
export function outputUpTo(prepared, index) {
  return prepared.output.slice(0, prepared.written[index]);
}

const reads = (step) => step.read !== null && step.read !== undefined;

// Where each control leads from step `index` (or -1 where it leads nowhere).
export function target(prepared, index, control) {
  const steps = prepared.steps;
  const depth = (at) => steps[at].frames.length;
  const find = (accept, stop = () => false) => {
    for (let at = index + 1; at < steps.length; at += 1) {
      if (accept(at)) return at;
      if (stop(at)) return -1;
    }
    return -1;
  };
  switch (control) {
    case 'back': return index > 0 ? index - 1 : -1;
    case 'forward': return index + 1 < steps.length ? index + 1 : -1;
    case 'output': return find((at) => Boolean(steps[at].wrote));
    case 'read': return find((at) => reads(steps[at]));
    // Into a call made from here: the next deeper step, before this call returns.
    case 'into': return find((at) => depth(at) > depth(index), (at) => depth(at) < depth(index));
    case 'out': return find((at) => depth(at) < depth(index));
    default: return -1;
  }
}

// A value as a learner reads it: a string's text in quotes, a pointer as the
// variable it points at, a reference as the one it refers to.
export function valueInWords(variable) {
  const value = variable.value ?? '';
  if (variable.refers_to) return `refers to ${variable.refers_to}: ${value}`;
  if (variable.points_to) return `points to ${variable.points_to} (${value})`;
  if (variable.c_string !== undefined) return `${value}, the text "${variable.c_string}"`;
  if (variable.text) return `"${value}"`;
  return value;
}

// What step `step` changed, as "name is value", innermost call first.
export function changes(step) {
  const all = [...step.frames.flatMap((frame) => frame.variables), ...(step.globals || [])];
  return all.filter((variable) => variable.changed)
      .map((variable) => `${variable.name} is ${valueInWords(variable)}`);
}

const CONTROLS = [
  ['back', 'Back', 'One step back (Left arrow)'],
  ['forward', 'Forward', 'One step on (Right arrow)'],
  ['output', 'Next output', 'On to the next step that writes'],
  ['read', 'Next read', 'On to the next step that reads an answer'],
  ['into', 'Into the call', 'Into the function this line calls'],
  ['out', 'Out of the call', 'On until this function returns'],
];

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// One variable as a list item; its members and elements as a list inside it.
function variableItem(variable, name = variable.name) {
  const item = element('li', variable.changed ? 'variable changed' : 'variable');
  if (name !== undefined) item.append(element('span', 'name', name), ' ');
  if (variable.type) item.append(element('span', 'type', variable.type), ' ');
  item.append(element('span', 'value', valueInWords(variable)));
  if (variable.static) item.append(' ', element('span', 'note', '(static)'));
  if (variable.changed) item.append(' ', element('span', 'mark', 'changed'));
  const parts = variable.members || variable.elements;
  if (parts && parts.length) {
    const list = element('ul', variable.members ? 'members' : 'elements');
    parts.forEach((part, position) => {
      list.append(variableItem(part, variable.members ? part.name : `[${position}]`));
    });
    if (variable.more) list.append(element('li', 'none', `and ${variable.more} more`));
    item.append(list);
  }
  return item;
}

// A call, or the program-wide variables, as a box with its variables.
function frameBox(title, variables) {
  const box = element('section', 'frame');
  box.append(element('h5', '', title));
  const list = element('ul', 'variables');
  for (const variable of variables) list.append(variableItem(variable));
  if (!variables.length) list.append(element('li', 'none', 'no variables yet'));
  box.append(list);
  return box;
}

export class WatchView {
  // root: the element the view fills.
  constructor(root) {
    this.root = root;
    this.sources = new Map();
    this.prepared = null;
    this.index = 0;
    this.build();
  }

  build() {
    const root = this.root;
    root.replaceChildren();
    root.classList.add('watch');
    this.what = element('p', 'watch-what');
    this.title = element('p', 'watch-title');
    this.note = element('p', 'watch-note');
    const controls = element('div', 'watch-controls');
    controls.setAttribute('role', 'group');
    controls.setAttribute('aria-label', 'Steps');
    this.buttons = {};
    for (const [control, label, title] of CONTROLS) {
      const button = element('button', '', label);
      button.type = 'button';
      button.title = title;
      button.addEventListener('click', () => this.go(control));
      this.buttons[control] = button;
      controls.append(button);
    }
    this.slider = element('input', 'watch-slider');
    this.slider.type = 'range';
    this.slider.min = '1';
    this.slider.setAttribute('aria-label', 'Step');
    this.slider.addEventListener('input', () => this.show(Number(this.slider.value) - 1));
    // The slider takes the arrows itself; everywhere else in the view they step.
    root.addEventListener('keydown', (event) => {
      if (!this.prepared || event.target === this.slider ||
          event.altKey || event.ctrlKey || event.metaKey) return;
      const keys = {ArrowRight: 'forward', ArrowLeft: 'back'};
      if (keys[event.key]) {
        event.preventDefault();
        this.go(keys[event.key]);
      } else if (event.key === 'Home' || event.key === 'End') {
        event.preventDefault();
        this.show(event.key === 'Home' ? 0 : this.prepared.steps.length - 1);
      }
    });
    this.position = element('p', 'watch-position');
    this.said = element('p', 'watch-said');
    this.said.setAttribute('aria-live', 'polite');
    this.fileName = element('p', 'watch-file');
    this.source = element('pre', 'watch-source');
    this.source.tabIndex = 0;
    this.source.setAttribute('role', 'region');
    this.frames = element('div', 'watch-frames');
    this.frames.setAttribute('role', 'group');
    this.frames.setAttribute('aria-label', 'The calls and their variables, innermost first');
    this.output = element('pre', 'watch-output');
    this.output.tabIndex = 0;
    this.output.setAttribute('role', 'region');
    this.output.setAttribute('aria-label', 'What the program has written so far');
    this.stopped = element('p', 'watch-stopped');
    const code = element('div', 'watch-code');
    code.append(this.fileName, this.source);
    const state = element('div', 'watch-state');
    state.append(element('h4', '', 'Calls and variables'), this.frames,
                 element('h4', '', 'Output so far'), this.output);
    const panes = element('div', 'watch-panes');
    panes.append(code, state);
    root.append(this.what, this.title, this.stopped, this.note, controls, this.slider, this.position,
        this.said, panes);
  }

  // run: what the trace is of, {change, stopped}: the learner's change or the
  // program as built, said in the words of the line above the run; whether the
  // learner stopped that run.
  open(trace, {change = false, stopped = false} = {}) {
    this.prepared = prepare(trace);
    this.sources.clear();
    for (const [file, text] of Object.entries(trace.sources || {})) {
      this.sources.set(file, text.replace(/\n$/, '').split('\n'));
    }
    this.what.textContent = change ? 'Watching: your change.' : 'Watching: the original program.';
    this.what.dataset.runs = change ? 'change' : 'original';
    const played = trace.transcript === 'your run' ? 'played on the answers you gave' :
      trace.transcript === 'no input' ? 'played on no input' : `played on ${trace.transcript}`;
    this.title.textContent = `${trace.program}, ${played}: ${trace.steps.length} steps.`;
    this.stopped.textContent = trace.stopped ? `Cut short: ${trace.stopped}.` : '';
    this.stopped.hidden = !trace.stopped;
    this.note.textContent = stopped ? 'You stopped this run. Recorded again, it goes on from ' +
      'where your answers end as if the input had ended there, as End input does.' : '';
    this.note.hidden = !stopped;
    this.slider.max = String(Math.max(1, trace.steps.length));
    this.shownFile = null;
    this.show(0);
  }

  go(control) {
    if (!this.prepared) return;
    const next = target(this.prepared, this.index, control);
    if (next >= 0) this.show(next);
  }

  showFile(file) {
    if (this.shownFile === file) return;
    this.shownFile = file;
    this.fileName.textContent = file;
    const lines = this.sources.get(file) || [];
    const width = String(lines.length).length;
    this.lineElements = lines.map((text, position) => {
      const line = element('span', 'line');
      line.dataset.line = String(position + 1);
      line.append(element('span', 'number', String(position + 1).padStart(width)), ` ${text}\n`);
      return line;
    });
    this.source.replaceChildren(...this.lineElements);
    this.source.setAttribute('aria-label', `Source code: ${file}`);
  }

  show(index) {
    const prepared = this.prepared;
    if (!prepared || prepared.steps.length === 0) return;
    index = Math.max(0, Math.min(index, prepared.steps.length - 1));
    const step = prepared.steps[index];
    this.index = index;
    this.showFile(step.file);
    const old = this.source.querySelector('[aria-current]');
    if (old) old.removeAttribute('aria-current');
    const current = this.lineElements[step.line - 1];
    if (current) {
      current.setAttribute('aria-current', 'step');
      current.scrollIntoView({block: 'nearest'});
    }
    this.slider.value = String(index + 1);
    this.position.textContent = `Step ${index + 1} of ${prepared.steps.length}: ` +
        `line ${step.line} of ${step.file}`;
    const boxes = step.frames.map((frame) => frameBox(`${frame.function}, line ${frame.line}`,
                                                      frame.variables));
    if (step.globals && step.globals.length) boxes.push(frameBox('program-wide', step.globals));
    this.frames.replaceChildren(...boxes);
    this.output.replaceChildren(outputUpTo(prepared, index));
    if (step.hint) this.output.append(element('span', 'hint', step.hint));
    if (reads(step)) this.output.append(element('span', 'read', `«${step.read}»`));
    if (index === prepared.steps.length - 1 && prepared.trace.end) {
      this.output.append(element('span', 'end', `\n[the run ended: ${prepared.trace.end}]`));
    }
    this.output.scrollTop = this.output.scrollHeight;
    for (const [control, button] of Object.entries(this.buttons)) {
      const focused = document.activeElement === button;
      button.disabled = target(prepared, index, control) < 0;
      // A button that leads nowhere now gives the focus to the slider, not the page.
      if (focused && button.disabled) this.slider.focus();
    }
    // What a screen reader hears: the line, and what changed at it.
    const news = changes(step);
    const text = (this.sources.get(step.file)?.[step.line - 1] || '').trim();
    this.said.textContent = [`Line ${step.line}: ${text}`,
      news.length ? `changed: ${news.join(', ')}` : '',
      reads(step) ? `reads the answer ${step.read}` : ''].filter(Boolean).join(' — ');
  }
}
