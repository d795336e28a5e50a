// A reporter for `node --test` in the project's one form: "PASS <check>",
// "FAIL <check>: <detail>", "SKIP <check>: <reason>", then
// "N passed, M failed, K skipped". A check is named by its file and its test.

import path from 'node:path';

function checkName(data) {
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

export default async function* projectReport(source) {
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  for await (const event of source) {
    const finished = event.type === 'test:pass' || event.type === 'test:fail';
    if (finished && (event.data.skip || event.data.todo)) {
      skipped += 1;
      yield `SKIP ${checkName(event.data)}: ${event.data.skip || event.data.todo}\n`;
    } else if (event.type === 'test:pass') {
      passed += 1;
      yield `PASS ${checkName(event.data)}\n`;
    } else if (event.type === 'test:fail') {
      failed += 1;
      yield `FAIL ${checkName(event.data)}: ${failureDetail(event.data)}\n`;
    }
  }
  yield `${passed} passed, ${failed} failed, ${skipped} skipped\n`;
}
