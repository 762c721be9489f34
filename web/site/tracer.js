// tracer: the page's own tracer (tracer/page.js), loaded only when a
// learner first asks to watch a run.
export {recordTrace} from './tracer/page.js';
