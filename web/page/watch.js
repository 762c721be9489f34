// watch: "Watch it run", one recorded run of a program shown step by step: the
// line that runs, the calls with their variables (what changed at this step
// marked), and what the program has written so far, with the answer it reads.
//
// A trace is recorded from a real run of the built program (testing/trace) and
// loaded only when the view is opened. Its form: {program, transcript, steps:
// [{file, line, frames: [{function, line, variables}], wrote, read}]}, frames
// innermost first; a variable is {name, type, value} with, where they apply,
// points_to, members and elements (variables themselves).
//
// Keys, wherever the focus is in the view: ArrowRight and ArrowLeft step,
// Home and End go to the first and the last step.

// What the view knows of every step before it shows any: the output written up
// to it, how deep the calls are, and which variables changed there.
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

// A frame stands for the same call at two steps when the calls below it are the
// same: the frames are compared from the outermost (main) in.
function sameCall(before, after, depthFromMain) {
  const a = before.frames, b = after.frames;
  if (a.length <= depthFromMain || b.length <= depthFromMain) return false;
  for (let level = 0; level <= depthFromMain; level += 1) {
    if (a[a.length - 1 - level].function !== b[b.length - 1 - level].function) return false;
  }
  return true;
}

function shown(variable) {
  return JSON.stringify([variable.value, variable.points_to, variable.members,
                         variable.elements]);
}

// The names of the variables of each frame of step `index` whose value is new
// there, innermost frame first: a call just entered has all its variables new.
export function changedAt(prepared, index) {
  const step = prepared.steps[index];
  const before = index > 0 ? prepared.steps[index - 1] : null;
  return step.frames.map((frame, position) => {
    const depthFromMain = step.frames.length - 1 - position;
    const changed = new Set();
    const previous = before && sameCall(before, step, depthFromMain) ?
        before.frames[before.frames.length - 1 - depthFromMain] : null;
    const old = new Map((previous ? previous.variables : []).map((v) => [v.name, shown(v)]));
    for (const variable of frame.variables) {
      if (old.get(variable.name) !== shown(variable)) changed.add(variable.name);
    }
    return changed;
  });
}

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
    case 'read': return find((at) => steps[at].read !== null && steps[at].read !== undefined);
    // Into a call made from here: the next deeper step, before this call returns.
    case 'into': return find((at) => depth(at) > depth(index), (at) => depth(at) < depth(index));
    case 'out': return find((at) => depth(at) < depth(index));
    default: return -1;
  }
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

// One variable as a learner reads it, as a list item; its members and
// elements as a list inside it.
function variableItem(variable, changed) {
  const item = element('li', changed ? 'variable changed' : 'variable');
  item.append(element('span', 'name', variable.name), ' ');
  if (variable.type) item.append(element('span', 'type', variable.type), ' ');
  let value = variable.value ?? '';
  if (variable.points_to) value = `points to ${variable.points_to} (${variable.value})`;
  item.append(element('span', 'value', value));
  if (changed) item.append(' ', element('span', 'mark', 'changed'));
  const parts = variable.members || variable.elements;
  if (parts && parts.length) {
    const list = element('ul', variable.members ? 'members' : 'elements');
    parts.forEach((part, position) => {
      list.append(variableItem(variable.members ? part : {...part, name: part.name ?? `[${position}]`},
                               false));
    });
    item.append(list);
  }
  return item;
}

export class WatchView {
  // root: the element the view fills; sourceOf(file) gives the text of a file
  // the trace names (a path from the collection's top).
  constructor(root, sourceOf) {
    this.root = root;
    this.sourceOf = sourceOf;
    this.sources = new Map();
    this.prepared = null;
    this.index = 0;
    this.build();
  }

  build() {
    const root = this.root;
    root.replaceChildren();
    root.classList.add('watch');
    this.title = element('p', 'watch-title');
    this.position = element('p', 'watch-position');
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
    // The slider takes the arrows itself; everywhere else they step.
    root.addEventListener('keydown', (event) => {
      if (event.target === this.slider || event.altKey || event.ctrlKey || event.metaKey) return;
      const keys = {ArrowRight: 'forward', ArrowLeft: 'back'};
      if (keys[event.key]) {
        event.preventDefault();
        this.go(keys[event.key]);
      } else if (event.key === 'Home' || event.key === 'End') {
        event.preventDefault();
        this.show(event.key === 'Home' ? 0 : this.prepared.steps.length - 1);
      }
    });
    this.fileName = element('p', 'watch-file');
    this.source = element('pre', 'watch-source');
    this.source.tabIndex = 0;
    this.frames = element('div', 'watch-frames');
    this.frames.setAttribute('aria-label', 'The calls and their variables, innermost first');
    this.frames.setAttribute('role', 'group');
    this.output = element('pre', 'watch-output');
    this.output.tabIndex = 0;
    this.output.setAttribute('aria-label', 'What the program has written so far');
    this.said = element('p', 'watch-said');
    this.said.setAttribute('aria-live', 'polite');
    this.stopped = element('p', 'watch-stopped');
    const code = element('div', 'watch-code');
    code.append(this.fileName, this.source);
    const state = element('div', 'watch-state');
    state.append(element('h4', '', 'Calls and variables'), this.frames,
                 element('h4', '', 'Output so far'), this.output);
    const panes = element('div', 'watch-panes');
    panes.append(code, state);
    root.append(this.title, controls, this.slider, this.position, this.said, panes, this.stopped);
  }

  async open(trace) {
    this.prepared = prepare(trace);
    this.sources.clear();
    const files = [...new Set(trace.steps.map((step) => step.file))];
    await Promise.all(files.map(async (file) => {
      this.sources.set(file, (await this.sourceOf(file)).replace(/\n$/, '').split('\n'));
    }));
    this.title.textContent = `${trace.program}, played on ${trace.transcript}: ` +
        `${trace.steps.length} steps.`;
    this.stopped.textContent = trace.stopped || '';
    this.stopped.hidden = !trace.stopped;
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
    this.lineElements = lines.map((text, position) => {
      const line = element('span', 'line');
      line.dataset.line = String(position + 1);
      line.append(element('span', 'number', String(position + 1).padStart(3)), ` ${text}\n`);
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
    const old = this.source.querySelector('[aria-current]');
    if (old) old.removeAttribute('aria-current');
    this.index = index;
    this.showFile(step.file);
    const current = this.lineElements[step.line - 1];
    if (current) {
      current.setAttribute('aria-current', 'step');
      current.scrollIntoView({block: 'nearest'});
    }
    this.slider.value = String(index + 1);
    this.position.textContent = `Step ${index + 1} of ${prepared.steps.length}: ` +
        `line ${step.line} of ${step.file}`;
    const changed = changedAt(prepared, index);
    this.frames.replaceChildren(...step.frames.map((frame, position) => {
      const box = element('section', 'frame');
      box.append(element('h5', '', `${frame.function}, line ${frame.line}`));
      const list = element('ul', 'variables');
      for (const variable of frame.variables) {
        list.append(variableItem(variable, changed[position].has(variable.name)));
      }
      if (!frame.variables.length) list.append(element('li', 'none', 'no variables'));
      box.append(list);
      return box;
    }));
    this.output.replaceChildren(outputUpTo(prepared, index));
    if (step.read !== null && step.read !== undefined) {
      this.output.append(element('span', 'read', `«${step.read}»`));
    }
    this.output.scrollTop = this.output.scrollHeight;
    for (const [control, button] of Object.entries(this.buttons)) {
      button.disabled = target(prepared, index, control) < 0;
    }
    // What a screen reader hears: the line, and what changed at it.
    const news = [];
    step.frames[0]?.variables.forEach((variable) => {
      if (changed[0].has(variable.name)) news.push(`${variable.name} is ${variable.value}`);
    });
    const text = (this.lineElements[step.line - 1]?.textContent || '').slice(4).trim();
    this.said.textContent = `Line ${step.line}: ${text}.` +
        (news.length ? ` Changed: ${news.join(', ')}.` : '') +
        (step.read !== null && step.read !== undefined ? ` Reads the answer ${step.read}.` : '');
  }
}
