/*
 * Lays text out with DirectWrite and returns each layout together with its measures. layout() gets
 * the font's text format from format(), which makes it at first use and keeps it as long as the
 * engine lives, then builds a new layout on it. A failure is null from format() and an empty
 * optional from layout().
 */
#include "ui/src/win32/dwrite_text_engine.h"

#include "core/src/base/win32/wide.h"

namespace kiv::ui {

using Microsoft::WRL::ComPtr;

std::unique_ptr<DWriteTextEngine> DWriteTextEngine::create() {
  ComPtr<IDWriteFactory> factory;
  if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(factory.GetAddressOf())))) {
    return nullptr;
  }
  return std::unique_ptr<DWriteTextEngine>(new DWriteTextEngine(std::move(factory)));
}

// The pointer is borrowed: the entry in formats_ holds the reference. Sizes are compared exactly,
// so 10.5 and 10.6 are two entries, and a failed creation is not remembered but tried again.
IDWriteTextFormat* DWriteTextEngine::format(const Font& font) {
  for (const Format& f : formats_) {
    if (f.weight == font.weight && f.size == font.size && f.family == font.family) {
      return f.format.Get();
    }
  }
  const std::wstring family = core::wide(font.family);
  ComPtr<IDWriteTextFormat> created;
  if (FAILED(factory_->CreateTextFormat(family.c_str(), nullptr,
                                        DWRITE_FONT_WEIGHT(font.weight), DWRITE_FONT_STYLE_NORMAL,
                                        DWRITE_FONT_STRETCH_NORMAL, font.size, L"bn-BD",
                                        created.GetAddressOf()))) {
    return nullptr;
  }
  created->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  formats_.push_back({std::string(font.family), font.weight, font.size, created});
  return created.Get();
}

std::optional<LaidOutText> DWriteTextEngine::layout(std::string_view text, const Font& font) {
  IDWriteTextFormat* fmt = format(font);
  if (!fmt) return std::nullopt;
  const std::wstring units = core::wide(text);
  ComPtr<IDWriteTextLayout> layout;
  // With wrapping off, the 4096 width does not break long lines.
  if (FAILED(factory_->CreateTextLayout(units.c_str(),
                                        UINT32(units.size()), fmt, 4096, 4096,
                                        layout.GetAddressOf()))) {
    return std::nullopt;
  }
  DWRITE_TEXT_METRICS metrics;
  if (FAILED(layout->GetMetrics(&metrics))) return std::nullopt;
  DWRITE_LINE_METRICS line = {};
  UINT32 lines = 0;
  // Its result is not checked, because a text of several lines makes the call report too small a
  // buffer.
  layout->GetLineMetrics(&line, 1, &lines);  // the first line, also when there are more
  return LaidOutText{std::make_shared<DWriteTextLayout>(layout),
                     metrics.widthIncludingTrailingWhitespace, metrics.height, line.baseline};
}

}  // namespace kiv::ui
