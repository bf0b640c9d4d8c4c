/*
 * Turns one HTTP request into one answer in two steps. judge() works on the head: it asks the
 * gate, applies the body and save rules, and answers refusals and the launch itself. serve() then
 * takes the whole request on the route judge() gave and reads files, runs a command or shell
 * operation, or opens the event stream or socket. handle() joins the two. The common headers are
 * added at the end of whichever step answers.
 */
#include "app/src/window/bridge_handler.h"

#include <charconv>
#include <cstdint>

#include "app/src/window/asset_lookup.h"
#include "app/src/window/call_socket.h"
#include "app/src/window/internals_script.h"
#include "core/src/base/utf.h"

namespace kiv::app {

namespace {

constexpr std::string_view kLaunchPage =
    "<!doctype html><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"0;url=/\"><title>Kiv</title>";

// Content-Type has to stay the first header: the JSON answers below start from this response and
// overwrite headers.front().
HttpResponse text_response(int status, std::string text) {
  HttpResponse r;
  r.status = status;
  r.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  r.headers.emplace_back("Cache-Control", "no-store");
  r.body = std::move(text);
  return r;
}

// Adds the table's script hashes and the inline hashes of /index.html to the policy. The
// constructor does this once, so hashes set on the table later would not reach the pages.
std::string joined_policy(const SecurityPolicy& policy, const AssetTable& assets) {
  std::vector<std::string> sources = assets.script_hashes();
  for (std::string& hash : assets.inline_hashes("/index.html")) sources.push_back(std::move(hash));
  return policy.text_with(sources);
}

}  // namespace

// Compares names exactly, so callers pass them in lower case. The first header of a name wins, and
// the view lasts only as long as the request.
std::optional<std::string_view> HttpRequest::header(std::string_view lower_name) const {
  for (const auto& [name, value] : headers) {
    if (name == lower_name) return value;
  }
  return std::nullopt;
}

std::optional<std::string_view> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

// Everything taken by reference is kept by reference and must outlive the handler.
BridgeHandler::BridgeHandler(BridgeGate& gate, const AssetTable& assets, SecurityPolicy policy,
                             const PagePermissions& permissions, ShellOperations& operations, EventHub& events,
                             CallCommand call)
    : gate_(gate),
      assets_(assets),
      html_policy_(joined_policy(policy, assets)),
      permissions_(permissions),
      operations_(operations),
      events_(events),
      call_(std::move(call)) {}

namespace {

// The result holds views into `request`, so it must not outlive it.
GateRequest gate_request(const HttpRequest& request) {
  return GateRequest{request.method, request.path, request.header("host"), request.header("origin"),
                     request.header("cookie"), request.key};
}

// No page may frame the bridge's, nor sniff another type into them.
HttpResponse& with_common_headers(HttpResponse& response) {
  // These are appended, not replaced, so an answer may pass through here only once: in judge()
  // when it answers, otherwise in serve().
  response.headers.emplace_back("X-Frame-Options", "DENY");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace

namespace {

// The body a head announces, in bytes; UINT64_MAX for one of unknown
// length (chunked) or a length past 64 bits.
uint64_t announced_body(const HttpRequest& head) {
  // Comes before Content-Length because a chunked body's real length is not known from the head,
  // whatever else the head says.
  if (head.header("transfer-encoding")) return UINT64_MAX;
  const std::optional<std::string_view> length = head.header("content-length");
  // Without a length the body at hand counts, which matters when handle() is given a whole
  // request. A head read alone has an empty body and gives 0.
  if (!length) return head.body.size();
  uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), bytes);
  // The number must fill the whole value. "5x" stops early, an empty value fails to parse and a
  // number past 64 bits is out of range; each counts as too large, not as no body.
  if (error != std::errc() || end != length->data() + length->size()) return UINT64_MAX;
  return bytes;
}

}  // namespace

// Gives the answer that stops a request, or none to let it on. The save target is asked for last
// because asking can use it up: a request stopped for another reason leaves it in place.
std::optional<HttpResponse> BridgeHandler::refusal(const HttpRequest& head, const GateVerdict& verdict) {
  if (!verdict.admitted()) return text_response(verdict.status, verdict.reason);
  const uint64_t body = announced_body(head);
  // Only calls carry a body: the launch and every GET have none.
  const bool call = verdict.route == Route::kCommand || verdict.route == Route::kShell;
  if (!call && body != 0) return text_response(400, "This address takes no body.");
  // A chunked body is held to the limit as it is read.
  if (body > kMaxCallBody && !head.header("transfer-encoding")) {
    // The limit itself is allowed: 67108864 bytes pass and 67108865 do not. A call whose length
    // could not be parsed also ends here.
    return text_response(413, "That is more than Kiv takes in one call.");
  }
  // The kCommand route guarantees the prefix "/ipc/", whose 5 characters are dropped to get the
  // command's name.
  if (verdict.route == Route::kCommand && std::string_view(head.path).substr(5) == "save_png") {
    const std::optional<std::string_view> path = head.header("path");
    const std::optional<std::string> target = path ? header_text(*path) : std::nullopt;
    if (!target || !operations_.take_save_target(*target)) {
      return text_response(403, "Choose where to save the picture in Kiv's save dialog first.");
    }
  }
  return std::nullopt;
}

HeadVerdict BridgeHandler::judge(const HttpRequest& head) {
  HeadVerdict out;
  // A launch that brings a body is refused before the key is looked at, so
  // it cannot spend it.
  if (head.path == "/__launch" && announced_body(head) != 0) {
    out.answer = text_response(400, "This address takes no body.");
    with_common_headers(*out.answer);
    return out;
  }
  // This can spend the launch key, so a request must be judged once and its verdict kept.
  const GateVerdict verdict = gate_.check(gate_request(head));
  // Route and session are passed on even when the request is refused, so the caller can tell a
  // faulty request of the window's own browser from an outsider's.
  out.route = verdict.route;
  out.in_session = verdict.in_session;
  out.answer = refusal(head, verdict);
  // Reached with no answer only if the gate admitted the launch, so the session cookie is not
  // handed out on a refusal.
  if (!out.answer && verdict.route == Route::kLaunch) out.answer = launch();
  if (out.answer) with_common_headers(*out.answer);
  return out;
}

// Does not ask the gate again: it relies on judge() having let this request through and on `route`
// being the one it gave.
HttpResponse BridgeHandler::serve(Route route, const HttpRequest& request) {
  HttpResponse response;
  switch (route) {
    // The launch is answered from its head, never here.
    case Route::kLaunch: response = text_response(403, "This Kiv window has already been opened."); break;
    case Route::kAsset: response = serve_asset(request); break;
    case Route::kCommand: response = call_command(request); break;
    case Route::kEvents: response = open_events(); break;
    case Route::kSocket: response = open_socket(request); break;
    case Route::kShell: {
      // Drops the 7 characters of "/shell/" to get the operation's name, as in
      // /shell/window.set_theme.
      const ShellAnswer answer = operations_.run(std::string_view(request.path).substr(7), request.body,
                                                 ShellCaller{std::string(kMainWindow), true});
      // A refused operation answers 403, and one that failed for another reason 400, so the page
      // can tell the two apart.
      response = answer.answer.ok ? text_response(200, answer.answer.value)
                                  : text_response(answer.refused ? 403 : 400, answer.answer.value);
      if (answer.answer.ok) response.headers.front().second = "application/json";
      break;
    }
  }
  return with_common_headers(response);
}

HttpResponse BridgeHandler::handle(const HttpRequest& request) {
  HeadVerdict verdict = judge(request);
  if (verdict.answer) return std::move(*verdict.answer);
  return serve(verdict.route, request);
}

HttpResponse BridgeHandler::launch() {
  // Runs before the answer is built, on the thread that judges the launch, so the browser does not
  // have its cookie yet and a slow hook delays the page.
  if (launched_) launched_();
  HttpResponse r;
  r.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  r.headers.emplace_back("Cache-Control", "no-store");
  r.headers.emplace_back("Set-Cookie", gate_.session_cookie());
  // The page loads nothing of its own; the refresh is a navigation, which default-src does not
  // govern.
  r.headers.emplace_back("Content-Security-Policy", "default-src 'none'");
  // Keeps the launch address, with the key in its query, out of the Referer of the navigation that
  // follows.
  r.headers.emplace_back("Referrer-Policy", "no-referrer");
  // The page reloads itself at "/" rather than being redirected there: a
  // navigation the bridge's own page starts carries the new strict cookie,
  // whatever opened the launch address.
  r.body = std::string(kLaunchPage);
  return r;
}

HttpResponse BridgeHandler::serve_asset(const HttpRequest& request) {
  std::optional<ResolvedAsset> asset = asset_lookup(assets_, request.path);
  if (!asset) return text_response(404, "Kiv's page is missing from this program.");
  HttpResponse r;
  r.headers.emplace_back("Content-Type", std::string(content_type_for(asset->path)));
  if (asset->is_html()) {
    // The policy belongs to the document, so only HTML carries it. The body depends on the theme
    // shown at this moment, so the page must not be stored.
    r.headers.emplace_back("Content-Security-Policy", html_policy_);
    r.headers.emplace_back("Cache-Control", "no-store");
    r.body = inject_internals(asset->bytes, operations_.shown_theme());
  } else {
    // Script and style names carry their content's hash.
    const bool hashed = asset->path.starts_with("/assets/") && asset->path == request.path;
    // The long lifetime is one year in seconds. It is given only when the file served is the one
    // asked for, so that no other file's content is kept under that name.
    r.headers.emplace_back("Cache-Control", hashed ? "max-age=31536000, immutable" : "no-cache");
    r.body = std::move(asset->bytes);
  }
  return r;
}

HttpResponse BridgeHandler::call_command(const HttpRequest& request) {
  std::string name = request.path.substr(5);
  Arguments args = no_arguments();
  // Only the start is compared, so a type followed by parameters still counts as raw.
  if (request.header("content-type").value_or("").starts_with("application/octet-stream")) {
    RawBody raw{request.body, {}};
    // Copies just the listed headers, in the list's order and not the request's. The others, the
    // cookie among them, do not reach the command.
    for (std::string_view header : kRawHeaders) {
      if (std::optional<std::string_view> value = request.header(header)) raw.headers.emplace_back(header, *value);
    }
    args = std::move(raw);
  } else if (!request.body.empty()) {
    // A body that is no JSON reaches the command as no object, which it
    // answers with its argument error.
    core::Result<core::json::Value> parsed = core::json::parse(request.body);
    args = parsed ? std::move(*parsed) : core::json::Value();
  }
  // `name` is copied here because the 404 text below still needs it.
  std::optional<Answer> answer = call_(name, std::move(args));
  // None means there is no such command and gives 404; a command that ran and failed gives 400
  // with its text.
  if (!answer) return text_response(404, unknown_command(name));
  HttpResponse r = text_response(answer->ok ? 200 : 400, std::move(answer->value));
  if (answer->ok) r.headers.front().second = "application/json";
  return r;
}

HttpResponse BridgeHandler::open_events() {
  // The permission is checked before the stream is opened, so a refused page leaves no stream
  // behind in the hub.
  if (core::Status admitted = permissions_.check("event.listen", ShellCaller{std::string(kMainWindow), true}); !admitted) {
    return text_response(403, admitted.error().detail);
  }
  HttpResponse r;
  r.headers.emplace_back("Content-Type", "text/event-stream");
  r.headers.emplace_back("Cache-Control", "no-store");
  // The first line asks the browser to wait 1000 ms before it reconnects. The line starting with
  // ':' is a comment that raises no event, and gives the stream something to send at once.
  r.body = "retry: 1000\n: open\n\n";
  r.events = events_.open();
  return r;
}

HttpResponse BridgeHandler::open_socket(const HttpRequest& request) {
  const auto lower = [](std::optional<std::string_view> text) { return core::ascii_lowercase(text.value_or("")); };
  const std::optional<std::string_view> key = request.header("sec-websocket-key");
  // Connection may be a list such as "keep-alive, Upgrade", so it is searched, while Upgrade must
  // match whole. Both ignore case, and a header that is absent counts as empty or unequal and so
  // fails.
  if (lower(request.header("upgrade")) != "websocket" ||
      lower(request.header("connection")).find("upgrade") == std::string::npos ||
      request.header("sec-websocket-version") != "13" || !key || !valid_socket_key(*key)) {
    return text_response(400, "This address takes a WebSocket handshake.");
  }
  HttpResponse r;
  r.status = 101;
  r.headers.emplace_back("Upgrade", "websocket");
  r.headers.emplace_back("Connection", "Upgrade");
  // The accept value is computed from the client's key, by which the browser knows that its
  // handshake was understood.
  r.headers.emplace_back("Sec-WebSocket-Accept", socket_accept(*key));
  r.socket = true;
  return r;
}

}  // namespace kiv::app
