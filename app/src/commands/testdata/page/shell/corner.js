import { callCommand } from '../bridge/transport.js';

export const poll = () => callCommand('summary');
