// The PNG that the Windows Imaging Component writes, read back by its own
// decoder: the same size and the same straight RGBA pixels.
#include <gtest/gtest.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>

#include "app/src/clipboard/picture.h"

namespace kiv::app {
namespace {

using Microsoft::WRL::ComPtr;

TEST(PngWic, ThePngDecodesToTheSamePixels) {
  // Pixel i of the 2x3 picture is (10i+1, 10i+2, 10i+3, 255-40i): no two
  // channels alike, alpha neither 0 nor 255 but at the first.
  std::string pixels;
  for (int i = 0; i < 6; ++i) {
    for (int c = 1; c <= 3; ++c) pixels.push_back(static_cast<char>(i * 10 + c));
    pixels.push_back(static_cast<char>(255 - i * 40));
  }
  const core::Result<std::string> png = png_from_rgba({2, 3, pixels});
  ASSERT_TRUE(png.ok()) << png.error().detail;
  ASSERT_GT(png->size(), 8u);
  EXPECT_EQ(png->substr(1, 3), "PNG");

  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(factory.GetAddressOf()))));
    ASSERT_TRUE(SUCCEEDED(factory->CreateStream(stream.GetAddressOf())));
    ASSERT_TRUE(SUCCEEDED(stream->InitializeFromMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(png->data())), static_cast<DWORD>(png->size()))));
    ASSERT_TRUE(SUCCEEDED(factory->CreateDecoderFromStream(
        stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.GetAddressOf())));
    ASSERT_TRUE(SUCCEEDED(decoder->GetFrame(0, frame.GetAddressOf())));
    UINT width = 0;
    UINT height = 0;
    ASSERT_TRUE(SUCCEEDED(frame->GetSize(&width, &height)));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 3u);
    ASSERT_TRUE(SUCCEEDED(factory->CreateFormatConverter(converter.GetAddressOf())));
    ASSERT_TRUE(SUCCEEDED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppRGBA,
                                                WICBitmapDitherTypeNone, nullptr, 0.0,
                                                WICBitmapPaletteTypeCustom)));
    std::string decoded(pixels.size(), '\0');
    ASSERT_TRUE(SUCCEEDED(converter->CopyPixels(nullptr, 2 * 4, static_cast<UINT>(decoded.size()),
                                                reinterpret_cast<BYTE*>(decoded.data()))));
    EXPECT_EQ(decoded, pixels);
  }
  CoUninitialize();
}

}  // namespace
}  // namespace kiv::app
