// The browser build in a real browser (Debian's Chromium, WebGL 2 on
// SwiftShader): the start screen and its Start button, the readable
// messages when something is missing, the object-id path through WebGL,
// still frames of every scene against the desktop capture tool's stills,
// and the whole show played once with the console watched for GL errors.
//
//   cd tests/web && npm ci && node --test
//
// Needs build-web/ (./web.sh build) and the native build's orvalith-capture
// (ORVALITH_WEB_DIR and ORVALITH_NATIVE_DIR point elsewhere).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import zlib from 'node:zlib';
import { PNG } from 'pngjs';

import { glProblems, launch, nativeDir, recordConsole, repoRoot, serve, webDir } from './browser.mjs';

// Mean absolute difference per colour channel (0..255) between the browser's
// still and the desktop capture tool's still of the same show time, on
// SwiftShader against llvmpipe. Measured from 0.06 (weights) to 3.2 (trees),
// the largest where the shaders' sine-based hashes place fireflies, stars
// and dust a little differently on the two renderers; the same scene a
// quarter of a second later differs by 1.2 (trees) to 8.7 (intro).
const kStillTolerance = 5;

let server;
let browser;

before(async () => {
  for (const file of ['index.html', 'page.js', 'orvalith.js', 'orvalith.wasm', 'orvalith.data.gz', 'orvalith.opus']) {
    assert.ok(fs.existsSync(path.join(webDir, file)), `${webDir}/${file} is missing: run ./web.sh build`);
  }
  server = await serve();
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

async function openPage(query = '') {
  const page = await browser.context.newPage();
  const messages = recordConsole(page);
  await page.goto(server.url + query);
  return { page, messages };
}

function decodePng(bytes) {
  const png = PNG.sync.read(bytes);
  return { width: png.width, height: png.height, data: png.data };
}

function decodeDataUrl(url) {
  return decodePng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

// Mean absolute difference of the colour channels, alpha left out.
function meanDifference(a, b) {
  assert.equal(a.width, b.width);
  assert.equal(a.height, b.height);
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    sum += Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) +
           Math.abs(a.data[i + 2] - b.data[i + 2]);
  }
  return sum / (a.width * a.height * 3);
}

// Standard deviation of the brightness: near 0 for a flat picture.
function spread(image) {
  const n = image.width * image.height;
  let sum = 0;
  let squares = 0;
  for (let i = 0; i < image.data.length; i += 4) {
    const y = (image.data[i] + image.data[i + 1] + image.data[i + 2]) / 3;
    sum += y;
    squares += y * y;
  }
  const mean = sum / n;
  return Math.sqrt(Math.max(0, squares / n - mean * mean));
}

describe('the start screen', () => {
  test('asks its questions in the show\'s palette and starts the show on the click', async () => {
    const { page, messages } = await openPage();
    await page.waitForSelector('#go:not([disabled])', { timeout: 60000 });
    assert.equal(await page.textContent('h1'), 'Orvalith');
    assert.equal(await page.textContent('#go'), 'Start');
    const colours = await page.evaluate(() => ({
      title: getComputedStyle(document.querySelector('h1')).color,
      button: getComputedStyle(document.querySelector('#go')).color,
      page: getComputedStyle(document.querySelector('#start')).backgroundImage,
    }));
    assert.equal(colours.title, 'rgb(232, 198, 106)');   // brass highlight #e8c66a
    assert.equal(colours.button, 'rgb(11, 20, 48)');      // midnight blue #0b1430
    assert.match(colours.page, /rgb\(11, 20, 48\)/);
    // Both questions, with the desktop's default answers.
    assert.equal(await page.isChecked('input[name=mode][value=window]'), true);
    assert.equal(await page.isChecked('input[name=size][value=default]'), true);

    // A size the window system cannot take is refused with a message.
    await page.check('input[name=size][value=custom]');
    await page.fill('#width', '0');
    await page.click('#go');
    await page.waitForSelector('#message:not([hidden])');
    assert.match(await page.textContent('#message'), /16 to 16384/);
    assert.equal(await page.isVisible('#start'), true);

    await page.fill('#width', '320');
    await page.fill('#height', '180');
    await page.click('#go');
    await page.waitForFunction(() => window.orvalithTimings.firstFrame !== undefined, null, { timeout: 60000 });
    assert.equal(await page.isVisible('#start'), false);
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [320, 180]);
    // The music was decoded and started in the click, before the first
    // scene was set up, as the desktop starts it before its loop.
    assert.equal(await page.evaluate(() => document.querySelector('#message').hidden), true,
                 await page.textContent('#message'));
    const timings = await page.evaluate(() => window.orvalithTimings);
    assert.ok(timings.musicStart > 0 && timings.musicStart <= timings.firstFrame, JSON.stringify(timings));

    // Escape ends the show after the frame on screen; the start screen comes back.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.orvalithEnded === true, null, { timeout: 60000 });
    assert.equal(await page.isVisible('#start'), true);
    assert.equal(await page.textContent('#go'), 'Play again');

    // Again, full screen this time: the same canvas and context, the
    // picture scaled to fill the screen; leaving full screen ends the show.
    await page.check('input[name=mode][value=fullscreen]');
    await page.evaluate(() => {
      window.orvalithEnded = false;
      window.orvalithTimings.firstFrame = undefined;
    });
    await page.click('#go');
    await page.waitForFunction(() => window.orvalithTimings.firstFrame !== undefined, null, { timeout: 60000 });
    const screen = await page.evaluate(() => ({
      fullscreen: document.fullscreenElement && document.fullscreenElement.id,
      canvas: [canvas.width, canvas.height],
      shown: [canvas.getBoundingClientRect().width, window.innerWidth],
    }));
    assert.equal(screen.fullscreen, 'stage');
    assert.deepEqual(screen.canvas, [320, 180]);
    assert.ok(screen.shown[0] >= screen.shown[1] - 1, `the picture is ${screen.shown[0]} px wide on a ${screen.shown[1]} px screen`);
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => window.orvalithEnded === true, null, { timeout: 60000 });
    assert.equal(await page.isVisible('#start'), true);
    assert.deepEqual(glProblems(messages), []);
    await page.close();
  });
});

// The data package without `leftOut` (see tools/web/pack_data.py for the layout).
function packageWithout(leftOut) {
  const bytes = zlib.gunzipSync(fs.readFileSync(path.join(webDir, 'orvalith.data.gz')));
  const kept = [];
  let at = 8;
  for (let i = 0; i < bytes.readUInt32LE(4); i++) {
    const start = at;
    const nameLength = bytes.readUInt32LE(at);
    const name = bytes.toString('utf8', at + 4, at + 4 + nameLength);
    at += 4 + nameLength;
    at += 4 + bytes.readUInt32LE(at);
    if (name !== leftOut) kept.push(bytes.subarray(start, at));
  }
  assert.equal(kept.length, bytes.readUInt32LE(4) - 1, `${leftOut} is not in the package`);
  const head = Buffer.from('ORVD\0\0\0\0');
  head.writeUInt32LE(kept.length, 4);
  return zlib.gzipSync(Buffer.concat([head, ...kept]));
}

describe('problems a person is told about', () => {
  const cases = [
    {
      name: 'a browser without WebGL 2',
      prepare: (page) => page.addInitScript(() => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : original.call(this, type, ...rest);
        };
      }),
      expect: /no WebGL 2/,
    },
    {
      name: 'a data package that does not load',
      prepare: (page) => page.route('**/orvalith.data.gz', (route) => route.fulfill({ status: 404, body: '' })),
      expect: /orvalith\.data\.gz did not load \(the server answered 404\)/,
    },
    {
      name: 'a damaged data package',
      prepare: (page) => page.route('**/orvalith.data.gz', (route) => route.fulfill({ status: 200, body: 'not gzip' })),
      expect: /orvalith\.data\.gz is damaged/,
    },
    {
      name: 'a program that does not load',
      prepare: (page) => page.route('**/orvalith.js', (route) => route.fulfill({ status: 404, body: '' })),
      expect: /orvalith\.js did not load/,
    },
    {
      name: 'music that does not load',
      prepare: (page) => page.route('**/orvalith.opus', (route) => route.fulfill({ status: 404, body: '' })),
      expect: /orvalith\.opus did not load.*without its music/s,
      startable: true,
    },
    {
      name: 'a texture missing from the data package',
      query: '?still=4&size=64x36',
      prepare: (page) => page.route('**/orvalith.data.gz',
                                    (route) => route.fulfill({ status: 200, body: packageWithout('media/title.png') })),
      expect: /The show reports: Failed to load texture/,
      startable: 'still',
    },
    {
      name: 'a shader missing from the data package',
      query: '?still=4&size=64x36',
      prepare: (page) => page.route('**/orvalith.data.gz',
                                    (route) => route.fulfill({ status: 200, body: packageWithout('shaders/intro.frag') })),
      expect: [/The show reports: Unable to open file\./, /A scene could not be drawn: A shader program did not link/],
      startable: 'still',
    },
    {
      name: 'a picture size that is not one',
      query: '?autostart&size=12xabc',
      expect: /size=12xabc is not a picture size/,
    },
  ];
  const matchAll = (text, expect) => [].concat(expect).forEach((pattern) => assert.match(text, pattern));
  for (const c of cases) {
    test(c.name, async () => {
      const page = await browser.context.newPage();
      if (c.prepare) await c.prepare(page);
      await page.goto(server.url + (c.query || ''));
      await page.waitForSelector('#message:not([hidden])', { timeout: 60000 });
      if (c.startable === 'still') {
        // The show goes on as the desktop's would, and says what is wrong.
        await page.waitForFunction(() => window.orvalithStills, null, { timeout: 60000 });
        matchAll(await page.textContent('#message'), c.expect);
      } else if (c.startable) {
        matchAll(await page.textContent('#message'), c.expect);
        await page.waitForSelector('#go:not([disabled])', { timeout: 60000 });
      } else {
        matchAll(await page.textContent('#message'), c.expect);
        assert.equal(await page.isDisabled('#go'), true);
      }
      await page.close();
    });
  }
});

test('object ids arrive intact through a float attribute (the shaders read their bits)', async () => {
  // The desktop program hands the id's bit pattern to the shaders in a
  // float attribute, a denormal that any arithmetic would flush to zero.
  // This draws one triangle whose attribute holds the integer 5 and reads
  // back what floatBitsToInt made of it.
  const page = await browser.context.newPage();
  const result = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const compile = (type, text) => {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      return shader;
    };
    const program = gl.createProgram();
    gl.attachShader(program, compile(gl.VERTEX_SHADER, `#version 300 es
      in vec2 pos; in float id; flat out int bits;
      void main() { bits = floatBitsToInt(id); gl_Position = vec4(pos, 0.0, 1.0); }`));
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER, `#version 300 es
      precision highp float; flat in int bits; out vec4 colour;
      void main() { colour = vec4(float(bits) / 255.0, 0.0, 0.0, 1.0); }`));
    gl.linkProgram(program);
    gl.useProgram(program);
    const bytes = new ArrayBuffer(36);
    const floats = new Float32Array(bytes);
    const ints = new Int32Array(bytes);
    [[-1, -1], [3, -1], [-1, 3]].forEach(([x, y], k) => {
      floats[k * 3] = x;
      floats[k * 3 + 1] = y;
      ints[k * 3 + 2] = 5;
    });
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, bytes, gl.STATIC_DRAW);
    const pos = gl.getAttribLocation(program, 'pos');
    const id = gl.getAttribLocation(program, 'id');
    gl.enableVertexAttribArray(pos);
    gl.vertexAttribPointer(pos, 2, gl.FLOAT, false, 12, 0);
    gl.enableVertexAttribArray(id);
    gl.vertexAttribPointer(id, 1, gl.FLOAT, false, 12, 8);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    const pixel = new Uint8Array(4);
    gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
    return pixel[0];
  });
  assert.equal(result, 5);
  await page.close();
});

describe('still frames of every scene', () => {
  // Show times: each scene at least once, the long ones at two moments,
  // the clock face in each of its camera shots.
  const showTimes = [4, 12.5, 20, 31, 45, 55, 70, 90, 130, 146, 160, 176, 190, 205, 222, 231];
  let stills;

  before(async () => {
    const { page, messages } = await openPage(`index.html?still=${showTimes.join(',')}&size=640x360`);
    await page.waitForFunction(() => window.orvalithStills || window.orvalithErrors.length, null,
                               { timeout: 300000, polling: 500 });
    assert.deepEqual(await page.evaluate(() => window.orvalithErrors), []);
    stills = await page.evaluate(() => window.orvalithStills);
    // Reading pixels back stalls the GPU, which the driver notes; nothing else.
    assert.deepEqual(glProblems(messages).filter(({ text }) => !/GPU stall due to ReadPixels/.test(text)), []);
    await page.close();
  });

  test('every scene is drawn, and no picture is flat', () => {
    assert.equal(stills.length, showTimes.length);
    const seen = new Set(stills.map((s) => s.name));
    assert.equal(seen.size, 10, `scenes drawn: ${[...seen].join(', ')}`);
    for (const still of stills) {
      const image = decodeDataUrl(still.png);
      assert.equal(image.width, 640);
      assert.equal(image.height, 360);
      assert.ok(spread(image) > 4, `${still.name} at ${still.time} s is flat (spread ${spread(image)})`);
    }
  });

  test('the pictures differ from each other', () => {
    const images = stills.map((s) => decodeDataUrl(s.png));
    for (let i = 0; i < images.length; i++) {
      for (let j = i + 1; j < images.length; j++) {
        const d = meanDifference(images[i], images[j]);
        assert.ok(d > 2, `${stills[i].name} ${stills[i].time} s and ${stills[j].name} ${stills[j].time} s ` +
                         `are nearly the same picture (mean difference ${d.toFixed(2)})`);
      }
    }
  });

  test('each looks like the desktop capture tool\'s still of the same moment', () => {
    const capture = path.join(nativeDir, 'orvalith-capture');
    assert.ok(fs.existsSync(capture), `${capture} is missing: build the native program first`);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'orvalith-stills-'));
    const report = [];
    try {
      for (const [k, still] of stills.entries()) {
        const out = path.join(dir, `${k}.png`);
        execFileSync(path.join(repoRoot, 'scripts', 'with-display.sh'),
                     [capture, '--scene', still.name, '--time', String(still.time), '--size', '640x360', '--png', out],
                     { cwd: nativeDir, stdio: ['ignore', 'ignore', 'pipe'], timeout: 300000 });
        const desktop = decodePng(fs.readFileSync(out));
        const browserImage = decodeDataUrl(still.png);
        const d = meanDifference(desktop, browserImage);
        report.push(`${still.name.padEnd(15)} ${still.time.toFixed(2).padStart(6)} s  mean difference ${d.toFixed(2)}`);
        if (d > kStillTolerance) {
          const keep = path.join(os.tmpdir(), `orvalith-web-${still.name}-${k}`);
          fs.writeFileSync(keep + '-desktop.png', fs.readFileSync(out));
          fs.writeFileSync(keep + '-browser.png', Buffer.from(still.png.split(',')[1], 'base64'));
        }
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
    console.log(report.join('\n'));
    const worst = report.filter((line) => Number(line.split(' ').pop()) > kStillTolerance);
    assert.deepEqual(worst, [], `stills beyond the tolerance of ${kStillTolerance} (kept in ${os.tmpdir()})`);
  });
});

test('the whole show plays with no WebGL or shader error on the console', { timeout: 600000 }, async () => {
  const { page, messages } = await openPage('index.html?autostart&size=320x180');
  await page.waitForFunction(() => window.orvalithEnded || window.orvalithErrors.length, null,
                             { timeout: 540000, polling: 1000 });
  assert.deepEqual(await page.evaluate(() => window.orvalithErrors), []);
  const timings = await page.evaluate(() => window.orvalithTimings);
  assert.ok(timings.firstFrame > 0, 'no frame was drawn');
  // Scenes play back to back after their set-ups: never shorter than the show.
  assert.ok(timings.showEnd - timings.firstFrame >= 235000,
            `the show ended after ${((timings.showEnd - timings.firstFrame) / 1000).toFixed(1)} s`);
  assert.deepEqual(glProblems(messages), []);
  // The program prints only when something is wrong (a file it cannot read).
  assert.deepEqual(messages.filter(({ type }) => type === 'log' || type === 'warning'), []);
  await page.close();
});
