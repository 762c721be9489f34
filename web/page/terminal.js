// terminal: one program's run on the page, in a Web Worker (runner.js), shown as a
// terminal. What the program writes and what the learner types are added as text
// nodes only, so nothing of either is ever read as markup.
import {WindowArea} from './windows.js';

const ENDINGS = {
  'signal SIGABRT': 'The program ended abnormally: it aborted itself (the abort signal).',
  'exit 0': 'The program ended normally, with exit status 0.',
};

export function endingInWords(end) {
  if (end === null) return 'You stopped the program.';
  if (ENDINGS[end]) return ENDINGS[end];
  const status = /^exit (\d+)$/.exec(end);
  if (status) return `The program ended with exit status ${status[1]}.`;
  return `The program ended: ${end}.`;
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
  }

  get state() {
    return this.elements.terminal.dataset.state;
  }

  setState(state) {
    this.elements.terminal.dataset.state = state;
    this.onChange(state);
  }

  // Starts `program` afresh; `clock` fixes the calendar at that second (or null).
  start(program, clock) {
    this.stop(false);
    this.runs += 1;
    this.program = program;
    this.clock = clock;
    this.pieces = [];  // the dialogue: {output} and {answer}, in order
    this.end = undefined;
    this.decoders = {1: new TextDecoder(), 2: new TextDecoder()};
    this.elements.screen.replaceChildren();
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
    this.worker.postMessage({type: 'start', program, clock, files: this.folder.snapshot()});
  }

  receive(message) {
    switch (message.type) {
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
        this.finish(message.end);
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
    if (stream === 1) this.pieces.push({output: text});
    this.append(text, stream === 2 ? 'stderr' : null);
  }

  append(text, kind) {
    const screen = this.elements.screen;
    const last = screen.lastChild;
    // Runs of the same kind share one node, so a long session stays light.
    if (last && (last.dataset ? last.dataset.kind : undefined) === (kind || 'stdout')) {
      last.append(text);
    } else {
      const span = document.createElement('span');
      span.dataset.kind = kind || 'stdout';
      if (kind) span.className = kind;
      span.textContent = text;
      screen.append(span);
    }
    this.elements.terminal.scrollTop = this.elements.terminal.scrollHeight;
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

  finish(end) {
    this.end = end;
    for (const stream of [1, 2]) this.show(stream, this.decoders[stream].decode());
    if (this.worker) {
      this.worker.terminate();
      this.worker = null;
    }
    this.windows.reset(() => {});
    const mark = document.createElement('code');
    mark.textContent = end === null ? '[stopped]' : `[${end}]`;
    this.elements.ending.replaceChildren(mark, ` ${endingInWords(end)}`);
    this.setState('ended');
  }

  // The visit's dialogue as a transcript: the output, each answer in «», and the ending.
  session() {
    if (!this.pieces) return '';
    let text = this.clock === null || this.clock === undefined ? '' : `% clock ${this.clock}\n`;
    for (const piece of this.pieces) {
      text += piece.answer === undefined ? piece.output : `«${piece.answer}»\n`;
    }
    if (this.end) text += `[${this.end}]\n`;
    return text;
  }
}
