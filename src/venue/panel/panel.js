// The front-desk panel: every room as a card, kept live by the controller's WebSocket, and
// the few changes staff make sent over the HTTP API. Rights and caps are the server's to
// enforce; the page marks what a token may not do and shows the server's answer when refused.
'use strict';

const PATHS = { music: 'InC.gain', mic: 'mic.volume', effect: 'effect.volume',
  mute: 'mute.all', key: 'InC.keyshift' };
const SLIDERS = ['music', 'mic', 'effect'];
const CHANNELS = ['InA', 'InB', 'InC', 'Out1', 'Out2', 'Out3', 'Out4', 'Out5', 'Out6'];
const KEYS = ['b5', 'b4', 'b3', 'b2', 'b1', '0', '#1', '#2', '#3', '#4', '#5'];
const GROUP_STEP = 5;
const TOKEN_KEY = 'kv90mix.panel.token';
const LANG_KEY = 'kv90mix.panel.language';

const $ = (id) => document.getElementById(id);
const state = { token: '', me: null, rooms: new Map(), order: [], groups: {}, ws: null,
  retryMs: 1000, retryTimer: 0, detail: null, curveTimer: 0, lang: 'en' };

// --- texts --------------------------------------------------------------------------------

function t(key, args) {
  const table = window.PANEL_TEXTS[state.lang] || window.PANEL_TEXTS.en;
  let text = table[key] ?? window.PANEL_TEXTS.en[key] ?? key;
  for (const [k, v] of Object.entries(args || {})) text = text.replace(`{${k}}`, v);
  return text;
}

function chooseLanguage() {
  const kept = localStorage.getItem(LANG_KEY);
  if (kept === 'en' || kept === 'zh') return kept;
  const wanted = navigator.languages && navigator.languages.length ? navigator.languages
    : [navigator.language || 'en'];
  for (const l of wanted) {
    if (l.toLowerCase().startsWith('zh')) return 'zh';
    if (l.toLowerCase().startsWith('en')) return 'en';
  }
  return 'en';
}

function applyLanguage() {
  document.documentElement.lang = state.lang === 'zh' ? 'zh-CN' : 'en';
  document.title = t('title');
  for (const el of document.querySelectorAll('[data-text]')) el.textContent = t(el.dataset.text);
  $('language').textContent = t('language');
  $('language').lang = state.lang === 'zh' ? 'en' : 'zh-CN';
  showRole();
  for (const id of state.order) renderRoom(id);
  if (state.detail) openDetail(state.detail, false);
  showLink(state.linkShown || 'connecting');
}

// --- HTTP ---------------------------------------------------------------------------------

async function api(method, path, body) {
  const init = { method, headers: { Authorization: 'Bearer ' + state.token } };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  let response;
  try {
    response = await fetch('/api/v1' + path, init);
  } catch (e) {
    return { ok: false, status: 0, body: { detail: String(e.message || e) } };
  }
  let json = {};
  try { json = await response.json(); } catch (e) { json = {}; }
  if (response.status === 401 && state.me) signOut(t('tokenRefused'));
  return { ok: response.ok, status: response.status, body: json };
}

function say(text, kind) {
  const m = $('message');
  m.textContent = text;
  m.className = 'message ' + (kind || '');
  m.hidden = !text;
}

function sayProblem(r) {
  const detail = r.body && r.body.detail ? r.body.detail : String(r.status);
  say(`${r.status === 403 ? t('refused') : t('failed')}: ${detail}`, 'bad');
}

// --- rights -------------------------------------------------------------------------------

function matches(pattern, path) {
  const p = pattern.split('.'), q = path.split('.');
  if (p.length !== q.length) return false;
  return p.every((seg, i) => new RegExp('^' + seg.replace(/[.+?^${}()|[\]\\]/g, '\\$&')
    .replace(/\*/g, '[^.]*') + '$').test(q[i]));
}

function maySet(path) {
  if (!state.me) return false;
  return state.me.may_set.some((p) => p === '*' || matches(p, path));
}

function showRole() {
  const me = state.me;
  $('role').textContent = me ? t(me.role === 'installer' ? 'installer' : 'staff', { name: me.token }) : '';
}

// --- sign in ------------------------------------------------------------------------------

async function signIn(token) {
  state.token = token;
  const r = await api('GET', '/me');
  if (!r.ok) {
    state.token = '';
    sessionStorage.removeItem(TOKEN_KEY);
    $('sign-in-error').textContent = r.status === 401 ? t('tokenRefused') : (r.body.detail || String(r.status));
    // Typing again replaces the refused token.
    $('token').focus();
    $('token').select();
    return;
  }
  sessionStorage.setItem(TOKEN_KEY, token);
  state.me = r.body;
  $('sign-in').hidden = true;
  $('venue').hidden = false;
  $('sign-out').hidden = false;
  $('token').value = '';
  $('sign-in-error').textContent = '';
  showRole();
  await loadVenue();
  connect();
}

function signOut(why) {
  sessionStorage.removeItem(TOKEN_KEY);
  state.token = '';
  state.me = null;
  if (state.ws) { state.ws.onclose = null; state.ws.close(); state.ws = null; }
  clearTimeout(state.retryTimer);
  state.rooms.clear();
  state.order = [];
  $('rooms').replaceChildren();
  $('venue').hidden = true;
  $('sign-out').hidden = true;
  $('sign-in').hidden = false;
  $('sign-in-error').textContent = why || '';
  showLink('none');
  $('token').focus();
}

// --- rooms --------------------------------------------------------------------------------

async function loadVenue() {
  const [rooms, groups] = await Promise.all([api('GET', '/rooms'), api('GET', '/groups')]);
  if (!rooms.ok) return sayProblem(rooms);
  state.groups = groups.ok ? groups.body.groups : {};
  fillGroups();
  const ids = rooms.body.rooms.map((r) => r.id);
  for (const id of state.order) if (!ids.includes(id)) state.rooms.delete(id);
  state.order = ids;
  for (const info of rooms.body.rooms) {
    const room = state.rooms.get(info.id) || { values: {}, meters: [], caps: {}, presets: [] };
    room.info = info;
    state.rooms.set(info.id, room);
  }
  $('rooms').replaceChildren(...ids.map((id) => buildCard(id)));
  await Promise.all(ids.map((id) => loadRoom(id)));
}

async function loadRoom(id) {
  const room = state.rooms.get(id);
  // Values that change while the room is read arrive as events; they are newer than the
  // answer that may come after them, so they are kept over it.
  room.loads = (room.loads || 0) + 1;
  room.newer = room.newer || {};
  try {
    await readRoom(id, room);
  } finally {
    room.loads -= 1;
    if (!room.loads) room.newer = {};
  }
  renderRoom(id);
}

async function readRoom(id, room) {
  const info = await api('GET', '/rooms/' + encodeURIComponent(id));
  if (info.ok) {
    room.info = info.body;
    room.caps = info.body.caps || {};
    room.presets = info.body.stored_presets || [];
  }
  if (room.info.state === 'linked') {
    const q = Object.values(PATHS).map((p) => 'path=' + encodeURIComponent(p)).join('&');
    const values = await api('GET', `/rooms/${encodeURIComponent(id)}/params?raw=1&${q}`);
    if (values.ok) room.values = Object.assign(values.body.values, room.newer);
  }
}

function capOf(room, path) {
  let cap = null;
  for (const [pattern, max] of Object.entries(room.caps || {}))
    if (matches(pattern, path)) cap = cap === null ? max : Math.min(cap, max);
  return cap;
}

function el(tag, props, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(props || {})) {
    if (k === 'dataset') Object.assign(e.dataset, v);
    else if (k in e && typeof v !== 'string') e[k] = v;
    else e.setAttribute(k, v);
  }
  e.append(...children);
  return e;
}

function buildCard(id) {
  const safe = id.replace(/[^A-Za-z0-9_-]/g, '_');
  const card = el('li', { class: 'room', dataset: { room: id } });
  const title = el('h3', { id: `room-${safe}-name`, class: 'room-name' });
  const status = el('span', { class: 'badge', dataset: { part: 'state' } });
  const preset = el('p', { class: 'preset', dataset: { part: 'preset' } });
  const head = el('div', { class: 'room-head' }, title, status);
  const controls = el('div', { class: 'controls' });
  for (const which of SLIDERS) {
    const input = el('input', { type: 'range', min: '0', max: '100', step: '1',
      id: `room-${safe}-${which}`, dataset: { path: PATHS[which], which } });
    const label = el('label', { for: input.id, dataset: { part: 'label', which } });
    const out = el('output', { for: input.id, dataset: { part: 'out', which } });
    const note = el('span', { class: 'note', id: `${input.id}-note`, dataset: { part: 'note', which } });
    input.setAttribute('aria-describedby', note.id);
    input.addEventListener('input', () => { input.dataset.dragging = '1'; out.textContent = input.value; });
    input.addEventListener('change', () => {
      delete input.dataset.dragging;
      setValue(id, PATHS[which], Number(input.value));
    });
    controls.append(el('div', { class: 'slider' }, el('div', { class: 'slider-head' }, label, note, out), input));
  }
  const mute = el('button', { type: 'button', class: 'mute', dataset: { path: PATHS.mute } });
  mute.addEventListener('click', () => {
    const room = state.rooms.get(id);
    setValue(id, PATHS.mute, room.values[PATHS.mute] ? 0 : 1);
  });
  const keySelect = el('select', { id: `room-${safe}-key`, dataset: { path: PATHS.key } });
  keySelect.addEventListener('change', () => setValue(id, PATHS.key, Number(keySelect.value)));
  const keyLabel = el('label', { for: keySelect.id, dataset: { part: 'keylabel' } });
  const meters = el('div', { class: 'meters', dataset: { part: 'meters' } });
  for (let i = 0; i < 7; ++i)
    meters.append(el('div', { class: 'meter', role: 'meter', 'aria-valuemin': '0',
      'aria-valuemax': '10', 'aria-valuenow': '0' }, el('span')));
  const details = el('button', { type: 'button', class: 'details', dataset: { part: 'details' } });
  details.addEventListener('click', () => openDetail(id, true));
  card.append(head, preset, meters, controls,
    el('div', { class: 'row' }, mute, el('div', { class: 'key' }, keyLabel, keySelect), details));
  card.setAttribute('aria-labelledby', title.id);
  return card;
}

function cardOf(id) {
  return $('rooms').querySelector(`li[data-room="${CSS.escape(id)}"]`);
}

function renderRoom(id) {
  const room = state.rooms.get(id), card = cardOf(id);
  if (!room || !card) return;
  const info = room.info, linked = info.state === 'linked';
  card.querySelector('.room-name').textContent = info.name || info.id;
  card.classList.toggle('offline', !linked);
  const badge = card.querySelector('[data-part=state]');
  badge.textContent = t(info.state);
  badge.className = 'badge ' + info.state;
  badge.title = info.reason || '';
  card.querySelector('[data-part=preset]').textContent =
    info.preset ? `${info.preset.key} ${info.preset.name || ''}`.trim() : t('noPreset');
  for (const input of card.querySelectorAll('input[type=range]')) {
    const which = input.dataset.which, path = PATHS[which];
    card.querySelector(`[data-part=label][data-which=${which}]`).textContent = t(which);
    const notes = [];
    const cap = capOf(room, path);
    if (cap !== null) notes.push(t('cap', { max: cap }));
    if (!maySet(path)) notes.push(t('installerOnly'));
    card.querySelector(`[data-part=note][data-which=${which}]`).textContent = notes.join(' · ');
    input.disabled = !linked;
    if (!input.dataset.dragging && path in room.values) input.value = room.values[path];
    card.querySelector(`[data-part=out][data-which=${which}]`).textContent = linked && path in room.values ? input.value : '–';
  }
  const mute = card.querySelector('button.mute');
  const muted = !!room.values[PATHS.mute];
  mute.disabled = !linked;
  mute.setAttribute('aria-pressed', String(muted));
  mute.textContent = muted ? t('muted') : t('mute');
  mute.title = maySet(PATHS.mute) ? '' : t('installerOnly');
  const key = card.querySelector('select');
  if (key.options.length !== KEYS.length)
    key.replaceChildren(...KEYS.map((k, i) => el('option', { value: String(i) }, k)));
  key.disabled = !linked;
  if (PATHS.key in room.values) key.value = String(room.values[PATHS.key]);
  card.querySelector('[data-part=keylabel]').textContent = t('key');
  const details = card.querySelector('[data-part=details]');
  details.textContent = t('details');
  details.disabled = !linked;
  const names = t('meterNames');
  card.querySelector('[data-part=meters]').setAttribute('aria-label', t('levels'));
  card.querySelectorAll('.meter').forEach((m, i) => {
    m.setAttribute('aria-label', names[i]);
    m.title = names[i];
  });
  renderMeters(id);
}

function renderMeters(id) {
  const room = state.rooms.get(id), card = cardOf(id);
  if (!room || !card) return;
  card.querySelectorAll('.meter').forEach((m, i) => {
    const v = room.info.state === 'linked' ? (room.meters[i] || 0) : 0;
    m.setAttribute('aria-valuenow', String(v));
    m.firstChild.style.height = `${v * 10}%`;
    m.firstChild.className = v >= 10 ? 'clip' : v >= 8 ? 'hot' : '';
  });
}

async function setValue(id, path, stored) {
  const r = await api('PATCH', `/rooms/${encodeURIComponent(id)}/params?raw=1`, { [path]: stored });
  const room = state.rooms.get(id);
  if (!r.ok) {
    sayProblem(r);
  } else {
    for (const v of r.body.values) room.values[v.path] = v.after.stored;
    say('');
  }
  renderRoom(id);
}

// --- groups -------------------------------------------------------------------------------

function fillGroups() {
  const select = $('group'), kept = select.value;
  select.replaceChildren(...Object.keys(state.groups).map((g) => el('option', { value: g }, g)));
  if (kept in state.groups) select.value = kept;
  for (const b of document.querySelectorAll('.group-actions button')) b.disabled = !select.value;
}

function groupSummary(group, results) {
  const ok = results.filter((r) => r.status === 200).length;
  let text = t('groupDone', { group, ok });
  const skipped = results.length - ok;
  if (skipped) text += t('groupSkipped', { n: skipped });
  say(text, skipped ? 'warn' : 'good');
}

async function groupMute(on) {
  const group = $('group').value;
  if (!group) return;
  const r = await api('POST', `/groups/${encodeURIComponent(group)}/params?raw=1`,
    { values: { [PATHS.mute]: on ? 1 : 0 } });
  if (!r.ok) return sayProblem(r);
  for (const entry of r.body.rooms)
    if (entry.status === 200) {
      const room = state.rooms.get(entry.room);
      for (const v of Object.values(entry.values)) room.values[v.path] = v.stored;
      renderRoom(entry.room);
    }
  groupSummary(group, r.body.rooms);
}

// Each room's music moves by the step from where it is, so rooms keep their differences.
async function groupStep(step) {
  const group = $('group').value;
  const ids = state.groups[group] || [];
  const results = await Promise.all(ids.map(async (id) => {
    const room = state.rooms.get(id);
    if (!room || room.info.state !== 'linked' || !(PATHS.music in room.values))
      return { room: id, status: 409 };
    const now = room.values[PATHS.music];
    const next = Math.max(0, Math.min(100, now + step));
    const r = await api('PATCH', `/rooms/${encodeURIComponent(id)}/params?raw=1`, { [PATHS.music]: next });
    if (r.ok) for (const v of r.body.values) room.values[v.path] = v.after.stored;
    renderRoom(id);
    return { room: id, status: r.ok ? 200 : r.status, detail: r.body.detail };
  }));
  const refused = results.find((r) => r.status === 403);
  if (refused) return say(`${t('refused')}: ${refused.detail}`, 'bad');
  groupSummary(group, results);
}

// --- live stream --------------------------------------------------------------------------

function showLink(what, seconds) {
  state.linkShown = what;
  const p = $('link');
  p.className = 'link ' + what;
  p.textContent = what === 'none' ? '' : what === 'lost' ? t('lostLink', { s: seconds })
    : t(what === 'live' ? 'live' : 'connecting');
}

function connect() {
  clearTimeout(state.retryTimer);
  showLink('connecting');
  const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
  const ws = new WebSocket(`${scheme}://${location.host}/api/v1/ws`);
  state.ws = ws;
  let ready = false;
  ws.onopen = () => ws.send(JSON.stringify({ type: 'auth', token: state.token }));
  ws.onmessage = (m) => {
    let e;
    try { e = JSON.parse(m.data); } catch (err) { return; }
    if (e.type === 'ready') {
      ready = true;
      ws.send(JSON.stringify({ type: 'subscribe', rooms: ['*'], levels: true }));
    } else if (e.type === 'subscribed') {
      const wasLost = state.retryMs > 1000;
      state.retryMs = 1000;
      showLink('live');
      // Changes made while the stream was down are read again.
      if (wasLost) loadVenue();
    } else {
      onEvent(e);
    }
  };
  ws.onclose = (c) => {
    if (state.ws !== ws) return;
    state.ws = null;
    if (!ready && c.code === 1008) return signOut(t('tokenRefused'));
    const wait = state.retryMs;
    state.retryMs = Math.min(wait * 2, 16000);
    let left = Math.round(wait / 1000);
    showLink('lost', left);
    const tick = () => {
      left -= 1;
      if (left <= 0) return connect();
      showLink('lost', left);
      state.retryTimer = setTimeout(tick, 1000);
    };
    state.retryTimer = setTimeout(tick, 1000);
  };
}

function onEvent(e) {
  const room = state.rooms.get(e.room);
  if (!room) return;
  if (e.type === 'param') {
    room.values[e.path] = e.stored;
    if (room.loads) room.newer[e.path] = e.stored;
    if (Object.values(PATHS).includes(e.path)) renderRoom(e.room);
    if (state.detail === e.room) {
      clearTimeout(state.curveTimer);
      state.curveTimer = setTimeout(() => drawCurves(e.room), 300);
    }
  } else if (e.type === 'state') {
    const was = room.info.state;
    room.info.state = e.state;
    room.info.reason = e.reason;
    renderRoom(e.room);
    if (e.state === 'linked' && was !== 'linked') loadRoom(e.room);
  } else if (e.type === 'preset') {
    loadRoom(e.room);
  } else if (e.type === 'levels' && Array.isArray(e.meters)) {
    room.meters = e.meters;
    renderMeters(e.room);
  }
}

// --- room detail --------------------------------------------------------------------------

function openDetail(id, fresh) {
  const room = state.rooms.get(id);
  if (!room) return;
  state.detail = id;
  $('detail-title').textContent = room.info.name || id;
  const select = $('recall-preset');
  const presets = [{ key: 'F01', name: '' }, ...room.presets];
  select.replaceChildren(...presets.map((p) => el('option', { value: p.key }, `${p.key} ${p.name}`.trim())));
  if (room.info.preset) select.value = room.info.preset.key;
  const list = $('curves');
  list.replaceChildren(...CHANNELS.map((ch) => {
    const canvas = el('canvas', { width: '320', height: '150', role: 'img', dataset: { channel: ch } });
    const caption = el('span', { class: 'curve-name' }, t('channels')[ch]);
    return el('li', { class: 'curve' }, caption, canvas);
  }));
  if (fresh) {
    state.opener = document.activeElement;
    $('detail').showModal();
  }
  drawCurves(id);
}

async function drawCurves(id) {
  const results = await Promise.all(CHANNELS.map((ch) =>
    api('GET', `/rooms/${encodeURIComponent(id)}/curves/${ch}?points=240`)));
  if (state.detail !== id) return;
  results.forEach((r, i) => {
    const canvas = $('curves').querySelector(`canvas[data-channel=${CHANNELS[i]}]`);
    if (canvas && r.ok) drawCurve(canvas, CHANNELS[i], r.body);
  });
}

// The editor's plot: black, a dB grid of ±18 dB, decades from 20 Hz, the total in sky blue.
function drawCurve(canvas, ch, curve) {
  const ratio = window.devicePixelRatio || 1;
  const w = canvas.clientWidth || 320, h = canvas.clientHeight || 150;
  canvas.width = Math.round(w * ratio);
  canvas.height = Math.round(h * ratio);
  const g = canvas.getContext('2d');
  g.scale(ratio, ratio);
  const left = 28, right = w - 6, top = 6, bottom = h - 16;
  const fMin = curve.points[0][0], fMax = curve.points[curve.points.length - 1][0];
  const x = (f) => left + (right - left) * Math.log(f / fMin) / Math.log(fMax / fMin);
  const y = (db) => top + (bottom - top) * (18 - Math.max(-18, Math.min(18, db))) / 36;
  g.fillStyle = '#000';
  g.fillRect(0, 0, w, h);
  g.font = '10px sans-serif';
  g.lineWidth = 1;
  for (let db = -18; db <= 18; db += 6) {
    g.strokeStyle = db === 0 ? '#008c00' : '#004800';
    g.beginPath(); g.moveTo(left, y(db) + 0.5); g.lineTo(right, y(db) + 0.5); g.stroke();
    g.fillStyle = '#6c6'; g.textAlign = 'right';
    g.fillText(String(db), left - 4, y(db) + 3);
  }
  for (const [f, label] of [[100, '100'], [1000, '1k'], [10000, '10k']]) {
    g.strokeStyle = '#008c00';
    g.beginPath(); g.moveTo(x(f) + 0.5, top); g.lineTo(x(f) + 0.5, bottom); g.stroke();
    g.fillStyle = '#6c6'; g.textAlign = 'center';
    g.fillText(label, x(f), h - 4);
  }
  g.strokeStyle = curve.eqbypass ? '#777' : '#4fc3f7';
  g.lineWidth = 2;
  g.beginPath();
  curve.points.forEach(([f, db], i) => (i ? g.lineTo(x(f), y(db)) : g.moveTo(x(f), y(db))));
  g.stroke();
  if (curve.eqbypass) {
    g.fillStyle = '#e0e0e0'; g.textAlign = 'center'; g.font = 'bold 18px sans-serif';
    g.fillText(t('bypass'), (left + right) / 2, (top + bottom) / 2);
  }
  const dbs = curve.points.map((p) => p[1]);
  canvas.setAttribute('aria-label', t('curveLabel', { ch: t('channels')[ch],
    lo: Math.min(...dbs).toFixed(1), hi: Math.max(...dbs).toFixed(1) }));
  canvas.dataset.drawn = String(curve.points.length);
}

function closeDetail() {
  state.detail = null;
  $('detail').close();
}

async function recall(ev) {
  ev.preventDefault();
  const id = state.detail, preset = $('recall-preset').value;
  const r = await api('POST', `/rooms/${encodeURIComponent(id)}/recall`, { preset });
  if (!r.ok) return sayProblem(r);
  say(t('recalled', { room: state.rooms.get(id).info.name || id, preset }), 'good');
  await loadRoom(id);
  drawCurves(id);
}

// --- start --------------------------------------------------------------------------------

function start() {
  state.lang = chooseLanguage();
  $('language').addEventListener('click', () => {
    state.lang = state.lang === 'zh' ? 'en' : 'zh';
    localStorage.setItem(LANG_KEY, state.lang);
    applyLanguage();
  });
  $('sign-in-form').addEventListener('submit', (ev) => {
    ev.preventDefault();
    const token = $('token').value.trim();
    if (!token) { $('sign-in-error').textContent = t('noToken'); return; }
    signIn(token);
  });
  $('sign-out').addEventListener('click', () => signOut(''));
  $('group').addEventListener('change', fillGroups);
  $('group-mute').addEventListener('click', () => groupMute(true));
  $('group-unmute').addEventListener('click', () => groupMute(false));
  $('group-down').addEventListener('click', () => groupStep(-GROUP_STEP));
  $('group-up').addEventListener('click', () => groupStep(GROUP_STEP));
  $('detail-close').addEventListener('click', closeDetail);
  $('detail').addEventListener('close', () => {
    state.detail = null;
    if (state.opener && state.opener.focus) state.opener.focus();
  });
  $('recall-form').addEventListener('submit', recall);
  applyLanguage();
  showLink('none');
  const kept = sessionStorage.getItem(TOKEN_KEY);
  if (kept) signIn(kept);
  else $('token').focus();
}

document.addEventListener('DOMContentLoaded', start);
