// The window interface, loaded when the page first sets the theme.
const shellCall = (operation, args = {}) => globalThis.__KIV_INTERNALS__.shell(operation, args);

export const setTheme = (theme) => shellCall('window.set_theme', { theme: theme ?? null });
export const theme = () => shellCall('window.theme');
export const title = () => shellCall('window.title');
