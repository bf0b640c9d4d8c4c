// The Windows text engine: DirectWrite layouts in the locale "bn-BD", no
// wrapping, with the system's "Nirmala UI", "Segoe UI" and "Segoe UI
// Emoji". One engine per thread; the factory is shared.
#pragma once

#include <dwrite.h>
#include <wrl/client.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/src/text_engine.h"

namespace kiv::ui {

class DWriteTextLayout final : public TextLayout {
 public:
  explicit DWriteTextLayout(Microsoft::WRL::ComPtr<IDWriteTextLayout> layout)
      : layout_(std::move(layout)) {}
  IDWriteTextLayout* get() const { return layout_.Get(); }

 private:
  Microsoft::WRL::ComPtr<IDWriteTextLayout> layout_;
};

class DWriteTextEngine final : public TextEngine {
 public:
  // None when DirectWrite is not available.
  static std::unique_ptr<DWriteTextEngine> create();
  std::optional<LaidOutText> layout(std::string_view text, const Font& font) override;

 private:
  explicit DWriteTextEngine(Microsoft::WRL::ComPtr<IDWriteFactory> factory)
      : factory_(std::move(factory)) {}
  IDWriteTextFormat* format(const Font& font);

  struct Format {
    std::string family;
    std::int32_t weight;
    float size;
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
  };
  Microsoft::WRL::ComPtr<IDWriteFactory> factory_;
  std::vector<Format> formats_;
};

}  // namespace kiv::ui
