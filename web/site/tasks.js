// tasks: a program's tasks under its editor. Each task asks for an outcome, with
// a hint and Show me where, which marks the place in the source; Check my change
// compiles the editor's text when it differs from the program as built, plays
// every task's checks (checks.js), apart from the terminal, and marks each task
// done or shows what differs first. A task once done stays done in the browser
// (localStorage, collection.task.PROGRAM.ID), and the list of programs says how
// many of a program's tasks are done.
import {checkTasks} from './checks.js';
import {CANNOT_RUN, canRunPrograms} from './terminal.js';

const doneKey = (program, id) => `collection.task.${program}.${id}`;
const doneHere = new Set();  // the tasks done in this visit, for a browser that keeps nothing

function isDone(program, id) {
  if (doneHere.has(doneKey(program, id))) return true;
  try {
    return localStorage.getItem(doneKey(program, id)) === 'done';
  } catch (error) {
    return false;
  }
}

function keepDone(program, id) {
  doneHere.add(doneKey(program, id));
  try {
    localStorage.setItem(doneKey(program, id), 'done');
  } catch (error) {
    // A browser that keeps nothing: the task is done for this visit.
  }
}

// Beside each program of the list that has tasks done: how many.
export function showDoneCounts(list, programs) {
  for (const program of programs) {
    const link = list.querySelector(`a[data-program="${CSS.escape(program.name)}"]`);
    const tasks = program.tasks || [];
    const done = tasks.filter((task) => isDone(program.name, task.id)).length;
    let count = link?.querySelector('.tasks-done');
    if (!link || done === 0) {
      count?.remove();
      continue;
    }
    if (!count) {
      count = document.createElement('span');
      count.className = 'tasks-done';
      link.append(count);
    }
    count.textContent = `${done} of ${tasks.length} ${tasks.length === 1 ? 'task' : 'tasks'} done`;
  }
}

export class TasksPanel {
  // elements: {panel, list, check, status, link}, link: the way to the panel
  // from the parts' switch of a narrow screen; page: {edits(), compile(program),
  // showPlace(file, text), checked()}: the program's own files as the editor has
  // them ([{name, text, original}]), the compile of the editor's text (the
  // compiler's result), the place of a task's text marked in the editor (false
  // when the text is no longer there), and a call once a check has marked tasks done;
  // store: the page's state (state.js), whose program on show the panel shows.
  constructor(elements, page, store) {
    this.elements = elements;
    this.page = page;
    this.store = store;
    store.subscribe((state, before) => {
      if (state.shown !== before.shown) this.show(state.program);
    });
    this.compiled = {key: null, wasm: null};  // the last change compiled for the checks
    this.checking = null;
    elements.check.addEventListener('click', () => this.check());
  }

  get program() {
    return this.store.get().program;
  }

  // Shows the tasks of `program` (its catalogue entry), none checked yet.
  show(program) {
    const tasks = program?.tasks || [];
    this.elements.panel.hidden = tasks.length === 0;
    this.elements.link.hidden = tasks.length === 0;
    this.elements.status.textContent = '';
    this.elements.list.replaceChildren(...tasks.map((task, index) => this.item(task, index)));
  }

  item(task, index) {
    const item = document.createElement('li');
    item.dataset.task = task.id;
    const head = document.createElement('p');
    head.className = 'task-title';
    const title = document.createElement('strong');
    title.textContent = task.title;
    const mark = document.createElement('span');
    mark.className = 'task-mark';
    head.append(title, ' ', mark);
    const hint = document.createElement('p');
    hint.className = 'task-hint';
    hint.textContent = `Hint: ${task.hint}`;
    const show = document.createElement('button');
    show.type = 'button';
    show.className = 'show-place';
    show.textContent = 'Show me where';
    show.setAttribute('aria-label', `Show me where, for task ${index + 1}: ${task.find}, in ${task.file}`);
    show.addEventListener('click', () => {
      if (!this.page.showPlace(task.file, task.find)) {
        this.elements.status.textContent = `Task ${index + 1}: ${task.file} no longer holds ` +
            `${task.find}, which your change has changed; Back to the original shows it again.`;
      }
    });
    const result = document.createElement('div');
    result.className = 'task-result';
    result.hidden = true;
    item.append(head, hint, show, result);
    this.mark(item, task, null);
    return item;
  }

  // Marks a task done, or not yet, and shows the difference of its last check
  // (result: {passed, difference}, or null before the first check).
  mark(item, task, result) {
    const done = isDone(this.program.name, task.id);
    item.dataset.state = done ? 'done' : result ? 'not-done' : 'unchecked';
    item.querySelector('.task-mark').textContent = done ? '✓ Done' : result ? 'Not done yet' : '';
    const shown = item.querySelector('.task-result');
    shown.hidden = !result || result.passed;
    shown.replaceChildren();
    if (shown.hidden) return;
    const words = document.createElement('p');
    words.textContent = done ? 'Done before, but your program as it is now does not pass it. ' +
        'What differs first:' : 'What differs first:';
    const difference = document.createElement('pre');
    difference.tabIndex = 0;
    difference.setAttribute('aria-label', `What differs first, for the task ${task.title}`);
    difference.textContent = result.difference;
    shown.append(words, difference);
  }

  // The tasks of the program on show: [{id, title, done}].
  tasks() {
    return (this.program?.tasks || []).map((task) =>
      ({id: task.id, title: task.title, done: isDone(this.program.name, task.id)}));
  }

  // Checks the editor's text against every task: [{id, passed, difference}].
  check() {
    this.checking ??= this.checkNow().finally(() => {
      this.checking = null;
    });
    return this.checking;
  }

  async checkNow() {
    const program = this.program;
    const tasks = program?.tasks || [];
    if (tasks.length === 0) return [];
    if (!canRunPrograms) {
      this.elements.status.textContent = CANNOT_RUN;
      return tasks.map((task) => ({id: task.id, passed: false, difference: CANNOT_RUN}));
    }
    const say = (words) => {
      if (this.program === program) this.elements.status.textContent = words;
    };
    const edits = this.page.edits();
    const changed = edits.some((file) => file.text !== file.original);
    say(changed ? 'Compiling your change, then checking it ...' : 'Checking the program as it stands ...');
    const toCheck = await this.programToCheck(program, edits, changed);
    if (!toCheck.ok) {
      say('Your change did not compile, so nothing was checked: what the compiler said stands ' +
          'above the source.');
      return tasks.map((task) => ({id: task.id, passed: false,
        difference: 'Your change did not compile.'}));
    }
    say('Checking ...');
    const results = await checkTasks(program.name, tasks, toCheck.wasm);
    for (const result of results) {
      if (result.passed) keepDone(program.name, result.id);
    }
    this.page.checked();
    if (this.program === program) {
      for (const [index, task] of tasks.entries()) {
        this.mark(this.elements.list.children[index], task, results[index]);
      }
      const passed = results.filter((result) => result.passed).length;
      say(`Checked ${changed ? 'your change' : 'the program as it stands'}: it passes ` +
          `${passed} of the ${tasks.length} tasks` +
          (passed === tasks.length ? '.' : '; under each task not passed, what differs first.'));
    }
    return results;
  }

  // The program to check: as built when the editor holds it unchanged, else the
  // change compiled, once for each text.
  async programToCheck(program, edits, changed) {
    if (!changed) return {ok: true, wasm: null};
    const key = JSON.stringify([program.name, edits.map((file) => file.text)]);
    if (this.compiled.key === key) return {ok: true, wasm: this.compiled.wasm};
    const result = await this.page.compile(program);
    if (result.ok) this.compiled = {key, wasm: result.wasm};
    return result;
  }
}
