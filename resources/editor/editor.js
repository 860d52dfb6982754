// The note editor's side of the page. It runs in a script world of its own: the page's
// scripts (which the editor keeps switched off anyway) can neither see nor call it. The
// host calls tsEditor.<function> through runJavaScript in the same world and reads the
// returned value; nothing here calls the host.
(function () {
  'use strict';
  if (window.tsEditor) return;

  // Commands that map one to one onto the engine's own editing commands.
  const kExec = {
    bold: 'bold', italic: 'italic', underline: 'underline',
    center: 'justifyCenter', left: 'justifyLeft', right: 'justifyRight',
    bullets: 'insertUnorderedList', numbers: 'insertOrderedList',
    outdent: 'outdent', indent: 'indent', delete: 'forwardDelete'
  };
  // Latched states worth asking about.
  const kLatched = ['bold', 'italic', 'underline', 'justifyCenter', 'justifyLeft',
    'justifyRight', 'insertUnorderedList', 'insertOrderedList'];
  // How far the mixed-font check looks: typing must not cost more on a long page.
  const kMaxTextNodes = 200;

  let mode = 'none';      // 'html', 'text' or 'none' (read only)
  let textArea = null;    // plain-text notes are edited in one text area
  let gridX = 0, gridY = 0;
  let constrain = false;
  let readOnly = false;
  // Whether the page changed since it was loaded or last stored. Pages are watched for
  // their first change only, so typing costs nothing here.
  let dirty = false;
  let observer = null;
  let storedText = '';

  function watch() {
    if (observer) observer.disconnect();
    dirty = false;
    observer = new MutationObserver(() => {
      dirty = true;
      observer.disconnect();
    });
    observer.observe(document.documentElement,
                     {subtree: true, childList: true, attributes: true, characterData: true});
  }

  function changed() {
    if (mode === 'text') return !!textArea && textArea.value !== storedText;
    if (!dirty && observer && observer.takeRecords().length) {
      dirty = true;
      observer.disconnect();
    }
    return dirty;
  }

  function editable() {
    return (mode === 'text' && !readOnly) || (mode === 'html' && document.designMode === 'on');
  }

  function selectionRange() {
    const sel = document.getSelection();
    return sel && sel.rangeCount ? sel.getRangeAt(0) : null;
  }

  function elementOf(node) {
    while (node && node.nodeType !== 1) node = node.parentNode;
    return node;
  }

  // The element the selection stands on: a single selected element (a picture, a
  // table), else the element holding the selection's start.
  function selectedElement() {
    const r = selectionRange();
    if (!r) return null;
    if (r.startContainer === r.endContainer && r.endOffset - r.startOffset === 1 &&
        r.startContainer.nodeType === 1) {
      const child = r.startContainer.childNodes[r.startOffset];
      if (child && child.nodeType === 1) return child;
    }
    return elementOf(r.startContainer);
  }

  function closest(node, names) {
    for (let e = elementOf(node); e && e !== document.body; e = e.parentElement) {
      if (names.indexOf(e.nodeName) >= 0) return e;
    }
    return null;
  }

  // The element positioning commands act on: the selected element, else the nearest
  // positioned or block element around the selection (never the body).
  function positionTarget() {
    let e = selectedElement();
    for (let p = e; p && p !== document.body; p = p.parentElement) {
      if (getComputedStyle(p).position === 'absolute') return p;
    }
    while (e && e !== document.body && getComputedStyle(e).display === 'inline' &&
           e.nodeName !== 'IMG') {
      e = e.parentElement;
    }
    return e && e !== document.body && e !== document.documentElement ? e : null;
  }

  function firstFamily(value) {
    const first = String(value || '').split(',')[0].trim();
    return first.replace(/^["']|["']$/g, '');
  }

  // Whether the selected text uses more than one font name or size.
  function mixedFonts() {
    const r = selectionRange();
    if (!r || r.collapsed) return {name: false, size: false};
    const root = r.commonAncestorContainer.nodeType === 1 ? r.commonAncestorContainer
                                                          : r.commonAncestorContainer.parentNode;
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    let name = null, size = null, mixedName = false, mixedSize = false, n = 0;
    for (let t = walker.currentNode.nodeType === 3 ? walker.currentNode : walker.nextNode();
         t && n < kMaxTextNodes; t = walker.nextNode()) {
      if (!r.intersectsNode(t) || !t.nodeValue.trim()) continue;
      ++n;
      const style = getComputedStyle(t.parentNode);
      const f = firstFamily(style.fontFamily), s = style.fontSize;
      if (name === null) { name = f; size = s; continue; }
      if (f !== name) mixedName = true;
      if (s !== size) mixedSize = true;
      if (mixedName && mixedSize) break;
    }
    return {name: mixedName, size: mixedSize};
  }

  function rgb(value) {
    const m = /rgba?\((\d+),\s*(\d+),\s*(\d+)/.exec(String(value || ''));
    if (!m) return -1;
    return (Number(m[1]) << 16) | (Number(m[2]) << 8) | Number(m[3]);
  }

  function query(fn, name) {
    try { return document[fn](name); } catch (e) { return fn === 'queryCommandValue' ? '' : false; }
  }

  function cellAtSelection() {
    const r = selectionRange();
    return r ? closest(r.startContainer, ['TD', 'TH']) : null;
  }

  // Everything the host shows: which commands are possible and latched, and the
  // values of the font boxes and menus.
  function state() {
    const out = {editable: editable(), mode: mode, latched: {}, enabled: {}};
    if (mode !== 'html' || !out.editable) return out;
    for (const name of kLatched) {
      out.latched[name] = !!query('queryCommandState', name);
    }
    for (const name of ['bold', 'indent', 'outdent', 'delete', 'createLink', 'fontName',
                        'insertHTML', 'formatBlock']) {
      out.enabled[name] = !!query('queryCommandEnabled', name);
    }
    out.fontName = firstFamily(query('queryCommandValue', 'fontName'));
    out.fontSize = parseInt(query('queryCommandValue', 'fontSize'), 10) || 0;
    out.foreColor = rgb(query('queryCommandValue', 'foreColor'));
    out.formatBlock = String(query('queryCommandValue', 'formatBlock') || '').toLowerCase();
    const mixed = mixedFonts();
    out.mixedName = mixed.name;
    out.mixedSize = mixed.size;
    out.inCell = !!cellAtSelection();
    const r = selectionRange();
    out.hasSelection = !!r;
    out.textSelection = !!r && !(r.startContainer === r.endContainer &&
        r.endOffset - r.startOffset === 1 && r.startContainer.nodeType === 1 &&
        r.startContainer.childNodes[r.startOffset].nodeType === 1);
    const target = positionTarget();
    out.canPosition = !!target;
    out.absolute = !!target && getComputedStyle(target).position === 'absolute';
    out.locked = out.absolute && target.getAttribute('data-tessely-lock') === '1';
    const z = out.absolute ? parseInt(getComputedStyle(target).zIndex, 10) || 0 : 0;
    out.behindText = out.absolute && z < 0;
    out.constrain = constrain;
    return out;
  }

  // The page as it is to be stored, declared as UTF-8 (the host writes UTF-8). The
  // declaration is changed only while the page is serialised.
  function serialise() {
    if (mode === 'text') return textArea ? textArea.value : '';
    // The declaration is changed for a moment below: that is no change of the page.
    changed();
    const head = document.head;
    const undo = [];
    let declared = false;
    for (const m of Array.from(document.querySelectorAll('meta'))) {
      if (m.hasAttribute('charset')) {
        const old = m.getAttribute('charset');
        undo.push(() => m.setAttribute('charset', old));
        m.setAttribute('charset', 'utf-8');
        declared = true;
      } else if (/^content-type$/i.test(m.getAttribute('http-equiv') || '')) {
        const old = m.getAttribute('content');
        undo.push(() => m.setAttribute('content', old));
        m.setAttribute('content', 'text/html; charset=utf-8');
        declared = true;
      }
    }
    let added = null;
    if (!declared && head) {
      added = document.createElement('meta');
      added.setAttribute('charset', 'utf-8');
      head.insertBefore(added, head.firstChild);
    }
    const dt = document.doctype;
    let text = '';
    if (dt) {
      text = '<!DOCTYPE ' + dt.name + (dt.publicId ? ' PUBLIC "' + dt.publicId + '"' : '') +
             (dt.systemId ? (dt.publicId ? ' "' : ' SYSTEM "') + dt.systemId + '"' : '') + '>\n';
    }
    text += document.documentElement.outerHTML;
    if (added) added.remove();
    for (const u of undo) u();
    if (observer && !dirty) observer.takeRecords();
    return text;
  }

  function setupText(text) {
    mode = 'text';
    document.body.textContent = '';
    document.body.style.margin = '0';
    textArea = document.createElement('textarea');
    textArea.spellcheck = true;
    textArea.style.cssText = 'box-sizing:border-box;width:100vw;height:100vh;border:0;' +
                             'resize:none;padding:6px;font-family:monospace;font-size:13px';
    textArea.value = text;
    document.body.appendChild(textArea);
    textArea.focus();
    textArea.setSelectionRange(0, 0);
  }

  function cleanAttributes(element, text) {
    // Attribute text typed into the table dialog: name=value pairs; no event handlers.
    const re = /([A-Za-z][\w:-]*)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s"'>]+))?/g;
    let m;
    while ((m = re.exec(String(text || ''))) !== null) {
      const name = m[1].toLowerCase();
      if (name.startsWith('on') || name === 'style' && /expression|url\(/i.test(m[2] || '')) continue;
      let value = m[2] === undefined ? '' : m[2];
      if (/^["']/.test(value)) value = value.slice(1, -1);
      try { element.setAttribute(name, value); } catch (e) { /* not a valid name */ }
    }
  }

  function insertTable(rows, cols, tableAttrs, cellAttrs, caption) {
    const table = document.createElement('table');
    cleanAttributes(table, tableAttrs);
    if (caption) {
      const c = document.createElement('caption');
      c.textContent = caption;
      table.appendChild(c);
    }
    const body = document.createElement('tbody');
    for (let i = 0; i < rows; ++i) {
      const tr = document.createElement('tr');
      for (let j = 0; j < cols; ++j) {
        const td = document.createElement('td');
        cleanAttributes(td, cellAttrs);
        td.innerHTML = '&nbsp;';
        tr.appendChild(td);
      }
      body.appendChild(tr);
    }
    table.appendChild(body);
    // Found again after the insert by a mark that goes at once, to start in the first cell.
    const mark = 'tsnew' + Date.now();
    table.setAttribute('data-tessely-new', mark);
    const done = document.execCommand('insertHTML', false, table.outerHTML);
    const inserted = document.querySelector('table[data-tessely-new="' + mark + '"]');
    if (inserted) {
      inserted.removeAttribute('data-tessely-new');
      const first = inserted.querySelector('td');
      if (first) placeCaret(first);
    }
    return done;
  }

  function placeCaret(node) {
    const range = document.createRange();
    range.selectNodeContents(node);
    range.collapse(true);
    const sel = document.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
  }

  function newCell(like) {
    const td = document.createElement(like ? like.nodeName : 'td');
    if (like) {
      for (const a of Array.from(like.attributes)) {
        if (a.name !== 'colspan' && a.name !== 'rowspan') td.setAttribute(a.name, a.value);
      }
    }
    td.innerHTML = '&nbsp;';
    return td;
  }

  // Changes the table holding cell; returns the row and cell index where the caret goes
  // afterwards, or null when nothing changed.
  function changeTable(cell, what) {
    const row = cell.parentElement;
    const table = closest(row, ['TABLE']);
    const index = cell.cellIndex;
    const rows = Array.from(table.rows);
    let at = [row.rowIndex, index];
    switch (what) {
      case 'insertRow': {
        const tr = document.createElement('tr');
        for (const c of Array.from(row.cells)) {
          const copy = newCell(c);
          if (c.colSpan > 1) copy.colSpan = c.colSpan;
          tr.appendChild(copy);
        }
        row.parentNode.insertBefore(tr, row);
        break;
      }
      case 'insertColumn':
        for (const r of rows) {
          const like = r.cells[Math.min(index, r.cells.length - 1)] || null;
          r.insertBefore(newCell(like), r.cells[index] || null);
        }
        break;
      case 'insertCell': row.insertBefore(newCell(cell), cell); break;
      case 'deleteRows':
        row.remove();
        at = [Math.max(0, at[0] - 1), 0];
        break;
      case 'deleteColumns':
        for (const r of rows) {
          if (r.cells[index]) r.cells[index].remove();
          if (!r.cells.length) r.remove();
        }
        at = [at[0], Math.max(0, index - 1)];
        break;
      case 'deleteCells':
        cell.remove();
        if (!row.cells.length) row.remove();
        at = [at[0], Math.max(0, index - 1)];
        break;
      case 'mergeCells': {
        // With the cell to its right.
        const right = cell.nextElementSibling;
        if (!right) return null;
        cell.colSpan = cell.colSpan + right.colSpan;
        while (right.firstChild) cell.appendChild(right.firstChild);
        right.remove();
        break;
      }
      case 'splitCell':
        if (cell.colSpan > 1) cell.colSpan = cell.colSpan - 1;
        row.insertBefore(newCell(cell), cell.nextSibling);
        break;
      default: return null;
    }
    return at;
  }

  // Table commands work on the cell at the selection. The change is made on a copy that
  // then takes the table's place in one editing step, so that undo takes it back; a
  // table left without rows goes.
  function tableCommand(what) {
    const cell = cellAtSelection();
    if (!cell) return false;
    const table = closest(cell.parentElement, ['TABLE']);
    const copy = table.cloneNode(true);
    const copyCell = copy.rows[cell.parentElement.rowIndex].cells[cell.cellIndex];
    const at = changeTable(copyCell, what);
    if (!at) return false;
    const range = document.createRange();
    range.selectNode(table);
    const sel = document.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    if (!copy.rows.length) return document.execCommand('delete');
    const mark = 'tsnew' + Date.now();
    copy.setAttribute('data-tessely-new', mark);
    const done = document.execCommand('insertHTML', false, copy.outerHTML);
    const placed = document.querySelector('table[data-tessely-new="' + mark + '"]');
    if (placed) {
      placed.removeAttribute('data-tessely-new');
      const row = placed.rows[Math.min(at[0], placed.rows.length - 1)];
      if (row && row.cells.length) placeCaret(row.cells[Math.min(at[1], row.cells.length - 1)]);
    }
    return done;
  }

  function zIndexes(except) {
    const out = [];
    for (const e of Array.from(document.body.querySelectorAll('*'))) {
      if (e === except) continue;
      const s = getComputedStyle(e);
      if (s.position === 'absolute') out.push(parseInt(s.zIndex, 10) || 0);
    }
    return out;
  }

  function position(what, x, y) {
    const e = positionTarget();
    if (!e) return false;
    const s = e.style;
    const absolute = getComputedStyle(e).position === 'absolute';
    if (what === 'absolute') {
      if (absolute) {
        s.position = ''; s.left = ''; s.top = ''; s.zIndex = '';
        e.removeAttribute('data-tessely-lock');
      } else {
        const box = e.getBoundingClientRect();
        s.position = 'absolute';
        s.left = Math.round(box.left + window.scrollX) + 'px';
        s.top = Math.round(box.top + window.scrollY) + 'px';
      }
      return true;
    }
    if (!absolute) return false;
    const z = parseInt(getComputedStyle(e).zIndex, 10) || 0;
    const others = zIndexes(e);
    switch (what) {
      case 'lock':
        if (e.getAttribute('data-tessely-lock') === '1') e.removeAttribute('data-tessely-lock');
        else e.setAttribute('data-tessely-lock', '1');
        return true;
      case 'back': s.zIndex = String(Math.min(0, ...others) - 1); return true;
      case 'front': s.zIndex = String(Math.max(0, ...others) + 1); return true;
      case 'backward': s.zIndex = String(z - 1); return true;
      case 'forward': s.zIndex = String(z + 1); return true;
      case 'behindText': s.zIndex = String(-Math.abs(z || 1)); return true;
      case 'aboveText': s.zIndex = String(Math.abs(z || 1)); return true;
      case 'nudge':
        s.left = ((parseInt(s.left, 10) || 0) + x) + 'px';
        s.top = ((parseInt(s.top, 10) || 0) + y) + 'px';
        return true;
      default: return false;
    }
  }

  function snap(value, grid) { return grid > 0 ? Math.round(value / grid) * grid : value; }

  // Dragging an absolutely positioned element with the mouse, on the grid when one is set.
  let drag = null;
  document.addEventListener('mousedown', ev => {
    if (!editable() || mode !== 'html' || ev.button !== 0) return;
    let e = elementOf(ev.target);
    while (e && e !== document.body && getComputedStyle(e).position !== 'absolute') {
      e = e.parentElement;
    }
    if (!e || e === document.body || e.getAttribute('data-tessely-lock') === '1') return;
    // Only from the element's edge, so that its text stays editable.
    const box = e.getBoundingClientRect();
    const edge = 6;
    const onEdge = ev.clientX - box.left < edge || box.right - ev.clientX < edge ||
                   ev.clientY - box.top < edge || box.bottom - ev.clientY < edge ||
                   e.nodeName === 'IMG';
    if (!onEdge) return;
    drag = {e: e, x: ev.clientX, y: ev.clientY,
            left: parseInt(e.style.left, 10) || 0, top: parseInt(e.style.top, 10) || 0};
    ev.preventDefault();
  }, true);
  document.addEventListener('mousemove', ev => {
    if (!drag) return;
    let dx = ev.clientX - drag.x, dy = ev.clientY - drag.y;
    if (constrain) { if (Math.abs(dx) > Math.abs(dy)) dy = 0; else dx = 0; }
    drag.e.style.left = snap(drag.left + dx, gridX) + 'px';
    drag.e.style.top = snap(drag.top + dy, gridY) + 'px';
    ev.preventDefault();
  }, true);
  document.addEventListener('mouseup', () => { drag = null; }, true);

  // Key presses that reached the page: the host waits for the ones it sent before it
  // takes the page, so that a store right after typing keeps the last keys.
  let keysSeen = 0;
  document.addEventListener('keydown', () => { ++keysSeen; }, true);

  // Tab goes from cell to cell inside a table.
  document.addEventListener('keydown', ev => {
    if (ev.key !== 'Tab' || ev.ctrlKey || ev.altKey || !editable() || mode !== 'html') return;
    const cell = cellAtSelection();
    if (!cell) return;
    const table = closest(cell, ['TABLE']);
    const cells = Array.from(table.querySelectorAll('td, th'))
                       .filter(c => closest(c.parentNode, ['TABLE']) === table);
    const next = cells[cells.indexOf(cell) + (ev.shiftKey ? -1 : 1)];
    if (next) placeCaret(next);
    ev.preventDefault();
  }, true);

  // Moves the caret to a point of the window (where something was dropped).
  function caretTo(x, y) {
    const r = document.caretRangeFromPoint(x, y);
    if (!r) return false;
    const sel = document.getSelection();
    sel.removeAllRanges();
    sel.addRange(r);
    return true;
  }

  // The address of the link at the selection, else the selected text.
  function linkAtSelection() {
    let e = selectedElement();
    if (e && e.nodeName === 'IMG') e = e.parentElement;
    const a = e ? e.closest('a[href]') : null;
    if (a) return a.getAttribute('href');
    const sel = document.getSelection();
    return sel ? sel.toString() : '';
  }

  function createLink(address) {
    const sel = document.getSelection();
    if (!address) return document.execCommand('unlink');
    if (sel && !sel.isCollapsed) return document.execCommand('createLink', false, address);
    const a = document.createElement('a');
    a.setAttribute('href', address);
    a.textContent = address;
    return document.execCommand('insertHTML', false, a.outerHTML);
  }

  // Display aids for editing, kept out of the page itself: an adopted style sheet is
  // neither part of the markup nor a change of it.
  let aids = null;
  function showAids(borders, details) {
    if (!aids) {
      aids = new CSSStyleSheet();
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([aids]);
    }
    let css = '';
    if (borders) {
      css += 'table:not([border]), table[border="0"], table:not([border]) td, ' +
             'table[border="0"] td, table:not([border]) th, table[border="0"] th ' +
             '{ outline: 1px dotted #999; }\n';
    }
    if (details) {
      css += 'br::before { content: "\u21b5"; color: #999; }\n' +
             'a[name]:not([href])::before { content: "\u2693"; color: #999; }\n';
    }
    aids.replaceSync(css);
    return true;
  }

  function setPageBackground(colour) {
    document.body.setAttribute('bgcolor', colour);
    if (document.body.style.backgroundColor) document.body.style.backgroundColor = colour;
    return true;
  }

  window.tsEditor = {
    start(editMode, text, readOnlyText) {
      readOnly = !!readOnlyText;
      if (editMode === 'text') {
        setupText(text);
        textArea.readOnly = readOnly;
        storedText = textArea.value;
      } else if (editMode === 'html') {
        mode = 'html';
        document.designMode = 'on';
        watch();
      } else {
        mode = 'none';
      }
      return {state: state()};
    },
    state: state,
    serialise: serialise,
    keys() { return keysSeen; },
    changed: changed,
    // The page as serialised last has been stored.
    stored() {
      if (mode === 'text') storedText = textArea.value;
      else if (mode === 'html') watch();
      return true;
    },
    exec(name, value) {
      if (!editable() || mode !== 'html') return false;
      const engine = kExec[name] || name;
      return document.execCommand(engine, false, value === undefined ? null : value);
    },
    insertText(text) {
      if (mode === 'text') { textArea.setRangeText(text, textArea.selectionStart, textArea.selectionEnd, 'end'); return true; }
      return editable() && document.execCommand('insertText', false, text);
    },
    insertTable: insertTable,
    insertImage(src) { return editable() && mode === 'html' && document.execCommand('insertImage', false, src); },
    table: tableCommand,
    position: position,
    setGrid(x, y) { gridX = x; gridY = y; return true; },
    setConstrain(on) { constrain = !!on; return constrain; },
    caretTo: caretTo,
    linkAtSelection: linkAtSelection,
    showAids: showAids,
    createLink: createLink,
    setPageBackground: setPageBackground,
    pageBackground() { return document.body ? document.body.getAttribute('bgcolor') || '' : ''; }
  };
})();
