// The fax decoder's speed and memory: the whole sample chart (1120 lines, ten
// minutes at 120 lines a minute) encoded at 11025 Hz and decoded on one core,
// clean and in noise; and the decoder's peak memory for a short and a long
// reception, signal made and decoded as it goes, so that only the decoder
// and the encoder's picture are held.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "fax/decoder.h"
#include "fax/encoder.h"
#include "fax/fax_signal.h"
#include "tools/chartx/sample_chart.h"

using namespace talvo::fax;
using talvo::bench::PrintFigure;
using talvo::bench::PrintHeading;

namespace {

image::GreyImage SampleChart() {
  chartx::SampleChart chart;
  std::string error;
  if (!chartx::BuildSampleChart(chart, error)) return {};
  const chartx::Bitmap bitmap = chartx::DrawSampleChart(chart, 1600, 1120);
  image::GreyImage p(1600, 1120);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.At(x, y) = bitmap.Black(x, y) ? 0 : 255;
  return p;
}

class Rows : public DecoderListener {
 public:
  bool keep = true;
  image::GreyImage picture;
  int images = 0;
  double ppm = 0;
  void ImageStarted(const ImageInfo& info) override {
    ++images;
    ppm = info.ppm;
    picture = image::GreyImage(info.width, 0);
  }
  void RowDecoded(std::span<const std::uint8_t> row) override {
    if (keep) picture.pixels.insert(picture.pixels.end(), row.begin(), row.end());
    ++picture.height;
  }
  void ImageEnded(ImageEnd) override {}
};

// Pearson correlation with the chart scaled to the line by area.
double Correlation(const image::GreyImage& got, const image::GreyImage& reference) {
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = 0; y < std::min(got.height, reference.height); ++y)
    for (int x = 0; x < got.width; ++x) {
      const double a = got.pixels[std::size_t(y) * std::size_t(got.width) + std::size_t(x)];
      const double b = reference.pixels[std::size_t(y) * std::size_t(got.width) + std::size_t(x)];
      n += 1, sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b;
    }
  const double cov = sab / n - sa / n * sb / n;
  return cov / std::sqrt((saa / n - sa / n * sa / n) * (sbb / n - sb / n * sb / n));
}

// How many pixels rows [from, to) of `got` lie right of the chart sent, to
// a tenth of a pixel: the slant is the difference between top and bottom.
double ColumnShift(const image::GreyImage& got, const image::GreyImage& reference, int from, int to) {
  const int w = got.width;
  auto score = [&](int s) {
    double sum = 0;
    for (int y = from; y < to && y < got.height && y < reference.height; ++y)
      for (int x = std::max(0, s); x < std::min(w, w + s); ++x)
        sum += (255.0 - got.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)]) *
               (255.0 - reference.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x - s)]);
    return sum;
  };
  int best = 0;
  for (int s = -20; s <= 20; ++s)
    if (score(s) > score(best)) best = s;
  const double l = score(best - 1), c = score(best), r = score(best + 1);
  const double curve = l - 2 * c + r;
  return best + (curve < 0 ? 0.5 * (l - r) / curve : 0);
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// In a child of its own, so that each peak starts from nothing.  Both runs
// encode the same 20-minute picture; the short one stops feeding the decoder
// after `minutes`, so that the difference is the decoder's alone.
struct Enough {};
long StreamingPeakKb(const image::GreyImage& chart, double minutes) {
  const int rows = 2400;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    image::GreyImage part(chart.width, 0);
    for (int y = 0; y < rows; ++y) part.AppendRow({chart.Row(y % chart.height), chart.RowSamples()});
    Rows listener;
    listener.keep = false;
    Decoder decoder({}, listener);
    EncoderOptions options;
    options.noise_db = 10;
    const double wanted = (PictureStartSample(options) / options.sample_rate + minutes * 60) * options.sample_rate;
    double fed = 0;
    try {
      Encode(part, options, [&](std::span<const float> block) {
        if (fed >= wanted) throw Enough{};
        decoder.Push(block);
        fed += double(block.size());
      });
    } catch (const Enough&) {
    }
    decoder.Finish();
    const long peak = listener.picture.height >= int(minutes * 120) - 2 ? PeakRssKb() : -1;
    if (write(pipe_fds[1], &peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  close(pipe_fds[1]);
  long peak = -1;
  if (read(pipe_fds[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(pipe_fds[0]);
  waitpid(pid, nullptr, 0);
  return peak;
}

}  // namespace

int main() {
  const image::GreyImage chart = SampleChart();
  if (chart.height == 0) {
    std::fprintf(stderr, "fax-bench: the sample chart could not be drawn\n");
    return 1;
  }
  PrintHeading("fax decoder: the sample chart, 1809 x 1120, 120 lpm, IOC 576, at 11025 Hz");
  struct Case {
    const char* name;
    std::optional<double> noise_db;
    double ppm;
  };
  const Case cases[] = {{"clean", std::nullopt, 0},       {"clean, +200 ppm", std::nullopt, 200},
                        {"clean, -200 ppm", std::nullopt, -200}, {"10 dB SNR in 3 kHz", 10, 0},
                        {"10 dB, +150 ppm", 10, 150},          {"6 dB, +200 ppm", 6, 200},
                        {"6 dB, -200 ppm", 6, -200},           {"3 dB", 3, 0}};
  const image::GreyImage reference = ScaleToLine(chart, 576);
  bool fine = true;
  for (const Case& c : cases) {
    EncoderOptions options;
    options.noise_db = c.noise_db;
    options.ppm = c.ppm;
    const std::vector<float> signal = EncodeToSamples(chart, options);
    Rows rows;
    const auto start = std::chrono::steady_clock::now();
    {
      Decoder decoder({}, rows);
      for (std::size_t at = 0; at < signal.size(); at += 4096)
        decoder.Push(std::span<const float>(signal).subspan(at, std::min<std::size_t>(4096, signal.size() - at)));
      decoder.Finish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audio_seconds = double(signal.size()) / options.sample_rate;
    if (rows.images != 1 || rows.picture.height < chart.height - 1) {
      std::fprintf(stderr, "fax-bench: %s: %d charts, %d rows\n", c.name, rows.images, rows.picture.height);
      fine = false;
      continue;
    }
    std::printf("  %s (%.0f s of audio)\n", c.name, audio_seconds);
    PrintFigure("    decoding time", seconds, "s (goal for ten minutes: <= 3 s)", 2);
    PrintFigure("    speed", audio_seconds / seconds, "x real time (goal >= 200)", 0);
    PrintFigure("    correlation with the chart sent", Correlation(rows.picture, reference), "", 4);
    // Each ppm off is two pixels of slant over the chart's 1120 lines.
    PrintFigure("    clock error found less the one sent", rows.ppm - c.ppm, "ppm", 2);
    const int band = chart.height / 8;
    const double top = ColumnShift(rows.picture, reference, 0, band);
    const double bottom = ColumnShift(rows.picture, reference, chart.height - band, chart.height);
    PrintFigure("    line start, top eighth", top, "px (goal within 2)", 2);
    PrintFigure("    slant, bottom eighth less top", bottom - top, "px (goal within 1)", 2);
  }
  PrintHeading("fax decoder: peak memory, signal made and decoded as it goes, rows not kept");
  const long short_peak = StreamingPeakKb(chart, 1), long_peak = StreamingPeakKb(chart, 19.9);
  if (short_peak < 0 || long_peak < 0) {
    std::fprintf(stderr, "fax-bench: the streaming runs failed\n");
    return 1;
  }
  PrintFigure("  1 minute of picture", double(short_peak) / 1024, "MB", 1);
  PrintFigure("  20 minutes of picture", double(long_peak) / 1024, "MB (both hold the encoder's 20-minute picture)", 1);
  return fine ? 0 : 1;
}
