// The Windows image decoder: the Windows Imaging Component reads PNG and GIF
// from memory, converts to premultiplied BGRA and scales with its Fant
// (area-averaging) scaler. The calling thread has COM initialised.
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <iterator>

#include "ui/src/image.h"

namespace kiv::ui {

using Microsoft::WRL::ComPtr;

namespace {

constexpr std::uint8_t kGifTrailer = 0x3B;
// A PNG's last chunk: no data, the type "IEND" and its CRC.
constexpr std::uint8_t kPngEnd[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

bool ends_whole(std::span<const std::uint8_t> bytes, const GUID& container) {
  if (IsEqualGUID(container, GUID_ContainerFormatGif)) return bytes.back() == kGifTrailer;
  if (IsEqualGUID(container, GUID_ContainerFormatPng)) {
    return bytes.size() >= sizeof kPngEnd &&
           std::equal(std::begin(kPngEnd), std::end(kPngEnd), bytes.end() - sizeof kPngEnd);
  }
  return true;
}

}  // namespace

core::Result<std::vector<ImageFrame>> decode_image_bytes(std::span<const std::uint8_t> bytes,
                                                         const DecodeOptions& options) {
  const core::Error failed = core::Error::invalid("the image cannot be decoded");
  if (bytes.empty()) return failed;
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.GetAddressOf())))) {
    return failed;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateStream(stream.GetAddressOf())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.GetAddressOf()))) {
    return failed;
  }
  // The decoders give the pictures of a file cut off after them (a GIF
  // without its trailer, a PNG without its end chunk) as if it were whole;
  // such a file is damaged.
  GUID container{};
  if (FAILED(decoder->GetContainerFormat(&container)) || !ends_whole(bytes, container)) return failed;
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count))) return failed;
  count = std::min<UINT>(count, kMaxImageFrames);
  const std::uint32_t target_height = options.height ? options.height : 1;
  std::vector<ImageFrame> frames;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(i, frame.GetAddressOf())) ||
        FAILED(factory->CreateFormatConverter(converter.GetAddressOf())) ||
        FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0) {
      return failed;
    }
    if (options.scale) {
      w = scaled_width(w, h, options.height);
      h = target_height;
    }
    if (w > kMaxImageSide || h > kMaxImageSide || std::uint64_t(w) * h > kMaxImagePixels) return failed;
    ComPtr<IWICBitmapScaler> scaler;
    ImageFrame out{w, h, std::vector<std::uint8_t>(size_t(w) * h * 4, 0)};
    if (FAILED(factory->CreateBitmapScaler(scaler.GetAddressOf())) ||
        FAILED(scaler->Initialize(converter.Get(), w, h, WICBitmapInterpolationModeFant)) ||
        FAILED(scaler->CopyPixels(nullptr, w * 4, UINT(out.pixels.size()), out.pixels.data()))) {
      return failed;
    }
    frames.push_back(std::move(out));
  }
  if (frames.empty()) return failed;
  return frames;
}

}  // namespace kiv::ui
