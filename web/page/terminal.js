// terminal: one program's run on the page, in a Web Worker (runner.js), shown as a
// terminal. What the program writes and what the learner types are added as text
// nodes only, so nothing of either is ever read as markup.
//
// The screen keeps the whole dialogue, and costs the same at every write however
// long it grows: what arrives is gathered and shown once a frame, in blocks of a
// few hundred lines; a block that is full is laid out once and, once scrolled
// out of sight, skipped by the browser (content-visibility).
import {WindowArea} from './windows.js';

// What the programs need of the browser: to pause a program while it waits for
// an answer (JavaScript Promise Integration). Where it is missing, the page says
// so (CANNOT_RUN) and runs no program.
export const canRunPrograms = typeof WebAssembly === 'object' &&
    typeof WebAssembly.Suspending === 'function' && typeof WebAssembly.promising === 'function';
export const CANNOT_RUN = 'This browser cannot run the programs: they need WebAssembly\'s ' +
    'JavaScript Promise Integration, which Chrome and Edge have from version 137, Firefox from 153 ' +
    'and Safari from 27.';

const BLOCK_LINES = 200;        // lines in one block of the screen
const BLOCK_CHARACTERS = 16384; // or characters, for output with few line breaks

// The line after a run's ending. `words` says what each ending means, as the
// launcher says it (endings.tsv, in the catalogue): by a signal's name,
// `aborts` for a program whose abort is its lesson, `other` for another signal.
export function endingInWords(end, byDesign, words, statuses = {}) {
  if (end === null) return 'You stopped the program.';
  if (end === 'exit 0') return 'The program ended normally, with exit status 0.';
  const signal = /^signal (\w+)$/.exec(end);
  if (signal) {
    const told = byDesign && signal[1] === 'SIGABRT' ? words.aborts : words[signal[1]] ?? words.other;
    return `The program ${told}.`;
  }
  const status = /^exit (\d+)$/.exec(end);
  if (status && statuses[status[1]]) return `The program ${statuses[status[1]]} (exit status ${status[1]}).`;
  if (status) return `The program ended with exit status ${status[1]}.`;
  return `The program ended: ${end}.`;
}

// Where the browser differs in how a run ended (the runner's `why`), as the
// README's "Where the browser differs" says it, under these titles.
const DIFFERENCES = {stack: 'Recursion', unreachable: 'Code that must never run',
  uncaught: 'An exception that nothing catches', memory: 'Memory'};

// A line of the README, as text nodes: its `code` as code, its **bold** as bold.
function readmeLine(markdown) {
  const line = document.createElement('span');
  line.className = 'difference';
  markdown.split('`').forEach((part, index) => {
    if (index % 2 === 1) {
      line.append(Object.assign(document.createElement('code'), {textContent: part}));
      return;
    }
    part.split('**').forEach((words, inner) => {
      line.append(inner % 2 === 1 ? Object.assign(document.createElement('strong'), {textContent: words}) : words);
    });
  });
  return line;
}

export class Terminal {
  // elements: {terminal, screen, ending, windows}; folder: the shared files (name -> bytes).
  constructor(elements, folder) {
    this.elements = elements;
    this.folder = folder;
    this.windows = new WindowArea(elements.windows, () => {});
    this.worker = null;
    this.runs = 0;  // how many runs this page has started
    this.onChange = () => {};
    this.pending = [];  // [kind, text] written since the last frame
    this.frame = null;
    // What the endings mean and where the browser differs (from the catalogue).
    this.endings = {};
    this.differences = {};
  }

  get state() {
    return this.elements.terminal.dataset.state;
  }

  setState(state) {
    this.flush();
    this.elements.terminal.dataset.state = state;
    this.onChange(state);
  }

  // Starts `program` afresh. options: clock, the second the address fixes the
  // calendar at (or null); readsClock, whether the program seeds its draws from
  // the calendar, which then stands still at the second the run starts, so that
  // its copied session replays it; wasm, the program as the learner changed it
  // (or null for the program as built); abortsByDesign, whether an abort is the
  // program's way to end; statuses, what the exit statuses the program gives a
  // meaning of its own mean (its statuses.tsv, as the launcher tells them).
  start(program, {clock = null, readsClock = false, wasm = null, abortsByDesign = false,
    statuses = {}} = {}) {
    this.stop(false);
    this.runs += 1;
    this.program = program;
    if (!canRunPrograms) {
      this.refuse();
      return;
    }
    this.clock = clock;
    this.runClock = clock ?? (readsClock ? Math.floor(Date.now() / 1000) : null);
    this.abortsByDesign = abortsByDesign;
    this.statuses = statuses;
    this.pieces = [];  // the dialogue: {output}, {hint} and {answer}, in order
    this.end = undefined;
    this.decoders = {1: new TextDecoder(), 2: new TextDecoder()};
    this.pending = [];
    this.elements.screen.replaceChildren();
    this.block = null;
    this.elements.ending.replaceChildren();
    this.setState('running');
    this.worker = new Worker('runner.js');
    const worker = this.worker;
    this.windows.reset((message) => worker.postMessage(message));
    this.worker.onmessage = ({data}) => this.receive(data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.show(2, `The program could not be started (${event.message || 'no reason given'}).\n`);
      this.finish(null);
    };
    const start = {type: 'start', program, clock: this.runClock, files: this.folder.snapshot()};
    if (wasm) start.wasm = wasm.slice(0);  // a copy: Run again needs it once more
    this.worker.postMessage(start, wasm ? [start.wasm] : []);
  }

  // No run: the screen empty, the reason where the ending would be, no answer taken.
  refuse() {
    this.stop(false);
    this.windows.reset(() => {});
    this.pieces = [];
    this.end = undefined;
    this.clock = null;
    this.runClock = null;
    this.pending = [];
    this.elements.screen.replaceChildren();
    this.block = null;
    this.elements.ending.textContent = CANNOT_RUN;
    this.setState('refused');
  }

  receive(message) {
    switch (message.type) {
      case 'refused':
        this.refuse();
        break;
      case 'output':
        this.show(message.stream, this.decoders[message.stream].decode(message.bytes, {stream: true}));
        break;
      case 'waiting':
        if (message.files) this.folder.replace(message.files);
        this.setState('waiting');
        break;
      case 'running':
        this.setState('running');
        break;
      case 'ended':
        this.folder.replace(message.files);
        this.finish(message.end, message.why);
        break;
      case 'window':
        this.windows.handle(message);
        break;
      case 'dialog':
        this.windows.messageBox(message);
        break;
    }
  }

  show(stream, text) {
    if (text === '') return;
    const kind = stream === 1 ? 'output' : 'hint';
    const last = this.pieces.at(-1);
    // Writes in a row make one piece, so a long session stays a short list.
    if (last && last[kind] !== undefined) last[kind] += text;
    else this.pieces.push({[kind]: text});
    this.append(text, stream === 2 ? 'stderr' : 'stdout');
  }

  // Text for the screen, shown at the next frame.
  append(text, kind) {
    this.pending.push([kind, text]);
    if (this.frame === null) {
      // A frame, or a tenth of a second in a page the browser does not draw.
      const draw = () => this.flush();
      this.frame = {animation: requestAnimationFrame(draw), timer: setTimeout(draw, 100)};
    }
  }

  // Everything written since the last frame onto the screen, at once.
  flush() {
    if (this.frame !== null) {
      cancelAnimationFrame(this.frame.animation);
      clearTimeout(this.frame.timer);
      this.frame = null;
    }
    if (this.pending.length === 0) return;
    const terminal = this.elements.terminal;
    const following = terminal.scrollHeight - terminal.scrollTop - terminal.clientHeight < 40;
    for (const [kind, text] of this.pending) {
      let rest = text;
      while (rest !== '') rest = this.addToBlock(kind, rest);
    }
    this.pending = [];
    // The end stays in sight, unless the learner has scrolled back to read.
    if (following) terminal.scrollTop = terminal.scrollHeight;
  }

  // Adds as much of `text` to the last block as it holds, breaking after a line
  // break where there is one, so that no line is split between two blocks
  // unless it is longer than a block; gives the rest.
  addToBlock(kind, text) {
    if (this.block === null || this.block.full) {
      if (this.block) this.block.element.classList.add('full');
      const element = document.createElement('span');
      element.className = 'block';
      this.elements.screen.append(element);
      this.block = {element, lines: 0, characters: 0, full: false, last: null, kind: null};
    }
    const block = this.block;
    const room = BLOCK_CHARACTERS - block.characters;
    let end = text.length;
    let lines = 0;
    for (let at = text.indexOf('\n'); at !== -1 && at < room; at = text.indexOf('\n', at + 1)) {
      lines += 1;
      if (block.lines + lines === BLOCK_LINES) {
        end = at + 1;
        block.full = true;
        break;
      }
    }
    if (!block.full && text.length >= room) {
      const lastBreak = text.lastIndexOf('\n', room - 1);
      end = lastBreak === -1 ? room : lastBreak + 1;
      block.full = true;
    }
    const taken = end === text.length ? text : text.slice(0, end);
    block.lines += end === text.length && !block.full ? lines : (taken.match(/\n/g) || []).length;
    block.characters += taken.length;
    // Runs of the same kind share one text node, so a long session stays light.
    if (block.kind === kind) {
      block.last.appendData(taken);
    } else {
      const span = document.createElement('span');
      span.dataset.kind = kind;
      if (kind !== 'stdout') span.className = kind;
      block.last = document.createTextNode(taken);
      span.append(block.last);
      block.element.append(span);
      block.kind = kind;
    }
    return text.slice(taken.length);
  }

  // A typed line, sent as the learner pressed Enter.
  type(line) {
    if (!this.worker || this.state === 'ended') return false;
    this.pieces.push({answer: line});
    this.append(`${line}\n`, 'typed');
    this.worker.postMessage({type: 'input', text: `${line}\n`});
    this.resumed();
    return true;
  }

  endInput() {
    if (!this.worker || this.state === 'ended') return;
    this.worker.postMessage({type: 'end-input'});
    this.resumed();
  }

  // A program that waited goes on as soon as its input is sent: the page says
  // so at once, so that the waiting it reported before is never taken for a
  // wait after this answer, before the worker has even had the answer.
  resumed() {
    if (this.state === 'waiting') this.setState('running');
  }

  // Ends the program at once, wherever it is.
  stop(report = true) {
    if (!this.worker) return;
    this.worker.terminate();
    this.worker = null;
    if (report && this.state !== 'ended') this.finish(null);
  }

  // `why`: where the browser differs in this ending, when it does (see runner.js).
  finish(end, why = null) {
    this.end = end;
    for (const stream of [1, 2]) this.show(stream, this.decoders[stream].decode());
    if (this.worker) {
      this.worker.terminate();
      this.worker = null;
    }
    this.windows.reset(() => {});
    const mark = document.createElement('code');
    mark.textContent = end === null ? '[stopped]' : `[${end}]`;
    this.elements.ending.replaceChildren(mark, ` ${endingInWords(end, this.abortsByDesign, this.endings, this.statuses)}`);
    const difference = this.differences[DIFFERENCES[why]];
    if (difference) this.elements.ending.append(readmeLine(difference));
    this.setState('ended');
  }

  // The run as a transcript: the output, each answer in «», and the ending;
  // the calendar's second first when the address fixed it.
  session() {
    if (!this.pieces) return '';
    let text = this.clock === null || this.clock === undefined ? '' : `% clock ${this.clock}\n`;
    for (const piece of this.pieces) {
      if (piece.answer !== undefined) text += `«${piece.answer}»\n`;
      else if (piece.output !== undefined) text += piece.output;
    }
    if (this.end) text += `[${this.end}]\n`;
    return text;
  }

  // The whole dialogue as the screen shows it, for Copy session: the session,
  // and the hints on standard error where they came, the second the calendar
  // stood at for a program that reads it, and the ending of a stopped run.
  copied() {
    if (!this.pieces) return '';
    let text = this.runClock === null ? '' : `% clock ${this.runClock}\n`;
    for (const piece of this.pieces) {
      if (piece.answer !== undefined) text += `«${piece.answer}»\n`;
      else text += piece.output ?? piece.hint;
    }
    if (this.end !== undefined) text += this.end === null ? '[stopped]\n' : `[${this.end}]\n`;
    return text;
  }
}
