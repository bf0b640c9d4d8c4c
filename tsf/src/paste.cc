/*
 * Finishes a pick either as text or as a picture. Both ways go through insert_text, which ends the
 * composition and closes the panel; a picture passes it no text, is then read, decoded and turned
 * into blocks, and reaches the application through the clipboard and synthesized keys. The service
 * state is borrowed only in a short scope of insert_text, before the document or the pop-ups are
 * called. The functions that build blocks use neither the service nor the clipboard, so they can
 * run on their own.
 */
#include "tsf/src/paste.h"

#include <array>
#include <utility>

#include "candidate/src/strip.h"
#include "core/src/base/file_io.h"
#include "core/src/base/le_bytes.h"
#include "core/src/base/utf.h"
#include "tsf/src/edit_session.h"
#include "tsf/src/send_key.h"
#include "tsf/src/service.h"
#include "tsf/src/virtual_keys.h"
#include "ui/src/dib.h"

namespace kiv::tsf {

namespace {

// The size check counts the dot, so ".GIF" matches after lowering and ".gifs" does not. Lowering
// by hand touches only A to Z and so does not depend on the locale.
bool is_gif(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (ext.size() != 4) return false;
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".gif";
}

}  // namespace

std::string drop_files(const std::filesystem::path& path) {
  std::vector<uint8_t> out;
  core::append_u32_le(out, 20);  // pFiles: the names follow the header
  core::append_u32_le(out, 0);   // pt.x
  core::append_u32_le(out, 0);   // pt.y
  core::append_u32_le(out, 0);   // fNC
  core::append_u32_le(out, 1);   // fWide
  const std::u8string u8 = path.u8string();
  std::u16string units = core::utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
  // The first NUL ends the path, the second ends the list of names.
  units.push_back(u'\0');
  units.push_back(u'\0');
  for (char16_t unit : units) {
    // Low byte first, as UTF-16 is laid out on Windows: 'k' becomes 6B 00.
    out.push_back(uint8_t(unit));
    out.push_back(uint8_t(unit >> 8));
  }
  return std::string(out.begin(), out.end());
}

std::optional<std::string> dibv5_of_frame(const ui::ImageFrame& frame) {
  // The cast comes first so that the whole product is computed as size_t. A 2 by 2 frame must
  // bring exactly 16 bytes.
  if (frame.width == 0 || frame.height == 0 || frame.pixels.size() != size_t(frame.width) * frame.height * 4) {
    return std::nullopt;
  }
  const std::vector<uint8_t> straight = ui::unpremultiply_bgra(frame.pixels);
  auto dib = ui::dibv5_bitmap(frame.width, frame.height,
                              std::string_view(reinterpret_cast<const char*>(straight.data()), straight.size()),
                              ui::PixelOrder::kBgra);
  if (!dib.ok()) return std::nullopt;
  return std::move(dib).value();
}

std::vector<ClipboardBlock> image_clipboard_blocks(const std::filesystem::path& path, std::string file_bytes,
                                                   const std::vector<ui::ImageFrame>* frames) {
  std::vector<ClipboardBlock> blocks;
  const bool gif = is_gif(path);
  // The bytes are copied here because a GIF needs them again for its second name, where they can
  // be moved.
  blocks.push_back({gif ? core::ClipboardFormat{0, "GIF"} : core::kPngFormat, file_bytes});
  if (gif) blocks.push_back({{0, "image/gif"}, std::move(file_bytes)});
  blocks.push_back({{core::kCfHdrop, {}}, drop_files(path)});
  if (frames && !frames->empty()) {
    if (auto dib = dibv5_of_frame(frames->front())) blocks.push_back({core::kDibV5Format, std::move(*dib)});
  }
  blocks.push_back({{0, kExcludeFromHistory}, std::string(1, '\0')});
  return blocks;
}

void insert_text(const Service& service, std::optional<std::string> text, bool synchronous) {
  // Holds its own reference, so the document can be used once the borrow of the state has ended.
  ComRef<DocumentContext> document;
  {
    auto fields = service.write();
    if (core::Session* session = engine_session(*service.module, *fields)) session->composer().reset();
    fields->panel = PanelContent{};
    document = fields->document;
  }
  // The outcome of the request is dropped, and the candidate window is hidden with or without a
  // document.
  if (document) {
    (void)request_edit_session(*service.module, service.state, *document,
                               UpdateAction{"", std::move(text), std::nullopt},
                               synchronous ? kEditSyncReadWrite : kEditReadWrite);
  }
  service.popups().hide_candidates();
}

void paste_image(const Service& service, const core::ExtrasItem& item, bool synchronous) {
  // Comes before every early return, so a pick that pastes nothing still ends the composition and
  // closes the panel.
  insert_text(service, std::nullopt, synchronous);
  std::string file;
  if (item.kind == core::ExtrasKind::Sticker) {
    file = candidate::sticker_file(item.text);
  } else if (item.kind == core::ExtrasKind::Gif) {
    file = candidate::gif_file(item.text);
  } else {
    return;
  }
  const std::optional<std::filesystem::path>& install = service.module->install_dir();
  if (!install) return;
  const std::filesystem::path path = ui::art_path(*install, file);
  auto bytes = core::read_file_bytes(path);
  if (!bytes.ok()) return;
  auto frames = ui::decode_image_bytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), {});
  // Decoding has to be done by now, since this call moves the file's bytes away.
  const std::vector<ClipboardBlock> blocks =
      image_clipboard_blocks(path, std::move(bytes).value(), frames.ok() ? &*frames : nullptr);

  Platform& platform = service.platform();
  // Opened only after the file was read, so a missing file leaves the clipboard's old content
  // alone.
  if (!platform.clipboard || !platform.clipboard->open()) return;
  core::Clipboard& clipboard = *platform.clipboard;
  // A block the clipboard refuses is left out; the others still paste.
  (void)clipboard.empty();
  for (const ClipboardBlock& block : blocks) (void)clipboard.place(block.format, block.bytes);
  clipboard.close();
  // Control goes down before V and up after it, so both V events arrive with Control held.
  const std::array<KeyInput, 4> keys = {KeyInput{vk::kControl, 0}, KeyInput{'V', 0}, KeyInput{'V', kKeyEventKeyUp},
                                        KeyInput{vk::kControl, kKeyEventKeyUp}};
  (void)platform.input->send(keys);
}

}  // namespace kiv::tsf
