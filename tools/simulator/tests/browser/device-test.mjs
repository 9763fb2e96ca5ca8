// End-to-end test of vuna-sim's device page in Debian's Chromium: the page
// shows an ad, the clock is sped up until a Halvex ad is on the banner, the ad
// inspector shows that ad's campaign and fields (the same as its raw answer,
// one click away) and why the server chose it, a mouse click on the page's
// screen opens the landing page and the inspector shows the report answered,
// its Call button hands off to the phone (the page's notice shows until the
// app is back), a click on its Map button opens the store map, and the page's reports panel
// shows that the ad server recorded both actions. Then the key buttons: their
// faces are the screen's softkey labels and each runs its own key; an event
// row opens to the whole event; in a 1024x700 window the banner and the keys
// are in view; and after the app's Exit the page offers to start it again,
// which does. A second run against a port where nothing listens: the page
// names the server and says that it refused the connection.
//
//   VUNA_SIM=path/to/vuna-sim node device-test.mjs
//
// VUNA_SIM may name any program of the device (an app's own, built with
// tavro_add_app): it takes the same --browser and --clock options.
//
// VUNA_SIM_SHOT names the screenshot of the page taken at the end (default:
// device-page.png in a fresh temp folder); the page in a 1024x700 window is
// saved beside it (NAME-1024x700.png). Exit 0 = pass.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createServer } from 'node:net';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const CHROMIUM = '/usr/bin/chromium';
const TEST_LIMIT_MS = 180_000;     // the whole run, start to cleanup
const START_LIMIT_MS = 30_000;     // vuna-sim prints its address
const STEP_LIMIT_MS = 20_000;      // one thing on the page happens
const HALVEX_LIMIT_MS = 60_000;    // the rotation reaches a Halvex ad at 60x
const STOP_LIMIT_MS = 5_000;       // vuna-sim ends after SIGTERM

const started = Date.now();
const say = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1).padStart(5)} s] ${text}`);

class TestFailure extends Error {}

// ---- the simulator ----------------------------------------------------------

// Starts vuna-sim in a process group of its own (it starts the ad server as a
// child), keeps the tail of its output, and resolves `address` once it listens.
function startSimulator(binary, extraArgs = []) {
  const child = spawn(binary, ['--browser', '0', '--clock', 'real', ...extraArgs], {
    stdio: ['pipe', 'pipe', 'pipe'],  // stdin stays open: the simulator reads steps from it
    detached: true,
  });
  const tail = [];
  const keep = (line) => {
    tail.push(line);
    if (tail.length > 40) {
      tail.shift();
    }
  };
  let exited = null;
  const exit = new Promise((resolve) => child.on('exit', (code, signal) => {
    exited = signal ? `signal ${signal}` : `code ${code}`;
    resolve();
  }));
  const address = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new TestFailure(
      `vuna-sim printed no address within ${START_LIMIT_MS / 1000} s`)), START_LIMIT_MS);
    child.on('error', (error) => reject(new TestFailure(`vuna-sim did not start: ${error.message}`)));
    exit.then(() => reject(new TestFailure(`vuna-sim ended (${exited}) before it printed its address`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      keep(line);
      const found = /the device is at (http:\/\/\S+)/.exec(line);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
  });
  createInterface({ input: child.stderr }).on('line', keep);
  address.catch(() => {});

  return {
    address,
    tail,
    running: () => exited === null,
    async stop() {
      if (exited !== null || child.pid === undefined) {
        return;
      }
      const signalGroup = (signal) => {
        try {
          process.kill(-child.pid, signal);
        } catch {
          // the group has gone already
        }
      };
      signalGroup('SIGTERM');
      let timer;
      const late = new Promise((resolve) => { timer = setTimeout(resolve, STOP_LIMIT_MS, 'late'); });
      if (await Promise.race([exit, late]) === 'late') {
        say(`vuna-sim did not end within ${STOP_LIMIT_MS / 1000} s of SIGTERM; killing it`);
        signalGroup('SIGKILL');
        await exit;
      }
      clearTimeout(timer);
      signalGroup('SIGKILL');  // anything the simulator left behind in its group
    },
  };
}

// ---- the page ---------------------------------------------------------------

// Waits until `condition(arg)` holds in the page; says what did not happen.
async function waitFor(page, what, condition, arg, timeout = STEP_LIMIT_MS) {
  try {
    await page.waitForFunction(condition, arg, { timeout, polling: 50 });
  } catch (error) {
    throw new TestFailure(`${what}: did not happen within ${timeout / 1000} s (${error.message.split('\n')[0]})`);
  }
  say(what);
}

async function setSpeed(page, factor) {
  const name = factor === 0 ? 'Pause' : `Speed ${factor}×`;
  await page.getByRole('button', { name, exact: true }).click();
  await waitFor(page, `the clock runs at ${factor}×`, (f) => document.body.dataset.speed === String(f), factor);
}

// Runs the clock at 60× until a Halvex ad is on the banner, stops it there,
// and waits until the inspector shows that ad and its raw answer. At 60× an
// ad stays for half a second, and a check-in on the wire when the clock
// stopped may still bring the next one: on a busy machine the rotation can
// move on first, and then it tries again. Leaves the clock stopped.
async function holdHalvexAd(page) {
  for (let attempt = 1; attempt <= 3; ++attempt) {
    await setSpeed(page, 60);
    await waitFor(page, 'a Halvex ad is on the banner', () => document.body.dataset.bannerKind === 'halvex',
                  undefined, HALVEX_LIMIT_MS);
    await setSpeed(page, 0);
    let held;
    try {
      held = await (await page.waitForFunction(() => {
        if (document.body.dataset.bannerKind !== 'halvex') {
          return 'moved on';
        }
        const campaign = document.body.dataset.inspectorCampaign;
        const raw = document.getElementById('ad-raw-text').textContent;
        return document.body.dataset.inspectorKind === 'halvex' && campaign &&
               raw.includes(`<campaignid><![CDATA[${campaign}]]></campaignid>`) && raw.includes('<ad type="halvex">')
          ? 'held' : false;
      }, undefined, { timeout: STEP_LIMIT_MS, polling: 50 })).jsonValue();
    } catch (error) {
      throw new TestFailure(`the inspector shows the Halvex ad on the banner and its raw answer: did not happen within ` +
                            `${STEP_LIMIT_MS / 1000} s (${error.message.split('\n')[0]})`);
    }
    if (held === 'held') {
      say('the inspector shows the Halvex ad on the banner with its campaign and its raw answer');
      return;
    }
    say(`the banner moved on from the Halvex ad before the clock stopped (attempt ${attempt})`);
  }
  throw new TestFailure('the banner moved on from every Halvex ad before the clock stopped');
}

// Asks the device where NAME is through the page's Find field; the page
// outlines it. Returns its screen bounds.
async function find(page, name) {
  await page.getByLabel('Find on screen').fill(name);
  await page.getByRole('button', { name: 'Find', exact: true }).click();
  await waitFor(page, `the page outlines "${name}"`, (n) => {
    const box = document.getElementById('found-box');
    const result = document.getElementById('find-result').textContent;
    return (!box.hidden && box.dataset.name === n) || /not found|nothing|not connected/i.test(result);
  }, name);
  const bounds = await page.evaluate(() => {
    const box = document.getElementById('found-box');
    return box.hidden ? null : { x: +box.dataset.x, y: +box.dataset.y, width: +box.dataset.width,
                                 height: +box.dataset.height };
  });
  if (bounds === null) {
    throw new TestFailure(`"${name}" is not on the screen: ${await page.textContent('#find-result')}`);
  }
  return bounds;
}

// A real mouse click on the page's screen image, at the centre of the given
// screen rectangle scaled to the image as displayed.
async function clickOnScreen(page, what, bounds) {
  const image = page.locator('#screen');
  const box = await image.boundingBox();
  const size = await image.evaluate((img) => ({ width: img.naturalWidth, height: img.naturalHeight }));
  const x = box.x + (bounds.x + bounds.width / 2) * box.width / size.width;
  const y = box.y + (bounds.y + bounds.height / 2) * box.height / size.height;
  await page.mouse.click(x, y);
  say(`clicked ${what} at page ${Math.round(x)},${Math.round(y)}`);
}

// The faces of the key buttons, as the page shows them.
async function keyLabels(page) {
  return page.evaluate(() => Object.fromEntries(['softkey0', 'option', 'softkey1'].map((key) => {
    const button = document.getElementById(key);
    return [key, { label: button.dataset.label || '', disabled: button.disabled }];
  })));
}

// Each labelled softkey button's label is on the screen where that softkey is
// (found by the device, as `tap LABEL` finds it): softkey 0 at the left, 1 at the right.
async function checkSoftkeyLabels(page, where) {
  const labels = await keyLabels(page);
  const width = await page.evaluate(() => document.getElementById('screen').naturalWidth);
  let labelled = 0;
  for (const key of ['softkey0', 'softkey1']) {
    const { label, disabled } = labels[key];
    if (disabled !== (label === '')) {
      throw new TestFailure(`${where}: the ${key} button is ${disabled ? '' : 'not '}disabled with label "${label}"`);
    }
    if (label === '') {
      continue;
    }
    ++labelled;
    const area = await find(page, label);
    const centre = area.x + area.width / 2;
    if (key === 'softkey0' ? centre > width / 3 : centre < width * 2 / 3) {
      throw new TestFailure(`${where}: "${label}" is on the ${key} button, but the screen shows it at x ${centre} of ${width}`);
    }
  }
  if (labelled === 0) {
    throw new TestFailure(`${where}: no softkey button carries a label: ${JSON.stringify(labels)}`);
  }
  say(`${where}: the softkey buttons read ${JSON.stringify(labels)}, as the screen does`);
  return labels;
}

// Clicks a key button and waits for its step in the events.
async function pressKey(page, key) {
  const before = await page.evaluate(() => document.querySelectorAll('#log li[data-kind="step"]').length);
  await page.locator(`#${key}`).click();
  await waitFor(page, `the ${key} button ran "key ${key}"`, ([k, n]) => {
    const steps = [...document.querySelectorAll('#log li[data-kind="step"]')].slice(n);
    return steps.some((item) => item.textContent.includes(`Step: key ${k}`));
  }, [key, before]);
}

// The banner and the key buttons lie inside the viewport; returns their boxes.
async function checkInView(page, size, banner) {
  const image = await page.locator('#screen').boundingBox();
  const natural = await page.locator('#screen').evaluate((img) => ({ width: img.naturalWidth, height: img.naturalHeight }));
  const scale = image.width / natural.width;
  const boxes = {
    banner: { x: image.x + banner.x * scale, y: image.y + banner.y * scale, width: banner.width * scale,
              height: banner.height * scale },
  };
  for (const key of ['softkey0', 'option', 'softkey1']) {
    boxes[key] = await page.locator(`#${key}`).boundingBox();
  }
  for (const [name, box] of Object.entries(boxes)) {
    if (!box || box.x < 0 || box.y < 0 || box.x + box.width > size.width + 0.5 || box.y + box.height > size.height + 0.5) {
      throw new TestFailure(`in a ${size.width}x${size.height} window the ${name} is not in view: ${JSON.stringify(box)}`);
    }
  }
  say(`in a ${size.width}x${size.height} window the banner and the keys are in view (screen shown at ${Math.round(scale * 100)}%)`);
}

async function describePage(page) {
  return page.evaluate(() => ({
    state: { ...document.body.dataset },
    reports: document.getElementById('reports').innerText.replace(/\s+/g, ' '),
    inspector: document.getElementById('inspector').innerText.replace(/\s+/g, ' ').slice(0, 2000),
    log: [...document.querySelectorAll('#log li')].slice(-15).map((item) => item.textContent),
  }));
}

// ---- the run ----------------------------------------------------------------

async function run(chromium, simulator, shotPath, pageErrors) {
  const address = await simulator.address;
  say(`vuna-sim serves the device at ${address}`);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  let page = null;
  try {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
    page = await context.newPage();
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && pageErrors.push(message.text()));
    await page.goto(address, { timeout: STEP_LIMIT_MS });
    // Watches the page as it shows things: when a frame last came, when a download's answer last came.
    await page.evaluate(() => {
      const watch = window.testWatch = { lastFrame: 0, lastDownloadReply: 0 };
      new MutationObserver(() => { watch.lastFrame = performance.now(); })
        .observe(document.getElementById('screen'), { attributes: true, attributeFilter: ['src'] });
      new MutationObserver((changes) => {
        const items = changes.flatMap((change) => [...change.addedNodes]);
        if (items.some((item) => /reply to download|download failed/.test(item.textContent))) {
          watch.lastDownloadReply = performance.now();
        }
      }).observe(document.getElementById('log'), { childList: true });
    });

    await waitFor(page, 'the page is connected and shows the screen', () =>
      document.body.dataset.connection === 'open' && document.getElementById('screen').naturalWidth > 0);
    await waitFor(page, 'an ad is on the banner', () =>
      ['text', 'image', 'halvex'].includes(document.body.dataset.bannerKind));

    // The inspector: the served ad's campaign and fields, the same as its raw
    // answer (one click away), and why the server chose it.
    await holdHalvexAd(page);
    await page.locator('#ad-raw summary').click();
    await waitFor(page, 'the raw answer opens', () => document.getElementById('ad-raw').open);
    await setSpeed(page, 1);
    const inspected = await page.evaluate(() => {
      const field = (name) => document.querySelector(`#ad-fields dd[data-field="${name}"]`)?.textContent || '';
      return { campaign: document.body.dataset.inspectorCampaign, raw: document.getElementById('ad-raw-text').textContent,
               fields: Object.fromEntries(['type', 'campaign', 'advertiser', 'store', 'address', 'position', 'actions',
                                           'coupon', 'expiry', 'checkin'].map((name) => [name, field(name)])) };
    });
    const cdata = (name) => (new RegExp(`<${name}><!\\[CDATA\\[([^\\]]*)\\]\\]></${name}>`).exec(inspected.raw) || [])[1] || '';
    const expected = { type: 'halvex', campaign: inspected.campaign, advertiser: cdata('advertisername'),
                       coupon: cdata('couponcode') };
    for (const [name, value] of Object.entries(expected)) {
      if (inspected.fields[name] !== value) {
        throw new TestFailure(`the inspector's ${name} is "${inspected.fields[name]}", the answer's "${value}"`);
      }
    }
    for (const name of ['store', 'address', 'position', 'actions', 'expiry', 'checkin']) {
      if (!inspected.fields[name]) {
        throw new TestFailure(`the inspector shows no ${name}: ${JSON.stringify(inspected.fields)}`);
      }
    }
    if (!inspected.fields.store.includes(cdata('name')) || !inspected.fields.actions.includes(cdata('action'))) {
      throw new TestFailure(`the inspector's store or actions are not the answer's: ${JSON.stringify(inspected.fields)}`);
    }
    say(`the inspector shows campaign ${inspected.campaign}: ${JSON.stringify(inspected.fields)}`);
    await waitFor(page, 'the inspector tells why the server chose the ad', () => {
      const why = document.getElementById('ad-why');
      return why.dataset.told === 'true' && why.textContent.includes(`campaign ${document.body.dataset.inspectorCampaign}`);
    });
    say(await page.textContent('#ad-why'));

    const banner = await find(page, 'MainBannerControl');
    const kind = await page.evaluate(() => document.body.dataset.bannerKind);
    if (kind !== 'halvex') {
      throw new TestFailure(`the banner turned to a ${kind} ad before it could be clicked`);
    }
    await clickOnScreen(page, 'the banner', banner);
    await waitFor(page, 'the landing page shows', () => document.body.dataset.view === 'IDF_PROMO_PAGE_FORM');
    await waitFor(page, 'the inspector lists the LANDINGPAGE report as answered by the server', () => {
      const row = document.querySelector('#sent-reports tr[data-action="LANDINGPAGE"]');
      return row !== null && row.dataset.outcome === 'answered' && row.textContent.includes('recorded');
    });

    // A hand-off: the notice shows while the phone's screen is in front, whose
    // one key is Back (the right softkey), and goes once the app is back.
    await clickOnScreen(page, 'the Call button', await find(page, 'Call'));
    await waitFor(page, 'the hand-off notice shows while the Call screen is in front', () =>
      !document.getElementById('handoff').hidden && /called/.test(document.getElementById('handoff').textContent) &&
      /\bCall\b/.test(document.body.dataset.view) && document.getElementById('softkey1').dataset.label === 'Back' &&
      document.getElementById('softkey0').disabled);
    await pressKey(page, 'softkey1');
    await waitFor(page, 'the hand-off notice goes once the app is in front again', () =>
      document.getElementById('handoff').hidden && document.body.dataset.view === 'IDF_PROMO_PAGE_FORM');

    await clickOnScreen(page, 'the Map button', await find(page, 'Map'));
    await waitFor(page, 'the store map shows', () => document.body.dataset.view === 'IDF_STORE_MAP_FORM');
    // For the screenshot: the map's pictures answered, and a frame painted after the last of them.
    await waitFor(page, "the map's downloads are answered and a frame newer than their answers shows", () => {
      const count = (kind, text) => [...document.querySelectorAll(`#log li[data-kind="${kind}"]`)]
        .filter((item) => item.textContent.includes(text)).length;
      const answered = count('reply', 'reply to download') + count('failure', 'download failed');
      const watch = window.testWatch;
      return count('request', '→ download /openls') > 0 && answered >= count('request', '→ download') &&
             watch.lastFrame > watch.lastDownloadReply;
    });

    await waitFor(page, 'the reports panel shows LANDINGPAGE and MAP recorded by the server', () => {
      const count = (name) =>
        Number(document.querySelector(`#reports tr[data-report="${name}"] .count`)?.textContent || 0);
      return count('LANDINGPAGE') >= 1 && count('MAP') >= 1;
    });

    // The key buttons: the store map's Back is the right softkey; it goes
    // back to the landing page, whose Back goes back to the app's form.
    const mapKeys = await checkSoftkeyLabels(page, 'on the store map');
    if (mapKeys.softkey1.label !== 'Back') {
      throw new TestFailure(`the store map's right softkey reads "${mapKeys.softkey1.label}", not Back`);
    }
    await pressKey(page, 'softkey1');
    await waitFor(page, 'the right softkey (Back) went back to the landing page', () =>
      document.body.dataset.view === 'IDF_PROMO_PAGE_FORM');
    await pressKey(page, 'softkey1');
    await waitFor(page, "the right softkey (Back) went back to the app's form", () =>
      !/^IDF_(PROMO_PAGE|STORE_MAP)_FORM/.test(document.body.dataset.view));
    const appKeys = await checkSoftkeyLabels(page, "on the app's form");

    // An event row opens to its whole event.
    const row = page.locator('#log li[data-kind="answer"] summary').last();
    await row.click();
    await waitFor(page, 'an event row opens to the whole event', () => {
      const rows = [...document.querySelectorAll('#log li[data-kind="answer"] details')];
      const opened = rows[rows.length - 1];
      const pre = opened?.querySelector('pre');
      return opened?.open && pre && pre.textContent.includes('"kind": "answer"') &&
             getComputedStyle(opened.querySelector('summary')).whiteSpace === 'normal';
    });

    // A 1024x700 window: the phone scales down so that the banner and the keys stay in view.
    const small = { width: 1024, height: 700 };
    await page.setViewportSize(small);
    await page.evaluate(() => window.scrollTo(0, 0));
    await waitFor(page, 'the page is laid out for 1024x700', (h) =>
      document.querySelector('.keys').getBoundingClientRect().bottom <= h, small.height);
    const smallBanner = await find(page, 'MainBannerControl');
    await page.evaluate(() => window.scrollTo(0, 0));
    await checkInView(page, small, smallBanner);
    const smallShot = shotPath.replace(/(\.png)?$/, '-1024x700.png');
    await page.screenshot({ path: smallShot, timeout: STEP_LIMIT_MS });
    say(`screenshot of the page at 1024x700: ${smallShot}`);
    await page.setViewportSize({ width: 1400, height: 1000 });

    // Exit (the left softkey on the app's form): the page says how to start again, and that works.
    if (appKeys.softkey0.label !== 'Exit') {
      throw new TestFailure(`the app's left softkey reads "${appKeys.softkey0.label}", not Exit`);
    }
    await pressKey(page, 'softkey0');
    await waitFor(page, 'the page says the app ended and how to start it again', () =>
      !document.getElementById('ended').hidden && /start it again/i.test(document.getElementById('ended').textContent));
    await page.getByRole('button', { name: 'Start the app again', exact: true }).click();
    await waitFor(page, 'the app runs again', () =>
      document.getElementById('ended').hidden && document.body.dataset.ended === undefined &&
      document.getElementById('softkey0').dataset.label === 'Exit');

    if (pageErrors.length > 0) {
      throw new TestFailure(`the page reported errors: ${pageErrors.join(' | ')}`);
    }
  } catch (error) {
    if (page !== null) {
      const state = await describePage(page).catch(() => null);
      if (state !== null) {
        error.message += `\npage state: ${JSON.stringify(state.state)}\nreports: ${state.reports}` +
                         `\ninspector: ${state.inspector}` +
                         `\nlast log entries:\n  ${state.log.join('\n  ')}`;
      }
    }
    throw error;
  } finally {
    if (page !== null) {
      await page.screenshot({ path: shotPath, fullPage: true, timeout: STEP_LIMIT_MS })
        .then(() => say(`screenshot of the page: ${shotPath}`))
        .catch((error) => say(`no screenshot: ${error.message}`));
    }
    await browser.close().catch(() => {});
  }
}

// A loopback port where nothing listens (one just given back): connecting there is refused.
function refusingPort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// The page of a device whose ad server refuses every connection.
async function runRefused(chromium, simulator, port, pageErrors) {
  const address = await simulator.address;
  say(`vuna-sim with --server http://127.0.0.1:${port} serves the device at ${address}`);
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  try {
    const page = await (await browser.newContext({ viewport: { width: 1024, height: 700 } })).newPage();
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.goto(address, { timeout: STEP_LIMIT_MS });
    await waitFor(page, 'the page is connected', () => document.body.dataset.connection === 'open');
    const said = `the server at 127.0.0.1:${port} refused the connection`;
    await waitFor(page, 'the page names the server that refused the configuration request, and the reason', (text) =>
      document.getElementById('last-failure').textContent.includes(text) &&
      document.getElementById('last-failure').textContent.includes('config'), said);
    await setSpeed(page, 60);
    await waitFor(page, 'the inspector says the check-in failed, with the server and the reason', (text) =>
      !document.getElementById('checkin-failure').hidden &&
      document.getElementById('checkin-failure').textContent.includes(text), said);
    say(await page.textContent('#checkin-failure'));
  } finally {
    await browser.close().catch(() => {});
  }
}

async function main() {
  const binary = process.env.VUNA_SIM;
  if (!binary || !existsSync(binary)) {
    throw new TestFailure(`set VUNA_SIM to the vuna-sim binary (got "${binary ?? ''}")`);
  }
  if (!existsSync(CHROMIUM)) {
    throw new TestFailure(`${CHROMIUM} is missing: run scripts/setup (it installs Debian's chromium)`);
  }
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    throw new TestFailure(`playwright-core is not installed here: run scripts/setup (npm ci in ${dirname(fileURLToPath(import.meta.url))})`);
  }
  const shotPath = process.env.VUNA_SIM_SHOT || join(mkdtempSync(join(tmpdir(), 'vuna-browser-test-')), 'device-page.png');
  const pageErrors = [];
  const simulator = startSimulator(binary);
  let limitTimer;
  const limit = new Promise((resolve, reject) => {
    limitTimer = setTimeout(() => reject(new TestFailure(`the test took longer than ${TEST_LIMIT_MS / 1000} s`)),
                            TEST_LIMIT_MS);
  });
  let refused = null;
  try {
    await Promise.race([run(chromium, simulator, shotPath, pageErrors), limit]);
    if (!simulator.running()) {
      throw new TestFailure('vuna-sim ended during the test');
    }
    await simulator.stop();
    const port = await refusingPort();
    refused = startSimulator(binary, ['--server', `http://127.0.0.1:${port}`]);
    await Promise.race([runRefused(chromium, refused, port, pageErrors), limit]);
    if (pageErrors.length > 0) {
      throw new TestFailure(`the page reported errors: ${pageErrors.join(' | ')}`);
    }
  } catch (error) {
    for (const [name, run] of [['vuna-sim', simulator], ['vuna-sim --server', refused]]) {
      if (run !== null && run.tail.length > 0) {
        error.message += `\n${name}'s last output:\n  ${run.tail.join('\n  ')}`;
      }
    }
    throw error;
  } finally {
    clearTimeout(limitTimer);
    await simulator.stop();
    if (refused !== null) {
      await refused.stop();
    }
  }
}

main().then(() => {
  say('PASS');
  process.exit(0);
}, (error) => {
  console.error(`FAIL: ${error instanceof TestFailure ? error.message : error.stack}`);
  process.exit(1);
});
