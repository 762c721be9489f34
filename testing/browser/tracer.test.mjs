// tracer: the page's own tracer (web/site/tracer/, through web/site/tracer.js) records
// in the browser the same trace as in Node, where the agreement with gdb's
// traces is checked (testing/traces/page_agreement.mjs); a change is traced as
// changed, a change that does not compile gives the compiler's messages, and
// nothing of the tracer is fetched before a trace is asked for.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {before, describe, test} from 'node:test';
import {pageTraces, readmeRequest} from '../traces/page_traces.mjs';
import {SITE, TOP, freshPage, inBrowsers, open} from './site.mjs';

const catalogue = JSON.parse(readFileSync(join(SITE, 'catalogue.json'), 'utf-8'));
const entry = (name) => catalogue.programs.find((program) => program.name === name);
const TIMES_TABLE = 'fundamentals/times_table/main.cpp';

// The trace of `request` recorded in `page`, or the error's message and compiler's messages.
const traced = (page, request) => page.evaluate(async (asked) => {
  const {recordTrace} = await import('/tracer.js');
  try {
    return {trace: await recordTrace(asked)};
  } catch (error) {
    return {error: error.message, compileErrors: error.compileErrors ?? null};
  }
}, request);

let inNode;
before(async () => {
  inNode = await pageTraces(['harbor_town', 'minefield']);
});

inBrowsers((shared) => {
  describe('the page records a trace itself', () => {
    test('before it is asked, nothing of the tracer is fetched; then the README session as in Node', async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'harbor_town');
      const fetched = () => page.evaluate(() => performance.getEntriesByType('resource')
          .map((resource) => new URL(resource.name).pathname).filter((path) => /^\/tracer(\/|\.js)/.test(path)));
      assert.deepEqual(await fetched(), []);
      for (const name of ['harbor_town', 'minefield']) {
        const {trace, error} = await traced(page, readmeRequest(entry(name)));
        assert.equal(error, undefined);
        assert.deepEqual(trace, inNode[name].trace, `${name}: the browser's trace is not Node's`);
      }
      assert.ok((await fetched()).includes('/tracer/worker.js'));
      await page.close();
    });

    test('a change is traced as changed; one that does not compile says why', async () => {
      const page = await freshPage(shared.browser);
      await open(page, shared.site, 'times_table');
      const source = readFileSync(join(TOP, TIMES_TABLE), 'utf-8');
      const changed = source.replace('row < 10', 'row < 4');
      assert.notEqual(changed, source);
      const request = {program: 'times_table', files: {[TIMES_TABLE]: changed}, input: '', files_folder: null,
        clock: null, transcript: 'your run', limit: 5000};
      const {trace} = await traced(page, request);
      assert.equal(trace.sources[TIMES_TABLE], changed);
      assert.equal(trace.end, 'exit 0');
      assert.equal(trace.transcript, 'your run');
      const rows = trace.steps.filter((step) => step.line === 14).map((step) => step.frames[0].variables[0].value);
      assert.deepEqual(rows, ['1', '2', '3']);
      const broken = await traced(page, {...request, files: {[TIMES_TABLE]: source.replace('++row', '++rows')}});
      assert.match(broken.compileErrors, /main\.cpp:\d+:\d+: error: use of undeclared identifier 'rows'/);
      const limited = await traced(page, {...request, limit: 20});
      assert.equal(limited.trace.steps.length, 20);
      assert.equal(limited.trace.end, null);
      assert.match(limited.trace.stopped, /^the trace stops after 20 steps, at fundamentals\/times_table\/main\.cpp line \d+$/);
      await page.close();
    });
  });
});
