/*
 * Turns pixels into PNG bytes in memory, and image frames into PNG files. write_png() calls
 * png_bytes(), which divides the alpha out of the colours and passes them to wic_png(); there the
 * encoder fills a memory stream that is copied into the returned string. An error at one step is
 * returned by the next, so write_png() touches the file only once the bytes are complete.
 */
#include "ui/src/win32/wic_png.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "core/src/base/file_io.h"
#include "ui/src/image.h"

namespace kiv::ui {

namespace {

using Microsoft::WRL::ComPtr;

class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // S_FALSE, for a thread already initialised, is a success too and needs its own
    // CoUninitialize. A thread in another kind of apartment gives a failure, which must not be
    // balanced.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace

core::Result<std::string> wic_png(std::span<const std::uint8_t> pixels, std::uint64_t width,
                                  std::uint64_t height, ChannelOrder order) {
  const core::Error failed = core::Error::invalid("the picture could not be encoded as PNG");
  constexpr std::uint64_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  // The sides are bounded first so that their product fits in 64 bits. The pixel limit then keeps
  // the byte count within a UINT: 32768 x 32768 is one pixel over it and is refused.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      width * height > std::numeric_limits<UINT>::max() / 4) {
    return failed;
  }
  const auto w = static_cast<UINT>(width);
  const auto h = static_cast<UINT>(height);
  // Declared before the COM pointers so that it is destroyed after them; they must be released
  // before COM is closed.
  ComScope com;
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.GetAddressOf()))) ||
      FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.GetAddressOf())) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.GetAddressOf())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.GetAddressOf(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(w, h))) {
    return failed;
  }
  // The encoder answers with the nearest format it writes: the other
  // channel order gets its channels swapped, anything else is refused.
  WICPixelFormatGUID format = order == ChannelOrder::kRgba ? GUID_WICPixelFormat32bppRGBA
                                                            : GUID_WICPixelFormat32bppBGRA;
  if (FAILED(frame->SetPixelFormat(&format))) return failed;
  const bool rgba = IsEqualGUID(format, GUID_WICPixelFormat32bppRGBA);
  if (!rgba && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) return failed;
  std::vector<BYTE> bytes(pixels.begin(), pixels.end());
  if (rgba != (order == ChannelOrder::kRgba)) {
    // Swaps the first and third byte of each pixel: 1, 2, 3, 4 becomes 3, 2, 1, 4.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 2]);
  }
  // The frame has to be committed before the encoder, and the stream holds the whole PNG only
  // after both.
  if (FAILED(frame->WritePixels(h, w * 4, static_cast<UINT>(bytes.size()), bytes.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return failed;
  }
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.Get(), &memory))) return failed;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return failed;
  const void* locked = GlobalLock(memory);
  if (locked == nullptr) return failed;
  // The length comes from the stream, since the global block may be larger than what was written.
  std::string out(static_cast<const char*>(locked), static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return out;
}

core::Result<std::string> png_bytes(const ImageFrame& frame) {
  if (frame.width == 0 || frame.height == 0) return core::Error::invalid("an empty frame has no picture");
  // Straight colours again: c x 255 / a, rounded.
  std::vector<std::uint8_t> straight = frame.pixels;
  for (size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      // With alpha 128, a stored 64 gives (16320 + 64) / 128 = 128. A colour above its alpha is
      // capped at 255, and alpha 0 gives black without dividing.
      straight[i + c] = a == 0 ? 0 : std::uint8_t(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
    }
  }
  return wic_png(straight, frame.width, frame.height, ChannelOrder::kBgra);
}

core::Status write_png(const std::filesystem::path& path, const ImageFrame& frame) {
  auto bytes = png_bytes(frame);
  if (!bytes) return bytes.error();
  return core::replace_file(path, *bytes);
}

}  // namespace kiv::ui
