// The page shell's state, apart from the shell that keeps it: `app`, the
// one state object that every page builder gets (null until start-up has
// read it), and what the shell's parts ask of the shell itself (the page
// shown, the main panel, the two redraws). app.js sets them; account.js,
// updates.js and announcements.js read them here, so that none of them
// imports the shell that imports them.

export let app = null;

// The shell as its parts see it; app.js connects itself when it loads.
let shell = {
  shownPage: () => 'home',
  mainPanel: () => null,
  redrawSidebar: () => {},
  showPage: async () => false,
};

export function setApp(state) {
  app = state;
}

export function connectShell(parts) {
  shell = parts;
}

export const shownPage = () => shell.shownPage();
export const mainPanel = () => shell.mainPanel();
export const redrawSidebar = () => shell.redrawSidebar();
// Builds the current page and shows it; resolves true when it was shown.
export const showPage = (keepScroll) => shell.showPage(keepScroll);
