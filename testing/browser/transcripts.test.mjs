// transcripts: every transcript of the collection, played in the browser build as
// the native tests play it against the Linux build, the clock-fixed ones included,
// in each browser; and the sessions of the browsers are the same bytes.
import assert from 'node:assert/strict';
import {before, describe, test} from 'node:test';
import {difference, freshPage, inBrowsers, inParallel, replay, transcripts} from './site.mjs';

const all = transcripts();
const sessions = {};  // browser name -> each transcript's session, as window.collection.session() gives it

inBrowsers((shared) => {
  let outcomes;
  describe('every transcript plays in the browser as it does natively', () => {
    before(async () => {
      // Played several pages at a time up front; each test below reports one.
      const played = await inParallel(all, async (transcript) => {
        const page = await freshPage(shared.browser);
        try {
          const fault = await replay(page, shared.site, transcript);
          const session = await page.evaluate(() => window.collection.session());
          return {session, fault: fault + (page.errors.length ? `\npage errors: ${page.errors.join('; ')}` : '')};
        } catch (error) {
          return {session: null, fault: String(error)};
        } finally {
          await page.close();
        }
      });
      outcomes = played.map(({fault}) => fault);
      sessions[shared.name] = played.map(({session}) => session);
    });

    all.forEach((transcript, index) => {
      test(transcript.where, () => {
        assert.equal(outcomes[index], '', `${transcript.where}: ${outcomes[index]}`);
      });
    });
  });
});

// A transcript without an ending leaves the ending open; the browsers must still agree on it.
test('the browsers give every session the same bytes', (context) => {
  const [first, ...others] = Object.keys(sessions);
  if (!others.length) return context.skip('played in one browser only');
  const differing = [];
  for (const other of others) {
    all.forEach((transcript, index) => {
      if (sessions[first][index] !== sessions[other][index]) {
        differing.push(`${transcript.where}, ${first} and ${other}: ` +
            difference(sessions[first][index] ?? '', sessions[other][index] ?? ''));
      }
    });
  }
  assert.deepEqual(differing, []);
});
