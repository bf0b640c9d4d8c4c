#include "ui/src/testing/reference_shadow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kiv::ui::testing {

namespace {

// One row's running sum, for the rows that do not make a whole group.
void blur_row(const float* in, float* out, std::int32_t width, std::int32_t radius, float scale) {
  float sum = 0;
  for (std::int32_t i = 0; i < std::min(radius, width); ++i) sum += in[i];
  for (std::int32_t i = 0; i < width; ++i) {
    if (i + radius < width) sum += in[i + radius];
    if (i - radius - 1 >= 0) sum -= in[i - radius - 1];
    out[i] = sum * scale;
  }
}

}  // namespace

// The sums are floats: the values are alpha in 0..1 and a window holds at
// most 2r + 1 of them, so the running sums stay exact to well below a level
// of the alpha byte, and float lanes are twice as many as double ones.
void reference_box_blur(const float* source, float* target, std::int32_t width,
                        std::int32_t height, std::int32_t radius, bool horizontal) {
  const float scale = 1.0f / float(2 * radius + 1);
  if (horizontal) {
    // Eight rows at a time: their running sums are independent chains, and
    // in the middle of a row each step adds one difference.
    constexpr std::int32_t kRows = 8;
    const std::int32_t full = height - height % kRows;
    const std::int32_t no_leave = std::min(width, radius + 1);       // i below it: nothing leaves
    const std::int32_t no_enter = std::max(no_leave, width - radius);  // i from it: nothing enters
    for (std::int32_t y0 = 0; y0 < full; y0 += kRows) {
      const float* in[kRows];
      float* out[kRows];
      float sum[kRows];
      for (std::int32_t l = 0; l < kRows; ++l) {
        in[l] = source + size_t(y0 + l) * width;
        out[l] = target + size_t(y0 + l) * width;
        sum[l] = 0;
        for (std::int32_t i = 0; i < std::min(radius, width); ++i) sum[l] += in[l][i];
      }
      std::int32_t i = 0;
      for (; i < no_leave; ++i) {
        const bool enters = i + radius < width;
        for (std::int32_t l = 0; l < kRows; ++l) {
          if (enters) sum[l] += in[l][i + radius];
          out[l][i] = sum[l] * scale;
        }
      }
      for (; i < no_enter; ++i) {
        for (std::int32_t l = 0; l < kRows; ++l) {
          sum[l] += in[l][i + radius] - in[l][i - radius - 1];
          out[l][i] = sum[l] * scale;
        }
      }
      for (; i < width; ++i) {
        for (std::int32_t l = 0; l < kRows; ++l) {
          sum[l] -= in[l][i - radius - 1];
          out[l][i] = sum[l] * scale;
        }
      }
    }
    for (std::int32_t y = full; y < height; ++y) {
      blur_row(source + size_t(y) * width, target + size_t(y) * width, width, radius, scale);
    }
    return;
  }
  // Down the columns, a whole row at a time, so memory is read in order.
  std::vector<float> sums(size_t(width), 0.0f);
  float* s = sums.data();
  for (std::int32_t y = 0; y < std::min(radius, height); ++y) {
    const float* in = source + size_t(y) * width;
    for (std::int32_t x = 0; x < width; ++x) s[x] += in[x];
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const float* enters = y + radius < height ? source + size_t(y + radius) * width : nullptr;
    const float* leaves = y - radius - 1 >= 0 ? source + size_t(y - radius - 1) * width : nullptr;
    float* out = target + size_t(y) * width;
    if (enters && leaves) {
      for (std::int32_t x = 0; x < width; ++x) {
        s[x] += enters[x] - leaves[x];
        out[x] = s[x] * scale;
      }
      continue;
    }
    if (enters) {
      for (std::int32_t x = 0; x < width; ++x) s[x] += enters[x];
    }
    if (leaves) {
      for (std::int32_t x = 0; x < width; ++x) s[x] -= leaves[x];
    }
    for (std::int32_t x = 0; x < width; ++x) out[x] = s[x] * scale;
  }
}

void reference_drop_shadow(const PixelView& px, std::int32_t radius, std::int32_t offset,
                           float opacity) {
  if (px.empty() || !(opacity > 0)) return;
  const size_t count = size_t(px.width) * px.height;
  std::vector<float> a(count), b(count);
  for (size_t i = 0; i < count; ++i) a[i] = px.data[4 * i + 3] / 255.0f;
  const std::vector<float> own = a;
  radius = std::max(radius, 1);
  for (int pass = 0; pass < 3; ++pass) {
    reference_box_blur(a.data(), b.data(), px.width, px.height, radius, true);
    reference_box_blur(b.data(), a.data(), px.width, px.height, radius, false);
  }
  for (std::int32_t y = std::max(offset, 0); y < px.height; ++y) {
    for (std::int32_t x = 0; x < px.width; ++x) {
      const float alpha = own[size_t(y) * px.width + x];
      const float s = std::max(a[size_t(y - offset) * px.width + x] * opacity, 0.0f);
      const float v = std::min((s * (1 - alpha) + alpha) * 255.0f + 0.5f, 255.0f);
      px.row(y)[4 * x + 3] = std::uint8_t(std::int32_t(v));
    }
  }
}

ShadowDifference shadow_difference(const std::vector<std::uint8_t>& content,
                                   const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b) {
  ShadowDifference d;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const int delta = std::abs(int(a[i]) - int(b[i]));
    if (delta == 0) continue;
    d.largest = std::max(d.largest, delta);
    if (i % 4 != 3 || i >= content.size() || content[i] == 255) d.only_shadow_alpha = false;
  }
  if (a.size() != b.size()) d.only_shadow_alpha = false;
  return d;
}

}  // namespace kiv::ui::testing
