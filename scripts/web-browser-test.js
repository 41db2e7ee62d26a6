// The browser game in headless Chromium, driven through puppeteer-core:
//  - the page loads and draws its first frame (WebGL 2);
//  - level 1's guide is played by pointer input (mouse clicks, and the
//    guide's drag as a touch drag) until level 2's prepare page;
//  - the save reached the browser's store: a reload goes on at level 2;
//  - the touch drag moved the unit (the save's army has it in its new cell);
//  - a second tab of the page is refused while the first one plays, and
//    plays on from the first one's save once that one is closed;
//  - a browser that refuses storage gets the storage notice.
// Positions are the portrait layout's (540 x 960 points, bottom-left
// origin) scaled into the 9:16 viewport. Prints the page-load figures.
// Usage: node scripts/web-browser-test.js SITE_DIR
'use strict';
const path = require('path');
const http = require('http');
const fs = require('fs');
const puppeteer = require(path.join(process.env.MF_WEB_NODE_MODULES, 'puppeteer-core'));

const site = path.resolve(process.argv[2] || 'build/web/site');
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const W = 405, H = 720; // CSS pixels, 9:16
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const at = (x, y) => ({ x: (x * W) / 540, y: ((960 - y) * H) / 960 });

// A static server on 127.0.0.1, as any host would serve the folder.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(site, name);
  if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});

function fail(message) {
  throw new Error(message);
}

async function main() {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  // Full-screen ads close by themselves at the end of their countdown (as
  // headless runs do), so the collect taps need not find the close control.
  const url = `http://127.0.0.1:${server.address().port}/index.html?arg=--ads-auto-close&arg=1`;
  const profile = fs.mkdtempSync(path.join(require('os').tmpdir(), 'mf-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-quic', '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: W, height: H, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    let lines = [];
    page.on('console', (m) => lines.push(m.text()));
    page.on('pageerror', (e) => lines.push('pageerror: ' + e.message));
    const seen = (text) => lines.some((l) => l.includes(text));
    const waitLine = async (text, ms, what) => {
      const end = Date.now() + ms;
      while (!seen(text)) {
        if (Date.now() > end) fail(`${what}: no "${text}" within ${ms / 1000} s; last lines:\n  ${lines.slice(-12).join('\n  ')}`);
        if (seen('pageerror')) fail(lines.filter((l) => l.startsWith('pageerror')).join('\n'));
        await sleep(100);
      }
    };
    // Taps `where` until the log shows `text` (a step's first taps may land
    // while a page or the guide is still animating in).
    const tapUntil = async (where, text, what, tries = 10) => {
      for (let i = 0; i < tries && !seen(text); ++i) {
        await page.mouse.click(where.x, where.y);
        for (let k = 0; k < 15 && !seen(text); ++k) await sleep(100);
      }
      await waitLine(text, 3000, what);
    };
    const forget = () => { lines = []; };

    // 1. The page loads.
    const t0 = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 60000 });
    const times = await page.evaluate(() => window.mfTimes);
    const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    console.log(`web-browser-test: first frame ${(times.firstFrame - times.start).toFixed(0)} ms after the page` +
      ` started (runtime ready at ${(times.runtime - times.start).toFixed(0)} ms), canvas ${canvas[0]}x${canvas[1]}` +
      ` (${Date.now() - t0} ms wall)`);
    if (canvas[0] !== W * 2 || canvas[1] !== H * 2) fail(`the canvas is ${canvas} device pixels, not the viewport's`);
    if (!seen('OpenGL ES 3.0')) fail('no OpenGL ES 3.0 context: ' + lines.find((l) => l.includes('window')));
    await waitLine('EnterGuide1', 10000, 'level 1 guide');

    // 2. Level 1's guide: battle (lost by design), collect, buy the ranged
    // unit it points at, drag the melee unit to the front, battle, collect.
    const battle = at(270, 159), collect = at(270, 126), ranged = at(442, 155);
    await sleep(1000);
    await tapUntil(battle, 'battle code:', 'first battle');
    await waitLine('battle hash:', 60000, 'first battle');
    await tapUntil(collect, 'EnterGuide2', 'collecting the first battle', 20);
    await tapUntil(ranged, 'EnterGuide3', 'buying the ranged unit');
    await sleep(800);
    // The guide's drag, as a finger: cell 2 (back row) to cell 12 (front row).
    const from = at(270, 251), to = at(270, 386);
    forget();
    await page.touchscreen.touchStart(from.x, from.y);
    await sleep(150);
    for (let i = 1; i <= 10; ++i) {
      await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / 10, from.y + ((to.y - from.y) * i) / 10);
      await sleep(30);
    }
    await sleep(100);
    await page.touchscreen.touchEnd();
    await waitLine('EnterGuide1', 8000, 'the guided touch drag');
    await sleep(800);
    // Main-thread time of each frame of the won battle (index.html keeps
    // the last frames' times), for the figures.
    await tapUntil(battle, 'battle code:', 'second battle');
    await page.evaluate(() => { window.mfFrameMs = []; });
    await waitLine('battle hash:', 60000, 'second battle');
    const ms = (await page.evaluate(() => window.mfFrameMs)).sort((a, b) => a - b);
    const pick = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))].toFixed(2);
    console.log(`web-browser-test: battle frames: ${ms.length}, main-thread time per frame median ${pick(0.5)} ms,` +
      ` 90th percentile ${pick(0.9)} ms, max ${pick(1)} ms`);
    await tapUntil(collect, 'InitLevelConfig:2', 'collecting the won battle', 20);
    console.log('web-browser-test: level 1 guide played to level 2 by pointer and touch input');

    // 3. The save reached the browser's store; the touch drag moved the unit.
    await page.waitForFunction(() => Module.mfStorage.pushes > 0 && !Module.mfStorage.syncing, { timeout: 10000 });
    const save = JSON.parse(await page.evaluate(() => Module.FS.readFile('/storage/PlayerData.json', { encoding: 'utf8' })));
    if (save.level !== 2) fail('the save is at level ' + save.level);
    const units = save.units || [];
    const id = (i) => (units[i] ? units[i].id : 0);
    if (id(12) !== 1001 || id(2) !== 0)
      fail('the touch drag did not move the melee unit from cell 2 to cell 12: ' + JSON.stringify(units));
    console.log('web-browser-test: the touch drag moved the melee unit to cell 12; the save is at level 2');

    // 4. A reload goes on at level 2 (the storage came back from IndexedDB).
    forget();
    await page.reload();
    await page.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 60000 });
    await waitLine('InitLevelConfig:', 10000, 'after the reload');
    if (!seen('InitLevelConfig:2') || seen('InitLevelConfig:1'))
      fail('after the reload: ' + lines.filter((l) => l.includes('InitLevelConfig')).join(', '));
    const reloaded = await page.evaluate(() => window.mfTimes.firstFrame - window.mfTimes.start);
    console.log(`web-browser-test: the reload goes on at level 2 (first frame after ${reloaded.toFixed(0)} ms)`);

    // 5. A second tab of the page while the first one plays: the game does
    // not start there, the page says why, and nothing reaches the store from
    // it (each tab pushes its whole copy of the folder, so a second one would
    // overwrite the first one's progress). Once the first tab is closed, the
    // second one plays on from the first one's save.
    const second = await browser.newPage();
    await second.setViewport({ width: W, height: H, deviceScaleFactor: 1 });
    const secondLines = [];
    second.on('console', (m) => secondLines.push(m.text()));
    second.on('pageerror', (e) => secondLines.push('pageerror: ' + e.message));
    await second.goto(url);
    const busyText = 'already running in another tab';
    await second.waitForFunction((t) => document.getElementById('status').textContent.includes(t),
      { timeout: 20000 }, busyText);
    await sleep(500);
    const refused = await second.evaluate(() => ({ busy: Module.mfStorage.busy, mounted: Module.mfStorage.mounted,
      pushes: Module.mfStorage.pushes, frame: Boolean(window.mfTimes.firstFrame) }));
    if (!refused.busy || refused.mounted || refused.pushes !== 0 || refused.frame)
      fail('the second tab was not refused cleanly: ' + JSON.stringify(refused));
    if (secondLines.some((l) => l.includes('InitLevelConfig') || l.startsWith('pageerror')))
      fail('the second tab started the game: ' + secondLines.slice(-8).join(' | '));
    if (!secondLines.some((l) => l.includes(busyText))) fail('the second tab printed no refusal');
    if (!(await page.evaluate(() => Module.mfStorage.mounted))) fail('the first tab lost its storage');
    console.log('web-browser-test: a second tab says the game is already running in another tab and writes nothing');
    await page.close();
    secondLines.length = 0;
    await second.reload();
    await second.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 60000 });
    const secondSeen = (text) => secondLines.some((l) => l.includes(text));
    for (let i = 0; i < 100 && !secondSeen('InitLevelConfig:'); ++i) await sleep(100);
    if (!secondSeen('InitLevelConfig:2') || secondSeen('InitLevelConfig:1') || secondSeen(busyText))
      fail('the second tab after the first closed: ' + secondLines.filter((l) => l.includes('InitLevelConfig') ||
        l.includes(busyText)).join(', '));
    console.log('web-browser-test: with the first tab closed, the second one plays on at level 2');
    await second.close();

    // 6. A browser that refuses storage: the game runs and tells the player
    // that progress cannot be kept.
    const refusing = await browser.createBrowserContext();
    const plain = await refusing.newPage();
    await plain.setViewport({ width: W, height: H, deviceScaleFactor: 1 });
    const plainLines = [];
    plain.on('console', (m) => plainLines.push(m.text()));
    await plain.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('denied', 'SecurityError'); } });
    });
    await plain.goto(url);
    await plain.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 60000 });
    await sleep(300);
    if (!plainLines.some((l) => l.includes('the browser keeps no storage for this page')))
      fail('no storage notice when the browser refuses storage: ' + plainLines.slice(-8).join(' | '));
    if (plainLines.some((l) => l.includes('not shown')))
      fail('the notice found no canvas: ' + plainLines.filter((l) => l.includes('not shown')).join(' | '));
    if (process.env.MF_WEB_SHOTS) await plain.screenshot({ path: path.join(process.env.MF_WEB_SHOTS, 'no-storage.png') });
    console.log('web-browser-test: a browser refusing storage gets the "Progress could not be saved" notice');
    await refusing.close();
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().then(() => console.log('web-browser-test: passed'), (e) => {
  console.error('web-browser-test: FAILED: ' + e.message);
  process.exit(1);
});
