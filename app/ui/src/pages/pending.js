// A screen whose page is not drawn yet: its frame and title only.
import { pageFrame } from '../blocks.js';

export const pendingPage = (title) => async () => pageFrame(title, null, null);
