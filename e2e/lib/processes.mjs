// Figures of a process tree from /proc: the program and the web engine's helper processes.
import { readFileSync, readdirSync } from 'node:fs';

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

/** The pid and every descendant of it. */
export function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    const parent = parentOf(pid);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const tree = [];
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    tree.push(pid);
    stack.push(...(children.get(pid) ?? []));
  }
  return tree;
}

function field(pid, file, name) {
  try {
    const match = readFileSync(`/proc/${pid}/${file}`, 'utf8').match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm'));
    return match ? Number(match[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

/** Resident and proportional memory of the whole tree, in bytes (shared pages counted once by PSS). */
export function treeMemory(root) {
  let rss = 0;
  let pss = 0;
  const tree = processTree(root);
  for (const pid of tree) {
    rss += field(pid, 'status', 'VmRSS');
    pss += field(pid, 'smaps_rollup', 'Pss');
  }
  return { rss, pss, processes: tree.length };
}

/** Resident anonymous memory of the web engine's content processes in the tree, in bytes. */
export function webContentAnonymous(root) {
  let bytes = 0;
  for (const pid of processTree(root)) {
    let name = '';
    try {
      name = readFileSync(`/proc/${pid}/comm`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    if (name.startsWith('WebKitWebProces')) bytes += field(pid, 'status', 'RssAnon');
  }
  return bytes;
}

/** CPU time (user + system) of the whole tree so far, in seconds. */
export function treeCpuSeconds(root) {
  const ticks = 100; // USER_HZ on Linux
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // the process ended
    }
  }
  return total;
}

/**
 * CPU time (user + system) of every thread of the tree so far, in seconds, summed by
 * "process name / thread name" (threads of one kind, such as a pool, count as one).
 */
export function threadCpuSeconds(root) {
  const ticks = 100; // USER_HZ on Linux
  const byName = new Map();
  const nameOf = (path) => readFileSync(`${path}/comm`, 'utf8').trim();
  for (const pid of processTree(root)) {
    try {
      const process = nameOf(`/proc/${pid}`);
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const task = `/proc/${pid}/task/${tid}`;
        const stat = readFileSync(`${task}/stat`, 'utf8');
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        const name = `${process} / ${nameOf(task)}`;
        byName.set(name, (byName.get(name) ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticks);
      }
    } catch {
      // the process or thread ended
    }
  }
  return byName;
}

/** When the process started, in milliseconds since the epoch. */
export function processStartEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const uptime = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]);
  const bootEpochMs = Date.now() - uptime * 1000;
  return bootEpochMs + (startTicks / 100) * 1000;
}

export const mib = (bytes) => (bytes / 1048576).toFixed(1);
