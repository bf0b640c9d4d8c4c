// How the page reaches the program. On first use the page decides, once
// for its life, what carries its calls: inside Kiv's window the shell's
// internals object (put on the page by the window before any page script
// runs); anywhere else (a page opened from a plain static server, for
// design work) the preview backend, which answers every command from
// sample data and never reaches the program.
let carrier = null;

// What a call rejects with when the program no longer answers: the window's
// own script gives this text when the bridge has gone (as it does on
// purpose once the installer of an update has started).
export const windowGone = "Kiv's window isn't answering. Close it and open Kiv again.";

// True inside Kiv's window.
export function inApp() {
  return Boolean(globalThis.__KIV_INTERNALS__);
}

function chooseCarrier() {
  if (!carrier) {
    const internals = globalThis.__KIV_INTERNALS__;
    carrier = internals
      ? Promise.resolve((name, args, options) => internals.invoke(name, args, options))
      : import('../preview/mock.js').then((mock) => mock.invoke);
  }
  return carrier;
}

// Calls one command: `args` is an object of camelCase keys, or for the two
// raw-body commands the bytes, with `options.headers` holding their text
// headers. Resolves to the answer; rejects with the command's error text.
export async function callCommand(name, args = {}, options = undefined) {
  const invoke = await chooseCarrier();
  return invoke(name, args, options);
}
