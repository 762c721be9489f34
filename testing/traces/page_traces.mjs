#!/usr/bin/env node
// page_traces: records, with the page's own tracer (web/site/tracer/, run in Node
// with the page's compiler), the README trace of every console and file
// program, or of those named, into OUT_DIR/NAME.json: the program as built, on
// its README session's answers and clock, as the page traces it when asked.
//   testing/traces/page_traces.mjs OUT_DIR [NAME...]
// Needs the web build (build/web: the site and its compiler) and the
// transcript player (build/ci/testing/replay, or COLLECTION_REPLAY).
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync, writeFileSync} from 'node:fs';
import {dirname, join, relative} from 'node:path';
import {fileURLToPath} from 'node:url';
import {nodeTracer} from './tracer_in_node.mjs';

export const TOP = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const SITE = process.env.COLLECTION_SITE || join(TOP, 'build', 'web', 'site');
const COMPILER = join(dirname(SITE), 'compiler-cache', 'compiler');

function replayer() {
  const found = [process.env.COLLECTION_REPLAY, join(TOP, 'build', 'ci', 'testing', 'replay'),
    join(TOP, 'build', 'trace', 'testing', 'replay')].find((path) => path && existsSync(path));
  if (!found) throw new Error('no transcript player: build it with cmake --build --preset ci --target replay');
  return found;
}

// The README session's request, as the page makes it for a program as built.
export function readmeRequest(entry, replay = replayer()) {
  const readme = join(TOP, entry.group, entry.name, 'README.md');
  const parsed = JSON.parse(execFileSync(replay, ['--parse', readme], {encoding: 'utf-8'})).transcripts;
  const session = parsed[0];
  return {
    program: entry.name, files: {}, files_folder: null, limit: 5000,
    input: session ? session.dialogue.map((exchange) => exchange.answer).join('') : '',
    clock: session ? session.clock : null,
    transcript: session ? `${relative(TOP, readme)}, session 1` : 'no input',
  };
}

// {name: {trace, timings}} for the programs named (all console and file ones by default).
export async function pageTraces(names = null) {
  const tracer = await nodeTracer(SITE, COMPILER);
  const replay = replayer();
  const chosen = tracer.catalogue.programs.filter((entry) => entry.kind !== 'window' &&
    (!names || names.includes(entry.name)));
  const traces = {};
  for (const entry of chosen) traces[entry.name] = await tracer.record(readmeRequest(entry, replay));
  return traces;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [out, ...names] = process.argv.slice(2);
  if (!out) {
    console.error('usage: testing/traces/page_traces.mjs OUT_DIR [NAME...]');
    process.exit(2);
  }
  mkdirSync(out, {recursive: true});
  const traces = await pageTraces(names.length ? names : null);
  for (const [name, {trace, timings}] of Object.entries(traces)) {
    writeFileSync(join(out, `${name}.json`), `${JSON.stringify(trace)}\n`);
    console.log(`${name}: ${trace.steps.length} steps, ${trace.end ?? trace.stopped} ` +
      `(compiled in ${timings.compile.toFixed(0)} ms, recorded in ${timings.record.toFixed(0)} ms)`);
  }
}
