// transcripts: every transcript of the collection, played in the browser build as
// the native tests play it against the Linux build, the clock-fixed ones included.
import assert from 'node:assert/strict';
import {before, describe, test} from 'node:test';
import {freshPage, inParallel, replay, siteAndBrowser, transcripts} from './site.mjs';

const all = transcripts();
const shared = siteAndBrowser();
let outcomes;

describe('every transcript plays in the browser as it does natively', () => {
  before(async () => {
    // Played several pages at a time up front; each test below reports one.
    outcomes = await inParallel(all, async (transcript) => {
      const page = await freshPage(shared.browser);
      try {
        const fault = await replay(page, shared.site, transcript);
        return fault + (page.errors.length ? `\npage errors: ${page.errors.join('; ')}` : '');
      } catch (error) {
        return String(error);
      } finally {
        await page.close();
      }
    });
  });

  all.forEach((transcript, index) => {
    test(transcript.where, () => {
      assert.equal(outcomes[index], '', `${transcript.where}: ${outcomes[index]}`);
    });
  });
});
