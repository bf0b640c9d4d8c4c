/*
 * Serves commands that arrive as JSON lines. A reader thread queues each input line on the main
 * loop, where handle_line checks it, builds a call and passes it to the deliver function. The
 * call's responder writes the answer line and then tells the loop, on whichever thread answers.
 * Reader and responders share ownership of the loop state, so they can outlast the shell object.
 */
#include "app/src/shell/line_shell.h"

#include "app/src/shell/main_loop.h"

#include <cstdint>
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

  MainLoop main;

  std::mutex out_mutex;  // one whole line at a time
  std::shared_ptr<std::ostream> out;

  std::thread reader;

  void write_line(const std::string& line) {
    std::lock_guard lock(out_mutex);
    *out << line << '\n';
    // Flushed for each line, since a peer reading a pipe would otherwise wait until the buffer
    // filled.
    out->flush();
  }
};

namespace {

// A success value goes in as it is and must already be JSON; a failure text is escaped, so It
// broke "here" for id 3 gives {"id":3,"error":"It broke \"here\""}.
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
  // The deleter does nothing because std::cin is a static object that nobody may delete.
  return std::shared_ptr<std::istream>(&std::cin, [](std::istream*) {});
}

std::shared_ptr<std::ostream> standard_output() {
  return std::shared_ptr<std::ostream>(&std::cout, [](std::ostream*) {});
}

LineShell::LineShell(std::shared_ptr<std::istream> in, std::shared_ptr<std::ostream> out, Desktop desktop)
    : loop_(std::make_shared<Loop>(std::move(out))), in_(std::move(in)), desktop_(std::move(desktop)) {}

// Destroying a std::thread that is still joinable ends the program, so the reader is either joined
// or detached here. Joining is short once the input has ended, as that mark is the reader's last
// step.
LineShell::~LineShell() {
  if (!loop_->reader.joinable()) return;
  // A reader still waiting for input cannot be woken; it holds the loop and
  // the stream.
  if (loop_->main.input_ended()) loop_->reader.join();
  else loop_->reader.detach();
}

void LineShell::post(std::function<void()> work) { loop_->main.post(std::move(work)); }

void LineShell::exit(int code) { loop_->main.exit(code); }

// The payload is copied unescaped, so it must be one JSON value without line breaks to keep the
// event on one line.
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
  // A later run() keeps the reader it has: assigning over a joinable thread would end the program.
  if (!loop_->reader.joinable()) {
    // The reader touches only the loop and the stream: the lines it queues
    // run on this thread, inside this call.
    loop_->reader = std::thread([this, loop = loop_, in = in_] {
      std::string line;
      while (std::getline(*in, line)) {
        loop->main.post([this, line] { handle_line(line); });
      }
      // Comes after the last post, so the loop learns of the end only when all lines are queued.
      loop->main.end_input();
    });
  }
  if (on_ready) on_ready();
  return loop_->main.run();
}

void LineShell::handle_line(const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  // Null until the request's own id is read. fail refers to this variable, so errors before that
  // point carry "id":null and later ones the real id.
  json::Value id;
  auto fail = [&](std::string text) { loop_->write_line(answer_line(id, Answer::failure(std::move(text)))); };
  core::Result<json::Value> request = json::parse(line);
  if (!request) return fail("Not a command request: " + request.error().detail);
  if (!request->is_object()) return fail("Not a command request: expected a JSON object");
  if (const json::Value* v = request->find("id")) id = *v;
  const json::Value* cmd = request->find("cmd");
  if (cmd == nullptr || !cmd->is_string()) return fail("Not a command request: \"cmd\" must be a text");

  // A body takes precedence: when it is present, "args" is not looked at.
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

  // Counted before the responder exists, so that its call_answered cannot come first. Malformed
  // lines have returned by now and are not counted.
  loop_->main.call_started();
  // Holds the loop and a copy of the id, since the answer may come after this function has
  // returned. The line is written before the count drops, so at the end of the input run() does
  // not return ahead of it.
  Responder responder([loop = loop_, id](Answer answer) {
    loop->write_line(answer_line(id, answer));
    loop->main.call_answered();
  });
  CommandCall call{cmd->string, std::move(args), std::move(responder)};
  if (!(*deliver_)(call)) {
    call.responder.answer(Answer::failure("command `" + call.name + "` not found"));
  }
}

}  // namespace kiv::app
