// How much CPU headless Chromium uses while the reader waits on its main menu,
// beside a blank page measured the same way in the same run: the CPU time of
// every process of the browser, from /proc, over a measuring window.
//   node bench/browser_idle.js SITE [SECONDS]
'use strict';
const { chromium } = require('playwright-core');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const { serve } = require('../tools/serve-web.js');

const site = path.resolve(process.argv[2] || 'build/web');
const seconds = Number(process.argv[3] || 15);
const ticksPerSecond = Number(childProcess.execSync('getconf CLK_TCK').toString().trim()) || 100;

// CPU ticks (user + system) of every descendant of this node process.
function browserTicks() {
  const parents = new Map(), ticks = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8'); } catch (e) { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(name), Number(fields[1]));
    ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parents.get(pid); p; p = parents.get(p)) {
      if (p === process.pid) { total += t; break; }
    }
  }
  return total;
}

async function measure(what, open) {
  const browser = await chromium.launch({ executablePath: process.env.KT11_CHROMIUM || '/usr/bin/chromium', headless: true });
  try {
    const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
    await open(page);
    await page.waitForTimeout(3000);  // let start-up work settle
    const before = browserTicks(), start = Date.now();
    await new Promise(resolve => setTimeout(resolve, seconds * 1000));
    const used = (browserTicks() - before) / ticksPerSecond, elapsed = (Date.now() - start) / 1000;
    const percent = 100 * used / elapsed;
    console.log(what.padEnd(34) + percent.toFixed(2).padStart(7) + ' % of a core  (' + used.toFixed(2) + ' s CPU in ' + elapsed.toFixed(1) + ' s)');
    return percent;
  } finally {
    await browser.close();
  }
}

async function menu(page, url, switches) {
  await page.goto(url);
  for (const name of switches) await page.check('#switches input[name="' + name + '"]');
  await page.click('#go');
  await page.waitForFunction(() => window.kt11 && kt11.running);
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  await page.waitForTimeout(1500);
}

(async () => {
  const { server, url } = await serve(site, 0);
  try {
    console.log('headless Chromium, all its processes, over ' + seconds + ' s each');
    const blank = await measure('blank page', page => page.goto('about:blank'));
    const quiet = await measure('main menu, NOSOUND', page => menu(page, url + 'index.html', ['NOSOUND']));
    // Any page that plays sound pays for the browser's audio path: a tone
    // from a Web Audio oscillator, the same way.
    const tone = await measure('a page playing a tone', page => page.goto(url + 'LICENSE.txt').then(() =>
      page.evaluate(() => {
        const context = new AudioContext({ sampleRate: 44100, latencyHint: 'playback' });
        const oscillator = context.createOscillator(), gain = context.createGain();
        gain.gain.value = 0.1;
        oscillator.connect(gain).connect(context.destination);
        oscillator.start();
        return context.resume();
      })));
    const music = await measure('main menu, with music', page => menu(page, url + 'index.html', []));
    console.log('above the blank page: ' + (quiet - blank).toFixed(2) + ' % without music; with music ' +
                (music - blank).toFixed(2) + ' %, ' + (music - tone).toFixed(2) + ' % above the tone');
  } finally {
    server.close();
  }
})().catch(error => { console.error(error); process.exit(1); });
