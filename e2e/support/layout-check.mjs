// What a person on a small screen or with larger text must be able to do on the
// screen shown now: reach every control by scrolling up and down only, see it whole
// and uncovered, read a field's whole value, and see the main actions without
// scrolling sideways. Returns the faults found, in words.

// Runs in the page. `mainActions` are CSS selectors; each must match a shown element.
// Those of `inView` must be whole and uncovered in the window as the screen is found.
function findLayoutFaults(mainActions, inView) {
  const faults = [];
  const name = (e) => {
    const label = e.id || e.getAttribute('aria-label') || e.getAttribute('name') || e.textContent.trim().slice(0, 30);
    return `${e.tagName.toLowerCase()}${label ? ` "${label}"` : ''}`;
  };
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
  const inToaster = (e) => e.closest('[data-toaster]') !== null;
  // An open popover or list lies over the screen on purpose.
  const floating = (e) => e.closest('[data-reka-popper-content-wrapper], [role=dialog], [role=listbox]') !== null;
  const scrollers = (e) => {
    const found = [];
    for (let p = e.parentElement; p; p = p.parentElement) {
      const style = getComputedStyle(p);
      if (/auto|scroll|hidden|clip/.test(style.overflowY + style.overflowX)) found.push(p);
    }
    return found;
  };
  const page = document.scrollingElement;
  const resetSideways = () => {
    for (const e of document.querySelectorAll('*')) if (e.scrollLeft) e.scrollLeft = 0;
  };
  // The screen is left scrolled as it was found.
  const scrolled = [...document.querySelectorAll('*')].filter((e) => e.scrollTop || e.scrollLeft)
    .map((e) => [e, e.scrollTop, e.scrollLeft]);

  for (const selector of inView) {
    const action = [...document.querySelectorAll(selector)].find(shown);
    const r = action?.getBoundingClientRect();
    const top = r && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!r || r.top < 0 || r.left < 0 || r.bottom > innerHeight + 1.5 || r.right > innerWidth + 1.5
        || !top || !(top === action || action.contains(top) || inToaster(top)))
      faults.push(`the main action ${selector} is not in view without scrolling`);
  }

  if (page.scrollWidth > page.clientWidth + 1) faults.push(`the page scrolls sideways (${page.scrollWidth} > ${page.clientWidth})`);
  for (const e of document.querySelectorAll('*')) {
    if (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA') continue;
    const style = getComputedStyle(e);
    if (/auto|scroll/.test(style.overflowX) && e.scrollWidth > e.clientWidth + 1)
      faults.push(`${name(e)} scrolls sideways (${e.scrollWidth} > ${e.clientWidth})`);
  }

  for (const selector of mainActions) {
    const action = [...document.querySelectorAll(selector)].find(shown);
    if (!action) {
      faults.push(`the main action ${selector} is not shown`);
      continue;
    }
    resetSideways();
    action.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = action.getBoundingClientRect();
    if (r.left < 0 || r.right > innerWidth + 0.5)
      faults.push(`the main action ${name(action)} is not within the window's width (${r.left}..${r.right} of ${innerWidth})`);
  }

  const controls = [...document.querySelectorAll(
    'input:not([type=hidden]), textarea, select, button, [role=combobox], [role=tab], [role=checkbox], a[href]')]
    .filter((e) => shown(e) && !inToaster(e));
  for (const control of controls) {
    control.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = control.getBoundingClientRect();
    if (r.top < 0 || r.left < 0 || r.bottom > innerHeight + 1.5 || r.right > innerWidth + 1.5) {
      faults.push(`${name(control)} is outside the window after scrolling to it (${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}x${Math.round(r.height)})`);
      continue;
    }
    for (const s of scrollers(control)) {
      const box = s.getBoundingClientRect();
      if (r.top < box.top - 0.5 || r.left < box.left - 0.5 || r.bottom > box.bottom + 0.5 || r.right > box.right + 0.5) {
        faults.push(`${name(control)} is cut by ${name(s)}, which cannot scroll it into view`);
        break;
      }
    }
    // Covered: whatever else is drawn over the middle of the control takes its clicks.
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (top && top !== control && !control.contains(top) && !top.contains(control) && !inToaster(top) && !floating(top)
        && !(control.labels && [...control.labels].some((l) => l.contains(top))))
      faults.push(`${name(control)} is covered by ${name(top)}`);
    if ((control.tagName === 'INPUT' || control.tagName === 'TEXTAREA') && control.type !== 'checkbox'
        && control.value && control.scrollWidth > control.clientWidth + 1)
      faults.push(`${name(control)} cannot show its whole value "${control.value}"`);
  }

  // A field's message is a short line: wrapped over three lines it is a column of single words.
  for (const message of document.querySelectorAll('p[role=alert]')) {
    if (!shown(message) || inToaster(message)) continue;
    const lineHeight = parseFloat(getComputedStyle(message).lineHeight) || 20;
    if (message.getBoundingClientRect().height > lineHeight * 2.5)
      faults.push(`the message "${message.textContent.trim()}" wraps over three lines or more`);
  }
  resetSideways();
  for (const e of document.querySelectorAll('*')) if (e.scrollTop) e.scrollTop = 0;
  for (const [e, top, left] of scrolled) e.scrollTo(left, top);
  return faults;
}

export function layoutFaults(driver, { actions, inView = [] }) {
  return driver.executeScript(`return (${findLayoutFaults})(arguments[0], arguments[1])`, actions, inView);
}
