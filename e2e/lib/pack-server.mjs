// The sound pack's download server as the program under test meets it: HTTPS on
// loopback at the address compiled into the program, with a certificate from the
// private authority the program was built to trust (made by
// `tools/sound-pack/serve_pack.py --init-only` into build/test-pack, or SONVALE_PACK_DIR).
// Unlike serve_pack.py it can misbehave on purpose: answer with an error status, or
// hang up in the middle of the body. It serves slowly enough that the banner's
// progress can be seen.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { APP_BINARY, REPO } from './app.mjs';

export const PACK_DIR = process.env.SONVALE_PACK_DIR ?? join(REPO, 'build', 'test-pack');

/** The pack address compiled into the program, e.g. https://127.0.0.1:47832/sounds.zip. */
export function compiledPackUrl(binary = APP_BINARY) {
  const match = readFileSync(binary).toString('latin1').match(/https:\/\/(?:127\.0\.0\.1|localhost):(\d+)\/sounds\.zip/);
  if (!match) {
    throw new Error(`${binary} does not fetch its sound pack from loopback; build it with scripts/build test`);
  }
  return { url: match[0], port: Number(match[1]) };
}

/** The demo pack of placeholder recordings, made once and kept in PACK_DIR. */
export function demoPack() {
  const pack = join(PACK_DIR, 'sounds.zip');
  if (!existsSync(pack)) {
    execFileSync('/usr/bin/python3', [join(REPO, 'tools', 'sound-pack', 'make_demo_pack.py'), pack], { stdio: 'ignore' });
  }
  return pack;
}

/**
 * Listens on the compiled-in port. Another test run on the same machine may be holding
 * it for its own journey; the port is then waited for rather than failed on.
 */
async function listenWhenFree(server, port, timeout = 180_000) {
  const end = Date.now() + timeout;
  for (;;) {
    try {
      await new Promise((ok, fail) => {
        server.once('error', fail);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', fail);
          ok();
        });
      });
      return;
    } catch (error) {
      if (error.code !== 'EADDRINUSE' || Date.now() > end) throw error;
      await new Promise((ok) => setTimeout(ok, 250));
    }
  }
}

/**
 * Starts the server. `behaviour` is one of
 *   {serve: true, bytesPerSecond}      the pack, in 32 KiB pieces at that rate
 *   {status: 404}                      that status and an empty body
 *   {dropAfter: bytes}                 the pack's head and that many bytes, then the connection is cut
 *   {stallAfter: bytes}                the pack's head and that many bytes, then nothing until the client hangs up
 *   {endless: true}                    zeros without end, no length announced, until the client hangs up
 *   {body: buffer}                     these bytes instead of the pack
 *   {redirect: url}                    a redirect (302) to that address
 * and can be changed later with `behave`. With `untrusted` the server shows a certificate
 * of its own making instead of one from the authority the program trusts.
 */
export async function startPackServer(behaviour = { serve: true, bytesPerSecond: 1 << 20 }, binary = APP_BINARY, { untrusted = false } = {}) {
  const { port } = compiledPackUrl(binary);
  const packPath = demoPack();
  const pack = readFileSync(packPath);
  const piece = 32 * 1024;
  let current = behaviour;
  const requests = [];

  const server = createServer(
    untrusted ? selfSignedCertificate() : { cert: readFileSync(join(PACK_DIR, 'server.pem')), key: readFileSync(join(PACK_DIR, 'server.key')) },
    async (request, response) => {
      requests.push({ method: request.method, path: request.url, headers: request.headers });
      const now = current;
      if (request.url !== '/sounds.zip') {
        response.writeHead(404, { 'Content-Length': 0 }).end();
        return;
      }
      if (now.redirect) {
        response.writeHead(302, { Location: now.redirect, 'Content-Length': 0 }).end();
        return;
      }
      if (now.status) {
        response.writeHead(now.status, { 'Content-Length': 0 }).end();
        return;
      }
      if (now.endless) {
        response.writeHead(200, { 'Content-Type': 'application/zip' });
        const zeros = Buffer.alloc(1 << 20);
        while (!response.destroyed) {
          if (response.write(zeros)) continue;
          await new Promise((ok) => {
            const go = () => {
              response.off('drain', go).off('close', go);
              ok();
            };
            response.on('drain', go).on('close', go);
          });
        }
        return;
      }
      const body = now.body ?? pack;
      response.writeHead(200, { 'Content-Type': 'application/zip', 'Content-Length': body.length });
      if (now.stallAfter !== undefined) {
        response.write(body.subarray(0, now.stallAfter));
        await new Promise((ok) => response.once('close', ok));
        return;
      }
      const limit = now.dropAfter ?? body.length;
      const pause = now.bytesPerSecond ? (piece / now.bytesPerSecond) * 1000 : 0;
      for (let at = 0; at < limit; at += piece) {
        if (response.destroyed) return;
        response.write(body.subarray(at, Math.min(at + piece, limit)));
        if (pause) await new Promise((ok) => setTimeout(ok, pause));
      }
      if (now.dropAfter !== undefined) {
        // Let the bytes leave, then hang up without finishing the announced body.
        await new Promise((ok) => setTimeout(ok, 100));
        request.socket.destroy();
        return;
      }
      response.end();
    },
  );
  let connections = 0;
  server.on('secureConnection', (socket) => {
    connections++;
    socket.once('close', () => connections--);
  });
  await listenWhenFree(server, port);
  return {
    requests,
    /** Connections the program holds open right now. */
    openConnections: () => connections,
    packBytes: pack.length,
    packPath,
    behave(next) {
      current = next;
    },
    close() {
      server.closeAllConnections();
      return new Promise((ok) => server.close(ok));
    },
  };
}

/** A certificate for 127.0.0.1 that no authority signed. */
function selfSignedCertificate() {
  const dir = mkdtempSync(join(tmpdir(), 'sonvale-untrusted-'));
  try {
    execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
      '-keyout', join(dir, 'key.pem'), '-out', join(dir, 'cert.pem'), '-days', '1', '-subj', '/CN=127.0.0.1',
      '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
    return { cert: readFileSync(join(dir, 'cert.pem')), key: readFileSync(join(dir, 'key.pem')) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
