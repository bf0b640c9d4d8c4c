#include "app/src/window/bridge_shell.h"

#include <microhttpd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/src/shell/main_loop.h"
#include "app/src/window/bridge_connections.h"
#include "app/src/window/bridge_handler.h"
#include "app/src/window/bridge_socket.h"
#include "app/src/window/call_socket.h"
#include "app/src/window/loopback_listener.h"

namespace kiv::app {

namespace {

// The server's limits. Every connection is a thread of its own, and any
// local process may open one without the window's key, so:
// - at most this many connections at all (the page's browser keeps six at
//   most; the rest is room for outsiders on their way out);
constexpr unsigned kMaxConnections = 128;
// - beyond 16 outsiders at once, a new connection ends those that have
//   said nothing in their first second; beyond 96 connections at all, the
//   oldest outsider, a quiet one first; a head whole within 3 s of opening
//   for an outsider and within 30 s of the previous answer in the session
//   (bridge_connections.h);
constexpr ConnectionLimits kLimits{std::chrono::seconds(30), std::chrono::seconds(3), 16, std::chrono::seconds(1), 96};
// - the server's own idle limit while a body is read or an answer sent: no
//   bytes moving for this long ends the connection. A call waiting for its
//   command is not idle to the server (its thread is in the command, not
//   in the server's wait), and heads have their deadlines above.
constexpr unsigned kIdleSeconds = 60;
// The watchdog looks again at least this often while a deadline runs: a
// test's clock moves on without waking it.
constexpr std::chrono::milliseconds kWatchEvery{1000};
// An open event stream says something this often, so a stream whose page
// has gone is noticed and released: its thread notices only when a write
// fails, the second after the page has gone. Short, so that a page that
// reloads quickly cannot hold the connection limit with streams of pages
// long gone.
constexpr std::chrono::seconds kKeepAlive{1};

// The answers that connection threads wait for, shared with responders
// that may answer after the shell has gone.
struct Waiters {
  std::mutex mutex;
  std::condition_variable answered;
  bool closing = false;
};

struct Slot {
  std::optional<Answer> answer;  // under Waiters::mutex
  bool found = true;             // under Waiters::mutex
};

// One open call socket. Its connection's thread reads it and flushes what
// is queued; the responders of its calls write their answers from
// whichever thread answers, at once when the socket takes them, never
// waiting on it: what it cannot take yet waits in `outbox`, in order, for
// the connection's thread, which looks often while calls are under way.
struct CallSocket {
  explicit CallSocket(MHD_socket s) : socket(s) {}

  void started() {
    std::lock_guard lock(mutex);
    ++under_way;
  }

  // A call's answer.
  void answer(std::string_view frame) {
    std::lock_guard lock(mutex);
    --under_way;
    write_locked(frame);
  }

  void write(std::string_view frame) {
    std::lock_guard lock(mutex);
    write_locked(frame);
  }

  void write_locked(std::string_view frame) {
    if (!open) return;
    if (outbox.empty()) {
      const long sent = send_some(socket, frame);
      if (sent < 0) {
        open = false;
        return;
      }
      frame.remove_prefix(static_cast<size_t>(sent));
    }
    outbox.append(frame);
  }

  // Sends what waits; false once the connection has gone.
  bool flush() {
    std::lock_guard lock(mutex);
    if (!open || outbox.empty()) return open;
    const long sent = send_some(socket, outbox);
    if (sent < 0) open = false;
    else outbox.erase(0, static_cast<size_t>(sent));
    return open;
  }

  // How the connection's thread waits next: for room to write while
  // something is queued; briefly while a call is under way, whose answer
  // may queue the rest of a long text; else up to `quiet`.
  std::pair<bool, std::chrono::milliseconds> next_wait(std::chrono::milliseconds quiet) {
    std::lock_guard lock(mutex);
    if (open && !outbox.empty()) return {true, quiet};
    return {false, under_way > 0 ? std::chrono::milliseconds(2) : quiet};
  }

  // Nothing is written once the connection's thread has let it go: the
  // server closes the socket next.
  void end() {
    std::lock_guard lock(mutex);
    open = false;
  }

  const MHD_socket socket;
  std::mutex mutex;
  bool open = true;    // under mutex
  std::string outbox;  // under mutex
  int under_way = 0;   // calls not answered yet, under mutex
};

// The call sockets open, so that the shell's end can cut them.
struct CallSockets {
  std::mutex mutex;
  std::set<std::shared_ptr<CallSocket>> open;  // under mutex
  bool closing = false;                        // under mutex
};

// One request as it arrives: its head first, then its body in pieces.
struct Incoming {
  HttpRequest request;
  Route route = Route::kAsset;  // as judged from the head
  bool too_large = false;
};

// The connections' deadlines and the cap on outsiders, kept by the
// server's callbacks and the watchdog thread under one lock. A socket is
// cut only under that lock, and the server forgets a connection (its
// closed notice) under it before it closes the socket, so a cut never
// reaches a socket number that has gone to another connection since.
struct Watch {
  explicit Watch(std::shared_ptr<const core::MonotonicClock> c) : clock(std::move(c)) {}

  void cut(const std::vector<ConnectionBook::Id>& ids) {
    for (const ConnectionBook::Id id : ids) {
      if (const auto found = sockets.find(id); found != sockets.end()) cut_connection(found->second);
    }
  }

  // The watchdog's loop: ends the connections whose head is overdue.
  void run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      const core::MonotonicTime now = clock->now();
      cut(book.overdue(now));
      if (const std::optional<core::MonotonicTime> next = book.next_deadline()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now);
        wake.wait_for(lock, std::clamp(left + std::chrono::milliseconds(1), std::chrono::milliseconds(1), kWatchEvery));
      } else {
        wake.wait(lock);
      }
    }
  }

  // Wakes the watchdog when the earliest deadline has come sooner than the
  // one it waits for (`before`, taken under the same lock). Most requests
  // set a deadline later than one already running, and the watchdog
  // sleeps on rather than waking for every answer.
  void wake_if_sooner(std::optional<core::MonotonicTime> before) {
    const std::optional<core::MonotonicTime> next = book.next_deadline();
    if (next && (!before || *next < *before)) wake.notify_one();
  }

  const std::shared_ptr<const core::MonotonicClock> clock;
  std::mutex mutex;
  std::condition_variable wake;
  ConnectionBook book{kLimits};                      // under mutex
  std::map<ConnectionBook::Id, MHD_socket> sockets;  // under mutex
  ConnectionBook::Id next_id = 1;                    // under mutex
  bool stopping = false;                             // under mutex
};

struct StreamReader {
  std::shared_ptr<EventHub::Stream> stream;
  EventHub* hub;
  std::string pending;
};

}  // namespace

struct BridgeShell::State {
  BridgeConfig config;
  std::unique_ptr<Watch> watch;
  std::thread watchdog;
  std::shared_ptr<MainLoop> loop = std::make_shared<MainLoop>();
  std::shared_ptr<Waiters> waiters = std::make_shared<Waiters>();
  EventHub events;
  std::unique_ptr<ShellOperations> operations;
  std::unique_ptr<BridgeGate> gate;
  std::unique_ptr<BridgeHandler> handler;
  CallSockets sockets;
  MHD_Daemon* daemon = nullptr;
  const Deliver* deliver = nullptr;  // during run()

  // Hands a call to the main loop; `answered` gets its answer (none when no
  // command has the name) on the thread that answers.
  void start_call(std::string name, Arguments args, std::function<void(std::optional<Answer>)> answered);
  // A call that waits for its answer.
  std::optional<Answer> call(std::string name, Arguments args);
  // Serves a call socket until it ends, in its connection's thread.
  void serve_socket(MHD_socket socket, std::string_view extra_in);
};

namespace {

size_t keep_raw_url(void*, MHD_Connection*, char* text) {
  // Paths reach the handler as sent: the asset lookup decodes them itself.
  return std::strlen(text);
}

MHD_Result collect_header(void* cls, MHD_ValueKind, const char* key, const char* value) {
  std::string name(key);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static_cast<HttpRequest*>(cls)->headers.emplace_back(std::move(name), value ? value : "");
  return MHD_YES;
}

ssize_t read_stream(void* cls, uint64_t, char* buffer, size_t max) {
  auto* reader = static_cast<StreamReader*>(cls);
  while (reader->pending.empty()) {
    switch (reader->stream->next(kKeepAlive, reader->pending)) {
      case EventHub::Stream::Next::kText: break;
      case EventHub::Stream::Next::kIdle: reader->pending = ": keep-alive\n\n"; break;
      case EventHub::Stream::Next::kClosed: return MHD_CONTENT_READER_END_OF_STREAM;
    }
  }
  const size_t n = std::min(max, reader->pending.size());
  std::memcpy(buffer, reader->pending.data(), n);
  reader->pending.erase(0, n);
  return static_cast<ssize_t>(n);
}

void free_stream(void* cls) {
  auto* reader = static_cast<StreamReader*>(cls);
  reader->hub->release(reader->stream);
  delete reader;
}

void free_body(void* cls) { delete static_cast<std::string*>(cls); }

void on_upgraded(void* cls, MHD_Connection*, void*, const char* extra_in, size_t extra_in_size, MHD_socket socket,
                 MHD_UpgradeResponseHandle* handle) {
  static_cast<BridgeShell::State*>(cls)->serve_socket(socket, std::string_view(extra_in, extra_in_size));
  MHD_upgrade_action(handle, MHD_UPGRADE_ACTION_CLOSE);
}

MHD_Result send(MHD_Connection* connection, HttpResponse response, BridgeShell::State* state) {
  MHD_Response* r = nullptr;
  if (response.socket) {
    r = MHD_create_response_for_upgrade(&on_upgraded, state);
  } else if (response.events) {
    auto* reader = new StreamReader{std::move(response.events), &state->events, std::move(response.body)};
    r = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 4096, &read_stream, reader, &free_stream);
    if (r == nullptr) free_stream(reader);
  } else {
    auto* body = new std::string(std::move(response.body));
    r = MHD_create_response_from_buffer_with_free_callback_cls(body->size(), body->data(), &free_body, body);
    if (r == nullptr) delete body;
  }
  if (r == nullptr) return MHD_NO;
  for (const auto& [name, value] : response.headers) MHD_add_response_header(r, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), r);
  MHD_destroy_response(r);
  return queued;
}

// The connection's id in the watch, kept in the server's socket context.
const ConnectionBook::Id* connection_id(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<const ConnectionBook::Id*>(info->socket_context) : nullptr;
}

void on_connection(void* cls, MHD_Connection* connection, void** socket_context,
                   MHD_ConnectionNotificationCode code) {
  auto* watch = static_cast<Watch*>(cls);
  std::lock_guard lock(watch->mutex);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const ConnectionBook::Id id = watch->next_id++;
    *socket_context = new ConnectionBook::Id(id);
    if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
      watch->sockets[id] = info->connect_fd;
    }
    const std::optional<core::MonotonicTime> before = watch->book.next_deadline();
    watch->cut(watch->book.opened(id, watch->clock->now(), [watch](ConnectionBook::Id other) {
      const auto found = watch->sockets.find(other);
      return found != watch->sockets.end() && bytes_waiting(found->second);
    }));
    watch->wake_if_sooner(before);
  } else if (auto* id = static_cast<ConnectionBook::Id*>(*socket_context)) {
    watch->book.closed(*id);
    watch->sockets.erase(*id);
    delete id;
    *socket_context = nullptr;
  }
}

MHD_Result on_request(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                      const char* upload_data, size_t* upload_size, void** request_cls) {
  auto* state = static_cast<BridgeShell::State*>(cls);
  auto* incoming = static_cast<Incoming*>(*request_cls);
  if (incoming == nullptr) {
    // The first call comes with the head alone: everything is judged here,
    // before the server reads a byte of the body.
    incoming = new Incoming;
    incoming->request.method = method;
    incoming->request.path = url;
    if (const char* key = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "key")) {
      incoming->request.key = key;
    }
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &collect_header, &incoming->request);
    *request_cls = incoming;
    HeadVerdict verdict = state->handler->judge(incoming->request);
    if (const ConnectionBook::Id* id = connection_id(connection)) {
      std::lock_guard lock(state->watch->mutex);
      state->watch->book.head_arrived(*id, verdict.in_session);
    }
    // Answered now, the server reads no body and closes the connection.
    if (verdict.answer) return send(connection, std::move(*verdict.answer), state);
    incoming->route = verdict.route;
    return MHD_YES;
  }
  if (*upload_size != 0) {
    if (incoming->request.body.size() + *upload_size > kMaxCallBody) incoming->too_large = true;
    else incoming->request.body.append(upload_data, *upload_size);
    *upload_size = 0;
    return MHD_YES;
  }
  HttpResponse response;
  if (incoming->too_large) {
    response.status = 413;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body = "That is more than Kiv takes in one call.";
  } else {
    response = state->handler->serve(incoming->route, incoming->request);
  }
  return send(connection, std::move(response), state);
}

void on_completed(void* cls, MHD_Connection* connection, void** request_cls, MHD_RequestTerminationCode) {
  delete static_cast<Incoming*>(*request_cls);
  *request_cls = nullptr;
  auto* watch = static_cast<Watch*>(cls);
  if (const ConnectionBook::Id* id = connection_id(connection)) {
    std::lock_guard lock(watch->mutex);
    const std::optional<core::MonotonicTime> before = watch->book.next_deadline();
    watch->book.answered(*id, watch->clock->now());
    watch->wake_if_sooner(before);
  }
}

}  // namespace

void BridgeShell::State::start_call(std::string name, Arguments args,
                                    std::function<void(std::optional<Answer>)> answered) {
  // Set on the main thread before the responder answers there.
  auto found = std::make_shared<bool>(true);
  loop->call_started();
  Responder responder([found, answered = std::move(answered), loop = loop](Answer answer) {
    answered(*found ? std::optional<Answer>(std::move(answer)) : std::nullopt);
    loop->call_answered();
  });
  auto call = std::make_shared<CommandCall>(CommandCall{std::move(name), std::move(args), std::move(responder)});
  loop->post([this, call, found] {
    if (!(*deliver)(*call)) {
      *found = false;
      call->responder.answer(Answer::failure(""));
    }
  });
}

std::optional<Answer> BridgeShell::State::call(std::string name, Arguments args) {
  auto slot = std::make_shared<Slot>();
  std::shared_ptr<Waiters> w = waiters;
  start_call(std::move(name), std::move(args), [slot, w](std::optional<Answer> answer) {
    {
      std::lock_guard lock(w->mutex);
      slot->found = answer.has_value();
      slot->answer = answer ? std::move(*answer) : Answer::failure("");
    }
    w->answered.notify_all();
  });
  std::unique_lock lock(w->mutex);
  w->answered.wait(lock, [&] { return slot->answer || w->closing; });
  if (!slot->answer) return Answer::failure("Kiv is closing its window.");
  if (!slot->found) return std::nullopt;
  return std::move(slot->answer);
}

namespace {

// How often a quiet call socket looks again at whether the shell is
// closing or its queued answers can go; the shell's end also cuts it.
constexpr std::chrono::milliseconds kSocketLook{1000};
// The socket's close codes.
constexpr uint16_t kNormalClose = 1000;
constexpr uint16_t kBadCall = 1007;

}  // namespace

void BridgeShell::State::serve_socket(MHD_socket s, std::string_view extra_in) {
  auto socket = std::make_shared<CallSocket>(s);
  {
    std::lock_guard lock(sockets.mutex);
    if (sockets.closing || !make_call_socket(s)) return;
    sockets.open.insert(socket);
  }
  FrameReader reader(kMaxCallBody);
  std::vector<FrameReader::Event> arrived;
  reader.feed(extra_in, arrived);
  std::string buffer(64 * 1024, '\0');
  bool ending = false;
  while (!ending) {
    for (FrameReader::Event& event : arrived) {
      switch (event.kind) {
        case FrameReader::Event::Kind::kText: {
          core::Result<SocketCall> call = parse_socket_call(event.payload);
          if (!call) {
            socket->write(close_frame(kBadCall));
            ending = true;
            break;
          }
          const uint64_t id = call->id;
          std::string command = call->command;
          if (std::find(std::begin(kRawCommands), std::end(kRawCommands), command) != std::end(kRawCommands)) {
            socket->write(socket_frame(SocketOpcode::kText,
                                       socket_answer(id, command, Answer::failure("This command's bytes go by POST /ipc."))));
            break;
          }
          socket->started();
          start_call(command, std::move(call->args), [socket, id, command](std::optional<Answer> answer) {
            socket->answer(socket_frame(SocketOpcode::kText, socket_answer(id, command, answer)));
          });
          break;
        }
        case FrameReader::Event::Kind::kPing: socket->write(socket_frame(SocketOpcode::kPong, event.payload)); break;
        case FrameReader::Event::Kind::kClose:
          socket->write(close_frame(kNormalClose));
          ending = true;
          break;
        case FrameReader::Event::Kind::kFault:
          socket->write(close_frame(event.code));
          ending = true;
          break;
      }
      if (ending) break;
    }
    arrived.clear();
    if (ending) break;
    const auto [writing, limit] = socket->next_wait(kSocketLook);
    wait_socket(s, writing, limit);
    if (!socket->flush()) break;
    const long n = receive_some(s, buffer.data(), buffer.size());
    if (n < 0) break;
    reader.feed(std::string_view(buffer.data(), static_cast<size_t>(n)), arrived);
    std::lock_guard lock(sockets.mutex);
    if (sockets.closing) break;
  }
  // A close frame just written goes out if the socket takes it now; calls
  // still running answer into nothing.
  (void)socket->flush();
  socket->end();
  std::lock_guard lock(sockets.mutex);
  sockets.open.erase(socket);
}

BridgeShell::BridgeShell(std::unique_ptr<State> state) : state_(std::move(state)) {}

core::Result<std::unique_ptr<BridgeShell>> BridgeShell::start(BridgeConfig config) {
  if (!config.assets || !config.random) return core::Error::invalid("the bridge needs the page's asset table and a random source");
  // The window's secrets: without the system's random source there is no
  // safe bridge.
  const std::optional<std::string> key = random_secret(*config.random), session = random_secret(*config.random);
  if (!key || !session) return core::Error::io("Couldn't read the system's random source.");
  auto state = std::make_unique<State>();
  state->config = std::move(config);
  BridgeConfig& c = state->config;
  state->watch = std::make_unique<Watch>(c.clock ? c.clock : core::system_monotonic_clock());
  state->operations = std::make_unique<ShellOperations>(c.permissions, c.window, c.package, c.identifier, c.desktop);

  // The socket is bound here, before the server starts, so the gate and
  // the handler exist before anything can connect.
  core::Result<LoopbackListener> listener = open_loopback_listener(64);
  if (!listener) return listener.take_error();
  state->gate = std::make_unique<BridgeGate>(listener->port, *key, *session);
  State* s = state.get();
  state->handler = std::make_unique<BridgeHandler>(
      *state->gate, *c.assets, SecurityPolicy{state->gate->origin(), c.frame_origin}, c.permissions,
      *state->operations, state->events,
      [s](std::string name, Arguments args) { return s->call(std::move(name), std::move(args)); });
  state->handler->on_launch(c.launched);
  state->daemon = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_UPGRADE, 0, nullptr, nullptr, &on_request, s,
      MHD_OPTION_LISTEN_SOCKET, static_cast<MHD_socket>(listener->socket), MHD_OPTION_CONNECTION_LIMIT, kMaxConnections,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_UNESCAPE_CALLBACK, &keep_raw_url, nullptr,
      MHD_OPTION_NOTIFY_CONNECTION, &on_connection, state->watch.get(),
      MHD_OPTION_NOTIFY_COMPLETED, &on_completed, state->watch.get(), MHD_OPTION_END);
  if (state->daemon == nullptr) {
    close_loopback_listener(*listener);
    return core::Error::io("Couldn't serve the window's loopback port.");
  }
  state->watchdog = std::thread([watch = state->watch.get()] { watch->run(); });
  return std::unique_ptr<BridgeShell>(new BridgeShell(std::move(state)));
}

BridgeShell::~BridgeShell() {
  {
    std::lock_guard lock(state_->waiters->mutex);
    state_->waiters->closing = true;
  }
  state_->waiters->answered.notify_all();
  state_->events.close();
  {
    std::lock_guard lock(state_->watch->mutex);
    state_->watch->stopping = true;
  }
  state_->watch->wake.notify_one();
  state_->watchdog.join();
  {
    std::lock_guard lock(state_->sockets.mutex);
    state_->sockets.closing = true;
    for (const std::shared_ptr<CallSocket>& socket : state_->sockets.open) cut_connection(socket->socket);
  }
  MHD_stop_daemon(state_->daemon);
}

const std::string& BridgeShell::origin() const { return state_->gate->origin(); }
std::string BridgeShell::launch_address() const { return state_->gate->launch_address(); }
bool BridgeShell::launch_key_spent() const { return state_->gate->key_spent(); }
size_t BridgeShell::open_event_streams() const { return state_->events.open_streams(); }

void BridgeShell::on_theme(std::function<void(const std::optional<std::string>&)> observer) {
  state_->operations->on_theme = std::move(observer);
}

void BridgeShell::end() { state_->loop->end_input(); }

int BridgeShell::run(const Deliver& deliver, const std::function<void()>& on_ready) {
  state_->deliver = &deliver;
  if (on_ready) on_ready();
  const int status = state_->loop->run();
  // Nothing runs calls any more: calls still queued are dropped (their
  // responders answer that), and the connections still waiting are told.
  state_->loop->discard_pending();
  {
    std::lock_guard lock(state_->waiters->mutex);
    state_->waiters->closing = true;
  }
  state_->waiters->answered.notify_all();
  return status;
}

void BridgeShell::post(std::function<void()> work) { state_->loop->post(std::move(work)); }
void BridgeShell::emit(std::string_view name, std::string_view payload) { state_->events.emit(name, payload); }
bool BridgeShell::raise_main_window() { return state_->config.raise && state_->config.raise(); }
std::optional<std::filesystem::path> BridgeShell::resource_folder() { return state_->config.resource_folder; }
std::optional<std::filesystem::path> BridgeShell::downloads_folder() { return state_->config.downloads_folder; }
void BridgeShell::exit(int code) { state_->loop->exit(code); }

core::Status BridgeShell::open_with_default_handler(std::string_view address) {
  if (state_->config.desktop.opener == nullptr) return core::Error::io("Nothing can open addresses here.");
  return state_->config.desktop.opener->open(address);
}

}  // namespace kiv::app
