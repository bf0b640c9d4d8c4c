const state = {
  settings: { typingMode: 'dictionary' },
};

const handlers = {
  about: () => ({ version: '0.1.9' }),
  get_settings: () => state.settings,
  save_png: () => null,
  no_such_command: () => ({
    nested_key: 1,
  }),
};

export async function invoke(name, args) {
  return handlers[name](args);
}
