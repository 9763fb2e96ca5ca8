// End-to-end test of the ad server's own page in Debian's Chromium: a fresh
// tavro-adserver records a few reports and a check-in, and its page at "/"
// shows the sample campaigns, the reports per campaign and type, the chart of
// reports over time and the check-in, with a client's text shown as text.
//
//   TAVRO_ADSERVER=path/to/tavro-adserver TAVRO_CAMPAIGNS=path/to/sample.json node server-page-test.mjs
//
// SERVER_PAGE_SHOT names the screenshot of the page taken at the end (default:
// server-page.png in a fresh temp folder). Exit 0 = pass.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const CHROMIUM = '/usr/bin/chromium';
const TEST_LIMIT_MS = 90_000;   // the whole run, start to cleanup
const START_LIMIT_MS = 20_000;  // the server prints its address
const STEP_LIMIT_MS = 15_000;   // one request, one page load
const STOP_LIMIT_MS = 5_000;    // the server ends after SIGTERM

// What the run sends: reports of the sample catalog's campaigns "3" (a Halvex ad) and "1"
// (a text ad), and a check-in in Philadelphia, where both show.
const CLIENT_TEXT = '<script>alert(1)</script>';
const REPORTS = [
  { cid: '3', typ: 'PHONECALL', sid: 'sf-phl-01' },
  { cid: '3', typ: 'PHONECALL', sid: 'sf-phl-01' },
  { cid: '3', typ: 'MAP', sid: 'sf-phl-01' },
  { cid: '3', typ: 'IMPRESSION' },
  { cid: '1', typ: 'IMPRESSION', partner: CLIENT_TEXT },
];
const EXPECTED = { '3': { PHONECALL: 2, MAP: 1, IMPRESSION: 1, all: 4 }, '1': { IMPRESSION: 1, all: 1 } };

const started = Date.now();
const say = (text) => console.log(`[${((Date.now() - started) / 1000).toFixed(1).padStart(5)} s] ${text}`);

class TestFailure extends Error {}

// ---- the server -------------------------------------------------------------

// Starts the server on a free port of 127.0.0.1 with a fresh temporary database filled from
// the campaign file, keeps the tail of its output, and resolves `address` once it prints it.
function startServer(binary, campaigns) {
  const child = spawn(binary, ['--listen', '127.0.0.1:0', '--open-stats', '--campaigns', campaigns],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  const tail = [];
  const keep = (line) => {
    tail.push(line);
    if (tail.length > 30) {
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
      `tavro-adserver printed no address within ${START_LIMIT_MS / 1000} s`)), START_LIMIT_MS);
    child.on('error', (error) => reject(new TestFailure(`tavro-adserver did not start: ${error.message}`)));
    exit.then(() => reject(new TestFailure(`tavro-adserver ended (${exited}) before it printed its address`)));
    createInterface({ input: child.stdout }).on('line', (line) => {
      keep(line);
      const found = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line);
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
      child.kill('SIGTERM');
      let timer;
      const late = new Promise((resolve) => { timer = setTimeout(resolve, STOP_LIMIT_MS, 'late'); });
      if (await Promise.race([exit, late]) === 'late') {
        say(`tavro-adserver did not end within ${STOP_LIMIT_MS / 1000} s of SIGTERM; killing it`);
        child.kill('SIGKILL');
        await exit;
      }
      clearTimeout(timer);
    },
  };
}

// One GET as the library sends it; the answer's status must be 200.
async function get(address, query) {
  const response = await fetch(`${address}/rest/ad/xml?${new URLSearchParams(query)}`,
                               { signal: AbortSignal.timeout(STEP_LIMIT_MS) });
  const body = await response.text();
  if (response.status !== 200) {
    throw new TestFailure(`${query.a} answered ${response.status}: ${body}`);
  }
  return body;
}

const CREDENTIALS = { clientName: 'demo', clientPassword: 'demo-secret' };

async function record(address) {
  for (const report of REPORTS) {
    await get(address, {
      a: 'enduseractions', lon: '-75.16', lat: '39.95', actioncount: '1', cid: report.cid,
      ...(report.sid ? { sid: report.sid } : {}), tim: '2011.04.03.17.08.52', typ: report.typ,
      deviceSerialNum: 'browser-test-phone', ...CREDENTIALS, partnerName: report.partner ?? 'browser-test',
      lat_req: '39.952600', lon_req: '-75.165200',
    });
  }
  const answer = await get(address, {
    siteId: '2158', keywords: 'coffee', geoLocation: '39.952600,-75.165200', partnerName: 'browser-test',
    deviceSerialNum: 'browser-test-phone', a: 'endusercheckin', ...CREDENTIALS, bannerSizes: '104',
    imageSizes: '203', couponSizes: '303', iconsizes: '4', imageType: 'url',
  });
  if (!/<campaign/.test(answer)) {
    throw new TestFailure(`the check-in got no ad: ${answer.slice(0, 300)}`);
  }
  say(`${REPORTS.length} reports and a check-in recorded`);
}

// ---- the page ---------------------------------------------------------------

async function check(page, sampleIds) {
  const seen = await page.evaluate(() => {
    const number = (cell) => (cell ? Number(cell.textContent) : null);
    const tallies = {};
    for (const row of document.querySelectorAll('#tally-table tbody tr[data-campaign]')) {
      tallies[row.dataset.campaign] = Object.fromEntries(
        [...row.querySelectorAll('td[data-type]')].map((cell) => [cell.dataset.type, number(cell)]));
    }
    const chart = document.getElementById('report-chart');
    const box = chart?.getBoundingClientRect();
    return {
      title: document.querySelector('h1')?.textContent,
      campaigns: [...document.querySelectorAll('#campaign-table tr[data-campaign]')].map((row) => row.dataset.campaign),
      tallies,
      chart: chart && {
        tag: chart.namespaceURI,
        reports: Number(chart.dataset.reports),
        width: box.width,
        height: box.height,
        bars: [...chart.querySelectorAll('g[data-minute] rect[fill^="#"]')]
          .filter((bar) => bar.getBoundingClientRect().height > 0).length,
      },
      reportRows: document.querySelectorAll('#report-table tbody tr').length,
      clientText: [...document.querySelectorAll('#report-table td')].some((cell) =>
        cell.textContent === '<script>alert(1)</script>'),
      checkin: [...document.querySelectorAll('#checkin-table tbody tr:first-child td')].map((cell) => cell.textContent),
      scripts: document.scripts.length,
    };
  });
  const problems = [];
  if (!/^tavro-adserver at http:\/\/127\.0\.0\.1:\d+$/.test(seen.title ?? '')) {
    problems.push(`heading "${seen.title}"`);
  }
  for (const id of sampleIds) {
    if (!seen.campaigns.includes(id)) {
      problems.push(`campaign ${id} missing from the campaigns table`);
    }
  }
  for (const [campaign, types] of Object.entries(EXPECTED)) {
    for (const [type, count] of Object.entries(types)) {
      const shown = seen.tallies[campaign]?.[type];
      if (shown !== count) {
        problems.push(`campaign ${campaign} ${type}: ${shown} reports shown, ${count} expected`);
      }
    }
  }
  if (!seen.chart || seen.chart.tag !== 'http://www.w3.org/2000/svg') {
    problems.push('no SVG chart');
  } else if (seen.chart.reports !== REPORTS.length || seen.chart.bars < 1 || seen.chart.width < 300 ||
             seen.chart.height < 100) {
    problems.push(`chart: ${JSON.stringify(seen.chart)}`);
  }
  if (seen.reportRows !== REPORTS.length) {
    problems.push(`${seen.reportRows} rows of latest reports, ${REPORTS.length} expected`);
  }
  if (!seen.clientText) {
    problems.push("the client's text is not shown as text");
  }
  if (seen.scripts !== 0) {
    problems.push(`${seen.scripts} scripts on the page`);
  }
  // Received, account, device, keywords, position, answered with, matching, why.
  const [, , , keywords, , answer, , why] = seen.checkin;
  if (keywords !== 'coffee' || answer !== '3 (halvex)' || !/^keyword "coffee", \d+ m from the centre/.test(why ?? '')) {
    problems.push(`latest check-in: ${JSON.stringify(seen.checkin)}`);
  }
  if (problems.length > 0) {
    throw new TestFailure(`the page does not show what the server recorded:\n  ${problems.join('\n  ')}`);
  }
  say(`the page shows ${seen.campaigns.length} campaigns, the reports per campaign and type, ` +
      `a chart of ${seen.chart.reports} reports and the check-in`);
}

async function run(chromium, server, shotPath, sampleIds) {
  const address = await server.address;
  say(`tavro-adserver listens at ${address}`);
  await record(address);

  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
  const pageErrors = [];
  let page = null;
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    page = await context.newPage();
    // A blocked load or inline code (the page's Content-Security-Policy) is reported here too.
    page.on('pageerror', (error) => pageErrors.push(error.message));
    page.on('console', (message) => message.type() === 'error' && pageErrors.push(message.text()));
    const response = await page.goto(`${address}/`, { timeout: STEP_LIMIT_MS });
    if (response.status() !== 200) {
      throw new TestFailure(`GET / answered ${response.status()}`);
    }
    const headers = response.headers();
    if (!/^text\/html/.test(headers['content-type'] ?? '') ||
        !/default-src 'none'/.test(headers['content-security-policy'] ?? '')) {
      throw new TestFailure(`GET / headers: ${JSON.stringify(headers)}`);
    }
    await check(page, sampleIds);
    if (pageErrors.length > 0) {
      throw new TestFailure(`the page reported errors: ${pageErrors.join(' | ')}`);
    }
  } finally {
    if (page !== null) {
      await page.screenshot({ path: shotPath, fullPage: true, timeout: STEP_LIMIT_MS })
        .then(() => say(`screenshot of the page: ${shotPath}`))
        .catch((error) => say(`no screenshot: ${error.message}`));
    }
    await browser.close().catch(() => {});
  }
}

async function main() {
  const binary = process.env.TAVRO_ADSERVER;
  if (!binary || !existsSync(binary)) {
    throw new TestFailure(`set TAVRO_ADSERVER to the tavro-adserver binary (got "${binary ?? ''}")`);
  }
  const campaigns = process.env.TAVRO_CAMPAIGNS;
  if (!campaigns || !existsSync(campaigns)) {
    throw new TestFailure(`set TAVRO_CAMPAIGNS to the sample campaign file (got "${campaigns ?? ''}")`);
  }
  const sampleIds = JSON.parse(readFileSync(campaigns, 'utf8')).campaigns.map((campaign) => campaign.id);
  if (!existsSync(CHROMIUM)) {
    throw new TestFailure(`${CHROMIUM} is missing: run scripts/setup (it installs Debian's chromium)`);
  }
  let chromium;
  try {
    ({ chromium } = await import('playwright-core'));
  } catch (error) {
    throw new TestFailure(`playwright-core is not installed here: run scripts/setup (npm ci in ${dirname(fileURLToPath(import.meta.url))})`);
  }
  const shotPath = process.env.SERVER_PAGE_SHOT ||
                   join(mkdtempSync(join(tmpdir(), 'server-page-test-')), 'server-page.png');
  const server = startServer(binary, campaigns);
  let limitTimer;
  const limit = new Promise((resolve, reject) => {
    limitTimer = setTimeout(() => reject(new TestFailure(`the test took longer than ${TEST_LIMIT_MS / 1000} s`)),
                            TEST_LIMIT_MS);
  });
  try {
    await Promise.race([run(chromium, server, shotPath, sampleIds), limit]);
    if (!server.running()) {
      throw new TestFailure('tavro-adserver ended during the test');
    }
  } catch (error) {
    if (server.tail.length > 0) {
      error.message += `\ntavro-adserver's last output:\n  ${server.tail.join('\n  ')}`;
    }
    throw error;
  } finally {
    clearTimeout(limitTimer);
    await server.stop();
  }
}

main().then(() => {
  say('PASS');
  process.exit(0);
}, (error) => {
  console.error(`FAIL: ${error instanceof TestFailure ? error.message : error.stack}`);
  process.exit(1);
});
