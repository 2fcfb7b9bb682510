#include "fax/decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "fax/denoise.h"
#include "fax/demodulator.h"
#include "fax/fax_signal.h"
#include "fax/tone_detector.h"

namespace talvo::fax {

namespace {

constexpr double kStartConfirmSeconds = 1.5;
// Inside a picture a start signal must last longer before it ends the chart:
// picture detail can ring at 300 Hz for a moment, never for seconds.
constexpr double kRestartConfirmSeconds = 3.0;
constexpr double kStopConfirmSeconds = 1.0;
// The line rate is read from this much of the phasing signal: eight lines
// even at 60 lpm.
constexpr double kLineRateSeconds = 8.0;
constexpr int kProfileBins = 200;  // the phasing pulse covers ten of them
// A fold or line counts as phasing when its pulse stands out by this much
// (Hz, of the 800 Hz between black and white)...
constexpr double kMinPulseContrastHz = 400;
// ...and the rest of the line stays this close to one level.
constexpr double kMaxRestSpreadHz = 250;
constexpr int kRestSegments = 16;
// The level before and after a phasing pulse, measured from the phase, agree
// to a fraction of a hertz on a phasing line; more than this is none.
constexpr double kMaxLevelMismatchHz = 20;
constexpr int kMinPhasingLines = 5;
// A phasing edge this far (samples) off the line through the rest is a miss
// whatever the others' spread: at the left end of the fit a sample off is
// a third of a ppm.
constexpr double kMinOutlierSamples = 0.5;
constexpr std::size_t kMaxPhasingLines = 1000;
constexpr double kMaxPpm = 1500;
constexpr double kMaxTuningOffsetHz = 200;
constexpr int kMaxPictureMinutes = 40;
constexpr double kRingSeconds = 12.0;
// Two discriminators: a narrow one for the start, stop and phasing signals
// and for pictures in noise (it keeps clear of the threshold where an FM
// discriminator breaks up), a wide one for the full detail of a clean picture.
constexpr double kNarrowCutoffHz = 700;
constexpr double kWideCutoffHz = 1300;
// The wide one's pixel noise (grey levels) above which the narrow one gives
// the better picture: about 9 dB SNR in 3 kHz, where the wide one's clicks
// begin to cost more than its detail gives; the smoothing does the rest.
constexpr double kWideNoiseLimit = 51;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

struct Fold {
  double score = 0;     // pulse contrast in Hz
  double polarity = 1;  // +1 a white pulse on black, -1 a black pulse on white
  double base_hz = 0, pulse_hz = 0;
  double edge = 0;      // pulse's leading edge as a share of the line
};

// Least squares over (line, pulse edge) pairs.
struct LineFit {
  double n = 0, sk = 0, se = 0, skk = 0, ske = 0;
  void Add(double k, double e) {
    n += 1;
    sk += k;
    se += e;
    skk += k * k;
    ske += k * e;
  }
  double Slope() const { return (n * ske - sk * se) / (n * skk - sk * sk); }
  double At(double k, double slope) const { return (se - slope * sk) / n + slope * k; }
};

}  // namespace

struct Decoder::Impl {
  DecoderOptions options;
  DecoderListener& listener;
  Decimator decimator;
  double rate;  // after the decimator
  FmDemodulator demod, wide_demod;
  ToneDetector tones;
  ToneTracker start576, start288, stop;

  // The discriminator's output, indexed by its sample number.
  std::vector<float> ring, wide_ring;
  std::size_t ring_mask;
  const std::vector<float>* picture_ring = &ring;
  std::int64_t head = 0;          // samples of output so far
  std::int64_t tone_covered = 0;  // tone blocks processed up to here
  std::vector<float> finite, decimated, scratch, wide_scratch;

  double mean_square = 0;
  std::int64_t input_samples = 0;

  Stage stage = Stage::WaitingForStart;
  int images = 0;
  ImageInfo info;
  bool ioc_known = false;
  int start_tone_ioc = 576;  // the IOC the start signal's rate gave
  double offset_hz = 0;  // tuning error seen in the start or phasing signal

  // Phasing.
  std::int64_t phasing_from = 0;
  bool rate_known = false;  // the line rate and pulse are settled
  double line = 0;          // samples per line
  Fold fold;
  double first_edge = 0;
  int next_line = 0, liked = 0, failed_in_row = 0;
  LineFit fit;
  // (line, pulse edge) of the phasing lines measured precisely, and of all.
  std::vector<std::pair<double, double>> edges, all_edges;
  std::vector<double> line_noise, wide_noise;    // Hz, of each phasing line's pixels
  std::optional<RowDenoiser> denoiser;

  // Picture.
  double picture_from = 0;
  int rows = 0;
  std::vector<std::uint8_t> row;
  std::vector<double> prefix;
  std::vector<double> levels, phase;  // a phasing line's level, for its median, and its phase

  Impl(const DecoderOptions& o, DecoderListener& l)
      : options(o),
        listener(l),
        decimator(o.sample_rate),
        rate(decimator.OutputRate()),
        demod(rate, kNarrowCutoffHz),
        wide_demod(rate, kWideCutoffHz),
        tones(rate),
        start576(Tone::Start576, kStartConfirmSeconds, tones.BlockLength(), rate),
        start288(Tone::Start288, kStartConfirmSeconds, tones.BlockLength(), rate),
        stop(Tone::Stop, kStopConfirmSeconds, tones.BlockLength(), rate) {
    std::size_t size = 1;
    while (double(size) < rate * kRingSeconds) size *= 2;
    ring.assign(size, 0.0f);
    wide_ring.assign(size, 0.0f);
    ring_mask = size - 1;
    if (!options.wait_for_start) BeginPhasing(0);
  }

  float At(std::int64_t n) const { return ring[std::size_t(n) & ring_mask]; }
  float AtWide(std::int64_t n) const { return wide_ring[std::size_t(n) & ring_mask]; }
  float AtPicture(std::int64_t n) const { return (*picture_ring)[std::size_t(n) & ring_mask]; }
  std::int64_t Oldest() const { return std::max<std::int64_t>(0, head - std::int64_t(ring.size())); }

  double NominalLine(int lpm) const {
    return rate * 60.0 / lpm * (1 + options.ppm.value_or(0) * 1e-6);
  }

  void Push(std::span<const float> in) {
    constexpr std::size_t kChunk = 4096;
    const double level_decay = std::exp(-1.0 / (0.5 * options.sample_rate));
    while (!in.empty()) {
      const std::size_t n = std::min(kChunk, in.size());
      // A sample that is no number would stay in every filter after it: it
      // counts as silence, a click in the picture.
      finite.assign(in.begin(), in.begin() + std::ptrdiff_t(n));
      for (float& v : finite)
        if (!std::isfinite(v)) v = 0;
      for (float v : finite) mean_square = v * v + level_decay * (mean_square - double(v) * v);
      input_samples += std::int64_t(n);
      decimated.clear();
      decimator.Process(finite, decimated);
      in = in.subspan(n);
      const std::size_t m = decimated.size();
      if (m == 0) continue;
      scratch.resize(m);
      wide_scratch.resize(m);
      std::span<float> out(scratch.data(), m);
      demod.Process(decimated, out);
      wide_demod.Process(decimated, std::span<float>(wide_scratch.data(), m));
      const std::int64_t from = head;
      for (std::size_t k = 0; k < m; ++k) {
        ring[std::size_t(from + std::int64_t(k)) & ring_mask] = out[k];
        wide_ring[std::size_t(from + std::int64_t(k)) & ring_mask] = wide_scratch[k];
      }
      head += std::int64_t(m);
      for (const ToneBlock& block : tones.Process(out, from)) {
        tone_covered = block.first_sample + block.length;
        OnToneBlock(block);
      }
      Advance(false);
    }
  }

  void OnToneBlock(const ToneBlock& block) {
    switch (stage) {
      case Stage::WaitingForStart:
        if (start576.Add(block)) EnterStart(576);
        if (stage == Stage::WaitingForStart && start288.Add(block)) EnterStart(288);
        break;
      case Stage::Start: {
        ToneTracker& tracker = start_tone_ioc == 288 ? start288 : start576;
        tracker.Add(block);
        if (tracker.Ended()) {
          const ToneRun& run = tracker.Run();
          offset_hz = std::clamp(run.hz_sum / run.blocks, -kMaxTuningOffsetHz, kMaxTuningOffsetHz);
          BeginPhasing(run.end_sample);
        }
        break;
      }
      case Stage::Phasing:
        break;
      case Stage::Picture:
        stop.Add(block);
        for (ToneTracker* start : {&start576, &start288}) {
          start->Add(block);
          // A short burst of picture detail at the start rate: forget it.
          const ToneRun& run = start->Run();
          if (start->Ended() && double(run.end_sample - run.first_sample) < kRestartConfirmSeconds * rate) start->Reset();
        }
        break;
    }
  }

  void EnterStart(int ioc) {
    stage = Stage::Start;
    start_tone_ioc = ioc;
    info = {};
    info.ioc = options.ioc.value_or(ioc);
    info.ioc_from_signal = !options.ioc;
    ioc_known = true;
    (ioc == 576 ? start288 : start576).Reset();
  }

  void BeginPhasing(std::int64_t from) {
    stage = Stage::Phasing;
    if (!ioc_known) {
      info = {};
      info.ioc = options.ioc.value_or(576);
    }
    phasing_from = from;
    rate_known = false;
    next_line = liked = failed_in_row = 0;
    fit = {};
    edges.clear();
    all_edges.clear();
    line_noise.clear();
    wide_noise.clear();
  }

  void BackToWaiting() {
    stage = Stage::WaitingForStart;
    ioc_known = false;
    offset_hz = 0;
    start576.Reset();
    start288.Reset();
    stop.Reset();
  }

  // Folds the first seconds of phasing at one line rate: a profile of one line
  // where the pulse stands out when the rate is right.
  Fold FoldAt(double period, std::int64_t from, std::int64_t to) const {
    std::array<double, kProfileBins> sum{}, count{};
    for (std::int64_t n = from; n < to; ++n) {
      const double phase = std::fmod(double(n - from), period) / period;
      const int bin = std::min(kProfileBins - 1, int(phase * kProfileBins));
      sum[std::size_t(bin)] += At(n);
      count[std::size_t(bin)] += 1;
    }
    std::vector<double> profile(kProfileBins);
    for (int b = 0; b < kProfileBins; ++b) profile[std::size_t(b)] = count[std::size_t(b)] ? sum[std::size_t(b)] / count[std::size_t(b)] : 0;
    Fold f;
    f.base_hz = Median(profile);
    const int width = int(std::lround(kProfileBins * kPhasingPulseShare));
    double window = 0;
    for (int b = 0; b < width; ++b) window += profile[std::size_t(b)];
    for (int b = 0; b < kProfileBins; ++b) {
      const double mean = window / width;
      if (std::abs(mean - f.base_hz) > f.score) {
        f.score = std::abs(mean - f.base_hz);
        f.polarity = mean > f.base_hz ? 1 : -1;
        f.pulse_hz = mean;
        f.edge = double(b) / kProfileBins;
      }
      window += profile[std::size_t((b + width) % kProfileBins)] - profile[std::size_t(b)];
    }
    return f;
  }

  // Settles the line rate from the folds; false when there is no phasing.
  bool SettleLineRate(std::int64_t to) {
    Fold best;
    int best_lpm = 0;
    for (int lpm : kLineRates) {
      if (options.lpm && lpm != *options.lpm) continue;
      const double period = NominalLine(lpm);
      if (double(to - phasing_from) < 2 * period) continue;
      const std::int64_t end = phasing_from + std::int64_t(std::floor(double(to - phasing_from) / period) * period);
      const Fold f = FoldAt(period, phasing_from, end);
      if (f.score > best.score) {
        best = f;
        best_lpm = lpm;
      }
    }
    if (best_lpm == 0 || best.score < kMinPulseContrastHz) return false;
    fold = best;
    info.lpm = best_lpm;
    info.lpm_from_signal = !options.lpm;
    line = NominalLine(best_lpm);
    first_edge = double(phasing_from) + fold.edge * line;
    // The two levels are black and white, whatever the tuning.
    const double base_offset = fold.base_hz + fold.polarity * kDeviationHz;
    if (std::abs(fold.pulse_hz - fold.base_hz) > 500 && std::abs(base_offset) < kMaxTuningOffsetHz) offset_hz = base_offset;
    rate_known = true;
    return true;
  }

  double PredictedEdge(int k) const {
    if (fit.n >= 4) return fit.At(k, line);
    if (fit.n >= 1) return fit.At(k, NominalLine(info.lpm));
    return first_edge + k * line;
  }

  // Refines a phasing pulse's centre from the phase (the running sum of the
  // discriminator's output) rather than from its edges alone: on the steady
  // level each side the phase is a straight line; across the pulse it leaves
  // that line at the pulse's frequency, so the mean phase inside the pulse,
  // against the line midway between the levels before and after, says where
  // the pulse's centre lies.  Hundreds of samples count instead of a few at
  // each edge, which is what the period fit over the phasing lines needs in
  // noise: a pixel of slant over a whole chart is a twentieth of a sample
  // per line.
  //
  // Near its threshold the discriminator slips by a whole turn now and then
  // (a click), which would move the running sum by a cycle.  So the phase is
  // taken modulo a turn, as the difference from the pulse's expected shape,
  // in short blocks whose mean phasor a click hardly moves, and unwrapped
  // from block to block.
  struct PulseSpans {
    double settle, inner, outer, level;
  };
  // Where the pulse's inside and the levels each side lie, away from the
  // filter's transients (they reach this far from a frequency step); none
  // when the pulse is too short for it.
  std::optional<PulseSpans> SpansFor(double pulse) const {
    const double settle = demod.Delay() + 2;
    PulseSpans s{settle, pulse / 2 - settle, pulse / 2 + settle, 0};
    s.level = std::min(0.35 * line, line - 2 * s.outer - 4 * settle);
    if (s.inner < 4 || s.level < 8 * settle) return std::nullopt;
    return s;
  }

  std::optional<double> PulseCentreFromPhase(double guess, double pulse) {
    const std::optional<PulseSpans> spans = SpansFor(pulse);
    if (!spans) return std::nullopt;
    const double half = pulse / 2, settle = spans->settle, inner = spans->inner, outer = spans->outer;
    const double level_span = spans->level;
    const std::int64_t from = std::int64_t(std::floor(guess - outer - level_span)) - 1;
    const std::int64_t to = std::int64_t(std::ceil(guess + outer + level_span));
    if (from < Oldest() || to >= head) return std::nullopt;

    // The level's frequency, robustly, and the pulse's shape as the fold saw it.
    levels.clear();
    for (std::int64_t n = from; n < std::int64_t(guess - outer); ++n) levels.push_back(At(n));
    for (std::int64_t n = std::int64_t(guess + outer) + 1; n < to; ++n) levels.push_back(At(n));
    const double level_hz = Median(levels);
    const double pulse_hz = level_hz + (fold.pulse_hz - fold.base_hz);
    const double leading = guess - half;
    // Cycles the expected signal turns from `from` to x (Output n is the
    // frequency over [n, n + 1), as the rows take it, so the sum up to n is
    // the phase at n + 1.)
    auto expected = [&](double x) {
      const double in_pulse = std::clamp(x - leading, 0.0, pulse);
      return (level_hz * (x - double(from)) + (pulse_hz - level_hz) * in_pulse) / rate;
    };
    // Each block's mean phasor against the expected shape gives its phase;
    // each sample's phase is its block's, unwrapped, plus its own
    // difference from it within half a turn.
    const int block = std::max(4, int(rate / 700));
    phase.resize(std::size_t(to - from));
    double turned = 0, unwrapped = 0, last = 0;
    for (std::int64_t n = from; n < to; n += block) {
      const std::int64_t end = std::min(to, n + block);
      double re = 0, im = 0;
      for (std::int64_t m = n; m < end; ++m) {
        turned += At(m) / rate;
        const double residual = turned - expected(double(m + 1));
        phase[std::size_t(m - from)] = residual;
        re += std::cos(2 * std::numbers::pi * residual);
        im += std::sin(2 * std::numbers::pi * residual);
      }
      const double here = std::atan2(im, re) / (2 * std::numbers::pi);
      unwrapped = n == from ? here : unwrapped + (here - last) - std::round(here - last);
      last = here;
      for (std::int64_t m = n; m < end; ++m) {
        double& y = phase[std::size_t(m - from)];
        y = expected(double(m + 1)) + unwrapped + (y - here) - std::round(y - here);
      }
    }
    // Each level: its mean phase, where that mean lies, and the sums for a
    // slope common to both.
    struct Span {
      double n = 0, x = 0, y = 0, xx = 0, xy = 0;
    };
    // Sample m's phase is the phase at m + 1.
    auto gather = [&](double a, double b) {
      Span s;
      for (std::int64_t at = std::int64_t(std::ceil(guess + a)); double(at) <= guess + b; ++at) {
        const double x = double(at) - guess, y = phase[std::size_t(at - 1 - from)];
        s.n += 1, s.x += x, s.y += y, s.xx += x * x, s.xy += x * y;
      }
      return s;
    };
    const Span before = gather(-outer - level_span, -outer);
    const Span after = gather(outer, outer + level_span);
    const Span in = gather(-inner, inner);
    if (before.n < 2 || after.n < 2 || in.n < 1) return std::nullopt;
    auto centred_xx = [](const Span& s) { return s.xx - s.x * s.x / s.n; };
    auto centred_xy = [](const Span& s) { return s.xy - s.x * s.y / s.n; };
    // The same level each side, or this is no whole phasing line (the first
    // one, cut by the start signal's end).
    const double slope_before = centred_xy(before) / centred_xx(before), slope_after = centred_xy(after) / centred_xx(after);
    if (!(std::abs(slope_before - slope_after) * rate <= kMaxLevelMismatchHz)) return std::nullopt;
    const double slope = (centred_xy(before) + centred_xy(after)) / (centred_xx(before) + centred_xx(after));
    const double level_before = before.y / before.n - slope * before.x / before.n;  // at the guess
    const double level_after = after.y / after.n - slope * after.x / after.n;
    // The pulse's frequency less the level's, in cycles a sample, from the
    // phase it gains.
    const double step = (level_after - level_before) / pulse;
    if (!(fold.polarity * step * rate >= kMinPulseContrastHz)) return std::nullopt;
    const double midway = (level_before + level_after) / 2;
    const double inside = in.y / in.n - midway - slope * in.x / in.n;
    // Inside the pulse the phase is midway + slope x + step (x - (centre - guess)).
    const double centre = guess + in.x / in.n - inside / step;
    // (Written so that a sample that is not a number fails it too.)
    if (!(std::abs(centre - guess) < settle)) return std::nullopt;
    return centre;
  }

  // Measures phasing line k; false when it does not look like one.  A line
  // whose edge is not `precise` counts as phasing but stays out of the
  // period fit.
  bool MeasureLine(int k, double& edge, bool& precise) {
    precise = false;
    const double predicted = PredictedEdge(k);
    const int width = std::max(2, int(std::lround(line * kPhasingPulseShare)));
    const std::int64_t lo = std::max(Oldest(), std::int64_t(std::floor(predicted - 0.1 * line)));
    const std::int64_t hi = std::int64_t(std::ceil(predicted + 0.1 * line));
    double window = 0;
    for (int i = 0; i < width; ++i) window += At(lo + i);
    double best = -1e300;
    std::int64_t best_at = lo;
    for (std::int64_t n = lo; n <= hi; ++n) {
      if (fold.polarity * window > best) {
        best = fold.polarity * window;
        best_at = n;
      }
      window += At(n + width) - At(n);
    }
    const double pulse = fold.polarity * best / width;
    // The line's rest lies before its pulse, as sent: so the first picture
    // line, with no pulse at its end, is the first that fails, whatever the
    // picture's first row holds.
    const double rest_from = best_at - line + width + 0.02 * line, rest_to = best_at - 0.02 * line;
    std::vector<double> segments;
    for (int s = 0; s < kRestSegments; ++s) {
      const std::int64_t a = std::int64_t(rest_from + (rest_to - rest_from) * s / kRestSegments);
      const std::int64_t b = std::int64_t(rest_from + (rest_to - rest_from) * (s + 1) / kRestSegments);
      double sum = 0;
      for (std::int64_t n = a; n < b; ++n) sum += At(n);
      segments.push_back(b > a ? sum / double(b - a) : 0);
    }
    const double level = Median(segments);
    // The edges to a fraction of a sample: across a step from the line's
    // level to the pulse's, the sum of the normalised samples in a window
    // says where the step lies.  Only the samples near the edges count, so
    // noise on the flat parts does not move them; the period fit over the
    // phasing lines needs that precision (half a ppm is a pixel over a
    // chart of 1100 lines).
    const double exact = line * kPhasingPulseShare;
    double top = 0;
    for (std::int64_t n = best_at + width / 4; n < best_at + 3 * width / 4; ++n) top += At(n);
    top /= std::max(1, 3 * width / 4 - width / 4);
    edge = double(best_at);
    if (std::abs(top - level) > kMinPulseContrastHz / 2) {
      const int reach = std::max(3, int(std::lround(1.5 * rate / kNarrowCutoffHz)));
      double leading = double(best_at), trailing = double(best_at) + exact;
      // A wide window finds each edge; narrower ones centred on it then
      // gather less of the noise around it.
      const int narrow = std::max(3, reach / 3);
      const int reaches[] = {reach, narrow, narrow, narrow, narrow};
      for (int reach_now : reaches) {
        auto step_sum = [&, reach = reach_now](double centre) {
          const std::int64_t from = std::int64_t(std::lround(centre)) - reach;
          double sum = 0;
          for (std::int64_t n = from; n < from + 2 * reach; ++n) sum += std::clamp((At(n) - level) / (top - level), -1.0, 2.0);
          return std::pair(double(from), sum);
        };
        const auto [lf, ls] = step_sum(leading);
        const auto [tf, ts] = step_sum(trailing);
        leading = lf + 2 * reach_now - ls;
        trailing = tf + ts;
      }
      edge = (leading + trailing) / 2 - exact / 2;
      // Twice: the second time the spans lie where the first put the pulse.
      // The pulse's length from the nominal period: an early fit over a few
      // lines can be far off, and this measure feels a wrong length.
      const double pulse = NominalLine(info.lpm) * kPhasingPulseShare;
      std::optional<double> centre = PulseCentreFromPhase(edge + exact / 2, pulse);
      if (centre) centre = PulseCentreFromPhase(*centre, pulse);
      // Half the nominal length, the same for every line: half the fitted one
      // would move the first lines against the rest as the fit settles.
      if (centre) edge = *centre - pulse / 2;
      precise = centre.has_value() || !SpansFor(pulse);
    }

    double spread = 0;
    for (double s : segments) spread = std::max(spread, std::abs(s - level));
    const bool liked = fold.polarity * (pulse - level) > kMinPulseContrastHz && spread < kMaxRestSpreadHz &&
                       std::abs(edge - predicted) < 0.05 * line;
    if (liked) {
      // The noise of pixel-sized means on the steady part, robustly.
      const double pixel = line / PixelsPerLine(info.ioc);
      for (int wide = 0; wide < 2; ++wide) {
        std::vector<double> means;
        for (double x = rest_from; x + pixel < rest_to; x += pixel) {
          double sum = 0;
          int count = 0;
          for (std::int64_t n = std::int64_t(x); n < std::int64_t(x + pixel); ++n, ++count) sum += wide ? AtWide(n) : At(n);
          if (count) means.push_back(sum / count);
        }
        const double middle = Median(means);
        for (double& m : means) m = std::abs(m - middle);
        (wide ? wide_noise : line_noise).push_back(1.4826 * Median(means));
      }
    }
    return liked;
  }

  void AdvancePhasing(bool final) {
    if (!rate_known) {
      const std::int64_t wanted = phasing_from + std::int64_t(kLineRateSeconds * rate);
      if (head < wanted && !final) return;
      if (!SettleLineRate(std::min(head, wanted))) {
        if (options.wait_for_start) {
          BackToWaiting();
        } else {
          info.lpm = options.lpm.value_or(120);
          line = NominalLine(info.lpm);
          BeginPicture(double(phasing_from), false);
        }
        return;
      }
    }
    while (stage == Stage::Phasing) {
      const double predicted = PredictedEdge(next_line);
      if (double(head) < predicted + 1.15 * line + 2) {
        if (final) {
          // Ends in the phasing: the rows so far are all there is.
          if (!options.wait_for_start && liked >= kMinPhasingLines) BeginPicture(PhasedStart(next_line), true);
          return;
        }
        return;
      }
      double edge = 0;
      bool precise = false;
      const bool liked_line = MeasureLine(next_line, edge, precise);
      if (liked_line) {
        auto keep = [&](std::vector<std::pair<double, double>>& list) {
          if (list.size() == kMaxPhasingLines) list.erase(list.begin());
          list.emplace_back(next_line, edge);
        };
        keep(all_edges);
        if (precise) keep(edges);
        Refit();
        ++liked;
        failed_in_row = 0;
      } else if (++failed_in_row == 2) {
        const int first_picture_line = next_line - 1;
        if (liked >= kMinPhasingLines) {
          BeginPicture(PhasedStart(first_picture_line), true);
        } else if (options.wait_for_start) {
          BackToWaiting();
        } else {
          BeginPicture(double(phasing_from), false);
        }
        return;
      }
      ++next_line;
    }
  }

  // The line period and phase from the phasing lines' edges, leaving out the
  // ones far off the line through the rest (the first line, cut by the end of
  // the start signal; a noise burst).
  void Refit() {
    const double nominal = NominalLine(info.lpm);
    const bool fixed = options.ppm.has_value();
    // The rough edges only while there is no precise one.
    const auto& points = edges.empty() ? all_edges : edges;
    auto fit_of = [&](double limit) {
      LineFit f;
      for (const auto& [k, e] : points)
        if (limit < 0 || std::abs(e - fit.At(k, line)) <= limit) f.Add(k, e);
      return f;
    };
    fit = fit_of(-1);
    if (!fixed && fit.n >= 4) line = std::clamp(fit.Slope(), nominal * (1 - kMaxPpm * 1e-6), nominal * (1 + kMaxPpm * 1e-6));
    // Twice: a far-off edge tilts the first fit.  Only gross misses go; a
    // tighter limit would cut the noise's own tails and bias the period.
    for (int round = 0; round < 2 && fit.n >= 4; ++round) {
      std::vector<double> residuals;
      for (const auto& [k, e] : points) residuals.push_back(std::abs(e - fit.At(k, line)));
      const double limit = std::max(kMinOutlierSamples, 5 * Median(residuals));
      const LineFit kept = fit_of(limit);
      if (kept.n < 4) break;
      fit = kept;
      if (!fixed) line = std::clamp(fit.Slope(), nominal * (1 - kMaxPpm * 1e-6), nominal * (1 + kMaxPpm * 1e-6));
    }
  }

  // Where line k begins: where line k - 1's pulse ends, as the stations
  // send it.
  double PhasedStart(int k) const { return fit.At(k, line) - (1 - kPhasingPulseShare) * line; }

  void BeginPicture(double from, bool phased) {
    stage = Stage::Picture;
    stop.Reset();
    start576.Reset();
    start288.Reset();
    info.width = PixelsPerLine(info.ioc);
    info.phased = phased;
    info.ppm = (line / (rate * 60.0 / info.lpm) - 1) * 1e6;
    picture_from = std::max(from, double(Oldest()));
    info.first_sample =
        std::max<std::int64_t>(0, (std::int64_t(std::lround(picture_from)) - demod.Delay()) * decimator.Factor());
    rows = 0;
    row.assign(std::size_t(info.width), 0);
    auto grey_levels = [](const std::vector<double>& hz) { return hz.empty() ? 0 : Median(hz) / (2 * kDeviationHz) * 255; };
    const double wide_grey = grey_levels(wide_noise);
    const bool wide = wide_noise.empty() || wide_grey < kWideNoiseLimit;
    picture_ring = wide ? &wide_ring : &ring;
    denoiser.emplace(info.width, wide ? wide_grey : grey_levels(line_noise));
    ++images;
    listener.ImageStarted(info);
  }

  // The tone that ends the picture at a row starting there, if any.
  bool EndsAt(const ToneTracker& tracker, double row_middle, bool final) const {
    const ToneRun& run = tracker.Run();
    if (run.confirmed || (final && run.active && double(run.end_sample - run.first_sample) > 0.3 * rate))
      return double(run.first_sample) <= row_middle;
    return false;
  }

  void AdvancePicture(bool final) {
    const double lag = (kStopConfirmSeconds + 0.2) * rate + 2.0 * tones.BlockLength();
    const double restart_lag = (kRestartConfirmSeconds + 0.2) * rate + 2.0 * tones.BlockLength();
    while (stage == Stage::Picture) {
      const double from = picture_from + rows * line;
      const double middle = from + line / 2;
      if (double(head) < from + line + 2) break;
      if (!final && double(tone_covered) < middle + lag) break;
      if (EndsAt(stop, middle, final)) {
        EndPicture(ImageEnd::StopSignal);
        break;
      }
      for (ToneTracker* start : {&start576, &start288}) {
        const ToneRun& run = start->Run();
        if (run.confirmed && double(run.end_sample - run.first_sample) >= kRestartConfirmSeconds * rate &&
            double(run.first_sample) <= middle) {
          const int ioc = start == &start576 ? 576 : 288;
          EndPicture(ImageEnd::StartSignal);
          // The start signal is under way: go on from there.
          EnterStart(ioc);
          return;
        }
      }
      // Until the start signal has lasted long enough to end the picture, rows wait.
      if (!final && (start576.Run().active || start288.Run().active) && double(tone_covered) < middle + restart_lag) break;
      EmitRow(from);
      if (rows >= info.lpm * kMaxPictureMinutes) {
        EndPicture(ImageEnd::LengthLimit);
        break;
      }
    }
  }

  void EmitRow(double from) {
    const std::int64_t lo = std::int64_t(std::floor(from));
    const std::int64_t hi = std::int64_t(std::ceil(from + line)) + 1;
    prefix.assign(std::size_t(hi - lo + 1), 0.0);
    for (std::int64_t n = lo; n < hi; ++n) prefix[std::size_t(n - lo + 1)] = prefix[std::size_t(n - lo)] + AtPicture(n);
    // The integral of the piecewise constant output from `lo` to x.
    auto integral = [&](double x) {
      const double local = x - double(lo);
      const std::size_t i = std::size_t(local);
      return prefix[i] + (local - double(i)) * (prefix[i + 1] - prefix[i]);
    };
    const int width = info.width;
    const double step = line / width;
    double left = integral(from);
    for (int i = 0; i < width; ++i) {
      const double right = integral(from + (i + 1) * step);
      const double hz = (right - left) / step - offset_hz;
      left = right;
      const double lum = std::clamp((hz + kDeviationHz) / (2 * kDeviationHz), 0.0, 1.0);
      row[std::size_t(i)] = std::uint8_t(std::lround(lum * 255));
    }
    ++rows;
    denoiser->Add(row, [this](std::span<const std::uint8_t> r) { listener.RowDecoded(r); });
  }

  void EndPicture(ImageEnd why) {
    denoiser->Flush([this](std::span<const std::uint8_t> r) { listener.RowDecoded(r); });
    listener.ImageEnded(why);
    BackToWaiting();
  }

  void Advance(bool final) {
    // Each stage may hand over to the next within the same samples.
    for (int pass = 0; pass < 4; ++pass) {
      const Stage before = stage;
      if (stage == Stage::Phasing) AdvancePhasing(final);
      if (stage == Stage::Picture) AdvancePicture(final);
      if (stage == before) break;
    }
  }

  void Finish() {
    Advance(true);
    if (stage == Stage::Picture) EndPicture(ImageEnd::EndOfInput);
  }
};

Decoder::Decoder(const DecoderOptions& options, DecoderListener& listener) {
  if (!(options.sample_rate >= kMinSampleRate && options.sample_rate <= kMaxSampleRate))
    throw std::invalid_argument("sample rate " + std::to_string(std::lround(options.sample_rate)) + " Hz is outside " +
                                std::to_string(int(kMinSampleRate)) + " to " + std::to_string(int(kMaxSampleRate)) +
                                " Hz");
  if (options.lpm && !IsLineRate(*options.lpm))
    throw std::invalid_argument("line rate " + std::to_string(*options.lpm) + ": use 60, 90, 120 or 240");
  if (options.ioc && !IsIoc(*options.ioc))
    throw std::invalid_argument("IOC " + std::to_string(*options.ioc) + ": use 288 or 576");
  if (options.ppm && !(std::abs(*options.ppm) <= 10000))
    throw std::invalid_argument("clock error out of range: use -10000 to 10000 ppm");
  impl_ = std::make_unique<Impl>(options, listener);
}

Decoder::~Decoder() = default;

void Decoder::Push(std::span<const float> samples) { impl_->Push(samples); }

void Decoder::PushFrames(std::span<const float> frames, int channels) {
  if (channels <= 1) {
    impl_->Push(frames);
    return;
  }
  std::vector<float> mono(frames.size() / std::size_t(channels));
  for (std::size_t f = 0; f < mono.size(); ++f) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += frames[f * std::size_t(channels) + std::size_t(c)];
    mono[f] = sum / float(channels);
  }
  impl_->Push(mono);
}

void Decoder::Finish() { impl_->Finish(); }

DecoderStatus Decoder::Status() const {
  DecoderStatus s;
  s.stage = impl_->stage;
  s.samples = impl_->input_samples;
  s.rows = impl_->stage == Stage::Picture ? impl_->rows : 0;
  s.images = impl_->images;
  s.level_dbfs = impl_->mean_square > 1e-12 ? 10 * std::log10(impl_->mean_square) : -120;
  return s;
}

}  // namespace talvo::fax
