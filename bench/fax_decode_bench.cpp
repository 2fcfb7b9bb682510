// The fax decoder's speed and memory: the whole sample chart (1120 lines, ten
// minutes at 120 lines a minute) encoded at 11025 Hz and decoded on one core,
// clean and in noise; the speed at every rate a recording comes at; and the
// peak memory of talvo-fax as a user runs it: at rest, and decoding the
// ten-minute chart alone and followed by twenty minutes of noise, so that a
// growth with the recording would show.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "fax/audio_file.h"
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

// The peak memory of talvo-fax run with `args` as a user runs it, from the
// kernel's count for the child (its whole resident set at its largest).
// The count starts from the pages the child had before it ran the program,
// a copy of this process's: so this is called while this process is small.
long PeakKb(const std::string& talvo_fax, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(talvo_fax.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execv(talvo_fax.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// This process's own resident pages a child starts with: the floor under
// every figure PeakKb gives.
long AnonymousKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
  return -1;
}

// The chart at 11025 Hz in 10 dB of noise, then `after_minutes` of the noise
// alone, as a WAV file.
bool WriteRecording(const image::GreyImage& chart, double after_minutes, const std::string& path) {
  EncoderOptions options;
  options.noise_db = 10;
  const Opened<WavWriter> wav = WavWriter::Create(path, options.sample_rate);
  if (!wav) {
    std::fprintf(stderr, "fax-bench: %s\n", wav.error.c_str());
    return false;
  }
  if (const std::string error = Encode(chart, options, [&](std::span<const float> block) { wav->Write(block); });
      !error.empty()) {
    std::fprintf(stderr, "fax-bench: %s\n", error.c_str());
    return false;
  }
  std::mt19937 random(9);
  std::normal_distribution<float> gauss(0, 0.1f);
  std::vector<float> block(11025);
  for (int second = 0; second < after_minutes * 60; ++second) {
    for (float& v : block) v = gauss(random);
    wav->Write(block);
  }
  if (const std::string failed = wav->Close(); !failed.empty()) {
    std::fprintf(stderr, "fax-bench: %s\n", failed.c_str());
    return false;
  }
  return true;
}

struct MemoryFigures {
  long version_kb = -1, chart_kb = -1, long_kb = -1, floor_kb = -1;
};

// The recordings are made by a child of their own, so that this process
// stays as small as it started while it runs talvo-fax.
std::optional<MemoryFigures> MeasureMemory(const std::string& build) {
  const std::string talvo_fax = build + "/talvo-fax";
  const std::string chart_wav = build + "/bench/fax-memory-10.wav", long_wav = build + "/bench/fax-memory-30.wav";
  const std::string png = build + "/bench/fax-memory.png";
  const pid_t writer = fork();
  if (writer == 0) {
    const image::GreyImage chart = SampleChart();
    _exit(chart.height > 0 && WriteRecording(chart, 0, chart_wav) && WriteRecording(chart, 20, long_wav) ? 0 : 1);
  }
  int status = 0;
  MemoryFigures m;
  if (waitpid(writer, &status, 0) == writer && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    m.floor_kb = AnonymousKb();
    m.version_kb = PeakKb(talvo_fax, {"--version"});
    m.chart_kb = PeakKb(talvo_fax, {"decode", chart_wav, "-o", png, "--force"});
    m.long_kb = PeakKb(talvo_fax, {"decode", long_wav, "-o", png, "--force"});
  }
  for (const std::string& file : {chart_wav, long_wav, png}) std::remove(file.c_str());
  if (m.version_kb < 0 || m.chart_kb < 0 || m.long_kb < 0) {
    std::fprintf(stderr, "fax-bench: %s could not be measured\n", talvo_fax.c_str());
    return std::nullopt;
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory first, while this process holds nothing a child would start with.
  const std::optional<MemoryFigures> measured = MeasureMemory(argc > 1 ? argv[1] : ".");
  if (!measured) return 1;
  const MemoryFigures memory = *measured;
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
    PrintFigure("    decoding time", seconds, "s (goal for ten minutes: <= 0.6 s)", 2);
    PrintFigure("    speed", audio_seconds / seconds, "x real time (goal >= 1000)", 0);
    PrintFigure("    correlation with the chart sent", Correlation(rows.picture, reference), "", 4);
    // Each ppm off is two pixels of slant over the chart's 1120 lines.
    PrintFigure("    clock error found less the one sent", rows.ppm - c.ppm, "ppm", 2);
    const int band = chart.height / 8;
    const double top = ColumnShift(rows.picture, reference, 0, band);
    const double bottom = ColumnShift(rows.picture, reference, chart.height - band, chart.height);
    PrintFigure("    line start, top eighth", top, "px (goal within 2)", 2);
    PrintFigure("    slant, bottom eighth less top", bottom - top, "px (goal within 1)", 2);
  }
  PrintHeading("fax decoder: speed at every rate, the first 240 lines of the chart, clean");
  image::GreyImage band(reference.width, 0);
  for (int y = 0; y < 240; ++y) band.AppendRow({reference.Row(y), reference.RowSamples()});
  for (double rate : {5000.0, 7119.0, 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0}) {
    EncoderOptions options;
    options.sample_rate = rate;
    const std::vector<float> signal = EncodeToSamples(band, options);
    Rows rows;
    const auto start = std::chrono::steady_clock::now();
    {
      DecoderOptions decode;
      decode.sample_rate = rate;
      Decoder decoder(decode, rows);
      for (std::size_t at = 0; at < signal.size(); at += 4096)
        decoder.Push(std::span<const float>(signal).subspan(at, std::min<std::size_t>(4096, signal.size() - at)));
      decoder.Finish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double goal = rate > 48000 ? 200 : rate == 11025 ? 1000 : 500;
    char label[64], unit[64];
    std::snprintf(label, sizeof label, "  %.0f Hz: speed", rate);
    std::snprintf(unit, sizeof unit, "x real time (goal >= %.0f), correlation %.4f", goal,
                  rows.images == 1 ? Correlation(rows.picture, band) : -1.0);
    PrintFigure(label, double(signal.size()) / rate / seconds, unit, 0);
    if (rows.images != 1) fine = false;
  }

  PrintHeading("fax decoder: peak memory of talvo-fax, the 10-minute chart at 10 dB, 11025 Hz");
  PrintFigure("  at rest: talvo-fax --version", double(memory.version_kb) / 1024, "MB", 1);
  PrintFigure("  decode, a 10-minute recording", double(memory.chart_kb) / 1024, "MB (goal <= 8)", 1);
  PrintFigure("  decode, 30 minutes: the chart, then 20 of noise", double(memory.long_kb) / 1024,
              "MB (goal <= 8, as for 10)", 1);
  PrintFigure("  (of each, this bench's own pages the child starts with)", double(memory.floor_kb) / 1024, "MB", 1);
  return fine ? 0 : 1;
}
