// Download size and page load of built web sites, measured in headless
// Chromium: for each site the files' sizes (raw, gzip -9, and as served
// here: gzip at the default level, as a static host compresses them), then
// rounds of a first visit (a fresh browser profile) and a reload, the sites
// interleaved so that the machine's load touches each alike. Per load it
// splits the time: the wasm and data downloads ending, the runtime ready
// (wasm compiled and instantiated, data unpacked) and the first frame
// (the game's own start-up after that). Prints min-max per figure and the
// machine's load average.
// Usage: node scripts/benchmarks/web-load.js ROUNDS SITE_DIR [SITE_DIR...]
'use strict';
const path = require('path');
const http = require('http');
const fs = require('fs');
const os = require('os');
const zlib = require('zlib');
const puppeteer = require(path.join(process.env.MF_WEB_NODE_MODULES, 'puppeteer-core'));

const rounds = Number(process.argv[2] || 5);
const sites = process.argv.slice(3).map((s) => path.resolve(s));
const chromium = process.env.MF_CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.data': 'application/octet-stream' };

function serve(site) {
  const cache = new Map();
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(site, name);
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '') && !file.endsWith('.png');
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
    let body = fs.readFileSync(file);
    if (gzip) {
      if (!cache.has(file)) cache.set(file, zlib.gzipSync(body));
      body = cache.get(file);
      headers['Content-Encoding'] = 'gzip';
    }
    res.writeHead(200, headers);
    res.end(body);
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

async function load(browser, url, reload) {
  const page = await browser.newPage();
  await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(url);
  await page.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 120000 });
  if (reload) {
    await page.reload();
    await page.waitForFunction(() => window.mfTimes && window.mfTimes.firstFrame, { timeout: 120000 });
  }
  const t = await page.evaluate(() => {
    const r = (s) => performance.getEntriesByType('resource').find((e) => e.name.includes(s));
    const end = (s) => (r(s) ? r(s).responseEnd : NaN);
    return { wasm: end('.wasm'), data: end('.data'), runtime: window.mfTimes.runtime - window.mfTimes.start,
      first: window.mfTimes.firstFrame - window.mfTimes.start,
      own: window.mfTimes.firstFrame - window.mfTimes.runtime };
  });
  await page.close();
  return t;
}

async function main() {
  for (const site of sites) {
    let total9 = 0, totalServed = 0;
    for (const f of ['mergefront.wasm', 'mergefront.js', 'mergefront.data']) {
      const b = fs.readFileSync(path.join(site, f));
      const g9 = zlib.gzipSync(b, { level: 9 }).length, g = zlib.gzipSync(b).length;
      total9 += g9;
      totalServed += g;
      console.log(`${site}: ${f} ${b.length} bytes, gzip -9 ${g9}, served ${g}`);
    }
    console.log(`${site}: wasm + JS + data gzip -9 ${(total9 / 1e6).toFixed(3)} MB, served ${(totalServed / 1e6).toFixed(3)} MB`);
  }
  const servers = await Promise.all(sites.map(serve));
  const results = sites.map(() => ({ first: [], reload: [] }));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-gpu-sandbox',
    '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const loads = [];
  for (let round = 0; round < rounds; ++round) {
    for (let i = 0; i < sites.length; ++i) {
      loads.push(os.loadavg()[0]);
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mf-bench-'));
      const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: [...args, `--user-data-dir=${profile}`] });
      try {
        const url = `http://127.0.0.1:${servers[i].address().port}/index.html`;
        results[i].first.push(await load(browser, url, false));
        results[i].reload.push(await load(browser, url, true));
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  }
  const span = (list, key) => {
    const v = list.map((t) => t[key]).filter((x) => !Number.isNaN(x));
    return v.length ? `${Math.min(...v).toFixed(0)}-${Math.max(...v).toFixed(0)}` : '-';
  };
  for (let i = 0; i < sites.length; ++i)
    for (const kind of ['first', 'reload'])
      console.log(`${sites[i]}: ${kind === 'first' ? 'first visit' : 'reload'} ms: first frame ${span(results[i][kind], 'first')}` +
        ` (wasm fetched ${span(results[i][kind], 'wasm')}, data fetched ${span(results[i][kind], 'data')},` +
        ` runtime ready ${span(results[i][kind], 'runtime')}, own start ${span(results[i][kind], 'own')})`);
  console.log(`load average during the runs: ${Math.min(...loads).toFixed(1)}-${Math.max(...loads).toFixed(1)}`);
  servers.forEach((s) => s.close());
}
main().catch((e) => { console.error(e); process.exit(1); });
