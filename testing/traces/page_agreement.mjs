#!/usr/bin/env node
// page_agreement: how far the page's traces (web/site/tracer/, recorded in Node by
// page_traces.mjs) agree with the ones gdb records (build/trace/traces/): the
// same lines in the same order with the same frames, and at each such step
// the same variables with the same values (a pointer by what it points at, not
// its address). Where the two must differ, each kind of difference is named
// once (KINDS); what fits none of them is a difference of kind 'other'.
//   testing/traces/page_agreement.mjs [NAME...]   the figures, per program and per kind
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {TOP, pageTraces} from './page_traces.mjs';

export const GDB_TRACES = join(TOP, 'build', 'trace', 'traces');

export const KINDS = {
  // g++ gives a statement written over several lines one step (at one of its
  // lines); clang gives each line its own statement's start.
  'several lines': 'a statement written over several lines',
  // gdb stops back in the caller when g++'s line table starts a row where the
  // call returns; the page, when the caller's statement goes on after the call.
  return: "a call's return into the middle of its statement: g++'s line table and the page's rule stop there in different places",
  // The recorder's gdb steps into the source that libstdc++ keeps in its
  // headers (std::string's assignment), and its finish stops once more on the line.
  'library source': 'gdb stops again on a line after a call of libstdc++ whose source it stepped into',
  // g++ destroys an array of objects in a loop of its own at the scope's end,
  // whose rows alternate between the array's declaration and the closing brace.
  destroyed: "an array of objects destroyed at its scope's end: g++'s loop steps between its declaration and the brace",
  // The jump past an if's other branches: g++ gives it the line of the if,
  // clang the line of the else that follows the branch.
  branches: "the jump past an if's other branches: g++ gives it the if's line, clang the next else's",
  // for (;;): clang gives the jump back to the loop's start the head's line,
  // g++ no code of its own there.
  'endless loop': "an endless loop's head: clang stops there at each round, g++ has no code there",
  // What is left of where the line tables put a step: a return or a break
  // that g++ gives the brace's row (a return out of a loop, a string returned
  // by the copy elided), or clang a closing brace's row of its own.
  'line tables': "a return, a break or a closing brace that one compiler gives a row of its own and the other not",
  // A variable shown in one and not the other: the compilers' blocks differ at
  // that step (a range-for's variable, one declared on the step's line).
  blocks: "g++'s and clang's blocks show a variable at different steps",
  // A static member's line: g++ gives its definition's, clang its declaration's.
  declared: "g++ and clang give a class's static member the line of its definition or of its declaration",
  // A type that auto deduced: g++'s debug information names it without its
  // typedefs (unsigned long, int), clang's as the source does (std::size_t, int32_t).
  deduced: "a type that auto deduced: g++ names it without its typedefs, clang with them",
  // Memory before its constructor ran: what lay there, in either program.
  'not made': 'memory not made yet or being unmade (a constructor or destructor running, a variable not yet set)',
  // The two standard libraries: their own type names (std::size_t is
  // unsigned long to g++), objects they keep their own way (streams, unique_ptr).
  library: 'libstdc++ and libc++ name or keep a library type differently',
  other: 'none of the above',
};

const stepKey = (step) => `${step.file}:${step.line}|${step.frames.map((frame) => frame.function).join('<')}`;

// The pairs (i, j) of a longest common subsequence of a and b (the steps'
// keys); of the longest, one with the most pairs whose `shown` (the steps'
// values) are the same too.
function matched(a, b, shownA, shownB) {
  const n = a.length;
  const m = b.length;
  const whole = n + m + 1;  // a pair counts before any number of pairs that show the same
  const table = Array.from({length: n + 1}, () => new Float64Array(m + 1));
  const score = (i, j) => whole + (shownA[i] === shownB[j] ? 1 : 0);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      const skip = Math.max(table[i + 1][j], table[i][j + 1]);
      table[i][j] = a[i] === b[j] ? Math.max(table[i + 1][j + 1] + score(i, j), skip) : skip;
    }
  }
  const pairs = [];
  for (let i = 0, j = 0; i < n && j < m;) {
    if (a[i] === b[j] && table[i][j] === table[i + 1][j + 1] + score(i, j)) pairs.push([i++, j++]);
    else if (table[i + 1][j] >= table[i][j + 1]) i++;
    else j++;
  }
  return pairs;
}

// Whether source line `line` of `text` is one line of a statement written over several.
function continued(text, line) {
  const lines = text.split('\n');
  const ends = (number) => {
    const code = (lines[number - 1] ?? '').replace(/\/\/.*$/, '').trim();
    return code === '' || (/[;{}:]$/.test(code) && !/=\s*{$/.test(code)) || /^#/.test(code);
  };
  return !ends(line) || !ends(line - 1);
}

// Whether source line `line` of `text` is a closing brace: the end of a scope,
// where its objects are destroyed (g++ stops there while an array's elements are).
function closing(text, line) {
  return (text.split('\n')[line - 1] ?? '').trim().startsWith('}');
}

// The kind of difference of a step that one trace has and the other not.
function stepKind(trace, index, byGdb) {
  const steps = trace.steps;
  const step = steps[index];
  const before = steps[index - 1];
  const text = (at) => (trace.sources[at.file] ?? '').split('\n')[at.line - 1]?.replace(/\/\/.*$/, '').trim() ?? '';
  const sameFrame = (other) => other && other.frames.length === step.frames.length &&
    other.frames.every((frame, position) => frame.function === step.frames[position].function);
  if (before && before.frames.length === step.frames.length + 1 && before.frames[1].line === step.line &&
      before.frames[1].function === step.frames[0].function) return 'return';
  if (byGdb && sameFrame(before) && before.line === step.line) return 'library source';
  const brace = (at) => /^}$/.test(text(at));
  const inArray = (at) => at.frames[0].variables.some((variable) => /\[\d+\]$/.test(variable.type ?? '') &&
    variable.declared <= at.line && !/;$/.test((trace.sources[at.file] ?? '').split('\n')
        .slice(variable.declared - 1, at.line - 1).join(' ').replace(/\/\/[^\n]*/g, '').trim()));
  // (Among the steps around, one at the brace and one in the array's declaration.)
  const around = steps.slice(Math.max(0, index - 2), index + 3).filter(sameFrame);
  if (byGdb && around.some(brace) && around.some(inArray) && around.includes(step)) return 'destroyed';
  if (/^}\s*else\b/.test(text(step))) return 'branches';
  if (/^(for\s*\(\s*;\s*;\s*\)|while\s*\(\s*true\s*\))\s*{$/.test(text(step))) return 'endless loop';
  return continued(trace.sources[step.file] ?? '', step.line) ? 'several lines' : 'line tables';
}

// A value without what may differ between two runs of one program: its address
// (a pointer is its points_to), and whether it changed (which depends on the step before).
function comparable(entry) {
  const copy = {...entry};
  delete copy.changed;
  if (/\*( const)?$/.test(copy.type ?? '') && /^0x/.test(copy.value ?? '')) delete copy.value;
  if (copy.members) copy.members = copy.members.map(comparable);
  if (copy.elements) copy.elements = copy.elements.map(comparable);
  return copy;
}

const canonical = (value) => (Array.isArray(value) ? `[${value.map(canonical).join(',')}]` :
  value && typeof value === 'object' ? `{${Object.keys(value).sort().map((key) =>
    `${JSON.stringify(key)}:${canonical(value[key])}`).join(',')}}` : JSON.stringify(value));

const withoutTypes = (entry) => JSON.parse(JSON.stringify(entry, (key, value) => (key === 'type' ? undefined : value)));
const garbled = (entry) => /<(not made yet|Cannot access memory)/.test(JSON.stringify(entry));
const libraryTyped = (entry) => /std::(?!string\b|vector<(?!bool)|array<)/.test(JSON.stringify(entry));

// `source`: the text of the file the variable is declared in.
function valueKind(gdb, page, running, source) {
  if (!gdb || !page) return 'blocks';
  if (running || garbled(gdb) || garbled(page)) return 'not made';
  const typesApart = canonical(withoutTypes(gdb)) === canonical(withoutTypes(page));
  if (typesApart && /\bauto\b/.test(source.split('\n')[page.declared - 1] ?? '')) return 'deduced';
  if (typesApart || libraryTyped(gdb)) return 'library';
  if (canonical({...gdb, declared: 0}) === canonical({...page, declared: 0})) return 'declared';
  return 'other';
}

// The agreement of one program's two traces: {steps: {gdb, page, matched, kinds},
// values: {compared, agree, kinds}, others: [the differences of kind 'other']}.
export function agreement(gdb, page, keep = false) {
  const shown = (step) => canonical([step.frames.map((frame) => frame.variables.map(comparable)),
    (step.globals ?? []).map(comparable)]);
  const pairs = matched(gdb.steps.map(stepKey), page.steps.map(stepKey), gdb.steps.map(shown), page.steps.map(shown));
  const result = {steps: {gdb: gdb.steps.length, page: page.steps.length, matched: pairs.length, kinds: {}},
    values: {compared: 0, agree: 0, kinds: {}}, others: [], stepsApart: []};
  const count = (kinds, kind) => {
    kinds[kind] = (kinds[kind] ?? 0) + 1;
  };
  const pairedGdb = new Set(pairs.map(([i]) => i));
  const pairedPage = new Set(pairs.map(([, j]) => j));
  for (const [trace, paired] of [[gdb, pairedGdb], [page, pairedPage]]) {
    trace.steps.forEach((step, index) => {
      if (paired.has(index)) return;
      const kind = stepKind(trace, index, trace === gdb);
      count(result.steps.kinds, kind);
      if (keep) result.stepsApart.push({kind, by: trace === gdb ? 'gdb' : 'page', index, step});
    });
  }
  // A variable that differs at a step and agrees at a later one differed only
  // before its value was made.
  const pending = new Map();  // function and name -> the differences not yet classed
  const compare = (function_, gdbEntries, pageEntries, where, running, file) => {
    const byName = new Map(pageEntries.map((entry) => [entry.name, entry]));
    const names = new Set([...gdbEntries.map((entry) => entry.name), ...byName.keys()]);
    for (const name of names) {
      const one = gdbEntries.find((entry) => entry.name === name);
      const other = byName.get(name);
      result.values.compared++;
      const key = `${function_}:${name}`;
      if (one && other && canonical(comparable(one)) === canonical(comparable(other))) {
        result.values.agree++;
        for (const difference of pending.get(key) ?? []) difference.kind = 'not made';
        pending.delete(key);
        continue;
      }
      const difference = {where, name, gdb: one, page: other,
        kind: valueKind(one && comparable(one), other && comparable(other), running,
            page.sources[other?.file ?? file] ?? '')};
      differences.push(difference);
      if (difference.kind === 'other') pending.set(key, [...pending.get(key) ?? [], difference]);
    }
  };
  const differences = [];
  const making = (function_) => /(^|::)(\w+)::~?\2$/.test(function_);  // a constructor or destructor
  for (const [i, j] of pairs) {
    const step = page.steps[j];
    const where = `step ${j} (${step.file}:${step.line})`;
    const madeNow = making(step.frames[0].function);
    gdb.steps[i].frames.forEach((frame, position) => compare(frame.function, frame.variables,
        step.frames[position].variables, `${where} in ${frame.function}`,
        madeNow || continued(page.sources[frame.file] ?? '', frame.line) ||
            closing(page.sources[frame.file] ?? '', frame.line), frame.file));
    compare('', gdb.steps[i].globals ?? [], step.globals ?? [], `${where}, the globals`, madeNow);
  }
  for (const difference of differences) {
    count(result.values.kinds, difference.kind);
    if (difference.kind === 'other') result.others.push(difference);
  }
  if (keep) result.differences = differences;
  return result;
}

export function gdbTrace(name) {
  const path = join(GDB_TRACES, `${name}.json`);
  if (!existsSync(path)) throw new Error(`no trace of ${name} recorded by gdb: run cmake --build --preset trace`);
  return JSON.parse(readFileSync(path, 'utf-8'));
}

// The figures of all the programs' agreements, as lines of text.
export function figures(agreements) {
  const lines = [];
  const total = {gdb: 0, matched: 0, compared: 0, agree: 0, steps: {}, values: {}};
  for (const [name, {steps, values}] of Object.entries(agreements)) {
    lines.push(`${name}: steps ${steps.matched} of ${steps.gdb} (the page's ${steps.page}), ` +
      `values ${values.agree} of ${values.compared}` + (values.kinds.other ? `, ${values.kinds.other} other` : ''));
    total.gdb += steps.gdb;
    total.matched += steps.matched;
    total.compared += values.compared;
    total.agree += values.agree;
    for (const [kind, n] of Object.entries(steps.kinds)) total.steps[kind] = (total.steps[kind] ?? 0) + n;
    for (const [kind, n] of Object.entries(values.kinds)) total.values[kind] = (total.values[kind] ?? 0) + n;
  }
  lines.push(`All: ${total.matched} of gdb's ${total.gdb} steps at the same line with the same frames; ` +
    `${total.agree} of ${total.compared} values the same`);
  for (const [kind, words] of Object.entries(KINDS)) {
    if (total.steps[kind] || total.values[kind]) {
      lines.push(`  ${words}: ${total.steps[kind] ?? 0} steps, ${total.values[kind] ?? 0} values`);
    }
  }
  return lines;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const names = process.argv.slice(2);
  const traces = await pageTraces(names.length ? names : null);
  const agreements = Object.fromEntries(Object.entries(traces).map(([name, {trace}]) =>
    [name, agreement(gdbTrace(name), trace)]));
  for (const line of figures(agreements)) console.log(line);
  for (const [name, {others}] of Object.entries(agreements)) {
    for (const {where, name: variable, gdb, page} of others.slice(0, 3)) {
      console.log(`${name} ${where} ${variable}:\n  gdb:  ${JSON.stringify(gdb)?.slice(0, 300)}\n` +
        `  page: ${JSON.stringify(page)?.slice(0, 300)}`);
    }
  }
}
