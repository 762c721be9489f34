// trace_agreement: the page's own tracer against gdb. The page's README trace
// of every console and file program (recorded in Node with the page's compiler,
// as tracer.test.mjs shows the browser records the same) passes every check of
// testing/traces/trace --check against its transcript, shows the facts that
// testing/traces/facts_test.py pins, and agrees with the trace gdb recorded in
// the traces stage (build/trace/traces/) but for the kinds of difference that
// testing/traces/page_agreement.mjs names; the figures go to the test's output.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, test} from 'node:test';
import {agreement, figures, gdbTrace} from '../traces/page_agreement.mjs';
import {TOP, pageTraces} from '../traces/page_traces.mjs';

const folder = mkdtempSync(join(tmpdir(), 'page-traces-'));
let traces;
before(async () => {
  traces = await pageTraces();
  for (const [name, {trace}] of Object.entries(traces)) writeFileSync(join(folder, `${name}.json`), JSON.stringify(trace));
});
after(() => rmSync(folder, {recursive: true, force: true}));

test('every page trace passes testing/traces/trace --check against its transcript', () => {
  assert.equal(Object.keys(traces).length, 43);
  const failed = Object.keys(traces).map((name) => [name, spawnSync('python3',
    [join(TOP, 'testing', 'traces', 'trace'), '--checked', join(folder, `${name}.json`), name], {encoding: 'utf-8'})])
      .filter(([, run]) => run.status !== 0).map(([name, run]) => `${name}: ${run.stderr}`);
  assert.deepEqual(failed, []);
});

test("the facts of gdb's traces hold for the page's", () => {
  const run = spawnSync('python3', ['-m', 'unittest', 'testing/traces/facts_test.py'],
      {cwd: TOP, encoding: 'utf-8', env: {...process.env, PAGE_TRACES: folder}});
  assert.equal(run.status, 0, run.stderr);
});

test("the page's traces agree with gdb's but for the kinds named", (context) => {
  const agreements = Object.fromEntries(Object.entries(traces).map(([name, {trace}]) =>
    [name, agreement(gdbTrace(name), trace)]));
  for (const line of figures(agreements)) context.diagnostic(line);
  const others = Object.entries(agreements).filter(([, {others: found}]) => found.length > 0)
      .map(([name, {others: found}]) => `${name}: ${found.length} (${found.slice(0, 2).map(({where, name: variable}) =>
        `${variable} at ${where}`).join('; ')})`);
  assert.deepEqual(others, []);
});
