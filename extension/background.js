// The Tessely extension: context-menu entries, the toolbar button and a keyboard shortcut hand
// pages, links, pictures and selections to Tessely through its native-messaging host. The
// host checks every request and answers with the outcome, which the toolbar button shows.
//
// Requests are Tessely's own instance messages:
//   {"kind":"AddNoteFromIE","title":...,"type":0|2,"url":...[,"page":HTML as shown]}
//   {"html":HTML whose links are wanted,"kind":"AddSelectFromIE","title":...,"url":...}

'use strict';

const api = globalThis.browser ?? globalThis.chrome;
const HOST = 'tessely.native_host';
// A page as shown travels in one message; the host and Tessely take 16 MiB with escapes.
const MAX_PAGE_BYTES = 12 * 1024 * 1024;
// All links of a page: more than the host takes, so that it can say some were left out.
const MAX_PAGE_LINKS = 1000;
const BADGE_MS = 6000;

const text = (name) => api.i18n.getMessage(name);

const MENUS = [
  {id: 'page', contexts: ['page'], title: 'addToTessely'},
  {id: 'page-shown', contexts: ['page'], title: 'addPageAsShown'},
  {id: 'page-links', contexts: ['page'], title: 'addAllLinks'},
  {id: 'link', contexts: ['link'], title: 'addToTessely'},
  {id: 'image', contexts: ['image'], title: 'addToTessely'},
  {id: 'selection', contexts: ['selection'], title: 'addSelection'},
];

async function createMenus() {
  await api.contextMenus.removeAll();
  for (const menu of MENUS) {
    api.contextMenus.create({id: menu.id, contexts: menu.contexts, title: text(menu.title)});
  }
}

api.runtime.onInstalled.addListener(createMenus);
api.runtime.onStartup.addListener(createMenus);

// --- Run in the page (through scripting.executeScript, allowed by activeTab) ---

// The selection's HTML, its links made absolute; a selection inside a link keeps that link.
function selectionHtml() {
  const selection = window.getSelection();
  const box = document.createElement('div');
  for (let i = 0; i < selection.rangeCount; i++) {
    const range = selection.getRangeAt(i);
    let node = range.commonAncestorContainer;
    if (node.nodeType !== Node.ELEMENT_NODE) node = node.parentElement;
    const around = node && node.closest('a[href]');
    const part = range.cloneContents();
    if (around) {
      const link = document.createElement('a');
      link.setAttribute('href', around.href);
      link.appendChild(part);
      box.appendChild(link);
    } else {
      box.appendChild(part);
    }
  }
  for (const link of box.querySelectorAll('a[href]')) {
    try {
      link.setAttribute('href', new URL(link.getAttribute('href'), document.baseURI).href);
    } catch (e) {
      link.removeAttribute('href');
    }
  }
  return box.innerHTML;
}

// Every link of the page as HTML, at most limit of them.
function pageLinksHtml(limit) {
  const box = document.createElement('div');
  for (const source of Array.from(document.links).slice(0, limit)) {
    const link = document.createElement('a');
    link.setAttribute('href', source.href);
    link.textContent = (source.innerText || source.textContent || '').trim().slice(0, 500);
    box.appendChild(link);
  }
  return box.innerHTML;
}

// The page as the browser holds it: lazy pictures are scrolled into view first (bounded in
// time), scripts are left out (what they built is in the page already).
async function pageAsShown(maxBytes) {
  const pause = (ms) => new Promise((done) => setTimeout(done, ms));
  for (const element of document.querySelectorAll('[loading="lazy"]')) element.loading = 'eager';
  const startX = window.scrollX;
  const startY = window.scrollY;
  const step = Math.max(200, Math.floor(window.innerHeight * 0.8));
  const until = Date.now() + 8000;
  for (let y = 0; y < document.documentElement.scrollHeight && Date.now() < until; y += step) {
    window.scrollTo(0, y);
    await pause(100);
  }
  window.scrollTo(startX, startY);
  const loading = Array.from(document.images).filter((image) => !image.complete);
  await Promise.race([
    Promise.all(loading.map((image) => new Promise((done) => {
      image.addEventListener('load', done, {once: true});
      image.addEventListener('error', done, {once: true});
    }))),
    pause(3000),
  ]);
  const copy = document.documentElement.cloneNode(true);
  for (const script of copy.querySelectorAll('script')) script.remove();
  const doctype = document.doctype ? '<!DOCTYPE ' + document.doctype.name + '>\n' : '';
  const html = doctype + copy.outerHTML;
  if (new TextEncoder().encode(html).length > maxBytes) return {tooLarge: true};
  return {html, title: document.title, url: location.href};
}

// --- Requests ---

async function runInTab(tab, func, args = []) {
  const [result] = await api.scripting.executeScript({target: {tabId: tab.id}, func, args});
  return result ? result.result : undefined;
}

async function send(request) {
  try {
    return await api.runtime.sendNativeMessage(HOST, request);
  } catch (error) {
    return {outcome: 'failed', error: String(error && error.message ? error.message : error)};
  }
}

async function report(tab, answer) {
  const ok = answer && answer.outcome === 'queued';
  let title = ok ? text('added') : text('notAdded') + ' ' + ((answer && answer.error) || '?');
  if (ok && answer.dropped) title += '\n' + text('linksLeftOut');
  const tabId = tab && tab.id >= 0 ? tab.id : undefined;
  try {
    await api.action.setBadgeBackgroundColor({tabId, color: ok ? '#2e7d32' : '#c62828'});
    await api.action.setBadgeText({tabId, text: ok ? String(answer.count || '') : '!'});
    await api.action.setTitle({tabId, title});
  } catch (e) {
    return;  // the tab went away
  }
  setTimeout(() => {
    api.action.setBadgeText({tabId, text: ''}).catch(() => {});
    api.action.setTitle({tabId, title: text('addPage')}).catch(() => {});
  }, BADGE_MS);
}

function page(url, title, type = 0) {
  return {kind: 'AddNoteFromIE', title: title || '', type, url: url || ''};
}

async function requestFor(what, info, tab) {
  switch (what) {
    case 'page':
      return page(tab.url, tab.title);
    case 'link':
      return page(info.linkUrl, info.linkText || info.selectionText || '');
    case 'image':
      return page(info.srcUrl, '', 2);
    case 'selection':
      return {html: await runInTab(tab, selectionHtml), kind: 'AddSelectFromIE',
              title: tab.title || '', url: tab.url};
    case 'page-links':
      return {html: await runInTab(tab, pageLinksHtml, [MAX_PAGE_LINKS]),
              kind: 'AddSelectFromIE', title: tab.title || '', url: tab.url};
    case 'page-shown': {
      const shown = await runInTab(tab, pageAsShown, [MAX_PAGE_BYTES]);
      if (!shown) return {refused: text('notAdded')};
      if (shown.tooLarge) return {refused: text('pageTooLarge')};
      return {...page(shown.url, shown.title), page: shown.html};
    }
  }
  return null;
}

async function add(what, info, tab) {
  let request;
  try {
    request = await requestFor(what, info || {}, tab);
  } catch (error) {
    // Pages the browser keeps scripts out of (its own pages, the web store).
    await report(tab, {outcome: 'refused', error: String(error && error.message || error)});
    return;
  }
  if (!request) return;
  if (request.refused) {
    await report(tab, {outcome: 'refused', error: request.refused});
    return;
  }
  await report(tab, await send(request));
}

api.contextMenus.onClicked.addListener((info, tab) => add(info.menuItemId, info, tab));
api.action.onClicked.addListener((tab) => add('page', {}, tab));
api.commands.onCommand.addListener(async (command, tab) => {
  if (command !== 'add-page') return;
  if (!tab) [tab] = await api.tabs.query({active: true, currentWindow: true});
  if (tab) await add('page', {}, tab);
});
