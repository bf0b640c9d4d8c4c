// The page's building blocks: the element builder (the only way the page
// makes nodes; text always goes in as text nodes, never as markup), icons,
// the standard controls and frames, and the modal sheet. The class names
// are shared with the style sheet.
import { icons } from './icons.js';

const isPlainObject = (value) => {
  if (value === null || typeof value !== 'object') return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
};

function setAttribute(node, key, value) {
  if (value === null || value === undefined || value === false) return;
  if (key.startsWith('on')) {
    node.addEventListener(key.slice(2), value);
  } else if (key === 'class') {
    node.classList.add(...String(value).split(/\s+/).filter(Boolean));
  } else if (key === 'style' && isPlainObject(value)) {
    for (const [name, v] of Object.entries(value)) {
      if (v === null || v === undefined || v === false) continue;
      if (name.startsWith('--')) node.style.setProperty(name, String(v));
      else node.style[name] = v;
    }
  } else if (key in node && typeof value !== 'string') {
    node[key] = value;
  } else {
    node.setAttribute(key, value === true ? '' : String(value));
  }
}

function appendChildren(node, children) {
  for (const child of children) {
    if (child === null || child === undefined || child === false) continue;
    if (Array.isArray(child)) appendChildren(node, child);
    else if (child instanceof Node) node.append(child);
    else node.append(document.createTextNode(String(child)));
  }
}

// element('div.setting-row', {onclick}, child, [more, children], 'text').
// The second argument is attributes only when it is a plain object.
export function element(spec, attributes, ...children) {
  const [tag, ...classes] = spec.split('.');
  const node = document.createElement(tag);
  if (classes.length) node.className = classes.join(' ');
  if (isPlainObject(attributes)) {
    for (const [key, value] of Object.entries(attributes)) setAttribute(node, key, value);
  } else {
    children.unshift(attributes);
  }
  appendChildren(node, children);
  return node;
}

// Replaces what `node` holds by children given as to `element`.
export function replaceContent(node, ...children) {
  node.replaceChildren();
  appendChildren(node, children);
  return node;
}

const svgNs = 'http://www.w3.org/2000/svg';

// An SVG node: every attribute set as given, children appended.
export function svgElement(tag, attributes, ...children) {
  const node = document.createElementNS(svgNs, tag);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  node.append(...children);
  return node;
}

// An outline icon by its name, `size` pixels square, in the text colour.
export function icon(name, size = 16, extraClasses = '') {
  return svgElement('svg', {
    xmlns: svgNs, width: size, height: size, viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor',
    'stroke-width': '1.75', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'aria-hidden': 'true',
    class: ['icon', ...String(extraClasses).split(/\s+/).filter(Boolean)].join(' '),
  }, ...(icons[name] ?? []).map(([tag, shape]) => svgElement(tag, shape)));
}

export const eyebrow = (text) => element('div.eyebrow', text);

export const rowGroup = (...rows) => element('div.row-group', rows);

export function settingRow(title, detail, ...controls) {
  return element('div.setting-row',
    element('div.setting-text',
      element('div.setting-title', title),
      detail === null || detail === undefined ? null : element('div.setting-detail', detail)),
    element('div.setting-control', controls));
}

// kind: "primary", "accent" or "plain".
export function pill(label, onClick, kind = 'primary', attributes = {}) {
  return element(`button.pill.pill-${kind}`, { type: 'button', onclick: onClick, ...attributes }, label);
}

export function toggle(checked, onChange, disabled = false) {
  return element('label.switch',
    element('input', { type: 'checkbox', checked: Boolean(checked), disabled: Boolean(disabled),
      onchange: (e) => onChange(e.target.checked) }),
    element('span.switch-track', element('span.switch-thumb')));
}

// options: [[value, label], ...]; the action gets the value as given, so a
// number stays a number.
export function selectBox(value, options, onChange, width = 140) {
  return element('select.select', {
    style: { width: `${width}px` },
    onchange: (e) => onChange(options[e.target.selectedIndex][0]),
  }, options.map(([v, label]) => element('option', { value: String(v), selected: String(v) === String(value) }, label)));
}

export function segmented(value, options, onChange, width = 240) {
  return element('div.segmented', { role: 'radiogroup', style: { width: `${width}px` } },
    options.map(([v, label]) => element('button.segment', {
      type: 'button', role: 'radio', 'aria-checked': String(v === value), class: v === value ? 'selected' : null,
      onclick: () => onChange(v),
    }, label)));
}

export function stepper(value, minimum, maximum, onChange, disabled = false) {
  return element('div.stepper', { class: disabled ? 'disabled' : null },
    element('span.stepper-value', value),
    element('div.stepper-buttons',
      element('button', { type: 'button', 'aria-label': 'More', disabled: disabled || value >= maximum,
        onclick: () => onChange(value + 1) }, '▲'),
      element('button', { type: 'button', 'aria-label': 'Fewer', disabled: disabled || value <= minimum,
        onclick: () => onChange(value - 1) }, '▼')));
}

export function pageFrame(title, subtitle, accessory, ...content) {
  return element('div.page',
    element('div.page-header',
      element('div',
        element('h1.page-title', title),
        subtitle === null || subtitle === undefined ? null : element('p.page-subtitle', subtitle)),
      accessory === null || accessory === undefined ? null : element('div.page-accessory', accessory)),
    content);
}

export const section = (heading, ...content) => element('section.section', eyebrow(heading), content);

export function notice(iconName, title, detail) {
  return element('div.notice',
    icon(iconName, 22, 'tertiary'),
    element('div', element('div.notice-title', title), element('div.notice-detail', detail)));
}

// Shows `sheet` over the window; answers the function that closes it.
// Escape anywhere and a press on the backdrop itself close it too.
export function openSheet(sheet, onClose, extraClass = null) {
  const backdrop = element('div.modal-backdrop', { class: extraClass }, sheet);
  let open = true;
  const onKey = (e) => {
    if (e.key === 'Escape') close();
  };
  const close = () => {
    if (!open) return;
    open = false;
    backdrop.remove();
    document.removeEventListener('keydown', onKey);
    if (onClose) onClose();
  };
  backdrop.addEventListener('mousedown', (e) => {
    if (e.target === backdrop) close();
  });
  document.addEventListener('keydown', onKey);
  document.body.append(backdrop);
  return close;
}
