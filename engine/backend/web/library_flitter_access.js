// The hidden document beside the canvas that screen readers read (WebAccess hands it what the
// painted frame shows, only when that changed): the board as a grid of named cells, buttons,
// check boxes, popups as dialogs, the countdown as a timer, and a polite live region that says
// what changed, one message for what came at once. Its cursor and the game's focus frame are
// kept on the same control both ways.

var LibraryFlitterAccess = {
  $FlitterAccess__postset: 'FlitterAccess.elements = new Map();',
  $FlitterAccess: {
    access: 0,        // the C++ side (WebAccess)
    root: null,       // the hidden document
    content: null,    // what the frame shows
    live: null,       // the live region
    elements: null,   // key -> element, kept from update to update
    nodes: [],        // the last update's nodes
    syncing: false,   // the page itself is moving its focus
    activated: null,  // the id of the cell last pressed from the page, for what follows it
    waiting: [],      // messages not yet said
    timer: 0,
    flip: false,

    start: function (access) {
      FlitterAccess.access = access;
      if (FlitterAccess.root) return;
      var root = document.createElement('div');
      root.id = 'flitter-access';
      // Out of sight, not out of the accessibility tree (display: none would be both).
      root.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;overflow:hidden;' +
        'clip-path:inset(50%);white-space:nowrap;';
      var content = document.createElement('div');
      var live = document.createElement('div');
      live.setAttribute('role', 'status');
      live.setAttribute('aria-live', 'polite');
      live.setAttribute('aria-atomic', 'true');
      live.setAttribute('aria-label', 'Flitter says');
      root.appendChild(content);
      root.appendChild(live);
      var canvas = Module.canvas;
      if (canvas && canvas.parentNode) canvas.parentNode.insertBefore(root, canvas.nextSibling);
      else document.body.appendChild(root);
      FlitterAccess.root = root;
      FlitterAccess.content = content;
      FlitterAccess.live = live;

      var indexOf = function (target) {
        var el = target && target.closest ? target.closest('[data-index]') : null;
        return el ? Number(el.dataset.index) : -1;
      };
      root.addEventListener('focusin', function (e) {
        if (FlitterAccess.syncing) return;
        var i = indexOf(e.target);
        if (i >= 0) Module['_flitter_access_focus'](FlitterAccess.access, i);
      });
      root.addEventListener('click', function (e) {
        var i = indexOf(e.target);
        if (i < 0) return;
        e.preventDefault();
        FlitterAccess.noteActivated(i);
        Module['_flitter_access_press'](FlitterAccess.access, i);
      });
      // Enter and Space on a cell go to the game as keys; which cell they pressed tells what a
      // selection that ends without a removal meant.
      window.addEventListener('keydown', function (e) {
        if (e.key !== 'Enter' && e.key !== ' ') return;
        var i = indexOf(document.activeElement);
        if (i >= 0) FlitterAccess.noteActivated(i);
      }, true);
    },

    noteActivated: function (i) {
      var node = FlitterAccess.nodes[i];
      if (node && node.role === 'cell') FlitterAccess.activated = node.id;
    },

    element: function (key, tag, setup) {
      var el = FlitterAccess.elements.get(key);
      if (!el || el.tagName !== tag.toUpperCase()) {
        el = document.createElement(tag);
        if (setup) setup(el);
        FlitterAccess.elements.set(key, el);
      }
      return el;
    },

    set: function (el, name, value) {
      if (value === null || value === undefined) {
        if (el.hasAttribute(name)) el.removeAttribute(name);
      } else if (el.getAttribute(name) !== String(value)) {
        el.setAttribute(name, String(value));
      }
    },

    text: function (el, value) {
      if (el.textContent !== value) el.textContent = value;
    },

    // Puts `children` in `parent` in this order, moving nothing that is already in place (a
    // moved element would lose the focus).
    place: function (parent, children) {
      var same = parent.childNodes.length === children.length;
      for (var i = 0; same && i < children.length; ++i) same = parent.childNodes[i] === children[i];
      if (same) return;
      for (var k = parent.childNodes.length - 1; k >= 0; --k) {
        var c = parent.childNodes[k];
        if (children.indexOf(c) < 0) parent.removeChild(c);
      }
      for (var j = 0; j < children.length; ++j)
        if (parent.childNodes[j] !== children[j]) parent.insertBefore(children[j], parent.childNodes[j] || null);
    },

    picture: function (cellName) {
      var at = cellName.indexOf(', row ');
      return at < 0 ? cellName : cellName.slice(0, at);
    },

    seconds: function (value) {
      var s = Number(value);
      if (!(s >= 0)) return '';
      var m = Math.floor(s / 60), r = s % 60;
      var sec = r + (r === 1 ? ' second' : ' seconds');
      if (m === 0) return sec;
      var min = m + (m === 1 ? ' minute' : ' minutes');
      return r === 0 ? min : min + ' ' + sec;
    },

    build: function (nodes) {
      var A = FlitterAccess;
      var kept = new Set();
      var childrenOf = new Map();  // element -> [elements]
      var top = [];
      var add = function (parentIndex, el) {
        var list = top;
        if (parentIndex !== undefined) {
          var p = nodes[parentIndex];
          if (p && (p.role === 'dialog' || p.role === 'grid')) {
            var pel = A.elements.get(p.role + ':' + p.id);
            if (pel) {
              if (!childrenOf.has(pel)) childrenOf.set(pel, []);
              list = childrenOf.get(pel);
            }
          }
        }
        list.push(el);
      };
      var grids = [];
      var focused = null;
      nodes.forEach(function (n, i) {
        var key = n.role + ':' + n.id, el;
        switch (n.role) {
          case 'grid':
            el = A.element(key, 'div', function (e) { e.setAttribute('role', 'grid'); });
            A.set(el, 'aria-label', n.name);
            A.set(el, 'aria-rowcount', n.row);
            A.set(el, 'aria-colcount', n.column);
            grids.push({ node: n, el: el, cells: new Map() });
            break;
          case 'cell':
            el = A.element(key, 'div', function (e) {
              e.setAttribute('role', 'gridcell');
              e.tabIndex = -1;
            });
            A.set(el, 'aria-label', n.name);
            A.set(el, 'aria-selected', (n.marks || []).indexOf('selected') >= 0 ? 'true' : 'false');
            A.set(el, 'aria-description', (n.marks || []).filter(function (m) { return m !== 'selected'; }).join(', ') || null);
            A.set(el, 'aria-disabled', n.pressable ? null : 'true');
            var grid = grids.length ? grids[grids.length - 1] : null;
            if (grid && n.parent !== undefined && nodes[n.parent] === grid.node)
              grid.cells.set(n.row + ',' + n.column, el);
            else top.push(el);
            break;
          case 'button':
            el = A.element(key, 'button', function (e) { e.type = 'button'; e.tabIndex = -1; });
            A.text(el, n.name);
            A.set(el, 'aria-disabled', n.pressable ? null : 'true');
            break;
          case 'checkbox':
            el = A.element(key, 'div', function (e) { e.setAttribute('role', 'checkbox'); e.tabIndex = -1; });
            A.text(el, n.name);
            A.set(el, 'aria-checked', n.checked ? 'true' : 'false');
            A.set(el, 'aria-disabled', n.pressable ? null : 'true');
            break;
          case 'dialog':
            el = A.element(key, 'div', function (e) {
              e.setAttribute('role', 'dialog');
              e.setAttribute('aria-modal', 'true');
            });
            A.set(el, 'aria-label', n.name);
            A.set(el, 'aria-description', n.description || null);
            var about = A.element('about:' + n.id, 'p');
            kept.add('about:' + n.id);
            A.text(about, n.description || '');
            childrenOf.set(el, n.description ? [about] : []);
            break;
          case 'timer':
            el = A.element(key, 'div', function (e) { e.setAttribute('role', 'timer'); });
            A.set(el, 'aria-label', n.name);
            A.text(el, n.value ? A.seconds(n.value) : '');
            break;
          default:
            el = A.element(key, 'p');
            A.text(el, n.name);
        }
        kept.add(key);
        el.dataset.index = String(i);
        if (n.focused) focused = el;
        if (n.role !== 'cell') add(n.parent, el);
      });

      // The grid's rows, with every cell: a cell the list no longer shows is an empty one.
      grids.forEach(function (g) {
        var rows = [];
        for (var r = 0; r < (g.node.row || 0); ++r) {
          var rowKey = 'row:' + g.node.id + ':' + r;
          var row = A.element(rowKey, 'div', function (e) { e.setAttribute('role', 'row'); });
          kept.add(rowKey);
          var cells = [];
          for (var c = 0; c < (g.node.column || 0); ++c) {
            var cell = g.cells.get(r + ',' + c);
            if (!cell) {
              var emptyKey = 'empty:' + g.node.id + ':' + r + ':' + c;
              cell = A.element(emptyKey, 'div', function (e) {
                e.setAttribute('role', 'gridcell');
                e.tabIndex = -1;
                e.setAttribute('aria-disabled', 'true');
              });
              kept.add(emptyKey);
              A.set(cell, 'aria-label', 'Empty, row ' + (r + 1) + ', column ' + (c + 1));
              delete cell.dataset.index;
            }
            cells.push(cell);
          }
          A.place(row, cells);
          rows.push(row);
        }
        childrenOf.set(g.el, rows);
      });

      childrenOf.forEach(function (list, el) { A.place(el, list); });
      // Under an open popup the rest is out of reach, for a listener too.
      var lastDialog = -1;
      top.forEach(function (el, i) { if (el.getAttribute('role') === 'dialog') lastDialog = i; });
      top.forEach(function (el, i) { A.set(el, 'aria-hidden', i < lastDialog ? 'true' : null); });
      A.place(A.content, top);
      A.elements.forEach(function (el, key) {
        if (!kept.has(key)) A.elements.delete(key);
      });
      return focused;
    },

    // What a sighted player sees change between two frames, in words.
    news: function (before, now) {
      var A = FlitterAccess, out = [];
      var byId = function (nodes) {
        var m = new Map();
        nodes.forEach(function (n) { m.set(n.role + ':' + n.id, n); });
        return m;
      };
      var was = byId(before);
      now.forEach(function (n) {
        if (n.role === 'dialog' && !was.has('dialog:' + n.id))
          out.push(n.description ? n.name + ' ' + n.description : n.name);
      });

      var cellsOf = function (nodes) {
        var m = new Map();
        nodes.forEach(function (n) { if (n.role === 'cell') m.set(n.row + ',' + n.column, n); });
        return m;
      };
      var gridOf = function (nodes) {
        for (var i = 0; i < nodes.length; ++i) if (nodes[i].role === 'grid') return nodes[i];
        return null;
      };
      var shows = function (cell) { return cell && !cell.name.startsWith('Empty'); };
      var marked = function (cells, mark) {
        var list = [];
        cells.forEach(function (c) { if ((c.marks || []).indexOf(mark) >= 0) list.push(c); });
        return list;
      };
      var g0 = gridOf(before), g1 = gridOf(now);
      if (g1 && (!g0 || g0.id !== g1.id)) {
        var tiles = 0;
        cellsOf(now).forEach(function (c) { if (shows(c)) ++tiles; });
        out.push('Board of ' + g1.row + ' rows and ' + g1.column + ' columns, ' + tiles + ' tiles');
      } else if (g1 && g0) {
        var c0 = cellsOf(before), c1 = cellsOf(now);
        var removed = 0, changed = 0, left = 0;
        c1.forEach(function (c, at) {
          var old = c0.get(at);
          if (shows(c)) ++left;
          if (shows(old) && !shows(c)) ++removed;
          else if (shows(old) && shows(c) && old.name !== c.name) ++changed;
        });
        if (removed >= 2)
          out.push(left === 0 ? 'Pair removed, board cleared' : 'Pair removed, ' + left + (left === 1 ? ' tile left' : ' tiles left'));
        else if (removed === 0 && changed >= 2) out.push('Shuffled');

        var s0 = marked(c0, 'selected'), s1 = marked(c1, 'selected');
        var ids0 = s0.map(function (c) { return c.id; });
        s1.forEach(function (c) { if (ids0.indexOf(c.id) < 0) out.push('Selected ' + c.name); });
        if (s0.length && !s1.length && removed < 2) {
          var first = s0[0], second = null;
          c1.forEach(function (c) { if (c.id === A.activated) second = c; });
          if (!second || second.id === first.id) out.push('Selection cleared');
          else if (A.picture(second.name) === A.picture(first.name)) out.push('No route joins them');
          else out.push('Not a pair');
        }
        var h0 = marked(c0, 'hinted').map(function (c) { return c.id; }).sort().join();
        var h1 = marked(c1, 'hinted');
        if (h1.length && h1.map(function (c) { return c.id; }).sort().join() !== h0)
          out.push('Hint: ' + h1.map(function (c) { return c.name; }).join(' and '));
      }

      var timerOf = function (nodes) {
        for (var i = 0; i < nodes.length; ++i) if (nodes[i].role === 'timer') return nodes[i];
        return null;
      };
      var t0 = timerOf(before), t1 = timerOf(now);
      if (t0 && t1 && t0.id === t1.id && t0.value && t1.value) {
        var a = Number(t0.value), b = Number(t1.value);
        // Counting down by a few seconds at most: a new level's time is not news.
        if (b < a && a - b <= 5 && b > 0) {
          var due = false;
          for (var s = a - 1; s >= b; --s) if (s <= 10 || s % 30 === 0) due = true;
          if (due) out.push(A.seconds(b) + ' left');
        }
      }
      return out;
    },

    say: function (messages) {
      var A = FlitterAccess;
      if (!messages.length) return;
      A.waiting = A.waiting.concat(messages);
      // What comes within a moment is said as one message.
      if (A.timer) return;
      A.timer = setTimeout(function () {
        A.timer = 0;
        var text = A.waiting.join('. ');
        A.waiting = [];
        // The same words again are still news: a no-break space makes them differ.
        A.flip = !A.flip;
        A.live.textContent = A.flip ? text : text + '\u00a0';
      }, 150);
    },
    pending: null,    // the newest update, not yet built
    // Builds the tree of the newest update.
    apply: function () {
      var A = FlitterAccess;
      var text = A.pending;
      A.pending = null;
      var nodes;
      try {
        nodes = JSON.parse(text);
      } catch (e) {
        nodes = null;
      }
      Module['_flitter_access_applied'](A.access);
      if (!nodes) return;
      var before = A.nodes;
      A.nodes = nodes;
      var focused = A.build(nodes);
      A.say(A.news(before, nodes));
      // The page's focus follows the game's frame, unless the player is elsewhere on the page.
      var active = document.activeElement;
      var ours = !active || active === document.body || active === Module.canvas || A.root.contains(active);
      if (focused && ours && active !== focused) {
        A.syncing = true;
        try { focused.focus({ preventScroll: true }); } finally { A.syncing = false; }
      }
    },
  },

  flitter_access_update__deps: ['$FlitterAccess'],
  flitter_access_update: function (access, snapshot) {
    var A = FlitterAccess;
    A.start(access);
    // Built in a task of its own after this frame: the tree's work (its parse, its elements
    // and their style) would otherwise hold the frame's pixels back, a touch's most of all.
    var first = A.pending === null;
    A.pending = UTF8ToString(snapshot);
    if (first) setTimeout(function () { A.apply(); }, 0);
  },
};

autoAddDeps(LibraryFlitterAccess, '$FlitterAccess');
mergeInto(LibraryManager.library, LibraryFlitterAccess);
