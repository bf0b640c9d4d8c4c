// The opener interface, loaded when the page first opens an address.
const shellCall = (operation, args = {}) => globalThis.__KIV_INTERNALS__.shell(operation, args);

export const open = (url) => shellCall('opener.open_url', { url });
