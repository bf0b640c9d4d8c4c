// The simulated host's clipboard: the blocks a paste places, by format,
// with formats registered by name from 0xC000 as the system numbers them.
// kiv-sim's application pastes from it on Ctrl+V (a text as typed, a
// picture as "<FILE W×H>"), copies a selection into it on Ctrl+C, and can
// write its blocks to files. The tests use it as the library's clipboard;
// the library in kiv-sim reaches it through the host (sim_host.h).
//
// One thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/src/base/result.h"
#include "core/src/platform/clipboard.h"

namespace kiv::tsf::sim {

class SimClipboard final : public core::Clipboard {
 public:
  bool open() override;
  void close() override { open_ = false; }
  core::Status empty() override;
  std::optional<std::u16string> text() override;
  core::Status place(const core::ClipboardFormat& format, std::string_view bytes) override;

  // The same by the format's number, as the host's calls give it: the
  // number of a name, 0 when it cannot be registered; a block under a
  // number, a failure leaving it out.
  uint32_t register_format(std::string_view name);
  core::Status set_bytes(uint32_t format, std::string_view bytes);

  // The application's own text copy.
  void set_text(std::string_view utf8);
  // Set to make open() fail, as when another program holds it.
  bool refuse_open = false;
  bool is_open() const { return open_; }

  struct Block {
    uint32_t format;
    std::string name;  // of a registered format
    std::string bytes;
  };
  const std::vector<Block>& blocks() const { return blocks_; }
  const Block* find(uint32_t format) const;
  const Block* find(std::string_view name) const;
  // What a paste puts in a document: the text, or "<NAME W×H>" for a
  // picture (its file's name, the bitmap's size); none when empty.
  std::optional<std::string> paste_text() const;
  // Writes every block to DIR/NN-NAME.bin (NAME the format's name or
  // number), replacing what is there.
  core::Status save(const std::filesystem::path& dir) const;

 private:
  bool open_ = false;
  std::map<std::string, uint32_t, std::less<>> registered_;
  std::vector<Block> blocks_;
};

}  // namespace kiv::tsf::sim
