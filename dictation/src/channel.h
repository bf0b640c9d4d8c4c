// An unbounded first-in, first-out queue between one sending thread and one
// receiving thread. Sending never blocks and fails once the receiver is
// gone, so the sender learns that nobody listens any more; receiving takes
// everything queued without waiting. The two ends share the queue; each end
// is owned by its thread and moved, never copied.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kiv::dictation {

template <class T>
class Channel {
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> items;
    bool receiver_gone = false;
    bool sender_gone = false;
  };

 public:
  class Sender {
   public:
    Sender() = default;
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&&) noexcept = default;
    ~Sender() { close(); }

    // False when the receiver is gone (the item is dropped).
    bool send(T item) {
      if (!shared_) return false;
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->receiver_gone) return false;
        shared_->items.push_back(std::move(item));
      }
      shared_->arrived.notify_one();
      return true;
    }
    void close() {
      if (!shared_) return;
      {
        std::lock_guard lock(shared_->mutex);
        shared_->sender_gone = true;
      }
      shared_->arrived.notify_one();
      shared_.reset();
    }

   private:
    friend class Channel;
    explicit Sender(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
  };

  class Receiver {
   public:
    Receiver() = default;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    ~Receiver() { close(); }

    // Everything queued, in sending order; empty at once when nothing is.
    std::vector<T> take_all() {
      std::vector<T> out;
      if (!shared_) return out;
      std::lock_guard lock(shared_->mutex);
      drain(out);
      return out;
    }
    // Like take_all, but waits up to `limit` for the first item while the
    // sender is still there (for hosts that block, never the UI thread).
    std::vector<T> wait_take_all(std::chrono::milliseconds limit) {
      std::vector<T> out;
      if (!shared_) return out;
      std::unique_lock lock(shared_->mutex);
      shared_->arrived.wait_for(lock, limit, [this] {
        return !shared_->items.empty() || shared_->sender_gone;
      });
      drain(out);
      return out;
    }
    // True once the sender has closed; what it sent may still be queued.
    bool sender_gone() const {
      if (!shared_) return true;
      std::lock_guard lock(shared_->mutex);
      return shared_->sender_gone;
    }
    // Drops what is queued; later sends fail.
    void close() {
      if (!shared_) return;
      {
        std::lock_guard lock(shared_->mutex);
        shared_->receiver_gone = true;
        shared_->items.clear();
      }
      shared_.reset();
    }

   private:
    friend class Channel;
    explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void drain(std::vector<T>& out) {
      out.reserve(shared_->items.size());
      for (T& item : shared_->items) out.push_back(std::move(item));
      shared_->items.clear();
    }
    std::shared_ptr<Shared> shared_;
  };

  static std::pair<Sender, Receiver> make() {
    auto shared = std::make_shared<Shared>();
    return {Sender(shared), Receiver(shared)};
  }
};

}  // namespace kiv::dictation
