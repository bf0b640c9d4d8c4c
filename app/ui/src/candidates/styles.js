// The suggestion window's five styles and six crown colours, as the
// settings name them, and the small rules the previews share.

export const candidateStyles = [
  { id: 'guided', title: 'Guided Kiv', detail: "Kiv's crown says the list in a speech bubble, as in the Ladderwise lessons." },
  { id: 'whisper', title: 'Whisper', detail: 'One slim row of suggestions beside the crown. Takes the least room.' },
  { id: 'spotlight', title: 'Spotlight', detail: "Kiv's best guess large, the other suggestions in a row underneath." },
  { id: 'perched', title: 'Perched', detail: 'The crown perches on a dark navy bubble.' },
  { id: 'cards', title: 'Lesson cards', detail: 'Each suggestion is a lesson answer card; Kiv says what you typed.' },
];

export const crownColors = [
  { id: 'navy', title: 'Navy', color: '#004A9B' },
  { id: 'sky', title: 'Sky', color: '#4FB8F0' },
  { id: 'leaf', title: 'Leaf', color: '#2E9E5B' },
  { id: 'grape', title: 'Grape', color: '#7B4FD6' },
  { id: 'coral', title: 'Coral', color: '#E5574B' },
  { id: 'ink', title: 'Ink', color: '#1A1A1A' },
];

export const knownStyle = (id) => (candidateStyles.some((s) => s.id === id) ? id : 'guided');

export const crownColorOf = (id) => (crownColors.find((c) => c.id === id) ?? crownColors[0]).color;

// The look of the suggestion window, not of this window: its own theme
// setting, with "system" read from the operating system at drawing time.
export function previewIsDark(app) {
  const theme = app.settings.candidateTheme;
  return theme === 'dark' || (theme === 'system' && window.matchMedia('(prefers-color-scheme: dark)').matches);
}

// From a drawn window's left edge to where its first candidate's content
// starts, at font size `size`.
export function textInset(style, size) {
  switch (knownStyle(style)) {
    case 'whisper': return size * 1.6 + 32;
    case 'spotlight': return size * 2.3 + 32;
    case 'perched': return 18;
    case 'cards': return size * 2 + 30;
    default: return size * 2.1 + 38;
  }
}
