#include "core/src/platform/folder_writer.h"

#include <algorithm>
#include <vector>

namespace kiv::core {
namespace {

// The thread's boundary: a save that throws (out of memory) loses its round,
// not the process; its store keeps what it did not write for the next one.
void run_save(const FolderWriter::Save& save) {
  try {
    save();
  } catch (...) {
  }
}

}  // namespace

FolderWriter::FolderWriter(std::unique_ptr<FolderLock> lock, Start start)
    : lock_(std::move(lock)), start_(start) {
  if (start_ == Start::kThread) thread_ = std::thread([this] { thread_main(); });
}

FolderWriter::~FolderWriter() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  } else {
    run_round();
  }
}

FolderWriter::Slot& FolderWriter::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    if (writer_) writer_->remove(id_);
    writer_ = std::move(other.writer_);
    id_ = other.id_;
    other.writer_.reset();
  }
  return *this;
}

FolderWriter::Slot::~Slot() {
  if (writer_) writer_->remove(id_);
}

void FolderWriter::Slot::changed() const {
  if (writer_) writer_->changed(id_);
}

void FolderWriter::Slot::flush() const {
  if (writer_) writer_->flush();
}

FolderWriter::Slot FolderWriter::add(const std::shared_ptr<FolderWriter>& writer, Save save) {
  std::lock_guard lock(writer->mutex_);
  const size_t id = writer->next_id_++;
  writer->files_.emplace(id, File{std::move(save), false});
  return Slot(writer, id);
}

void FolderWriter::changed(size_t id) {
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(id);
    if (it == files_.end()) return;
    it->second.marked = true;
    ++marked_;
  }
  if (start_ == Start::kThread) wake_.notify_one();
}

void FolderWriter::flush() {
  if (start_ == Start::kByHand) {
    run_round();
    return;
  }
  std::unique_lock lock(mutex_);
  const uint64_t target = marked_;
  done_.wait(lock, [&] { return written_ >= target; });
}

size_t FolderWriter::run_waiting() {
  if (start_ == Start::kThread) {
    flush();
    return 0;
  }
  return run_round();
}

uint64_t FolderWriter::rounds() const {
  std::lock_guard lock(mutex_);
  return rounds_;
}

size_t FolderWriter::run_round() {
  std::lock_guard round(round_mutex_);
  // Pointers into files_ stay valid: only remove() erases, and it waits for
  // round_mutex_.
  std::vector<const Save*> saves;
  uint64_t upto = 0;
  {
    std::lock_guard lock(mutex_);
    for (auto& [id, file] : files_) {
      if (!file.marked) continue;
      file.marked = false;
      saves.push_back(&file.save);
    }
    upto = taken_ = marked_;
  }
  if (!saves.empty()) {
    // Without the lock file (a read-only or sandboxed folder) the saves still
    // run: their own reads and writes then fail or succeed as they may.
    const bool held = lock_->lock().ok();
    for (const Save* save : saves) run_save(*save);
    if (held) lock_->unlock();
  }
  {
    std::lock_guard lock(mutex_);
    written_ = std::max(written_, upto);
    if (!saves.empty()) ++rounds_;
  }
  done_.notify_all();
  return saves.size();
}

void FolderWriter::remove(size_t id) {
  std::lock_guard round(round_mutex_);
  Save save;
  bool marked = false;
  {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(id);
    if (it == files_.end()) return;
    marked = it->second.marked;
    save = std::move(it->second.save);
    files_.erase(it);
  }
  if (!marked) return;
  const bool held = lock_->lock().ok();
  run_save(save);
  if (held) lock_->unlock();
  // A flush waiting for this mark is let go by the next round, which the
  // mark has already asked for.
}

void FolderWriter::thread_main() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || marked_ != taken_; });
      if (marked_ == taken_) return;
    }
    run_round();
  }
}

std::shared_ptr<FolderWriter> folder_writer(std::filesystem::path folder) {
  return std::make_shared<FolderWriter>(system_folder_lock(std::move(folder)));
}

}  // namespace kiv::core
