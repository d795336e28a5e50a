// The viewer's script files as Node modules: each pure file ends by
// exporting its functions when it runs where `module` exists.

import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);

// Returns the exports of viewer/<name>.js.
export function viewerFile(name) {
  return require(`../${name}.js`);
}
