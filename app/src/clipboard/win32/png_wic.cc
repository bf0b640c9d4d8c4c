// The PNG form on Windows, by the Windows Imaging Component's PNG encoder
// into a stream on global memory. COM is joined for the call when the
// thread has not done so (an apartment of another kind is used as it is).
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>
#include <limits>
#include <vector>

#include "app/src/clipboard/picture.h"

namespace kiv::app {

namespace {

using Microsoft::WRL::ComPtr;

class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

}  // namespace

core::Result<std::string> png_from_rgba(const RgbaImage& image) {
  const core::Error failed = core::Error::invalid("the picture could not be encoded as PNG");
  constexpr uint64_t kMaxSide = std::numeric_limits<int32_t>::max();
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
      image.width * image.height > std::numeric_limits<UINT>::max() / 4) {
    return failed;
  }
  const auto width = static_cast<UINT>(image.width);
  const auto height = static_cast<UINT>(image.height);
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
      FAILED(frame->SetSize(width, height))) {
    return failed;
  }
  // The encoder answers with the nearest format it writes: straight BGRA
  // gets its channels swapped, anything else is refused.
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppRGBA;
  if (FAILED(frame->SetPixelFormat(&format))) return failed;
  std::vector<BYTE> pixels(image.pixels.begin(), image.pixels.end());
  if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  } else if (!IsEqualGUID(format, GUID_WICPixelFormat32bppRGBA)) {
    return failed;
  }
  if (FAILED(frame->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()), pixels.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return failed;
  }
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.Get(), &memory))) return failed;
  STATSTG stat{};
  if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return failed;
  const void* locked = GlobalLock(memory);
  if (locked == nullptr) return failed;
  std::string out(static_cast<const char*>(locked), static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return out;
}

}  // namespace kiv::app
