// The browser build's frame time per scene at 640x360 in headless Chromium
// (WebGL 2 on SwiftShader), beside the desktop program's on llvmpipe from
// bench/frame_bench, and the time from page load to the first picture of
// the show. Both renderers draw on the CPU: the comparison is of the same
// shaders through two software stacks.
//
//   ./web.sh build && (cd tests/web && npm ci)
//   node bench/web_frame_bench.mjs [--frames N] [--loads N] [--no-desktop]
//
// The desktop column needs build/bench/frame_bench (the native build with
// benchmarks) and runs it under scripts/with-display.sh.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { launch, nativeDir, repoRoot, serve } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const frames = option('--frames', 32);
const loads = option('--loads', 3);

async function browserFrames(browser, url) {
  const page = await browser.context.newPage();
  await page.goto(`${url}index.html?bench&size=640x360&frames=${frames}`);
  await page.waitForFunction(() => window.orvalithBench || window.orvalithErrors.length, null,
                             { timeout: 900000, polling: 1000 });
  const errors = await page.evaluate(() => window.orvalithErrors);
  if (errors.length) throw new Error(errors.join('\n'));
  const results = await page.evaluate(() => window.orvalithBench);
  await page.close();
  return results;
}

// Milliseconds from the start of navigation to the first frame of the show
// (autostart, 640x360), each load in a fresh browser so nothing is cached.
async function loadToFirstPicture(url) {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const browser = await launch();
    const page = await browser.context.newPage();
    await page.goto(`${url}index.html?autostart&size=640x360`);
    await page.waitForFunction(() => window.orvalithTimings.firstFrame || window.orvalithErrors.length, null,
                               { timeout: 120000 });
    times.push(await page.evaluate(() => ({
      ready: window.orvalithTimings.ready,
      firstFrame: window.orvalithTimings.firstFrame,
    })));
    await browser.close();
  }
  return times;
}

function desktopFrames() {
  const bench = path.join(nativeDir, 'bench', 'frame_bench');
  if (args.includes('--no-desktop') || !fs.existsSync(bench)) return null;
  const out = execFileSync(path.join(repoRoot, 'scripts', 'with-display.sh'),
                           [bench, '--benchmark_filter=SceneFrame', '--benchmark_format=json'],
                           { cwd: nativeDir, maxBuffer: 1 << 26 });
  const byScene = {};
  for (const run of JSON.parse(out).benchmarks) {
    const unit = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[run.time_unit];
    byScene[run.label] = run.real_time * unit;
  }
  return byScene;
}

const server = await serve();
try {
  const browser = await launch();
  const web = await browserFrames(browser, server.url);
  await browser.close();
  const desktop = desktopFrames();
  const firstPictures = await loadToFirstPicture(server.url);

  console.log(`Frame time at 640x360, mean of ${frames} frames spread over each scene (ms)`);
  console.log('scene            browser (SwiftShader)  desktop (llvmpipe)  browser first frame  browser set-up');
  for (const r of web) {
    const d = desktop && desktop[r.name] !== undefined ? desktop[r.name].toFixed(1) : '-';
    console.log(`${r.name.padEnd(16)} ${r.mean.toFixed(1).padStart(21)}  ${d.padStart(18)}  ` +
                `${r.first.toFixed(1).padStart(19)}  ${r.setUp.toFixed(1).padStart(14)}`);
  }
  console.log('\nPage load to first picture of the show (autostart, 640x360, nothing cached):');
  for (const t of firstPictures) {
    console.log(`  data and program ready ${t.ready.toFixed(0)} ms, first picture ${t.firstFrame.toFixed(0)} ms`);
  }
} finally {
  await server.close();
}
