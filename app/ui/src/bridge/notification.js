// The notification interface, loaded when the page first notifies.
const shellCall = (operation, args = {}) => globalThis.__KIV_INTERNALS__.shell(operation, args);

export const isPermissionGranted = () => shellCall('notification.is_permission_granted');
export const requestPermission = () => shellCall('notification.request_permission');
export const notify = (title, body) => shellCall('notification.notify', { title, body });
