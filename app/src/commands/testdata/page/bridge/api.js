import { callCommand } from './transport.js';

const call = (name, args) => callCommand(name, args);
const raw = (name, bytes, headers) => callCommand(name, bytes, { headers });

export const api = {
  about: () => call('about'),
  settings: () => call( 'get_settings'),
  picture: (bytes) => raw('save_png', bytes, {}),
  typo: () => call('no_such_command'),
  other: (f) => f.call('not_a_command'),
  again: () => recall('not_either'),
};
