// transcripts: every transcript of the collection, played in the browser build as
// the native tests play it against the Linux build, the clock-fixed ones included.
import assert from 'node:assert/strict';
import {after, before, describe, test} from 'node:test';
import {freshPage, inParallel, launchBrowser, replay, serveSite, transcripts} from './site.mjs';

const all = transcripts();
let site;
let browser;
let outcomes;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
  // Played several pages at a time up front; each test below reports one.
  outcomes = await inParallel(all, async (transcript) => {
    const page = await freshPage(browser);
    try {
      const fault = await replay(page, site, transcript);
      return fault + (page.errors.length ? `\npage errors: ${page.errors.join('; ')}` : '');
    } catch (error) {
      return String(error);
    } finally {
      await page.close();
    }
  });
});

after(async () => {
  await browser?.close();
  site?.close();
});

describe('every transcript plays in the browser as it does natively', () => {
  all.forEach((transcript, index) => {
    test(transcript.where, () => {
      assert.equal(outcomes[index], '', `${transcript.where}: ${outcomes[index]}`);
    });
  });
});
