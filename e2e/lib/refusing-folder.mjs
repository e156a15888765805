// A folder that refuses writes for real, root included: the tests run as root in CI, and
// root ignores a folder's permissions, but not an immutable folder.
import { execFileSync } from 'node:child_process';
import { chmodSync } from 'node:fs';

/** Makes `dir` refuse new files and renames (the reason the program gives: 权限不足) until `end()`. */
export function refuseWrites(dir) {
  if (process.getuid() === 0) {
    execFileSync('chattr', ['+i', dir]);
    return { end: () => execFileSync('chattr', ['-i', dir]) };
  }
  chmodSync(dir, 0o555);
  return { end: () => chmodSync(dir, 0o755) };
}
