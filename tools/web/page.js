// The page around the browser build: checks for WebGL 2, loads the program,
// its data package and the music while the start screen asks its two
// questions, and starts the show on the click (browsers play sound only
// after one). Also the page's other modes, for links, kiosks and tests:
//   ?autostart               the show at once, muted, filling the window
//   ?still=T[,T...]          one frame at each show time T (seconds), read
//                            back into window.orvalithStills
//   ?bench[&frames=N]        the frame benchmark of every scene, into
//                            window.orvalithBench
//   &size=WxH                the picture size for any of them
// Whatever goes wrong is told on the page, never left as a blank canvas.
'use strict';

const orvalithPage = (() => {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $('canvas');
  const stage = $('stage');
  const startScreen = $('start');
  const form = $('options');
  const go = $('go');
  const progressBar = $('progress').firstElementChild;

  // For people and for the tests: what went wrong, and when things happened
  // (milliseconds since the page started loading).
  const errors = (window.orvalithErrors = []);
  const timings = (window.orvalithTimings = {});

  // The message box sits under the Start button while the start screen
  // shows, and over the picture otherwise.
  function placeMessages(onStartScreen) {
    const box = $('message');
    box.classList.toggle('overlay', !onStartScreen);
    (onStartScreen ? startScreen : document.body).append(box);
  }

  function tell(text, title) {
    const box = $('message');
    box.hidden = false;
    const line = document.createElement('div');
    if (title) {
      const strong = document.createElement('strong');
      strong.textContent = title + ' ';
      line.append(strong);
    }
    line.append(text);
    box.append(line);
  }

  function fail(text) {
    errors.push(text);
    console.error(text);
    tell(text, 'Orvalith cannot go on:');
    go.disabled = true;
    go.textContent = 'Cannot start';
  }

  // "WxH" with both sides whole numbers the window system takes.
  function parseSize(text) {
    const match = /^(\d{1,5})x(\d{1,5})$/.exec(text || '');
    if (!match) return null;
    const width = Number(match[1]);
    const height = Number(match[2]);
    if (width < 16 || height < 16 || width > 16384 || height > 16384) return null;
    return { width, height };
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  // -- loading ---------------------------------------------------------------

  async function fetchWithProgress(url, onProgress) {
    let response;
    try {
      response = await fetch(url);
    } catch (e) {
      throw new Error(`${url} did not load: ${e.message}`);
    }
    if (!response.ok) throw new Error(`${url} did not load (the server answered ${response.status}).`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      if (total) onProgress(received / total);
    }
    return new Blob(chunks);
  }

  // The archive of tools/web/pack_data.py: "ORVD", a count, then per file a path
  // and its bytes, all gzip-compressed.
  async function unpackData(blob) {
    if (typeof DecompressionStream === 'undefined') {
      throw new Error('This browser cannot unpack the data (it has no DecompressionStream). ' +
                      'A current Chrome, Firefox or Safari can.');
    }
    let bytes;
    try {
      bytes = await new Response(blob.stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
    } catch (e) {
      throw new Error('orvalith.data.gz is damaged: ' + e.message);
    }
    const view = new DataView(bytes);
    const damaged = () => new Error('orvalith.data.gz is damaged: it ends inside its own list of files.');
    if (bytes.byteLength < 8 || new TextDecoder().decode(new Uint8Array(bytes, 0, 4)) !== 'ORVD') {
      throw new Error('orvalith.data.gz is not an Orvalith data package.');
    }
    const count = view.getUint32(4, true);
    const files = [];
    let at = 8;
    for (let i = 0; i < count; i++) {
      if (at + 4 > bytes.byteLength) throw damaged();
      const nameLength = view.getUint32(at, true);
      at += 4;
      if (at + nameLength + 4 > bytes.byteLength) throw damaged();
      const path = new TextDecoder().decode(new Uint8Array(bytes, at, nameLength));
      at += nameLength;
      const size = view.getUint32(at, true);
      at += 4;
      if (at + size > bytes.byteLength) throw damaged();
      files.push({ path, data: new Uint8Array(bytes, at, size) });
      at += size;
    }
    return files;
  }

  // Decoded without an AudioContext of the page's own, which a browser
  // would hold suspended until a click.
  async function loadMusic() {
    const response = await fetch('orvalith.opus').catch((e) => {
      throw new Error('orvalith.opus did not load: ' + e.message);
    });
    if (!response.ok) throw new Error(`orvalith.opus did not load (the server answered ${response.status}).`);
    const encoded = await response.arrayBuffer();
    const decoder = new OfflineAudioContext(2, 1, 48000);
    return decoder.decodeAudioData(encoded);
  }

  let scriptReady;
  const scriptLoad = new Promise((resolve, reject) => {
    scriptReady = { resolve, reject };
  });

  function createProgram() {
    return createOrvalith({
      canvas,
      // The program writes only when something is wrong (a file it cannot
      // read, a texture that did not decode): the person watching sees it.
      print: (text) => {
        console.log(text);
        tell(text, 'The show reports:');
      },
      printErr: (text) => {
        console.warn(text);
        tell(text, 'The show reports:');
      },
      // A shader program that did not link: the scene draws nothing, as on
      // the desktop, and the page says why.
      onGlError: (report) => {
        errors.push(report);
        console.error(report);
        tell(report, 'A scene could not be drawn:');
      },
      onAbort: (what) => fail('The show stopped: ' + what),
      onFirstFrame: () => {
        timings.firstFrame = performance.now();
      },
      onShowEnd: () => showEnded(),
    });
  }

  // -- the show --------------------------------------------------------------

  let program = null;
  let music = null;
  let audio = null;  // the playing AudioContext
  let size = null;   // the picture size of the run
  let playing = false;

  // The picture keeps its size and aspect; the browser scales it to fit.
  function fitCanvas() {
    if (!size) return;
    const scale = Math.min(stage.clientWidth / size.width, stage.clientHeight / size.height);
    canvas.style.width = Math.floor(size.width * scale) + 'px';
    canvas.style.height = Math.floor(size.height * scale) + 'px';
  }
  window.addEventListener('resize', fitCanvas);

  function showStage() {
    placeMessages(false);
    startScreen.hidden = true;
    stage.hidden = false;
    stage.classList.add('playing');
    fitCanvas();
  }

  function play(pictureSize) {
    size = pictureSize;
    playing = true;
    showStage();
    canvas.focus();
    program.ccall('orvalith_play', null, ['number', 'number'], [size.width, size.height]);
    fitCanvas();
  }

  function showEnded() {
    playing = false;
    timings.showEnd = performance.now();
    if (audio) {
      audio.close();
      audio = null;
    }
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    stage.classList.remove('playing');
    if (!params.has('autostart')) {
      stage.hidden = true;
      startScreen.hidden = false;
      placeMessages(true);
      go.textContent = 'Play again';
    }
    window.orvalithEnded = true;
  }

  // Leaving full screen (Escape, in most browsers) ends the show, as Escape
  // does on the desktop.
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && playing) program.ccall('orvalith_stop', null, [], []);
    fitCanvas();
  });

  function chosenSize() {
    if (form.elements.size.value === 'default') return { width: 1920, height: 1080 };
    const width = $('width').value;
    const height = $('height').value;
    return parseSize(`${width}x${height}`);
  }

  function onStart(event) {
    event.preventDefault();
    const pictureSize = chosenSize();
    if (!pictureSize) {
      tell('Width and height are whole numbers from 16 to 16384.', 'Picture size:');
      return;
    }
    $('message').hidden = true;
    $('message').textContent = '';
    // Both only work inside the click.
    if (form.elements.mode.value === 'fullscreen') {
      stage.hidden = false;
      stage.requestFullscreen().catch((e) => tell(e.message, 'Full screen was refused:'));
    }
    if (music) {
      audio = new AudioContext();
      const source = audio.createBufferSource();
      source.buffer = music;
      source.connect(audio.destination);
      source.start();
      timings.musicStart = performance.now();
    }
    play(pictureSize);
  }

  // -- the test modes --------------------------------------------------------

  function stills(pictureSize, times) {
    size = pictureSize;
    showStage();
    const results = [];
    program.onStill = (name, position, time) => results.push({ name, position, time });
    for (const showTime of times) {
      program.ccall('orvalith_still', 'number', ['number', 'number', 'number'],
                    [size.width, size.height, showTime]);
      fitCanvas();
      // Read before the browser gets the canvas back and may clear it.
      results[results.length - 1].showTime = showTime;
      results[results.length - 1].png = canvas.toDataURL('image/png');
    }
    window.orvalithStills = results;
  }

  function bench(pictureSize, frames) {
    size = pictureSize;
    showStage();
    const results = [];
    program.onBench = (name, mean, first, setUp) => results.push({ name, mean, first, setUp });
    for (let position = 0; position < 10; position++) {
      program.ccall('orvalith_bench', 'number', ['number', 'number', 'number', 'number'],
                    [size.width, size.height, position, frames]);
    }
    window.orvalithBench = results;
  }

  // -- start-up --------------------------------------------------------------

  async function main() {
    const interactive = !params.has('autostart') && !params.has('still') && !params.has('bench');
    if (!interactive) {
      startScreen.hidden = true;
      placeMessages(false);
    }
    if (!hasWebGL2()) {
      fail('This browser offers no WebGL 2, which the show needs to draw. ' +
           'A current Chrome, Edge, Firefox or Safari with hardware acceleration on has it.');
      return;
    }
    const sizeParam = params.get('size');
    const forcedSize = sizeParam === null ? null : parseSize(sizeParam);
    if (sizeParam !== null && !forcedSize) {
      fail(`size=${sizeParam} is not a picture size (WxH, each side from 16 to 16384).`);
      return;
    }

    const loads = [
      fetchWithProgress('orvalith.data.gz', (part) => {
        progressBar.style.width = Math.round(part * 100) + '%';
      }).then(unpackData),
      scriptLoad.then(createProgram),
    ];
    // Start waits for the music too, so that a quick click does not get a
    // silent show; music that cannot be had leaves the show without it, as
    // on a desktop without a sound device.
    const musicLoad = !interactive ? Promise.resolve() : loadMusic().then(
      (buffer) => {
        music = buffer;
      },
      (e) => tell(`${e.message} The show will play without its music.`, 'No music:'));
    let files;
    try {
      [files, program] = await Promise.all(loads);
    } catch (e) {
      fail(e.message || String(e));
      return;
    }
    for (const file of files) {
      const folder = file.path.slice(0, file.path.lastIndexOf('/'));
      if (folder) program.FS.mkdirTree('/' + folder);
      program.FS.writeFile('/' + file.path, file.data);
    }
    timings.ready = performance.now();

    if (params.has('still')) {
      const times = params.get('still').split(',').map(Number);
      if (times.some((t) => !Number.isFinite(t) || t < 0)) {
        fail(`still=${params.get('still')} is not a list of show times in seconds.`);
        return;
      }
      stills(forcedSize || { width: 640, height: 360 }, times);
    } else if (params.has('bench')) {
      const frames = Number(params.get('frames') || 32);
      bench(forcedSize || { width: 640, height: 360 }, Math.max(1, Math.floor(frames)));
    } else if (params.has('autostart')) {
      play(forcedSize || { width: Math.max(16, window.innerWidth), height: Math.max(16, window.innerHeight) });
    } else {
      go.textContent = 'Loading the music\u2026';
      await musicLoad;
      go.disabled = false;
      go.textContent = 'Start';
      progressBar.style.width = '100%';
      form.addEventListener('submit', onStart);
      go.focus();
    }
  }

  window.addEventListener('error', (event) => fail('The page failed: ' + event.message));
  window.addEventListener('unhandledrejection', (event) => fail('The page failed: ' + (event.reason && event.reason.message || event.reason)));
  main();

  return {
    scriptLoaded: () => scriptReady.resolve(),
    scriptFailed: () => scriptReady.reject(new Error('orvalith.js did not load.')),
  };
})();
