/*
 * Fans each event out to a queue per stream, which that stream's reader empties through next().
 * The hub's lock guards the list of streams and each stream's own lock guards its queue. Where
 * both are held, the hub's is taken first; next() takes only the stream's, so a waiting reader
 * never holds up emit().
 */
#include "app/src/window/event_hub.h"

#include <algorithm>

namespace kiv::app {

std::string format_server_event(std::string_view name, std::string_view payload) {
  std::string out = "event: ";
  out += name;
  out += '\n';
  for (;;) {
    const size_t end = payload.find('\n');
    out += "data: ";
    out += payload.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) break;
    payload.remove_prefix(end + 1);
  }
  out += '\n';
  return out;
}

EventHub::Stream::Next EventHub::Stream::next(std::chrono::milliseconds limit, std::string& out) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, limit, [&] { return closed_ || !queue_.empty(); });
  // Looks at the queue before closed_, so events queued before the end are still delivered and
  // kClosed comes on a later call.
  if (!queue_.empty()) {
    out.clear();
    for (const std::string& text : queue_) out += text;
    queue_.clear();
    return Next::kText;
  }
  return closed_ ? Next::kClosed : Next::kIdle;
}

void EventHub::end(Stream& stream) {
  {
    std::lock_guard lock(stream.mutex_);
    stream.closed_ = true;
  }
  stream.wake_.notify_all();
}

std::shared_ptr<EventHub::Stream> EventHub::open() {
  auto stream = std::make_shared<Stream>();
  std::lock_guard lock(mutex_);
  // A stream opened after close() comes back already ended, so its reader stops at once.
  if (closed_) end(*stream);
  else streams_.push_back(stream);
  return stream;
}

void EventHub::release(const std::shared_ptr<Stream>& stream) {
  std::lock_guard lock(mutex_);
  std::erase(streams_, stream);
}

void EventHub::emit(std::string_view name, std::string_view payload) {
  const std::string text = format_server_event(name, payload);
  std::lock_guard lock(mutex_);
  for (const std::shared_ptr<Stream>& stream : streams_) {
    {
      std::lock_guard stream_lock(stream->mutex_);
      if (stream->closed_) continue;
      // The queued texts stay: the reader gets those 1000 first, then kClosed.
      if (stream->queue_.size() >= kMaxQueued) {
        stream->closed_ = true;
      } else {
        stream->queue_.push_back(text);
      }
    }
    stream->wake_.notify_all();
  }
}

void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (const std::shared_ptr<Stream>& stream : streams_) end(*stream);
  streams_.clear();
}

size_t EventHub::open_streams() {
  std::lock_guard lock(mutex_);
  return streams_.size();
}

}  // namespace kiv::app
