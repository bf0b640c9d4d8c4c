// What the loopback bridge answers to one HTTP request, decided without
// sockets so that every rule is tested as plain calls:
//   GET  /__launch?key=K  the key exchanged for the session cookie; no body
//   POST /ipc/<name>      a page command: JSON arguments, or a raw body
//                         (application/octet-stream) with its `width`,
//                         `height` and `path` headers; 200 with the answer's
//                         JSON, or 400 with the error text
//   POST /shell/<op>      a shell operation after the permission check;
//                         403 when refused, nothing run
//   GET  /events          the event stream
//   GET  /calls           the call socket's handshake (call_socket.h): 101
//                         and the socket, or 400 for no WebSocket handshake
//   GET  anything else    the page's files (asset_lookup); HTML pages get
//                         the internals script and the policy
// Every request is judged at its head, before any of its body is read:
// the gate (bridge_gate.h), no body but a call's, none larger than
// kMaxCallBody, and `save_png` only to the path the window's last save
// dialog returned, once. Every answer says X-Frame-Options: DENY.
//
// Threads: the server's connection threads call judge() and serve() at
// once; a command call blocks its thread until the command answers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/src/shell/command_call.h"
#include "app/src/window/asset_table.h"
#include "app/src/window/bridge_gate.h"
#include "app/src/window/event_hub.h"
#include "app/src/window/page_permissions.h"
#include "app/src/window/security_policy.h"
#include "app/src/window/shell_operations.h"

namespace kiv::app {

struct HttpRequest {
  std::string method;
  std::string path;  // as sent, without the query
  std::optional<std::string> key;  // the query argument "key"
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;

  std::optional<std::string_view> header(std::string_view lower_name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // An event stream: `body` is its first text, the rest comes from here.
  std::shared_ptr<EventHub::Stream> events;
  // The call socket's handshake answer: the connection becomes the socket.
  bool socket = false;

  std::optional<std::string_view> header(std::string_view name) const;
};

// The raw-call headers that reach a command.
inline constexpr std::string_view kRawHeaders[] = {"width", "height", "path"};

// A call carries at most a picture's bytes (the share card is a few
// hundred kilobytes as PNG, 3.8 MB as pixels).
inline constexpr size_t kMaxCallBody = 64u << 20;

// What the bridge makes of a request from its head alone.
struct HeadVerdict {
  // Answered at once, and the body never read: a refusal, or the launch.
  std::optional<HttpResponse> answer;
  // Where the request goes once its body is in, when not answered.
  Route route = Route::kAsset;
  // The head carried the session cookie, or spent the launch key.
  bool in_session = false;
};

class BridgeHandler {
 public:
  // Runs one page command and gives its answer; none when the name is no
  // command.
  using CallCommand = std::function<std::optional<Answer>(std::string name, Arguments args)>;

  BridgeHandler(BridgeGate& gate, const AssetTable& assets, SecurityPolicy policy, const PagePermissions& permissions,
                ShellOperations& operations, EventHub& events, CallCommand call);

  // Judges a request from its method, path and headers, before its body
  // is read. A launch that is admitted spends the key, and a save_png
  // that is admitted the save dialog's path.
  HeadVerdict judge(const HttpRequest& head);
  // Serves a request whose head judge() let through, on the route it gave,
  // once its body is read.
  HttpResponse serve(Route route, const HttpRequest& request);
  // Both, for a request at hand whole.
  HttpResponse handle(const HttpRequest& request);
  // Runs once the launch key has been exchanged; set before serving.
  void on_launch(std::function<void()> hook) { launched_ = std::move(hook); }

 private:
  std::optional<HttpResponse> refusal(const HttpRequest& head, const GateVerdict& verdict);
  HttpResponse serve_asset(const HttpRequest& request);
  HttpResponse call_command(const HttpRequest& request);
  HttpResponse open_events();
  static HttpResponse open_socket(const HttpRequest& request);
  HttpResponse launch();

  BridgeGate& gate_;
  const AssetTable& assets_;
  const std::string html_policy_;
  const PagePermissions& permissions_;
  ShellOperations& operations_;
  EventHub& events_;
  CallCommand call_;
  std::function<void()> launched_;
};

}  // namespace kiv::app
