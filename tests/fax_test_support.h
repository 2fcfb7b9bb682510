// What the decoder's tests share: the sample chart as a transmitted picture,
// a decoder run that keeps every chart it gives, and measures of how close a
// received chart is to what was sent.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fax/decoder.h"
#include "fax/encoder.h"
#include "tools/chartx/sample_chart.h"

namespace talvo::fax::testing {

// Rows [first, first + count) of the sample chart as chartx draws it.
inline image::GreyImage SampleChartRows(int first, int count, int width = 1600, int height = 1120) {
  chartx::SampleChart chart;
  std::string error;
  if (!chartx::BuildSampleChart(chart, error)) return {};
  const chartx::Bitmap bitmap = chartx::DrawSampleChart(chart, width, height);
  image::GreyImage picture(width, count);
  for (int y = 0; y < count; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = bitmap.Black(x, first + y) ? 0 : 255;
  return picture;
}

// The reference the tests compare with: each row scaled by area to `width`.
inline image::GreyImage ScaledReference(const image::GreyImage& p, int width) {
  image::GreyImage out(width, p.height, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < width; ++x) {
      const double a = double(x) * p.width / width, b = double(x + 1) * p.width / width;
      double sum = 0;
      for (int i = int(a); i < p.width && i < b; ++i)
        sum += (std::min(b, i + 1.0) - std::max(a, double(i))) * p.pixels[std::size_t(y) * std::size_t(p.width) + std::size_t(i)];
      out.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint8_t(std::lround(sum / (b - a)));
    }
  return out;
}

inline DecoderOptions AtRate(double rate) {
  DecoderOptions o;
  o.sample_rate = rate;
  return o;
}

struct Received {
  ImageInfo info;
  image::GreyImage picture;  // the rows as they came (the live view)
  image::GreyImage kept;     // the chart as written at its end (re-cut at the frame's clock)
  ImageEnd end = ImageEnd::EndOfInput;
  bool ended = false;
};

class Collector : public DecoderListener {
 public:
  std::vector<Received> images;
  void ImageStarted(const ImageInfo& info) override {
    images.push_back({info, image::GreyImage(info.width, 0), image::GreyImage(info.width, 0), ImageEnd::EndOfInput, false});
  }
  void RowDecoded(std::span<const std::uint8_t> row) override { images.back().picture.AppendRow(row); }
  void ImageCompleted(const CompletedImage& chart) override { images.back().kept = chart.picture; }
  void ImageEnded(ImageEnd why) override {
    images.back().end = why;
    images.back().ended = true;
  }
};

// What the decoder hands on at each chart's end: the chart as talvo-fax writes it.
class CompletedCharts : public DecoderListener {
 public:
  std::vector<CompletedImage> charts;
  void ImageStarted(const ImageInfo&) override {}
  void RowDecoded(std::span<const std::uint8_t>) override {}
  void ImageCompleted(const CompletedImage& chart) override { charts.push_back(chart); }
  void ImageEnded(ImageEnd) override {}
};

inline std::vector<Received> DecodeSamples(std::span<const float> samples, const DecoderOptions& options) {
  Collector collector;
  Decoder decoder(options, collector);
  // In blocks of an odd size, as a sound card would hand them over.
  for (std::size_t at = 0; at < samples.size(); at += 3001) decoder.Push(samples.subspan(at, std::min<std::size_t>(3001, samples.size() - at)));
  decoder.Finish();
  // Charts without a row are no charts.
  std::erase_if(collector.images, [](const Received& r) { return r.picture.height == 0; });
  return collector.images;
}

// Normalised (Pearson) correlation of rows a[y] and b[y + shift] where both exist.
inline double Correlation(const image::GreyImage& a, const image::GreyImage& b, int shift = 0) {
  if (a.width != b.width) return -1;
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = std::max(0, -shift); y < a.height && y + shift < b.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const double u = a.pixels[std::size_t(y) * std::size_t(a.width) + std::size_t(x)];
      const double v = b.pixels[std::size_t(y + shift) * std::size_t(b.width) + std::size_t(x)];
      n += 1, sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
  if (n == 0) return -1;
  const double cov = sab / n - sa / n * sb / n;
  const double va = saa / n - sa / n * sa / n, vb = sbb / n - sb / n * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

// The row shift (received row y against sent row y + shift) that fits best.
inline int BestRowShift(const image::GreyImage& received, const image::GreyImage& sent, int range = 3) {
  int best = 0;
  for (int s = -range; s <= range; ++s)
    if (Correlation(received, sent, s) > Correlation(received, sent, best)) best = s;
  return best;
}

// How many pixels rows [from, to) of `received` lie to the right of the same
// rows of `sent` (shifted by row_shift), to a tenth of a pixel.
inline double ColumnShift(const image::GreyImage& received, const image::GreyImage& sent, int from, int to, int row_shift = 0) {
  const int w = received.width;
  auto score = [&](int s) {
    double sum = 0;
    for (int y = from; y < to; ++y) {
      if (y + row_shift < 0 || y + row_shift >= sent.height || y >= received.height) continue;
      for (int x = 0; x < w; ++x) {
        const int xs = x - s;
        if (xs < 0 || xs >= w) continue;
        const double u = 255.0 - received.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
        const double v = 255.0 - sent.pixels[std::size_t(y + row_shift) * std::size_t(w) + std::size_t(xs)];
        sum += u * v;
      }
    }
    return sum;
  };
  int best = 0;
  double best_score = score(0);
  for (int s = -30; s <= 30; ++s)
    if (const double v = score(s); v > best_score) best = s, best_score = v;
  const double l = score(best - 1), r = score(best + 1);
  const double curve = l - 2 * best_score + r;
  return best + (curve < 0 ? 0.5 * (l - r) / curve : 0);
}

}  // namespace talvo::fax::testing
