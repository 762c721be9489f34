// terminal: one program's run on the page, in a Web Worker (runner.js), shown as a
// terminal. What the program writes and what the learner types are added as text
// nodes only, so nothing of either is ever read as markup.
//
// The screen costs the same at every write however long the run grows: what
// arrives is gathered and drawn once a frame, as much of it as the frames
// allow (FRAME_CHARACTERS), in blocks of a few hundred lines; a block that is
// full is laid out once and, once scrolled out of sight, skipped by the
// browser (content-visibility). The page tells the worker what it has drawn, and a program that writes faster
// than that waits for it (runner.js, "Output"), as on a terminal. A run keeps
// its first and its latest KEPT / 2 characters, on the screen and for Copy
// session; the middle of a longer one is left out, and a line says how much.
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
const GROUP_BLOCKS = 32;        // blocks in one group
// Drawn in one frame at most: as much as the frames allow, between these.
const FRAME_CHARACTERS = {least: 16384, first: 32768, most: 131072};
const FRAME_GAP = 25;           // ms between two frames that draw, beyond which a frame draws less
const AHEAD = 262144;           // bytes of output on their way to the screen before the program waits
const KEPT = 16777216;          // characters of a run kept
const PIECE_CHARACTERS = 65536; // in one piece of the dialogue, for what is left out past KEPT

// The line that stands for the middle of a long run.
function leftOutLine({characters, lines}) {
  const size = characters >= 1048576 ? `${(characters / 1048576).toFixed(1)} MB` :
    `${Math.ceil(characters / 1024)} KB`;
  return `[${lines.toLocaleString('en')} lines (${size}) left out here: ` +
    `a run keeps its first ${KEPT / 2097152} MB and its last ${KEPT / 2097152} MB]\n`;
}

// A run's dialogue, for session() and copied(): pieces {kind: 'output', 'hint'
// or 'answer', text}, in order. Past KEPT characters it keeps the first half
// and the latest, and counts what it leaves out between them.
class Dialogue {
  constructor() {
    this.first = [];
    this.firstSize = 0;
    this.latest = [];   // the pieces after the first half: those from `from` on are kept
    this.from = 0;
    this.latestSize = 0;
    this.leftOut = {characters: 0, lines: 0};
  }

  add(kind, text) {
    const inFirst = this.firstSize < KEPT / 2;
    const list = inFirst ? this.first : this.latest;
    const last = list.length > (inFirst ? 0 : this.from) ? list.at(-1) : null;
    // Writes in a row make one piece, so a long session stays a short list.
    if (last && last.kind === kind && kind !== 'answer' && last.text.length < PIECE_CHARACTERS) {
      last.text += text;
    } else {
      list.push({kind, text});
    }
    const size = kind === 'answer' ? text.length + 1 : text.length;
    if (inFirst) {
      this.firstSize += size;
      return;
    }
    this.latestSize += size;
    while (this.latestSize > KEPT / 2 && this.from < this.latest.length - 1) {
      const dropped = this.latest[this.from];
      this.latest[this.from++] = null;
      const lines = dropped.kind === 'answer' ? 1 : dropped.text.split('\n').length - 1;
      const droppedSize = dropped.kind === 'answer' ? dropped.text.length + 1 : dropped.text.length;
      this.latestSize -= droppedSize;
      this.leftOut.characters += droppedSize;
      this.leftOut.lines += lines;
    }
    if (this.from > 1024 && 2 * this.from > this.latest.length) {
      this.latest.splice(0, this.from);
      this.from = 0;
    }
  }

  // The pieces kept, with {kind: 'left out', text} where the middle was left out.
  * pieces() {
    yield* this.first;
    if (this.leftOut.characters > 0) yield {kind: 'left out', text: leftOutLine(this.leftOut)};
    for (let at = this.from; at < this.latest.length; at++) yield this.latest[at];
  }
}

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
    // The run's state, 'running', 'waiting', 'ended' or 'refused' (none before
    // the first), shown as the terminal's data-state.
    this.state = undefined;
    this.onChange = () => {};
    this.pending = [];  // [kind, text, messages] not drawn yet: messages, the worker's that it ends
    this.frame = null;
    // How much a frame draws: more while frames come on time, less once they are late.
    this.drawing = {most: FRAME_CHARACTERS.first, last: -Infinity};
    // What the endings mean and where the browser differs (from the catalogue).
    this.endings = {};
    this.differences = {};
  }

  setState(state) {
    this.flush();
    this.state = state;
    this.elements.terminal.dataset.state = state;
    this.onChange(state);
  }

  // Starts `program` afresh. options: clock, the second the address fixes the
  // calendar at (or null); fixClock, whether the calendar of a program that reads
  // it (the runner tells, from the program itself) stands still at the second the
  // run starts, so that its copied session replays its draws; wasm, the program as the learner changed it
  // (or null for the program as built); abortsByDesign, whether an abort is the
  // program's way to end; statuses, what the exit statuses the program gives a
  // meaning of its own mean (its statuses.tsv, as the launcher tells them).
  start(program, {clock = null, fixClock = false, wasm = null, abortsByDesign = false,
    statuses = {}} = {}) {
    this.stop(false);
    this.runs += 1;
    this.program = program;
    if (!canRunPrograms) {
      this.refuse();
      return;
    }
    this.clock = clock;
    this.runClock = clock;  // or the second the runner fixes the calendar at
    this.abortsByDesign = abortsByDesign;
    this.statuses = statuses;
    this.dialogue = new Dialogue();
    this.end = undefined;
    // What Watch it run needs to record this run again: the answers as they were
    // sent, and the shared folder as it was when the run began.
    this.input = '';
    this.inputEnded = false;
    this.folderAtStart = this.folder.copy();
    this.decoders = {1: new TextDecoder(), 2: new TextDecoder()};
    this.emptyScreen();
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
    const start = {type: 'start', program, clock, fixClock, files: this.folder.snapshot(),
      ahead: AHEAD};
    if (wasm) start.wasm = wasm.slice(0);  // a copy: Run again needs it once more
    this.worker.postMessage(start, wasm ? [start.wasm] : []);
  }

  // No run: the screen empty, the reason where the ending would be, no answer taken.
  refuse() {
    this.stop(false);
    this.windows.reset(() => {});
    this.dialogue = new Dialogue();
    this.end = undefined;
    this.clock = null;
    this.runClock = null;
    this.emptyScreen();
    this.elements.ending.textContent = CANNOT_RUN;
    this.setState('refused');
  }

  emptyScreen() {
    this.pending = [];
    this.elements.screen.replaceChildren();
    this.block = null;
    this.group = null;
    // What the screen keeps: its first groups' size, the later groups, and what it left out.
    this.kept = {firstSize: 0, latest: [], latestSize: 0, leftOut: {characters: 0, lines: 0}, line: null};
  }

  receive(message) {
    switch (message.type) {
      case 'refused':
        this.refuse();
        break;
      case 'clock':
        this.runClock = message.second;
        break;
      case 'output':
        this.show(message.stream, this.decoders[message.stream].decode(message.bytes, {stream: true}), 1);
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

  // Text the program wrote, ending `messages` of the worker's.
  show(stream, text, messages = 0) {
    if (text !== '') this.dialogue.add(stream === 1 ? 'output' : 'hint', text);
    this.append(text, stream === 2 ? 'stderr' : 'stdout', messages);
  }

  // Text for the screen, drawn at the next frame.
  append(text, kind, messages = 0) {
    if (text === '' && messages === 0) return;
    this.pending.push([kind, text, messages]);
    if (this.frame === null) {
      // A frame, or a tenth of a second in a page the browser does not draw
      // (where the whole of it is drawn at once: no frame is waiting for it).
      this.frame = {animation: requestAnimationFrame((time) => this.flush(this.frameCharacters(time))),
        timer: setTimeout(() => this.flush(document.hidden ? Infinity : this.drawing.most), 100)};
    }
  }

  // What the frame at `time` draws: more than the last one while the frames
  // that draw come one after another, less once they come late.
  frameCharacters(time) {
    const drawing = this.drawing;
    const gap = time - drawing.last;
    if (gap < 4 * FRAME_GAP) {
      drawing.most = gap > FRAME_GAP ? Math.max(FRAME_CHARACTERS.least, drawing.most / 2) :
        Math.min(FRAME_CHARACTERS.most, drawing.most * 1.25);
    }
    drawing.last = time;
    return drawing.most;
  }

  // Draws what is pending, up to about `most` characters, and tells the
  // worker how many of its messages are now on the screen; the rest waits for
  // the next frame.
  flush(most = Infinity) {
    if (this.frame !== null) {
      cancelAnimationFrame(this.frame.animation);
      clearTimeout(this.frame.timer);
      this.frame = null;
    }
    if (this.pending.length === 0) return;
    const terminal = this.elements.terminal;
    const following = terminal.scrollHeight - terminal.scrollTop - terminal.clientHeight < 40;
    let drawn = 0;
    let messages = 0;
    let taken = 0;
    while (taken < this.pending.length && drawn < most) {
      const [kind, text, ended] = this.pending[taken++];
      let rest = text;
      while (rest !== '') rest = this.addToBlock(kind, rest);
      drawn += text.length;
      messages += ended;
    }
    const rest = this.pending.slice(taken);
    this.pending = [];
    if (messages > 0) this.worker?.postMessage({type: 'shown', messages});
    // The end stays in sight, unless the learner has scrolled back to read.
    if (following) terminal.scrollTop = terminal.scrollHeight;
    for (const [kind, text, ended] of rest) this.append(text, kind, ended);
  }

  // The block that text goes into: the last, or a new one once it is full. A
  // block that is full is skipped while out of sight, and so, once it has
  // GROUP_BLOCKS of them, is the group it stands in, in place of its blocks:
  // the groups, fewer, are what the browser watches then, and what gives way
  // past KEPT.
  openBlock() {
    if (this.block !== null && !this.block.full) return this.block;
    if (this.group === null || this.group.blocks === GROUP_BLOCKS) {
      if (this.group) {
        this.group.element.classList.add('full');
        for (const block of this.group.element.children) block.classList.remove('full');
      }
      const element = document.createElement('span');
      element.className = 'group';
      this.elements.screen.append(element);
      this.group = {element, blocks: 0, lines: 0, characters: 0, first: this.kept.firstSize < KEPT / 2};
      if (!this.group.first) this.kept.latest.push(this.group);
      this.leaveOutMiddle();
    } else {
      this.block.element.classList.add('full');
    }
    const element = document.createElement('span');
    element.className = 'block';
    this.group.element.append(element);
    this.group.blocks += 1;
    this.block = {element, lines: 0, characters: 0, full: false, last: null, kind: null};
    return this.block;
  }

  // Adds as much of `text` to the last block as it holds, breaking after a line
  // break where there is one, so that no line is split between two blocks
  // unless it is longer than a block; gives the rest.
  addToBlock(kind, text) {
    const block = this.openBlock();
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
    const takenLines = end === text.length && !block.full ? lines : (taken.match(/\n/g) || []).length;
    block.lines += takenLines;
    block.characters += taken.length;
    const group = this.group;
    group.lines += takenLines;
    group.characters += taken.length;
    if (group.first) this.kept.firstSize += taken.length;
    else this.kept.latestSize += taken.length;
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

  // Past KEPT characters on the screen, the oldest groups after the first half
  // give way, and a line says how much is left out.
  leaveOutMiddle() {
    const kept = this.kept;
    while (kept.latestSize > KEPT / 2 && kept.latest.length > 1) {
      const group = kept.latest.shift();
      if (kept.line === null) {
        kept.line = document.createElement('span');
        kept.line.className = 'left-out';
        group.element.before(kept.line);
      }
      group.element.remove();
      kept.latestSize -= group.characters;
      kept.leftOut.characters += group.characters;
      kept.leftOut.lines += group.lines;
    }
    if (kept.line) kept.line.textContent = leftOutLine(kept.leftOut);
  }

  // A typed line, sent as the learner pressed Enter.
  type(line) {
    if (!this.worker || this.state === 'ended') return false;
    this.dialogue.add('answer', line);
    if (!this.inputEnded) this.input += `${line}\n`;
    this.append(`${line}\n`, 'typed');
    this.worker.postMessage({type: 'input', text: `${line}\n`});
    this.resumed();
    return true;
  }

  endInput() {
    if (!this.worker || this.state === 'ended') return;
    this.inputEnded = true;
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
    if (!this.dialogue) return '';
    let text = this.clock === null || this.clock === undefined ? '' : `% clock ${this.clock}\n`;
    for (const {kind, text: piece} of this.dialogue.pieces()) {
      if (kind === 'answer') text += `«${piece}»\n`;
      else if (kind === 'output') text += piece;
      else if (kind === 'left out') text += `${text.endsWith('\n') ? '' : '\n'}${piece}`;
    }
    if (this.end) text += `[${this.end}]\n`;
    return text;
  }

  // The whole dialogue as the screen shows it, for Copy session: the session,
  // and the hints on standard error where they came, the second the calendar
  // stood at for a program that reads it, and the ending of a stopped run.
  copied() {
    if (!this.dialogue) return '';
    let text = this.runClock === null ? '' : `% clock ${this.runClock}\n`;
    for (const {kind, text: piece} of this.dialogue.pieces()) {
      if (kind === 'answer') text += `«${piece}»\n`;
      else if (kind === 'left out') text += `${text.endsWith('\n') ? '' : '\n'}${piece}`;
      else text += piece;
    }
    if (this.end !== undefined) text += this.end === null ? '[stopped]\n' : `[${this.end}]\n`;
    return text;
  }
}
