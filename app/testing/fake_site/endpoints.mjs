// Built-in behaviours of the fake site's endpoints, by path (no query).
// Each takes the request {method, target, headers, body (a Buffer)} and the
// site's state object (emptied by /__reset) and answers a scenario without
// its path: {status, body, headers, ...}. A scenario a test sets for the
// same path takes precedence.
export const endpoints = {};
