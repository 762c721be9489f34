// checks: plays the checks of a program's tasks, each check in a Web Worker of its
// own (runner.js), apart from the terminal, and tells what differs first, in the
// words of the terminal's ./play --check.
//
//   const results = await checkTasks(program, tasks, wasm);  // [{id, passed, difference}]
//
// program: the program's name; tasks: its entry's tasks in catalogue.json; wasm:
// the program as the learner changed it, or null for the program as built. A
// check is a transcript ({clock, dialogue, output_after, end}) with the files put
// in the folder first (given) and those the run must leave there (files), as
// texts. It is played as the native harness plays it: each answer typed once the
// program waits for it, the input ended once every answer is in. The tasks are
// checked side by side; a task's checks one after another, up to the first that
// fails. A check gives the runner no `ahead` (runner.js, "Output"): it takes the
// output as it comes and stops the run once the output has left the check's, so
// a program that writes without end is stopped soon after its difference.

const TIME_LIMIT = 10000;  // as long as the native harness lets a check run

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The text as the terminal's report shows it: the line breaks, tabs, quotes and
// other control characters escaped, in quotes.
function visible(text) {
  const escapes = {'\n': '\\n', '\r': '\\r', '\t': '\\t', '"': '\\"', '\\': '\\\\'};
  return `"${text.replace(/[\x00-\x1f"\\]/g, (character) => escapes[character] ??
      `\\x${character.charCodeAt(0).toString(16).padStart(2, '0')}`)}"`;
}

const continues = (byte) => (byte & 0xc0) === 0x80;  // a UTF-8 byte inside a character

// Where two texts (their bytes) first differ, with a little of both around it,
// or '' when they are the same: the form of the terminal's report. `what` names
// the text: the output, or a file the program left. The place is counted in
// bytes, as natively; the parts shown are cut between characters.
function firstDifference(expected, actual, what = 'output') {
  let at = 0;
  while (at < expected.length && at < actual.length && expected[at] === actual[at]) at++;
  if (at === expected.length && at === actual.length) return '';
  while (at > 0 && continues(expected[at] ?? actual[at])) at--;
  let line = 1;
  let lineStart = 0;
  for (let index = 0; index < at; index++) {
    if (expected[index] === 10) {
      line++;
      lineStart = index + 1;
    }
  }
  let from = Math.max(0, at - 60);
  while (from < at && continues(expected[from])) from++;
  const shown = (bytes, start, end) => {
    while (end > start && end < bytes.length && continues(bytes[end])) end--;
    return visible(decoder.decode(bytes.subarray(start, end)));
  };
  const after = (bytes, atItsEnd) =>
    (at === bytes.length ? atItsEnd : ` then ${shown(bytes, at, at + 40)}`);
  return `${what} differs at byte ${at} (line ${line}, column ${at - lineStart + 1})\n` +
      `  expected: ${shown(expected, from, at)}${after(expected, ' and nothing more')}\n` +
      `  actual:   ${shown(actual, from, at)}` +
      `${after(actual, ` and your program's ${what} ends here`)}`;
}

// The answers a check types, as its transcript shows them.
function answersOf(transcript) {
  if (transcript.dialogue.length === 0) return 'which types no answers';
  return `which types ${transcript.dialogue
      .map(({answer}) => `«${answer.replace(/\n$/, '')}»`).join(' ')}`;
}

// Bytes that grow as the program writes them.
class Written {
  constructor() {
    this.data = new Uint8Array(1024);
    this.length = 0;
  }

  add(bytes) {
    if (this.length + bytes.length > this.data.length) {
      const grown = new Uint8Array(Math.max(2 * this.data.length, this.length + bytes.length));
      grown.set(this.bytes());
      this.data = grown;
    }
    this.data.set(bytes, this.length);
    this.length += bytes.length;
  }

  bytes() {
    return this.data.subarray(0, this.length);
  }
}

// What the run left wrong of the files it must leave: '' when all are right.
function filesDifference(check, left) {
  for (const [name, text] of Object.entries(check.files || {})) {
    if (!(name in left)) return `your program left no ${name} in its folder`;
    const difference = firstDifference(encoder.encode(text), new Uint8Array(left[name]), name);
    if (difference) return difference;
  }
  return '';
}

// Plays one check against the program; gives its first difference, or '' when
// the run went as the check has it.
function playCheck(program, check, wasm) {
  const {transcript} = check;
  const before = [];  // the whole output expected before each answer
  let written = '';
  for (const {output_before: output} of transcript.dialogue) {
    written += output;
    before.push(encoder.encode(written));
  }
  const whole = encoder.encode(written + transcript.output_after);
  const output = new Written();
  const errors = new Written();
  let typed = 0;         // how many answers the program has been given
  let parted = null;     // where the output first left the check's, once it has
  // What the output is held to: all of it before the next answer, while one is to come.
  const expected = () => (typed < transcript.dialogue.length ? before[typed] : whole);
  return new Promise((resolve) => {
    const worker = new Worker('runner.js');
    let finished = false;
    const timer = setTimeout(() => {
      const fault = firstDifference(expected(), output.bytes());
      stop(`${fault}${fault ? '\n' : ''}the program was still running after ` +
          `${TIME_LIMIT / 1000} seconds, and was stopped`);
    }, TIME_LIMIT);
    function stop(fault) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      worker.terminate();
      const hints = errors.length ? `\nstandard error: ${visible(decoder.decode(errors.bytes()))}` : '';
      resolve(fault ? fault + hints : '');
    }
    worker.onmessage = ({data}) => {
      if (finished) return;
      if (data.type === 'output' && data.stream === 2) {
        errors.add(data.bytes);
      } else if (data.type === 'output') {
        const at = output.length;
        output.add(data.bytes);
        if (parted === null) {
          const index = data.bytes.findIndex((byte, offset) => byte !== whole[at + offset]);
          if (index >= 0) parted = at + index;
        }
        // Output that has left the check's can only differ more: once it shows
        // as much after the difference as the report does, the run stops.
        if (parted !== null && output.length >= parted + 40) {
          stop(firstDifference(expected(), output.bytes()));
        }
      } else if (data.type === 'waiting' && typed === transcript.dialogue.length) {
        // As the native harness does, the input ends once every answer is in.
        if (parted === null) worker.postMessage({type: 'end-input'});
        else stop(firstDifference(whole, output.bytes()));
      } else if (data.type === 'waiting') {
        const difference = firstDifference(before[typed], output.bytes());
        if (difference) {
          stop(difference);
        } else {
          worker.postMessage({type: 'input', text: transcript.dialogue[typed].answer});
          typed += 1;
        }
      } else if (data.type === 'refused') {
        stop('this browser cannot run the program');
      } else if (data.type === 'ended') {
        let fault = firstDifference(whole, output.bytes());
        if (transcript.end && data.end !== transcript.end) {
          fault += `${fault ? '\n' : ''}expected the program to end with [${transcript.end}], ` +
              `it ended with [${data.end}]`;
        }
        stop(fault || filesDifference(check, data.files));
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      stop(`the program could not be started (${event.message || 'no reason given'})`);
    };
    const given = Object.fromEntries(Object.entries(check.given || {})
        .map(([name, text]) => [name, encoder.encode(text)]));
    const start = {type: 'start', program, clock: transcript.clock, files: given};
    if (wasm) start.wasm = wasm.slice(0);  // each worker its own copy: the others need it too
    worker.postMessage(start, wasm ? [start.wasm] : []);
  });
}

// A task's checks, up to the first that fails.
async function checkTask(program, task, wasm) {
  for (const check of task.checks) {
    const difference = await playCheck(program, check, wasm);
    if (difference) {
      return {id: task.id, passed: false,
        difference: `The check ${check.name}, ${answersOf(check.transcript)}:\n${difference}`};
    }
  }
  return {id: task.id, passed: true, difference: ''};
}

export function checkTasks(program, tasks, wasm) {
  return Promise.all(tasks.map((task) => checkTask(program, task, wasm)));
}
