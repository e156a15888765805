// A small client of the web engine's remote inspector, as its HTTP server
// (WEBKIT_INSPECTOR_HTTP_SERVER) offers it over a WebSocket: runs scripts in the page
// like WebDriverSession.execute, and reaches what WebDriver cannot: a full collection of
// the script heap on demand, and a snapshot of that heap. WebDriver and this server
// cannot serve the same program at once.
//
// The inspector speaks to the page through its target: every command is wrapped in
// Target.sendMessageToTarget and every answer comes back in Target.dispatchMessageFromTarget.
export class InspectorSession {
  constructor(socket, target) {
    this.socket = socket;
    this.target = target;
    this.nextId = 1;
    this.pending = new Map();
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.method !== 'Target.dispatchMessageFromTarget') return;
      const inner = JSON.parse(message.params.message);
      const answer = this.pending.get(inner.id);
      if (!answer) return;
      this.pending.delete(inner.id);
      if (inner.error) answer.fail(new Error(`${inner.error.message} (${answer.method})`));
      else answer.ok(inner.result);
    };
    // A program that ends mid-command fails what waits for an answer instead of leaving it waiting.
    socket.onclose = () => {
      for (const answer of this.pending.values()) answer.fail(new Error(`the inspector went away (${answer.method})`));
      this.pending.clear();
    };
  }

  /**
   * Connects to the first page the server at `port` lists, once it lists one; fails
   * after `timeout` ms.
   */
  static async connect(port, timeout = 20_000) {
    const end = Date.now() + timeout;
    let path;
    for (;;) {
      try {
        // The listing links each page's inspector with `?ws=<host>/socket/<connection>/<target>/<type>`.
        path = (await (await fetch(`http://127.0.0.1:${port}/`)).text()).match(/(\/socket\/\d+\/\d+\/\w+)/)?.[1];
      } catch {
        // not listening yet
      }
      if (path) break;
      if (Date.now() > end) throw new Error(`no page to inspect on port ${port}`);
      await new Promise((ok) => setTimeout(ok, 100));
    }
    const socket = new WebSocket(`ws://127.0.0.1:${port}${path}`);
    const target = await new Promise((ok, fail) => {
      socket.onerror = () => fail(new Error(`the inspector on port ${port} refused ${path}`));
      socket.onclose = () => fail(new Error(`the inspector on port ${port} closed ${path}`));
      socket.onmessage = (event) => {
        const message = JSON.parse(event.data);
        if (message.method === 'Target.targetCreated') ok(message.params.targetInfo.targetId);
      };
    });
    return new InspectorSession(socket, target);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    const message = JSON.stringify({ id, method, params });
    return new Promise((ok, fail) => {
      this.pending.set(id, { ok, fail, method });
      this.socket.send(JSON.stringify({ id, method: 'Target.sendMessageToTarget', params: { targetId: this.target, message } }));
    });
  }

  /** Runs a script in the page; it receives `args` and may return a promise. */
  async execute(script, ...args) {
    const expression = `(async (...args) => { ${script} })(...${JSON.stringify(args)})`;
    // The inspector keeps what it hands out in an object group until that group is released.
    const group = { objectGroup: 'bench' };
    try {
      const started = await this.send('Runtime.evaluate', { expression, ...group });
      const settled = await this.send('Runtime.awaitPromise', { promiseObjectId: started.result.objectId, returnByValue: true });
      if (settled.wasThrown) throw new Error(`script failed: ${settled.result.description}`);
      return settled.result.value;
    } finally {
      await this.send('Runtime.releaseObjectGroup', group);
    }
  }

  /** A full collection of the script heap, now. */
  async collectGarbage() {
    await this.send('Heap.gc');
  }

  /** The script heap: its bytes and objects, and the bytes of each class of object. */
  async scriptHeap() {
    const { snapshotData } = await this.send('Heap.snapshot');
    const snapshot = JSON.parse(snapshotData);
    // Each object is four numbers: its id, its size, its class (an index into the names) and flags.
    const byClass = new Map();
    let bytes = 0;
    for (let node = 0; node < snapshot.nodes.length; node += 4) {
      const [size, name] = [snapshot.nodes[node + 1], snapshot.nodeClassNames[snapshot.nodes[node + 2]]];
      byClass.set(name, (byClass.get(name) ?? 0) + size);
      bytes += size;
    }
    return { bytes, objects: snapshot.nodes.length / 4, byClass };
  }

  close() {
    this.socket.close();
  }
}
