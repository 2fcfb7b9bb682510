// The fax decoder over the air: the whole sample chart (1120 lines, ten
// minutes at 120 lpm) through the two standard HF fading channels, static
// crashes, a drifting receiver, joined after its phasing, and recorded at a
// WebSDR's 7119 Hz; each decoded on one core with no options, its picture
// correlation against the chart sent and its speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "fax/decoder.h"
#include "fax/encoder.h"
#include "tools/chartx/sample_chart.h"
#include "tests/fax_channel/channel.h"
#include "tests/fax_channel/picture_match.h"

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

// The chart with the most rows, kept whole.
class Charts : public DecoderListener {
 public:
  image::GreyImage best, current;
  int images = 0;
  void ImageStarted(const ImageInfo& info) override {
    ++images;
    current = image::GreyImage(info.width, 0);
  }
  void RowDecoded(std::span<const std::uint8_t> row) override { current.AppendRow(row); }
  // What talvo-fax writes: the chart re-cut at the clock its frame showed.
  void ImageCompleted(const CompletedImage& chart) override { current = chart.picture; }
  void ImageEnded(ImageEnd) override {
    if (current.height > best.height) best = current;
  }
};

struct Case {
  const char* name;
  double rate;
  channel::Channel channel;
  int joined_at_row;  // 0: from the start signal on; else the recording begins inside this row
  double goal = 0.95;  // 0: no goal, a figure that tells the causes apart
};

channel::Channel Over(std::function<void(channel::Channel&)> set) {
  channel::Channel c;
  set(c);
  return c;
}

}  // namespace

int main() {
  const image::GreyImage chart = SampleChart();
  if (chart.height == 0) {
    std::fprintf(stderr, "fax-channel-bench: the sample chart could not be drawn\n");
    return 1;
  }
  const image::GreyImage sent = ScaleToLine(chart, 576);
  const Case cases[] = {
      {"moderate fading (1 ms, 0.5 Hz), 15 dB", 11025, Over([](auto& c) { c.fading = channel::kModerate, c.snr_db = 15; }), 0},
      {"moderate fading with no noise: what the echo alone does", 11025, Over([](auto& c) { c.fading = channel::kModerate; }), 0, 0},
      {"poor fading (2 ms, 1 Hz), 10 dB", 11025, Over([](auto& c) { c.fading = channel::kPoor, c.snr_db = 10; }), 0, 0.90},
      {"static crashes 30 dB over the signal, clipped; 25 dB", 11025,
       Over([](auto& c) { c.crashes = channel::StaticCrashes{}, c.snr_db = 25; }), 0},
      {"drift of 60 Hz over the chart, 25 dB", 11025, Over([](auto& c) { c.drift = channel::Drift{0, 60}, c.snr_db = 25; }), 0},
      {"joined at row 200, after the phasing; 25 dB", 11025, Over([](auto& c) { c.snr_db = 25; }), 200},
      {"7119 Hz, as a WebSDR records; 25 dB", 7119, Over([](auto& c) { c.snr_db = 25; }), 0},
  };
  PrintHeading("fax decoder over the air: the sample chart, 1809 x 1120, 120 lpm, IOC 576, no options, one core");
  for (const Case& c : cases) {
    std::printf("  %s\n", c.name);
    EncoderOptions encode;
    encode.sample_rate = c.rate;
    std::vector<float> signal;
    try {
      signal = EncodeToSamples(chart, encode);
    } catch (const std::exception& e) {
      std::printf("      not measured: the encoder refuses it (%s)\n", e.what());
      continue;
    }
    image::GreyImage expected = sent;
    if (c.joined_at_row > 0) {
      // Joined a third of the way into a row: the first whole row is the next.
      const double line = c.rate * 60 / encode.lpm;
      const auto from = std::ptrdiff_t(PictureStartSample(encode) + (c.joined_at_row + 1 / 3.0) * line);
      signal.erase(signal.begin(), signal.begin() + from);
      expected = image::GreyImage(sent.width, 0);
      for (int y = c.joined_at_row + 1; y < sent.height; ++y) expected.AppendRow({sent.Row(y), sent.RowSamples()});
    }
    const std::vector<float> heard = channel::Transmit(signal, c.rate, c.channel);
    Charts charts;
    double seconds = 0;
    try {
      DecoderOptions options;
      options.sample_rate = c.rate;
      const auto start = std::chrono::steady_clock::now();
      Decoder decoder(options, charts);
      for (std::size_t at = 0; at < heard.size(); at += 4096)
        decoder.Push(std::span<const float>(heard).subspan(at, std::min<std::size_t>(4096, heard.size() - at)));
      decoder.Finish();
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } catch (const std::exception& e) {
      std::printf("      not measured: the decoder refuses it (%s)\n", e.what());
      continue;
    }
    const double audio_seconds = double(heard.size()) / c.rate;
    PrintFigure("    speed", audio_seconds / seconds, "x real time", 0);
    if (charts.best.height == 0) {
      std::printf("      no chart found\n");
      continue;
    }
    const channel::Match match = channel::MatchPicture(channel::RowsOf(charts.best), channel::RowsOf(expected));
    PrintFigure("    charts", charts.images, "", 0);
    char goal[32] = "";
    if (c.goal > 0) std::snprintf(goal, sizeof goal, "(goal >= %.2f)", c.goal);
    PrintFigure("    correlation with the chart sent", match.correlation, goal, 4);
  }
  return 0;
}
