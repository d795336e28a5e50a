// A reporter for `node --test` in the project's one form: "PASS <check>",
// "FAIL <check>: <detail>", "SKIP <check>: <reason>", then
// "N passed, M failed, K skipped". A check is a test without subtests: a
// top-level test is named by its file and its test, a subtest by its own
// name. A test with subtests counts only when it is skipped or fails on its
// own (it threw, outside its subtests): the browser tests run each check as a
// subtest of one test per script, which is skipped when the browser is
// missing.

import path from 'node:path';

function checkName(data) {
  if (data.nesting > 0) return data.name;
  const file = data.file ? path.basename(data.file).replace(/\.test\.mjs$/, '') : '';
  return file && data.name !== data.file ? `${file}: ${data.name}` : data.name;
}

// Returns the first line of the failure's message, where the difference is.
function failureDetail(data) {
  const error = data.details?.error;
  const cause = error?.cause ?? error;
  const text = cause?.message ?? String(cause ?? 'failed');
  return text.split('\n').filter((line) => line.trim() !== '').slice(0, 6).join(' | ');
}

const failedInSubtests = (data) => data.details?.error?.failureType === 'subtestsFailed';

export default async function* projectReport(source) {
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  // The nesting levels whose current test has had a subtest end: the runner
  // reports the tests in order, each one after its subtests (a subtest's
  // file is where it was declared, which may not be its parent's).
  const withSubtests = new Set();
  for await (const event of source) {
    if (event.type !== 'test:pass' && event.type !== 'test:fail') continue;
    const { data } = event;
    const parent = withSubtests.delete(data.nesting);
    if (data.nesting > 0) withSubtests.add(data.nesting - 1);
    if (data.skip || data.todo) {
      skipped += 1;
      yield `SKIP ${checkName(data)}: ${data.skip || data.todo}\n`;
    } else if (event.type === 'test:pass') {
      if (parent) continue;
      passed += 1;
      yield `PASS ${checkName(data)}\n`;
    } else if (!parent || !failedInSubtests(data)) {
      failed += 1;
      yield `FAIL ${checkName(data)}: ${failureDetail(data)}\n`;
    }
  }
  yield `${passed} passed, ${failed} failed, ${skipped} skipped\n`;
}
