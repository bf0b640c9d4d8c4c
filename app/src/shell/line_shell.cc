#include "app/src/shell/line_shell.h"

#include <cstdint>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <istream>
#include <mutex>
#include <ostream>
#include <thread>

#include "core/src/base/base64.h"

namespace kiv::app {

namespace json = core::json;

// Everything that the reader thread and late responders touch, so that it
// stays valid for as long as any of them holds it.
struct LineShell::Loop {
  explicit Loop(std::shared_ptr<std::ostream> o) : out(std::move(o)) {}

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> work;
  bool input_ended = false;
  std::optional<int> exit_code;
  int in_flight = 0;  // delivered calls not answered yet

  std::mutex out_mutex;  // one whole line at a time
  std::shared_ptr<std::ostream> out;

  std::thread reader;

  void push(std::function<void()> item) {
    {
      std::lock_guard lock(mutex);
      work.push_back(std::move(item));
    }
    wake.notify_all();
  }

  void write_line(const std::string& line) {
    std::lock_guard lock(out_mutex);
    *out << line << '\n';
    out->flush();
  }
};

namespace {

std::string answer_line(const json::Value& id, const Answer& answer) {
  std::string line = "{\"id\":" + json::write(id);
  if (answer.ok) {
    line += ",\"ok\":" + answer.value;
  } else {
    line += ",\"error\":\"";
    json::append_escaped(line, answer.value);
    line += '"';
  }
  return line + "}";
}

}  // namespace

std::shared_ptr<std::istream> standard_input() {
  return std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {});
}

std::shared_ptr<std::ostream> standard_output() {
  return std::shared_ptr<std::ostream>(&std::cout, [](std::ostream*) {});
}

LineShell::LineShell(std::shared_ptr<std::istream> in, std::shared_ptr<std::ostream> out, Desktop desktop)
    : loop_(std::make_shared<Loop>(std::move(out))), in_(std::move(in)), desktop_(std::move(desktop)) {}

LineShell::~LineShell() {
  if (!loop_->reader.joinable()) return;
  bool ended = false;
  {
    std::lock_guard lock(loop_->mutex);
    ended = loop_->input_ended;
  }
  // A reader still waiting for input cannot be woken; it holds the loop and
  // the stream.
  if (ended) loop_->reader.join();
  else loop_->reader.detach();
}

void LineShell::post(std::function<void()> work) { loop_->push(std::move(work)); }

void LineShell::exit(int code) {
  {
    std::lock_guard lock(loop_->mutex);
    if (!loop_->exit_code) loop_->exit_code = code;
  }
  loop_->wake.notify_all();
}

void LineShell::emit(std::string_view name, std::string_view payload) {
  std::string line = "{\"event\":\"";
  json::append_escaped(line, name);
  line += "\",\"payload\":";
  line += payload;
  loop_->write_line(line + "}");
}

core::Status LineShell::open_with_default_handler(std::string_view address) {
  if (!desktop_.open) return core::Error::io("Nothing can open addresses here.");
  return desktop_.open(address);
}

int LineShell::run(const Deliver& deliver, const std::function<void()>& on_ready) {
  deliver_ = &deliver;
  if (!loop_->reader.joinable()) {
    // The reader touches only the loop and the stream: the lines it queues
    // run on this thread, inside this call.
    loop_->reader = std::thread([this, loop = loop_, in = in_] {
      std::string line;
      while (std::getline(*in, line)) {
        loop->push([this, line] { handle_line(line); });
      }
      {
        std::lock_guard lock(loop->mutex);
        loop->input_ended = true;
      }
      loop->wake.notify_all();
    });
  }
  if (on_ready) on_ready();
  for (;;) {
    std::unique_lock lock(loop_->mutex);
    loop_->wake.wait(lock, [&] {
      return loop_->exit_code || !loop_->work.empty() || (loop_->input_ended && loop_->in_flight == 0);
    });
    if (loop_->exit_code) return *loop_->exit_code;
    if (loop_->work.empty()) return 0;
    std::function<void()> work = std::move(loop_->work.front());
    loop_->work.pop_front();
    lock.unlock();
    work();
  }
}

void LineShell::handle_line(const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  json::Value id;
  auto fail = [&](std::string text) { loop_->write_line(answer_line(id, Answer::failure(std::move(text)))); };
  core::Result<json::Value> request = json::parse(line);
  if (!request) return fail("Not a command request: " + request.error().detail);
  if (!request->is_object()) return fail("Not a command request: expected a JSON object");
  if (const json::Value* v = request->find("id")) id = *v;
  const json::Value* cmd = request->find("cmd");
  if (cmd == nullptr || !cmd->is_string()) return fail("Not a command request: \"cmd\" must be a text");

  Arguments args = no_arguments();
  if (const json::Value* body = request->find("body")) {
    RawBody raw;
    std::optional<std::string> bytes = body->is_string() ? core::base64_decode(body->string) : std::nullopt;
    if (!bytes) return fail("Not a command request: \"body\" must be base64 text");
    raw.bytes = std::move(*bytes);
    if (const json::Value* headers = request->find("headers")) {
      if (!headers->is_object()) return fail("Not a command request: \"headers\" must be an object");
      for (const auto& [key, value] : headers->members) {
        if (!value.is_string()) return fail("Not a command request: header values must be texts");
        raw.headers.emplace_back(key, value.string);
      }
    }
    args = std::move(raw);
  } else if (const json::Value* given = request->find("args")) {
    args = *given;
  }

  {
    std::lock_guard lock(loop_->mutex);
    ++loop_->in_flight;
  }
  Responder responder([loop = loop_, id](Answer answer) {
    loop->write_line(answer_line(id, answer));
    {
      std::lock_guard lock(loop->mutex);
      --loop->in_flight;
    }
    loop->wake.notify_all();
  });
  CommandCall call{cmd->string, std::move(args), std::move(responder)};
  if (!(*deliver_)(call)) {
    call.responder.answer(Answer::failure("command `" + call.name + "` not found"));
  }
}

}  // namespace kiv::app
