#include "app/src/window/internals_script.h"

#include "app/src/window/security_policy.h"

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
      const path = '/ipc/' + encodeURIComponent(command);
      if (options && options.headers) {
        return ask(path, args, { ...options.headers, 'Content-Type': 'application/octet-stream' });
      }
      return ask(path, JSON.stringify(args ?? {}), json);
    },
    shell(operation, args) {
      return ask('/shell/' + encodeURIComponent(operation), JSON.stringify(args ?? {}), json);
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

std::vector<std::string> injected_script_hashes() { return {script_hash_source(kScript)}; }

std::string inject_internals(std::string_view html) {
  const std::string tag = "<script>" + std::string(kScript) + "</script>";
  const size_t head = html.find("<head>");
  if (head == std::string_view::npos) return tag + std::string(html);
  const size_t at = head + 6;
  return std::string(html.substr(0, at)) + tag + std::string(html.substr(at));
}

}  // namespace kiv::app
