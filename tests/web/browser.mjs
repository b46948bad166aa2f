// Debian's Chromium, headless, with WebGL 2 drawn on the CPU by SwiftShader,
// and a small static file server on the loopback address: what the browser
// tests and the browser benchmark drive the web build with.
import { chromium } from 'playwright-core';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
export const repoRoot = path.resolve(here, '..', '..');
export const webDir = path.resolve(process.env.ORVALITH_WEB_DIR || path.join(repoRoot, 'build-web'));
export const nativeDir = path.resolve(process.env.ORVALITH_NATIVE_DIR || path.join(repoRoot, 'build'));

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.gz': 'application/gzip',
  '.opus': 'audio/ogg',
};

// Serves `root` on 127.0.0.1 at a free port. Resolves to { url, close }.
export function serve(root = webDir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(file).size,
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// A fresh profile every time; no background traffic, which this machine's
// closed network refuses and which has nothing to do with the show.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvalith-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.ORVALITH_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 960, height: 540 },
    args: [
      '--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--disable-gpu-sandbox', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-quic',
      '--autoplay-policy=user-gesture-required',
    ],
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// Everything the page writes to the console and every uncaught error, so a
// test can tell WebGL and shader errors from the rest.
export function recordConsole(page) {
  const messages = [];
  page.on('console', (message) => messages.push({ type: message.type(), text: message.text() }));
  page.on('pageerror', (error) => messages.push({ type: 'pageerror', text: String(error) }));
  return messages;
}

// Messages that mean the GL side went wrong: WebGL's own errors and
// warnings, driver messages, and the page's report of a program that did
// not link.
export function glProblems(messages) {
  return messages.filter(({ type, text }) =>
    type === 'error' || type === 'pageerror' ||
    /WebGL|GL_INVALID|GL Driver|shader|did not link/i.test(text));
}
