// A stand-in for the desktop host, installed into the page before its scripts run.
// It answers the page's requests the way the host does and lets a test push events
// and finish the sound-pack installation when it chooses. The page side is plain
// JavaScript text so that nothing the test runner adds to compiled functions
// reaches the page.

export interface FakeHostOptions {
  /** The answer to `sounds_status`; a string makes the command fail with that text. */
  soundsStatus: { installed: unknown; sounds_dir: unknown } | string;
  /** The value under the store key "state", or undefined for a first start. */
  storedState?: unknown;
  /** The system's preferred languages, as the host gives them. */
  languages?: string[];
}

/** What a test reaches as `window.__fakeHost` inside the page. */
export interface FakeHostHandle {
  /** Every JSON message the page posted, parsed. */
  sent: { kind: string; cmd?: string; event?: string; op?: string; payload?: unknown }[];
  /** Delivers an event to the page as the host would. */
  emit(event: string, payload: unknown): void;
  /** Answers the oldest pending `install_sounds`: success, or failure with the text. */
  finishInstall(failureText?: string): void;
  /** How many `install_sounds` requests wait for their answer. */
  pendingInstalls(): number;
}

declare global {
  interface Window {
    __fakeHost: FakeHostHandle;
  }
}

const PAGE_SIDE = String.raw`
(function (options) {
  var store = new Map();
  if (options.storedState !== undefined) store.set('state', options.storedState);
  var installs = [];
  var sent = [];
  function deliver(message) {
    setTimeout(function () {
      var host = window.__SONVALE_HOST__;
      if (host && host.receive) host.receive(JSON.stringify(message));
    }, 0);
  }
  function reply(id, value) { deliver({ kind: 'reply', id: id, ok: true, value: value }); }
  function fail(id, error) { deliver({ kind: 'reply', id: id, ok: false, error: error }); }

  window.__SONVALE_HOST__ = {
    receive: null,
    languages: options.languages || [],
    post: function (text) {
      var message = JSON.parse(text);
      sent.push(message);
      if (message.kind === 'invoke') {
        if (message.cmd === 'sounds_status') {
          if (typeof options.soundsStatus === 'string') fail(message.id, options.soundsStatus);
          else reply(message.id, options.soundsStatus);
        } else if (message.cmd === 'install_sounds') {
          installs.push(message.id);
        } else if (message.cmd === 'cancel_install_sounds') {
          reply(message.id, null);
        } else {
          fail(message.id, 'unknown command ' + message.cmd);
        }
      } else if (message.kind === 'facility') {
        var args = message.args || {};
        if (message.op === 'store.get') {
          reply(message.id, store.has(args.key) ? { exists: true, value: store.get(args.key) } : { exists: false });
        } else if (message.op === 'store.set') {
          store.set(args.key, args.value);
          reply(message.id, null);
        } else if (message.op === 'path.appDataDir') {
          reply(message.id, '/data');
        } else if (message.op === 'path.join') {
          reply(message.id, args.parts.join('/'));
        } else {
          reply(message.id, null);
        }
      }
    },
  };

  window.__fakeHost = {
    sent: sent,
    emit: function (event, payload) { deliver({ kind: 'event', event: event, payload: payload }); },
    finishInstall: function (failureText) {
      var id = installs.shift();
      if (id === undefined) throw new Error('no installation is waiting');
      if (failureText === undefined) reply(id, { installed: true, sounds_dir: '/data/sounds' });
      else fail(id, failureText);
    },
    pendingInstalls: function () { return installs.length; },
  };
})`;

/** The script text that installs the fake host with these options. */
export function fakeHostScript(options: FakeHostOptions): string {
  return `${PAGE_SIDE}(${JSON.stringify(options)});`;
}
