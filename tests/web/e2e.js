// End to end in a web browser: the site of `make web` in headless Chromium,
// driven by playwright-core, checked against the headless host's screenshots
// of the same steps.
//   node tests/web/e2e.js SITE KT11 ISSUE SOUNDCFG
// SITE: the static site; KT11: the native reader; ISSUE: its issue folder.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../tools/serve-web.js');

const [site, reader, issue] = process.argv.slice(2).map(p => path.resolve(p));
const chromiumPath = process.env.KT11_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.log('no site at ' + site + ' (make web builds it): skipped');
  process.exit(77);
}
const { chromium } = require('playwright-core');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kt11-web-'));
let failures = 0;

function check(ok, what, detail) {
  console.log((ok ? 'ok    ' : 'FAIL  ') + what + (detail !== undefined ? '  (' + detail + ')' : ''));
  if (!ok) failures++;
}

// The same steps on the headless host, on its virtual clock: the screens the
// browser must show.
function headlessReference() {
  const folder = path.join(work, 'headless');
  fs.mkdirSync(path.join(folder, 'C'), { recursive: true });
  for (const name of fs.readdirSync(issue)) fs.copyFileSync(path.join(issue, name), path.join(folder, name));
  const script = [
    'wait 400', 'key Space', 'wait 400', 'key Space', 'wait 400', 'shot menu.png',
    'click left 380 250', 'wait 100', 'shot link.png',
    'key "F"', 'wait 100', 'key "K"', 'wait 100', 'type "köszöntő"', 'wait 100', 'key Enter', 'wait 100',
    'shot search.png', 'key Enter', 'wait 100', 'shot hit.png',
    'key "F"', 'wait 100', 'key Down', 'key Down', 'key Enter', 'wait 100', 'key PgDn', 'wait 100',
    'key Alt-3', 'wait 100', 'shot bookmarked.png',
    'key Esc', 'wait 300', 'shot exitbox.png', 'key "i"', 'wait 300',
  ].join('\n') + '\n';
  fs.writeFileSync(path.join(folder, 'steps.script'), script);
  const run = childProcess.spawnSync(reader, ['NOSOUND'], {
    cwd: folder,
    env: Object.assign({}, process.env, {
      KT11_HOST: 'headless', KT11_CLOCK: 'virtual', KT11_SCRIPT: 'steps.script',
      KT11_DRIVE_C: path.join(folder, 'C'), KT11_AUDIO: 'none',
    }),
    encoding: 'utf8',
  });
  if (run.status !== 0) throw new Error('headless reference run failed: ' + run.status + '\n' + run.stderr);
  return folder;
}

// Pixels of the screen as the program drew it (the canvas at the mode's own
// size) against a PNG; boxes around the pointer positions may be left out.
async function differingPixels(page, png, ignore) {
  return page.evaluate(async ({ data, ignore }) => {
    const source = Module.kt11Host.source;
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    if (!source || source.width !== image.width || source.height !== image.height)
      return { differ: -1, size: source ? source.width + 'x' + source.height : 'none' };
    const canvas = document.createElement('canvas');
    canvas.width = image.width; canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, image.width, image.height).data;
    const have = source.getContext('2d').getImageData(0, 0, image.width, image.height).data;
    let differ = 0;
    for (let y = 0; y < image.height; y++)
      for (let x = 0; x < image.width; x++) {
        if (ignore.some(b => x >= b[0] - 2 && x < b[0] + 20 && y >= b[1] - 2 && y < b[1] + 20)) continue;
        const i = (y * image.width + x) * 4;
        if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) differ++;
      }
    return { differ };
  }, { data: fs.readFileSync(png).toString('base64'), ignore: ignore || [] });
}

// Waits until the screen shows the reference (the browser's clock is real).
async function shows(page, png, what, ignore, timeout) {
  const end = Date.now() + (timeout || 8000);
  let last;
  do {
    last = await differingPixels(page, png, ignore);
    if (last.differ === 0) break;
    await page.waitForTimeout(50);
  } while (Date.now() < end);
  if (last.differ !== 0 && process.env.KT11_WEB_SHOTS) {
    const data = await page.evaluate(() => Module.kt11Host.source && Module.kt11Host.source.toDataURL('image/png'));
    if (data) fs.writeFileSync(path.join(process.env.KT11_WEB_SHOTS, path.basename(png)),
                               Buffer.from(data.split(',')[1], 'base64'));
    fs.copyFileSync(png, path.join(process.env.KT11_WEB_SHOTS, 'want-' + path.basename(png)));
  }
  check(last.differ === 0, what, last.differ === 0 ? undefined : 'pixels differing: ' + last.differ + (last.size ? ', screen ' + last.size : ''));
  return last.differ === 0;
}

// As a hand does it (and the headless script's click): onto the link first,
// then the click once the program has seen the pointer there.
async function clickScreen(page, x, y) {
  const box = await page.locator('#screen').boundingBox();
  await page.mouse.move(box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480);
  await page.waitForTimeout(100);
  await page.mouse.down();
  await page.waitForTimeout(50);
  await page.mouse.up();
}

async function startAndSkipIntro(page, url) {
  const begin = Date.now();
  await page.goto(url);
  await page.click('#go');
  await page.waitForFunction(() => window.kt11 && (kt11.running || kt11.ended));
  await page.keyboard.press('Space');
  await page.keyboard.press('Space');
  return begin;
}

(async () => {
  const reference = headlessReference();
  const shot = name => path.join(reference, name);
  const { server, url } = await serve(site, 0);
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
  try {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));

    // Load, a click starts it, a key skips each part of the intro.
    const begin = await startAndSkipIntro(page, url + 'index.html');
    const menuShown = await shows(page, shot('menu.png'), 'the main menu after the intro was skipped');
    if (menuShown) console.log('page load to main menu: ' + (Date.now() - begin) + ' ms');
    const framesBefore = await page.evaluate(() => Module.kt11Host.audioFrames);

    // A link followed by a click.
    await clickScreen(page, 380, 250);
    await shows(page, shot('link.png'), 'a click on "10 Irodalom" opens it');

    // A Hungarian word typed in the search field finds its article.
    await page.keyboard.press('f');
    await page.keyboard.press('k');
    await page.waitForTimeout(100);
    await page.keyboard.type('köszöntő');
    await page.keyboard.press('Enter');
    await shows(page, shot('search.png'), 'the search for "köszöntő" lists its pages', [], 15000);
    await page.keyboard.press('Enter');
    await shows(page, shot('hit.png'), 'its first result opens the article page');

    // The music plays on.
    const audio = await page.evaluate(() => ({ frames: Module.kt11Host.audioFrames, peak: Module.kt11Host.audioPeak }));
    check(audio.frames > framesBefore, 'the music\'s play position advances', framesBefore + ' -> ' + audio.frames + ' frames');
    check(audio.peak > 0.01, 'and it is not silence', 'peak ' + audio.peak.toFixed(3));

    // A bookmark set with Alt-3 on page 2 of "01 Hírek".
    for (const key of ['f', 'ArrowDown', 'ArrowDown', 'Enter', 'PageDown']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(60);
    }
    await page.keyboard.press('Alt+3');
    await shows(page, shot('bookmarked.png'), 'page 2 of "01 Hírek", where the bookmark is set');
    // The bookmark changes nothing on the screen: wait until the key was read.
    await page.waitForFunction(() => Module._browserKeysWaiting() === 0);

    // ... survives a reload: leaving the page ends the program normally.
    await page.reload();
    await page.click('#go');
    await page.waitForFunction(() => window.kt11 && (kt11.running || kt11.ended));
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await shows(page, shot('menu.png'), 'after a reload the reader starts again');
    await page.keyboard.press('3');
    await shows(page, shot('bookmarked.png'), 'the key 3 opens the bookmark set before the reload', [[380, 250], [320, 240]]);
    const stored = await page.evaluate(() => new Promise(resolve => {
      const request = indexedDB.open('kt11-files');
      request.onsuccess = () => {
        const get = request.result.transaction('files').objectStore('files').getAllKeys();
        get.onsuccess = () => resolve(get.result);
      };
    }));
    check(stored.some(key => /KT#11\.CFG$/i.test(key)), 'the settings file is kept in IndexedDB', stored.join(' '));
    check(!stored.some(key => /KT#11\.DAT$/i.test(key)), 'the data file is not: it comes from the issue at each start');

    // The exit box ends the run with the exit message.
    await page.keyboard.press('Escape');
    await shows(page, shot('exitbox.png'), 'Esc shows the exit box', [[380, 250], [320, 240]]);
    await page.keyboard.press('i');
    await page.waitForFunction(() => kt11.ended, null, { timeout: 10000 }).catch(() => {});
    const ended = await page.evaluate(() => ({ ended: kt11.ended, printed: kt11.printed.join('\n'),
                                               shown: document.getElementById('console').textContent }));
    check(ended.ended, '"i" in the exit box ends the run');
    check(ended.printed.includes('Nincs elég memória!'), 'with the exit message', ended.printed.split('\n').slice(-1)[0]);
    check(ended.shown.includes('Nincs elég memória!'), 'which the page shows');

    // Once loaded, the site works offline.
    await context.setOffline(true);
    await page.reload();
    await page.click('#go');
    await page.waitForFunction(() => window.kt11 && (kt11.running || kt11.ended));
    await page.keyboard.press('Space');
    await page.keyboard.press('Space');
    await shows(page, shot('menu.png'), 'offline, a reload starts the reader again', [[320, 240]]);

    // F2 on an article: the export is offered as the original bytes and as UTF-8.
    for (const key of ['ArrowDown', 'ArrowDown', 'Enter']) {
      await page.keyboard.press(key);
      await page.waitForTimeout(100);
    }
    await page.keyboard.press('F2');
    await page.waitForFunction(() => document.querySelectorAll('#downloads a').length >= 2, null, { timeout: 5000 })
      .catch(() => {});
    const offered = await page.evaluate(async () => {
      const out = [];
      for (const a of document.querySelectorAll('#downloads a')) {
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        out.push({ name: a.download, bytes: bytes.length, text: new TextDecoder('utf-8').decode(bytes).slice(0, 400),
                   high: bytes.some(b => b >= 0x80) });
      }
      return out;
    });
    const utf8 = offered.find(o => /-utf8\.txt$/.test(o.name));
    const original = offered.find(o => /\.TXT$/.test(o.name));
    check(!!utf8 && !!original, 'F2 offers the exported article twice', offered.map(o => o.name).join(' '));
    if (utf8 && original) {
      check(/[áéíóöőúüű]/i.test(utf8.text) && !utf8.text.includes('\ufffd'), 'the UTF-8 copy reads as Hungarian', utf8.text.split('\n')[0]);
      check(original.high && /\r\n/.test(utf8.text), 'the original keeps the code page bytes, both keep CR LF');
    }
    check(errors.length === 0, 'no error in the page', errors.join('; '));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(failures ? failures + ' check(s) failed' : 'all checks passed');
  process.exit(failures ? 1 : 0);
})().catch(error => {
  console.error(error);
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(1);
});
