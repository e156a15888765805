// A small WebDriver client over plain HTTP, enough to drive the program's web view
// through WebKitWebDriver.

export class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const answer = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, answer.sessionId);
  }

  command(method, path, body) {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  title() {
    return this.command('GET', '/title');
  }

  url() {
    return this.command('GET', '/url');
  }

  /** Runs a script in the page; it receives `args` and may return a promise. */
  execute(script, ...args) {
    return this.command('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve((async (...args) => { ${script} })(...Array.from(arguments).slice(0, -1)))
                 .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`,
      args,
    }).then((answer) => {
      if (!answer.ok) throw new Error(`script failed: ${answer.error}`);
      return answer.value;
    });
  }

  /** Waits until `script` returns something truthy, or fails after `timeout` ms. */
  async waitFor(script, { timeout = 10_000, interval = 100 } = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.execute(script, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for: ${script}`);
      await new Promise((ok) => setTimeout(ok, interval));
    }
  }

  async delete() {
    try {
      await call(this.base, 'DELETE', `/session/${this.id}`);
    } catch {
      // the program may already be gone
    }
  }
}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}
