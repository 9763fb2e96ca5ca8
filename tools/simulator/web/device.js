// The page of vuna-sim's device: shows the live screen, turns the mouse into
// touches, sends keys and device changes, and lists what the device saw.
// The messages are those of vuna-sim's --browser server (tools/simulator/src/browser/).
'use strict';

const LOG_KINDS = ['request', 'answer', 'reply', 'failure', 'report', 'banner', 'view',
                   'app-control', 'handoff', 'location', 'step', 'log'];
const LOG_KEPT = 1000;          // entries kept in memory, shown or hidden
const LOG_SHOWN = 300;          // entries in the list at once
const MOVE_THRESHOLD = 4;       // page pixels a press moves before it counts as a drag
const LONG_PRESS_MS = 600;
const DOUBLE_PRESS_MS = 350;
const DOUBLE_PRESS_NEAR = 20;   // screen pixels between the two presses of a double press
const RECONNECT_MS = 2000;

const $ = (id) => document.getElementById(id);
const body = document.body;

// ---- connection -------------------------------------------------------------

let socket = null;
let nextId = 1;
const pending = new Map();   // id -> callback(result or located message)

function connect() {
  setConnection('connecting', 'Connecting…');
  socket = new WebSocket(`ws://${location.host}/ws`);
  socket.binaryType = 'blob';
  socket.onopen = () => {
    setConnection('open', 'Connected');
    // The device sends its recent events again on every connection.
    logEntries.length = 0;
    logList.replaceChildren();
  };
  socket.onclose = () => {
    pending.clear();
    if (body.dataset.ended === 'true') {
      setConnection('closed', 'vuna-sim has stopped: start it again (vuna-sim --browser PORT) and open the address it prints.');
      return;
    }
    setConnection('closed', 'Disconnected; trying again…');
    setTimeout(connect, RECONNECT_MS);
  };
  socket.onmessage = (message) => {
    if (message.data instanceof Blob) {
      showFrame(message.data);
      return;
    }
    let data;
    try {
      data = JSON.parse(message.data);
    } catch (e) {
      console.warn('not JSON from the device:', message.data);
      return;
    }
    const handler = HANDLERS[data.type];
    if (handler) {
      handler(data);
    }
  };
}

function setConnection(state, text) {
  body.dataset.connection = state;
  $('connection').textContent = text;
}

// Sends a message; with a callback, asks for the answer to it.
function send(message, onAnswer) {
  if (!socket || socket.readyState !== WebSocket.OPEN) {
    return false;
  }
  if (onAnswer) {
    message.id = nextId++;
    pending.set(message.id, onAnswer);
  }
  socket.send(JSON.stringify(message));
  return true;
}

function answer(data) {
  const callback = pending.get(data.id);
  if (callback) {
    pending.delete(data.id);
    callback(data);
  }
}

// ---- the screen -------------------------------------------------------------

const screen = $('screen');
let frameUrl = null;

function showFrame(blob) {
  const previous = frameUrl;
  frameUrl = URL.createObjectURL(blob);
  screen.src = frameUrl;
  // The image no longer needs the old frame (shown or still loading): the new one replaces it.
  if (previous) {
    URL.revokeObjectURL(previous);
  }
}

// Screen pixels of a point on the page, from the displayed size of the image.
function screenPoint(event) {
  const box = screen.getBoundingClientRect();
  const scaleX = screen.naturalWidth / box.width;
  const scaleY = screen.naturalHeight / box.height;
  const x = Math.floor((event.clientX - box.left) * scaleX);
  const y = Math.floor((event.clientY - box.top) * scaleY);
  return {
    x: Math.min(Math.max(x, 0), screen.naturalWidth - 1),
    y: Math.min(Math.max(y, 0), screen.naturalHeight - 1),
  };
}

function touch(status, point) {
  send({ type: 'touch', status, x: point.x, y: point.y });
}

// One press of the mouse at a time: pressed, moved (past the threshold, at
// most once per animation frame), long (held still), released; a second
// press soon after and near the first is also a double press.
const press = { down: false, dragging: false, startX: 0, startY: 0, point: null,
                longTimer: 0, moveFrame: 0, lastPressTime: -Infinity, lastPressPoint: null };

screen.addEventListener('pointerdown', (event) => {
  if (event.button !== 0 || !screen.naturalWidth) {
    return;
  }
  event.preventDefault();
  screen.setPointerCapture(event.pointerId);
  const point = screenPoint(event);
  const last = press.lastPressPoint;
  const isDouble = event.timeStamp - press.lastPressTime <= DOUBLE_PRESS_MS && last &&
                   Math.abs(point.x - last.x) <= DOUBLE_PRESS_NEAR && Math.abs(point.y - last.y) <= DOUBLE_PRESS_NEAR;
  Object.assign(press, { down: true, dragging: false, startX: event.clientX, startY: event.clientY, point });
  touch('pressed', point);
  if (isDouble) {
    touch('double', point);
    press.lastPressTime = -Infinity;   // a third press starts a new pair
  } else {
    press.lastPressTime = event.timeStamp;
    press.lastPressPoint = point;
  }
  press.longTimer = setTimeout(() => {
    press.longTimer = 0;
    if (press.down && !press.dragging) {
      touch('long', press.point);
    }
  }, LONG_PRESS_MS);
});

screen.addEventListener('pointermove', (event) => {
  if (!press.down) {
    return;
  }
  if (!press.dragging &&
      Math.hypot(event.clientX - press.startX, event.clientY - press.startY) <= MOVE_THRESHOLD) {
    return;
  }
  press.dragging = true;
  clearTimeout(press.longTimer);
  press.point = screenPoint(event);
  if (!press.moveFrame) {
    press.moveFrame = requestAnimationFrame(() => {
      press.moveFrame = 0;
      if (press.down) {
        touch('moved', press.point);
      }
    });
  }
});

function endPress(event) {
  if (!press.down) {
    return;
  }
  press.down = false;
  clearTimeout(press.longTimer);
  cancelAnimationFrame(press.moveFrame);
  press.moveFrame = 0;
  if (press.dragging) {
    press.point = screenPoint(event);
  }
  touch('released', press.point);
}

screen.addEventListener('pointerup', endPress);
screen.addEventListener('pointercancel', endPress);
screen.addEventListener('contextmenu', (event) => event.preventDefault());

// ---- controls ---------------------------------------------------------------

// A control's command; the device says when it could not carry it out
// (the app has ended, say).
function command(message, onDone) {
  const sent = send(message, (result) => {
    $('command-result').textContent = result.ok ? '' : `${message.type}: ${result.error}`;
    if (result.ok && onDone) {
      onDone();
    }
  });
  $('command-result').textContent = sent ? '' : 'Not connected';
}

// Each key button runs its own key (its id); its face is the screen's label.
const KEY_NAMES = { softkey0: 'Left softkey', option: 'Option key', softkey1: 'Right softkey' };
for (const key of Object.keys(KEY_NAMES)) {
  $(key).addEventListener('click', () => command({ type: 'key', key }));
}

function showKeys(labels = {}) {
  for (const [key, name] of Object.entries(KEY_NAMES)) {
    const label = labels[key] || '';
    const button = $(key);
    button.textContent = label || '—';
    button.dataset.label = label;
    button.disabled = label === '';
    button.setAttribute('aria-label', label ? `${name}: ${label}` : `${name} (does nothing on this screen)`);
  }
}
$('rotate').addEventListener('click', () => command({ type: 'rotate' }));
for (const profile of ['high', 'low']) {
  // A new profile starts the app again, also after it ended.
  $(`profile-${profile}`).addEventListener('click', () => {
    command({ type: 'profile', profile }, () => {
      delete body.dataset.ended;
      $('ended').hidden = true;
      endHandoff();
    });
    addLog('step', null, `A new app on the ${$(`profile-${profile}`).textContent} screen`);
  });
}
$('form').addEventListener('click', () => command({ type: 'form' }));
// After the app's Exit: the same screen again.
$('restart').addEventListener('click', () => $(`profile-${body.dataset.profile || 'high'}`).click());
for (const button of $('speed').querySelectorAll('button')) {
  button.addEventListener('click', () => command({ type: 'speed', factor: Number(button.dataset.factor) }));
}

// Find: asks the device where NAME is and outlines it on the screen.
$('find-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const name = $('find-name').value.trim();
  const box = $('found-box');
  box.hidden = true;
  delete box.dataset.name;
  if (!name) {
    return;
  }
  $('find-result').textContent = 'Looking…';
  const sent = send({ type: 'locate', name }, (found) => {
    if (!found.found) {
      $('find-result').textContent = found.error || `${name}: not found`;
      return;
    }
    $('find-result').textContent = `${name} at ${found.x},${found.y}, ${found.width}×${found.height}`;
    outline(name, found);
  });
  if (!sent) {
    $('find-result').textContent = 'Not connected';
  }
});

function outline(name, found) {
  const box = $('found-box');
  Object.assign(box.dataset, { name, x: found.x, y: found.y, width: found.width, height: found.height });
  placeOutline();
  box.hidden = false;
}

// The outline is in screen pixels; placed on the image as it is displayed.
function placeOutline() {
  const box = $('found-box');
  if (!box.dataset.name || !screen.naturalWidth) {
    return;
  }
  const scaleX = screen.clientWidth / screen.naturalWidth;
  const scaleY = screen.clientHeight / screen.naturalHeight;
  box.style.left = `${screen.offsetLeft + box.dataset.x * scaleX}px`;
  box.style.top = `${screen.offsetTop + box.dataset.y * scaleY}px`;
  box.style.width = `${box.dataset.width * scaleX}px`;
  box.style.height = `${box.dataset.height * scaleY}px`;
}
screen.addEventListener('load', placeOutline);

$('step-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const text = $('step-text').value.trim();
  if (!text) {
    return;
  }
  $('step-result').textContent = 'Running…';
  const sent = send({ type: 'step', text }, (result) => {
    $('step-result').textContent = result.ok ? `Done: ${text}` : `Failed: ${result.error}`;
  });
  if (!sent) {
    $('step-result').textContent = 'Not connected';
  }
});

// ---- what the device tells ---------------------------------------------------

function showDevice(data) {
  Object.assign(body.dataset, { profile: data.profile, orientation: data.orientation, hostForm: data.form,
                                speed: String(data.speed) });
  $('form-name').textContent = data.form;
  // Only an app with a main and a second form (the sample app) switches between them.
  $('form').hidden = data.form === 'none';
  $('profile-high').setAttribute('aria-pressed', String(data.profile === 'high'));
  $('profile-low').setAttribute('aria-pressed', String(data.profile === 'low'));
  for (const button of $('speed').querySelectorAll('button')) {
    button.setAttribute('aria-pressed', String(Number(button.dataset.factor) === data.speed));
  }
  $('server').textContent = data.server || '?';
  $('device').textContent = `${data.width}×${data.height}, ${data.orientation}`;
  showKeys(data.keys);
}

// What the banner shows, from its content: text, an image with the browser
// button, or a Halvex picture with the landing-page button.
function bannerKind(banner) {
  const picture = banner.picture || '';
  const hasPicture = picture !== '' && !picture.startsWith('blank');
  if (/LandingPage/i.test(banner.buttonFace || '') && hasPicture) {
    return 'halvex';
  }
  if (banner.text) {
    return 'text';
  }
  return hasPicture ? 'image' : 'none';
}

const BANNER_NAMES = { halvex: 'Halvex ad', text: 'Text ad', image: 'Image ad', none: 'no ad' };

function showBanner(banner) {
  const kind = bannerKind(banner);
  body.dataset.bannerKind = kind;
  body.dataset.bannerText = banner.text || '';
  $('banner').textContent = BANNER_NAMES[kind] + (banner.text ? `: “${banner.text}”` : '') +
                            (banner.form ? ` on ${banner.form}` : '');
}

function viewText(view) {
  return [view.form, ...(view.windows || [])].join(' + ');
}

let shownView = '';

function showView(view) {
  const text = viewText(view);
  body.dataset.view = text;
  $('view').textContent = text + (view.map ? ` (map ${view.map})` : '');
  // An outline belongs to the screen it was found on.
  if (text !== shownView) {
    $('found-box').hidden = true;
    shownView = text;
  }
  // The hand-off notice stays while the hand-off's screen is up, and goes
  // once the app is in front again.
  const windows = view.windows || [];
  if (handoffShown !== null) {
    if (windows.includes(handoffShown.screen)) {
      handoffShown.seen = true;
    } else if (handoffShown.seen) {
      endHandoff(`Back in the app from the ${handoffShown.screen} screen`);
    }
  }
}

let handoffShown = null;   // {screen, seen}: the hand-off notice showing

function endHandoff(logText) {
  $('handoff').hidden = true;
  delete body.dataset.handoff;
  handoffShown = null;
  if (logText) {
    addLog('handoff', null, logText);
  }
}

function showHandoff(data) {
  // The platform's arguments name what they carry: "url:http://...", "tel:+1...", "type:voice".
  const args = data.args || [];
  const argument = (name) => {
    const found = args.find((arg) => arg.startsWith(`${name}:`));
    return found ? found.slice(name.length + 1) : args.join(' ');
  };
  const text = data.app === 'Browser' ? `The app opened the browser at ${argument('url')}`
             : data.app === 'Call' ? `The app called ${argument('tel')}`
             : `The app handed off to ${data.app}: ${args.join(' ')}`;
  const notice = $('handoff');
  notice.textContent = `${text}. Its screen is in front of the app until its Back (the right softkey).`;
  notice.hidden = false;
  body.dataset.handoff = text;
  handoffShown = { screen: data.app, seen: false };
  addLog('handoff', null, text);
}

function showEvent(event) {
  switch (event.kind) {
    case 'banner': showBanner(event); break;
    case 'view': showView(event); break;
    case 'answer':
      body.dataset.lastAnswer = event.type;
      $('last-answer').textContent = event.type + (event.campaign ? ` (campaign ${event.campaign})` : '');
      if (body.dataset.lastFailure) {
        $('last-failure').textContent = `${body.dataset.lastFailure}; answers have come since`;
      }
      break;
    case 'failure':
      if (event.reason !== 'cancelled') {
        const text = `${event.request} to ${event.server} failed at ${formatTime(event.t)}: ${event.reason}`;
        body.dataset.lastFailure = text;
        $('last-failure').textContent = text;
        $('last-failure').dataset.failed = 'true';
      }
      break;
  }
  addLog(event.kind, event.t, describe(event), JSON.stringify(event, null, 1));
}

function showStats(data) {
  const rows = $('reports').tBodies[0];
  rows.replaceChildren();
  for (const [name, count] of Object.entries(data.reports || {}).sort()) {
    const row = rows.insertRow();
    row.dataset.report = name;
    row.insertCell().textContent = name;
    const cell = row.insertCell();
    cell.textContent = count;
    cell.className = 'count';
  }
  $('reports-total').textContent = `(${data.total ?? 0})`;
  // The server's list was longer than the simulator reads: these counts are of its start.
  $('reports-cut').hidden = !data.cut;
}

function showEnded() {
  body.dataset.ended = 'true';
  $('ended').hidden = false;
  endHandoff();
  addLog('step', null, 'The app has ended: Start the app again, or choose a screen, to run it anew');
}

const HANDLERS = {
  device: showDevice,
  event: (data) => showEvent(data.event || {}),
  stats: showStats,
  handoff: showHandoff,
  located: answer,
  result: answer,
  ended: showEnded,
  inspector: showInspector,
  'answer-raw': showRawAnswer,
};

// ---- the ad inspector -------------------------------------------------------

const AD_KINDS = { text: 'a text ad', image: 'an image ad', halvex: 'a Halvex ad',
                   expired: 'a Halvex ad past its expiry date', empty: 'a Halvex answer without its ad',
                   none: 'no ad' };

// "2099.12.31.23.59.59" -> "2099-12-31 23:59:59 UTC"
function expiryText(expiry) {
  const parts = /^(\d{4})\.(\d\d)\.(\d\d)\.(\d\d)\.(\d\d)\.(\d\d)$/.exec(expiry || '');
  return parts ? `${parts[1]}-${parts[2]}-${parts[3]} ${parts[4]}:${parts[5]}:${parts[6]} UTC` : expiry;
}

// One row of the fields list; value a text or a node; nothing when empty.
function addField(list, name, label, value) {
  if (value === undefined || value === null || value === '' || (Array.isArray(value) && value.length === 0)) {
    return;
  }
  const term = document.createElement('dt');
  term.textContent = label;
  const definition = document.createElement('dd');
  definition.dataset.field = name;
  if (value instanceof Node) {
    definition.append(value);
  } else {
    definition.textContent = value;
  }
  list.append(term, definition);
}

function listOf(items) {
  const list = document.createElement('ul');
  for (const text of items) {
    const item = document.createElement('li');
    item.textContent = text;
    list.append(item);
  }
  return list;
}

function showInspector(data) {
  const failure = data.checkinFailure;
  $('checkin-failure').hidden = !failure;
  $('checkin-failure').textContent = failure
    ? `The last check-in (at ${formatTime(failure.t)}) failed: ${failure.server}: ${failure.reason}. ` +
      (data.ad ? 'The banner keeps what it had.' : 'No ad has come yet, so the banner stays empty.')
    : '';
  showAd(data.ad);
  showSentReports(data.reports || [], data.reportsSent || 0);
}

function showAd(ad) {
  const fields = $('ad-fields');
  fields.replaceChildren();
  $('ad-why').hidden = !ad;
  $('ad-raw').hidden = !ad;
  if (!ad) {
    $('ad-summary').textContent = 'No check-in has been answered yet.';
    delete body.dataset.inspectorCampaign;
    return;
  }
  body.dataset.inspectorKind = ad.kind;
  body.dataset.inspectorCampaign = ad.campaign || '';
  body.dataset.inspectorAnswer = String(ad.answer);
  $('ad-summary').textContent = `The check-in answered at ${formatTime(ad.t)} brought ${AD_KINDS[ad.kind] || ad.kind}` +
    (ad.status !== 200 ? ` (status ${ad.status})` : '') + '.';
  addField(fields, 'type', 'Type', ad.adType);
  addField(fields, 'campaign', 'Campaign', ad.campaign);
  addField(fields, 'advertiser', ad.adType === 'image' ? 'Alt text' : 'Advertiser', ad.advertiser);
  addField(fields, 'intro', 'Intro', ad.intro);
  addField(fields, 'message', ad.adType === 'halvex' ? 'Message' : 'Server says', ad.message);
  addField(fields, 'text', 'Text', ad.text);
  addField(fields, 'pictureUrl', 'Picture', ad.pictureUrl && `${ad.pictureUrl} (${ad.width}×${ad.height})`);
  addField(fields, 'clickUrl', 'Click address', ad.clickUrl);
  const store = ad.store || {};
  addField(fields, 'store', 'Store', [store.name, store.id && `store ${store.id}`].filter(Boolean).join(', '));
  addField(fields, 'address', 'Address', [store.address, store.country].filter(Boolean).join(', '));
  addField(fields, 'phone', 'Phone', store.phone);
  addField(fields, 'position', 'Position', store.latitude && `${store.latitude}, ${store.longitude}`);
  addField(fields, 'actions', 'Actions', (ad.actions || []).length &&
           listOf(ad.actions.map((a) => a.data ? `${a.action}: ${a.data}` : a.action)));
  addField(fields, 'coupon', 'Coupon', ad.coupon);
  addField(fields, 'expiry', 'Expires', ad.expiry && expiryText(ad.expiry) + (ad.kind === 'expired' ? ' (past)' : ''));
  addField(fields, 'pictures', 'Pictures', (ad.pictures || []).length &&
           listOf(ad.pictures.map((p) => `${p.type} ${p.width}×${p.height}, ${p.source}`)));
  if (ad.listsCut) {
    addField(fields, 'cut', 'Note', 'the answer lists more actions or pictures than shown here');
  }
  const checkin = ad.checkin;
  addField(fields, 'checkin', 'Check-in', checkin &&
           `at ${formatTime(checkin.t)} from ${checkin.geo}, keywords “${checkin.keywords}”, device ${checkin.device}`);
  addField(fields, 'answer', 'Answer', `status ${ad.status}, ${ad.bytes} bytes`);

  const why = ad.why || { told: false, note: 'not told by the server' };
  const whyText = $('ad-why');
  whyText.dataset.told = String(why.told);
  whyText.textContent = why.told
    ? `Why served: ${why.reason}` + (why.campaign ? ` (campaign ${why.campaign}` : ' (') +
      (why.matching > 1 ? `, one of ${why.matching} campaigns that matched, taken in turn per device` : '') +
      `; the server's check-in ${why.record}, ${why.receivedAt})`
    : `Why served: ${why.note}`;
}

let rawAnswer = null;   // the last answer-raw message

function showRawAnswer(data) {
  rawAnswer = data;
  $('ad-raw-size').textContent = `(${data.bytes} bytes)`;
  const cut = $('ad-raw-cut');
  cut.hidden = !data.cut;
  cut.textContent = data.cut ? `Only its first ${data.kept} bytes are shown (the simulator keeps no more).` : '';
  // Text, never markup: whatever the server sent shows as it was.
  $('ad-raw-text').textContent = data.text;
}

function showSentReports(reports, sent) {
  $('sent-count').textContent = sent > reports.length ? `(the last ${reports.length} of ${sent})` : `(${sent})`;
  const rows = $('sent-reports').tBodies[0];
  rows.replaceChildren();
  for (const report of reports.slice().reverse()) {
    const row = rows.insertRow();
    row.dataset.outcome = report.outcome;
    row.dataset.action = report.action;
    row.insertCell().textContent = formatTime(report.t);
    const what = row.insertCell();
    const where = document.createElement('small');
    where.textContent = [report.tim && `tim ${report.tim}`, report.lat && `at ${report.lat},${report.lon}`]
      .filter(Boolean).join(', ');
    what.append(report.action, where);
    const ad = row.insertCell();
    ad.textContent = `campaign ${report.cid}` + (report.sid ? `, store ${report.sid}` : '');
    row.insertCell().textContent = report.count;
    row.insertCell().textContent = report.outcome === 'pending' ? 'no answer yet'
      : `${report.outcome} at ${formatTime(report.answeredT)}: ${report.detail}`;
  }
}

// ---- the events log ---------------------------------------------------------

// One readable line per event; the whole event is the entry's tooltip.
function describe(e) {
  switch (e.kind) {
    case 'request': return `→ ${requestText(e)}`;
    case 'answer': return `← ${e.type} answer (${e.status}, ${e.bytes} bytes)` +
                          (e.campaign ? `: campaign ${e.campaign}` : '') + (e.advertiser ? `, ${e.advertiser}` : '');
    case 'reply': return `← reply to ${e.request} (${e.status}, ${e.bytes} bytes)`;
    case 'failure': return `✗ ${e.request} failed: ${e.reason} (${e.server})`;
    case 'report': return `Report sent: ${e.action} (campaign ${e.cid}, store ${e.sid})`;
    case 'banner': return `Banner: ${BANNER_NAMES[bannerKind(e)]}` + (e.text ? ` “${e.text}”` : '') +
                          (e.picture ? ` ${e.picture}` : '');
    case 'view': return `Screen: ${viewText(e)}` + (e.map ? ` (map ${e.map})` : '');
    case 'app-control': return `Hand-off ${e.id}: ${(e.args || []).join(' ')}`;
    case 'location': return e.fix === false ? 'Position asked for: no fix' : `Position given: ${e.lat},${e.lon}`;
    case 'step': return `Step: ${e.text}` + (KEY_STEPS[e.text] ? ` (${KEY_STEPS[e.text]})` : '');
    case 'log': return `[${e.level}] ${shortFunction(e.function)}:${e.line} ${e.message}`;
    default: {
      const { t, kind, ...fields } = e;
      return `${kind}: ${JSON.stringify(fields)}`;
    }
  }
}

const KEY_STEPS = { 'key softkey0': 'the left softkey', 'key softkey1': 'the right softkey',
                    'key option': 'the option key' };

// "check-in at LAT,LON (KEYWORDS)", "action LANDINGPAGE", "download /images/NAME.png", "config".
function requestText(e) {
  if (e.type === 'checkin') {
    return `check-in at ${e.geo} (${e.keywords})`;
  }
  let url = null;
  try {
    url = new URL(e.url);
  } catch {
    return `${e.type} ${e.url || ''}`;
  }
  if (e.type === 'action') {
    return `action ${url.searchParams.get('typ') || ''}`;
  }
  if (e.type === 'download') {
    return `download ${url.pathname}`;
  }
  return e.type;
}

// "void Tavro::Engine::Send(const std::string&)" -> "Tavro::Engine::Send"
function shortFunction(signature = '') {
  const name = signature.split('(')[0].trim();
  return name.slice(name.lastIndexOf(' ') + 1);
}

const logEntries = [];   // {kind, time, text, detail}
const logList = $('log');
const hiddenKinds = new Set();

function formatTime(ms) {
  if (ms === null || ms === undefined) {
    return '';
  }
  const seconds = ms / 1000;
  const minutes = Math.floor(seconds / 60);
  return `${minutes}:${(seconds - minutes * 60).toFixed(1).padStart(4, '0')}`;
}

// A row of one line; opened (click, or Enter on it) it shows its whole text
// and the whole event, laid out when first opened.
function logItem(entry) {
  const item = document.createElement('li');
  item.dataset.kind = entry.kind;
  const details = document.createElement('details');
  const summary = document.createElement('summary');
  const time = document.createElement('time');
  time.textContent = formatTime(entry.time);
  summary.append(time, ' ', entry.text);
  details.append(summary);
  details.addEventListener('toggle', () => {
    if (details.open && !details.querySelector('pre')) {
      const pre = document.createElement('pre');
      pre.textContent = entry.detail;
      details.append(pre);
    }
  });
  item.append(details);
  return item;
}

function addLog(kind, time, text, detail = text) {
  const entry = { kind, time, text, detail };
  logEntries.push(entry);
  if (logEntries.length > LOG_KEPT) {
    logEntries.splice(0, logEntries.length - LOG_KEPT);
  }
  if (hiddenKinds.has(kind)) {
    return;
  }
  const atBottom = logList.scrollTop + logList.clientHeight >= logList.scrollHeight - 4;
  logList.append(logItem(entry));
  while (logList.childElementCount > LOG_SHOWN) {
    logList.firstElementChild.remove();
  }
  if (atBottom) {
    logList.scrollTop = logList.scrollHeight;
  }
}

function renderLog() {
  const shown = logEntries.filter((entry) => !hiddenKinds.has(entry.kind)).slice(-LOG_SHOWN);
  logList.replaceChildren(...shown.map(logItem));
  logList.scrollTop = logList.scrollHeight;
}

for (const kind of LOG_KINDS) {
  const label = document.createElement('label');
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.checked = true;
  box.value = kind;
  box.addEventListener('change', () => {
    if (box.checked) {
      hiddenKinds.delete(kind);
    } else {
      hiddenKinds.add(kind);
    }
    renderLog();
  });
  label.append(box, ` ${kind}`);
  $('log-filter').append(label);
}

connect();
