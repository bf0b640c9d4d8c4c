/*
 * Holds the script that gives a page its way to the program, and writes it into the HTML. In the
 * page, invoke() sends JSON calls over one WebSocket, matching answers to calls by a serial
 * number, and uses POST for raw bodies or where there is no WebSocket; shell() uses POST, and
 * listen() shares one EventSource. On the C++ side the same constant feeds both the injected tag
 * and the policy's hash, so the two agree as long as neither alters the text.
 */
#include "app/src/window/internals_script.h"

#include "app/src/window/security_policy.h"
#include "app/src/window/window_settings.h"

namespace kiv::app {

namespace {

// Kept small and free of any value of this launch: the policy names its
// hash, and the session cookie it rides on is out of the page's reach.
constexpr std::string_view kScript = R"js((() => {
  if (window.top !== window || window.__KIV_INTERNALS__) return;
  const unanswered = "Kiv's window isn't answering. Close it and open Kiv again.";
  const ask = async (path, body, headers) => {
    let response;
    try {
      response = await fetch(path, { method: 'POST', headers, body, credentials: 'same-origin', cache: 'no-store' });
    } catch {
      throw unanswered;
    }
    const text = await response.text();
    if (response.ok) return text === '' ? null : JSON.parse(text);
    throw text;
  };
  const json = { 'Content-Type': 'application/json' };
  // The JSON calls go over one socket, opened at the first call: a message
  // each way rather than a request each. Where the browser opens no
  // socket, they go by POST. A socket that closes fails the calls still
  // waiting on it, as a request to a window gone does.
  let socket = null;
  let serial = 0;
  const waiting = new Map();
  const connect = () => {
    if (!socket) {
      socket = new Promise((resolve, reject) => {
        const ws = new WebSocket('ws://' + location.host + '/calls');
        ws.onopen = () => resolve(ws);
        ws.onmessage = (message) => {
          const answer = JSON.parse(message.data);
          const call = waiting.get(answer.id);
          if (!call) return;
          waiting.delete(answer.id);
          if ('error' in answer) call.reject(answer.error);
          else call.resolve(answer.value);
        };
        ws.onclose = () => {
          socket = null;
          reject(unanswered);
          for (const call of waiting.values()) call.reject(unanswered);
          waiting.clear();
        };
      });
    }
    return socket;
  };
  const call = async (command, args) => {
    if (typeof WebSocket !== 'function') return ask('/ipc/' + encodeURIComponent(command), JSON.stringify(args), json);
    const ws = await connect();
    return new Promise((resolve, reject) => {
      const id = ++serial;
      waiting.set(id, { resolve, reject });
      ws.send(JSON.stringify({ id, command, args }));
    });
  };
  // The browser paints the window's frame in the theme colour: the page's
  // window colour of the theme set, or the browser's own for none.
  const frame = (theme) => {
    let meta = document.querySelector('meta[name="theme-color"]');
    if (theme !== 'light' && theme !== 'dark') return meta && meta.remove();
    if (!meta) {
      meta = document.createElement('meta');
      meta.name = 'theme-color';
      document.head.append(meta);
    }
    meta.content = theme === 'dark' ? '#202020' : '#F5F4F0';
  };
  let events = null;
  let opened = null;
  const stream = () => {
    if (!opened) {
      events = new EventSource('/events');
      opened = new Promise((resolve, reject) => {
        events.addEventListener('open', () => resolve(events), { once: true });
        events.addEventListener('error', () => {
          if (events.readyState !== EventSource.CLOSED) return;
          opened = null;
          reject(unanswered);
        });
      });
    }
    return opened;
  };
  const internals = {
    invoke(command, args, options) {
      if (options && options.headers) {
        return ask('/ipc/' + encodeURIComponent(command), args, { ...options.headers, 'Content-Type': 'application/octet-stream' });
      }
      return call(command, args ?? {});
    },
    shell(operation, args) {
      const asked = ask('/shell/' + encodeURIComponent(operation), JSON.stringify(args ?? {}), json);
      if (operation === 'window.set_theme') asked.then(() => frame(args && args.theme), () => {});
      return asked;
    },
    async listen(event, handler) {
      const source = await stream();
      const listener = (message) => handler({ event, payload: JSON.parse(message.data) });
      source.addEventListener(event, listener);
      return () => source.removeEventListener(event, listener);
    },
  };
  Object.defineProperty(window, '__KIV_INTERNALS__', { value: Object.freeze(internals) });
})();)js";

}  // namespace

std::string_view internals_script() { return kScript; }

// The hash covers the exact text between the script tags, so it must be taken from kScript as
// injected. Even one added space or line break in the tag would change the hash, and the browser
// would refuse to run the script.
std::vector<std::string> injected_script_hashes() { return {script_hash_source(kScript)}; }

std::string inject_internals(std::string_view html, std::string_view theme) {
  const bool dark = theme == "dark";
  // The meta tag gives the frame its colour from the first paint; the script's frame() finds this
  // same tag by name and changes it after a successful window.set_theme. That function spells out
  // both colours as literals, so a change to the window colours here has to be made there as well.
  const std::string tag = "<script>" + std::string(kScript) + "</script><meta name=\"theme-color\" content=\"" +
                          css_hex(dark ? kDarkWindowColour : WindowSettings{}.background) + "\">";
  std::string page(html);
  // The entry page comes in the light theme; its first paint is in the
  // window's.
  if (dark) {
    const size_t root = page.find("<html");
    // Searches onward from the root tag, so an attribute earlier in the text is passed over. When
    // there is no "<html", root is npos and this search finds nothing either.
    const size_t attribute = page.find(" data-theme=\"light\"", root);
    // The attribute must come before the ">" that ends the root tag. Without that test, a page
    // whose root has no data-theme could have the attribute of some later element changed instead.
    if (root != std::string::npos && attribute != std::string::npos && attribute < page.find('>', root)) {
      // 19 is the length of the text searched for, its leading space and both quotes included. The
      // new text is one character shorter, so everything after it moves; the head is therefore
      // looked up only after this step.
      page.replace(attribute, 19, " data-theme=\"dark\"");
    }
  }
  const size_t head = page.find("<head>");
  // Only a plain "<head>" counts. A head tag with attributes is not found, and the tags then go in
  // front of the whole page.
  if (head == std::string::npos) return tag + page;
  // 6 is the length of "<head>", so the script lands right behind it, ahead of the page's own
  // scripts in the head, which can then rely on the internals object.
  page.insert(head + 6, tag);
  return page;
}

}  // namespace kiv::app
