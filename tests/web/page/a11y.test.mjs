// The page as a screen reader meets it, in headless Chromium: the hidden document's
// accessibility tree (the privacy box, the board's grid of named cells, the buttons with their
// counts, the popups as dialogs, the countdown) and a whole first level played with nothing but
// the tree's names, key presses and what the live region says: no coordinates, no game hook.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { desktop, openPage } from './harness.mjs';
import { servedSiteAndBrowser } from './served.mjs';

const live = servedSiteAndBrowser();

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The tree as the browser gives it to assistive technology, flattened in reading order.
async function tree(page) {
  const root = await page.accessibility.snapshot({ interestingOnly: false });
  const out = [];
  const walk = (node, parent) => {
    // Wrappers without a role of their own say nothing to a listener.
    const plain = node.role === 'generic' || node.role === 'none';
    const item = plain ? parent : { ...node, parent };
    if (!plain) out.push(item);
    for (const child of node.children || []) walk(child, item);
  };
  if (root) walk(root, null);
  return out;
}

async function until(what, check, timeout = 30000) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last instanceof Error ? ': ' + last.message : ''}`);
    await sleep(100);
  }
}

const escape = (name) => name.replace(/["\\]/g, '\\$&');

// A node of the tree by role and name (a RegExp, or the whole name).
async function find(page, role, name) {
  const all = await tree(page);
  return all.find((n) => n.role === role && (name instanceof RegExp ? name.test(n.name) : n.name === name));
}

// What a screen reader does to press a control: moves its cursor there, then Enter.
async function press(page, role, name) {
  const node = await until(`${role} "${name}"`, () => find(page, role, name));
  const handle = await page.waitForSelector(`::-p-aria([name="${escape(node.name)}"][role="${role}"])`);
  await handle.focus();
  await handle.dispose();
  await page.keyboard.press('Enter');
  return node;
}

// Everything the live region says from now on.
async function listen(page) {
  const region = await page.waitForSelector('::-p-aria([name="Flitter says"][role="status"])');
  await region.evaluate((el) => {
    window.said = [];
    new MutationObserver(() => window.said.push(el.textContent.trim())).observe(el, {
      childList: true, characterData: true, subtree: true,
    });
  });
  await region.dispose();
  return {
    all: () => page.evaluate(() => window.said.slice()),
    // The next message after `count` that matches.
    async next(count, pattern, timeout = 10000) {
      return until(`the live region to say ${pattern}`, async () => {
        const said = await page.evaluate(() => window.said.slice());
        return said.slice(count).find((m) => pattern.test(m));
      }, timeout);
    },
    count: () => page.evaluate(() => window.said.length),
  };
}

async function openGame() {
  const opened = await openPage(live.browser, live.origin, desktop);
  opened.page.setDefaultTimeout(60000);
  await opened.page.goto(live.site.url);
  return opened;
}

// From the first start to the board, as a listener goes: the start-up ad closed, the privacy
// box ticked and Agree, Play, the how-to screen's button.
async function reachBoard(page) {
  const box = await until('the privacy box', async () => {
    const close = await find(page, 'button', 'Close');
    if (close && !close.disabled) await press(page, 'button', 'Close');
    const found = await find(page, 'checkbox', /privacy policy/);
    return found && !found.disabled && found;
  }, 60000);
  assert.equal(box.checked, false);
  const handle = await page.waitForSelector(`::-p-aria([name="${escape(box.name)}"][role="checkbox"])`);
  await handle.focus();
  await page.keyboard.press('Space');
  await until('the box ticked', async () => (await find(page, 'checkbox', box.name))?.checked === true);
  await until('Agree usable', async () => (await find(page, 'button', 'Agree'))?.disabled !== true);
  await press(page, 'button', 'Agree');
  await until('Play', async () => (await find(page, 'button', 'Play'))?.disabled !== true);
  await press(page, 'button', 'Play');
  const howTo = await until('the how-to dialog', () => find(page, 'dialog', 'How to play'));
  assert.match(howTo.description, /same butterfly/);
  await until("Let's go", async () => (await find(page, 'button', "Let's go"))?.disabled !== true);
  await press(page, 'button', "Let's go");
  return until('the board', () => find(page, 'grid', 'Board'));
}

const cellName = /^(.+), row (\d+), column (\d+)$/;
function cellsOf(all) {
  return all.filter((n) => n.role === 'gridcell').map((n) => {
    const [, picture, row, column] = n.name.match(cellName);
    return { name: n.name, picture, row: Number(row), column: Number(column), disabled: !!n.disabled };
  });
}

describe('the page to a screen reader', () => {
  test('the tree shows the grid with named cells, the counted buttons, the timer and the dialogs, and its focus is the game frame', async () => {
    const { page, foreign, close } = await openGame();
    await reachBoard(page);
    const all = await tree(page);
    const rows = all.filter((n) => n.role === 'row');
    assert.equal(rows.length, 5, 'the first level is 5 rows');
    const cells = cellsOf(all);
    assert.equal(cells.length, 40);
    // Every picture has its own name, found on an even number of cells.
    const counts = new Map();
    for (const c of cells) counts.set(c.picture, (counts.get(c.picture) || 0) + 1);
    assert.ok(!counts.has('Empty'));
    for (const [picture, n] of counts) {
      assert.match(picture, /^[A-Z][a-z]+ (roundwing|swallowtail|longwing|scallopwing)$/);
      assert.equal(n % 2, 0, `${picture} on ${n} cells`);
    }
    for (const name of ['Hint, 3 left', 'Shuffle, 3 left', 'Pause', 'Settings'])
      assert.ok(all.some((n) => n.role === 'button' && n.name === name), `the button "${name}"`);
    const timer = all.find((n) => n.role === 'timer');
    assert.equal(timer?.name, 'Time left');

    // The arrow keys move the frame, and the tree's focus with it.
    await page.keyboard.press('ArrowRight');
    const first = await until('a focused cell', async () => (await tree(page)).find((n) => n.focused && n.role === 'gridcell'));
    const [, , r0, c0] = first.name.match(cellName).map(Number);
    // Row 1 is the top row.
    const up = r0 > 1;
    await page.keyboard.press(up ? 'ArrowUp' : 'ArrowDown');
    const next = await until('the next cell focused', async () => {
      const f = (await tree(page)).find((n) => n.focused);
      return f && f.name !== first.name && f;
    });
    const [, , r1, c1] = next.name.match(cellName).map(Number);
    assert.deepEqual([r1, c1], [up ? r0 - 1 : r0 + 1, c0]);
    // And the other way round: the cursor put on a cell frames it, so the next arrow goes on
    // from there.
    const target = cells.find((c) => c.row === 3 && c.column === 5);
    const handle = await page.waitForSelector(`::-p-aria([name="${escape(target.name)}"][role="gridcell"])`);
    await handle.focus();
    await sleep(300);
    await page.keyboard.press('ArrowRight');
    await until('the cell right of the one the cursor was put on', async () =>
      (await tree(page)).find((n) => n.focused)?.name.match(/row 3, column 6$/));

    // The pause popup is a dialog with its buttons; the rest is out of reach under it.
    const said = await listen(page);
    const before = await said.count();
    await press(page, 'button', 'Pause');
    await until('the pause dialog', () => find(page, 'dialog', 'Paused'));
    await said.next(before, /Paused/);
    const paused = await tree(page);
    for (const name of ['Resume', 'Home', 'Quit'])
      assert.ok(paused.some((n) => n.role === 'button' && n.name === name && n.parent?.role === 'dialog'), name);
    assert.ok(!paused.some((n) => n.role === 'grid'), 'the board is hidden under the dialog');
    await until('Resume usable', async () => (await find(page, 'button', 'Resume'))?.disabled !== true);
    await press(page, 'button', 'Resume');
    await until('the board again', async () => !(await find(page, 'dialog', 'Paused')) && find(page, 'grid', 'Board'));

    // A shuffle is said, and its count goes down.
    const shuffling = await said.count();
    await press(page, 'button', 'Shuffle, 3 left');
    await said.next(shuffling, /Shuffled/);
    await until('the count down by one', () => find(page, 'button', 'Shuffle, 2 left'));
    assert.deepEqual(foreign, []);
    await close();
  });

  test('a whole first level played by its names, keys and the live region', async () => {
    const { page, close } = await openGame();
    await reachBoard(page);
    const said = await listen(page);

    // Tries a pair: the cursor on each cell and Enter; the live region says how it went.
    const tryPair = async (a, b) => {
      let n = await said.count();
      await press(page, 'gridcell', a.name);
      await said.next(n, /Selected /);
      n = await said.count();
      await press(page, 'gridcell', b.name);
      return said.next(n, /Pair removed|No route joins them|Not a pair|Selection cleared|Well done/);
    };

    // A hint first: its two cells are said, and they make a pair.
    let n = await said.count();
    await press(page, 'button', 'Hint, 3 left');
    const hint = await said.next(n, /Hint: /);
    // One message may carry several, joined by full stops.
    const hinted = hint.slice(hint.indexOf('Hint: ') + 6).split('. ')[0].split(' and ');
    assert.equal(hinted.length, 2, hint);
    const cells = cellsOf(await tree(page));
    const [h1, h2] = hinted.map((name) => cells.find((c) => c.name === name));
    assert.equal(h1.picture, h2.picture);
    assert.match(await tryPair(h1, h2), /Pair removed, 38 tiles left/);

    let won = false, noRoute = false, shuffles = 0, clock = '';
    // Pairs a player would try first: neighbours, then along an outer row or column, then
    // the nearest. A pair found blocked is not tried again until the board changes.
    const likely = (a, b, rows, columns) => {
      const dr = Math.abs(a.row - b.row), dc = Math.abs(a.column - b.column);
      if (dr + dc === 1) return 0;
      const outerRow = a.row === b.row && (a.row === 1 || a.row === rows);
      const outerColumn = a.column === b.column && (a.column === 1 || a.column === columns);
      return outerRow || outerColumn ? 1 : 2 + dr + dc;
    };
    const end = Date.now() + 75000;
    while (!won && Date.now() < end) {
      const now = await tree(page);
      clock = now.find((n) => n.parent?.role === 'timer' && n.role === 'StaticText')?.name ?? clock;
      const cells = cellsOf(now);
      const rows = Math.max(...cells.map((c) => c.row)), columns = Math.max(...cells.map((c) => c.column));
      const left = cells.filter((c) => c.picture !== 'Empty');
      if (!left.length) break;
      const pairs = [];
      for (let i = 0; i < left.length; ++i)
        for (let j = i + 1; j < left.length; ++j)
          if (left[i].picture === left[j].picture) pairs.push([left[i], left[j]]);
      pairs.sort((p, q) => likely(...p, rows, columns) - likely(...q, rows, columns));
      let removed = false;
      for (const [a, b] of pairs) {
        const outcome = await tryPair(a, b);
        if (/Well done/.test(outcome)) {
          won = true;
          break;
        }
        if (/Pair removed/.test(outcome)) {
          removed = true;
          break;
        }
        assert.match(outcome, /No route joins them/, 'two equal pictures are never "not a pair"');
        noRoute = true;
      }
      if (!removed && !won) {
        n = await said.count();
        await press(page, 'button', /^Shuffle, [1-9]/);
        await said.next(n, /Shuffled/);
        ++shuffles;
      }
    }
    const done = await until('the level won', () => find(page, 'dialog', 'Well done!'));
    assert.ok(done, 'the level complete dialog');
    const all = await said.all();
    // The countdown was said when it passed a minute, if it got there while playing.
    assert.match(clock, /^(1 minute( \d+ seconds?)?|\d+ seconds?)$/);
    if (!/minute/.test(clock)) assert.ok(all.some((m) => /1 minute left/.test(m)), `at ${clock}: ${all.join('\n')}`);
    assert.ok(all.some((m) => /Pair removed, board cleared|Well done!/.test(m)), all.join('\n'));
    assert.ok((await tree(page)).some((n) => n.role === 'button' && n.name === 'Next'));
    // Each message is one line of what happened, never a flood of repeats.
    for (const m of all) assert.ok(m.length < 400, m);
    console.log(`level won: ${all.length} messages, ${shuffles} shuffles, a blocked pair met: ${noRoute}; the first:\n  ${all.slice(0, 10).join('\n  ')}`);
    await close();
  });
});
