#include "fax/phasing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "fax/demodulator.h"
#include "fax/fax_signal.h"

namespace talvo::fax {

namespace {

constexpr int kProfileBins = 200;  // the phasing pulse covers ten of them
// A fold or line counts as phasing when its pulse stands out by this much
// (Hz, of the 800 or 850 Hz between black and white)...
constexpr double kMinPulseContrastHz = 400;
// ...and the rest of the line stays this close to one level.
constexpr double kMaxRestSpreadHz = 250;
constexpr int kRestSegments = 16;
constexpr std::size_t kSegmentsAFadeMayHit = 2;
// The phasing ends at the first of this many lines in a row that are no
// phasing lines: a fade may spoil one or two.
constexpr int kFailedLinesEndingPhasing = 3;
// The rest is measured this far (a share of the line) from the pulse's edges
// and the line's, clear of the filters' transients.
constexpr double kRestMargin = 0.02;
// A pulse is looked for this far (a share of the line) each side of where
// the lines before put it, and kept when it lies within half that.
constexpr double kPulseSearchShare = 0.1;
// A pulse whose edges lie this much (a share of its length) further apart
// or closer than a pulse's length has a step missing.
constexpr double kMaxPulseLengthError = 0.25;
// A fold whose pulse and base differ by this much saw black and white, so
// its levels give the tuning.
constexpr double kLevelsSeenHz = 500;
// The level before and after a phasing pulse, measured from the phase, agree
// to a fraction of a hertz on a phasing line; more than this is none.
constexpr double kMaxLevelMismatchHz = 20;
// The phase measure's blocks: short enough that the level's phase barely
// turns within one, long enough that a click hardly moves their mean.
constexpr double kPhaseBlockRateHz = 700;
// A phasing edge this far off the line through the rest is a miss whatever
// the others' spread: at the left end of the fit half a sample at 11025 Hz
// is a third of a ppm.
constexpr double kMinOutlierSeconds = 0.5 / 11025;
// Edges beyond this many medians of the residuals off the fit are misses;
// a tighter limit would cut the noise's own tails and bias the period.
constexpr double kOutlierMedians = 5;
constexpr std::size_t kMaxPhasingLines = 1000;
constexpr double kMaxPpm = 1500;
constexpr double kMaxTuningOffsetHz = 200;
// A fit of the period needs this many edges; with fewer the nominal period
// holds.
constexpr int kMinFitLines = 4;
// The robust standard deviation of a normal distribution from its median
// absolute deviation.
constexpr double kMadToSigma = 1.4826;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

}  // namespace

Fold FoldAt(const SampleRing& ring, double period, std::int64_t from, std::int64_t to) {
  std::array<double, kProfileBins> sum{}, count{};
  for (std::int64_t n = from; n < to; ++n) {
    const double phase = std::fmod(double(n - from), period) / period;
    const int bin = std::min(kProfileBins - 1, int(phase * kProfileBins));
    sum[std::size_t(bin)] += ring.At(n);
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

PhasingSearch::PhasingSearch(const SampleRing& narrow, const SampleRing& wide, const PhasingSettings& settings)
    : narrow_(narrow), wide_(wide), settings_(settings) {}

void PhasingSearch::Begin(std::int64_t from, int ioc) {
  from_ = from;
  ioc_ = ioc;
  rate_known_ = false;
  next_line_ = liked_ = failed_in_row_ = 0;
  fit_ = {};
  edges_.clear();
  all_edges_.clear();
  narrow_noise_.clear();
  wide_noise_.clear();
  pulse_levels_.clear();
  rest_levels_.clear();
  offset_hz_.reset();
  picture_from_.reset();
}

double PhasingSearch::NominalLine(int lpm) const {
  return settings_.rate * 60.0 / lpm * (1 + settings_.ppm.value_or(0) * 1e-6);
}

double PhasingSearch::Ppm() const { return (line_ / (settings_.rate * 60.0 / lpm_) - 1) * 1e6; }

std::optional<PhasingSearch::Levels> PhasingSearch::LevelsHz() const {
  if (pulse_levels_.empty()) return std::nullopt;
  const double pulse = Median(pulse_levels_), rest = Median(rest_levels_);
  return Levels{std::min(pulse, rest), std::max(pulse, rest)};
}

std::optional<double> PhasingSearch::NarrowNoiseHz() const {
  if (narrow_noise_.empty()) return std::nullopt;
  return Median(narrow_noise_);
}

std::optional<double> PhasingSearch::WideNoiseHz() const {
  if (wide_noise_.empty()) return std::nullopt;
  return Median(wide_noise_);
}

std::optional<std::pair<int, Fold>> PhasingLineRate(const SampleRing& ring, const PhasingSettings& settings,
                                                    std::int64_t from, std::int64_t to) {
  Fold best;
  int best_lpm = 0;
  for (int lpm : kLineRates) {
    if (settings.lpm && lpm != *settings.lpm) continue;
    const double period = settings.rate * 60.0 / lpm * (1 + settings.ppm.value_or(0) * 1e-6);
    if (double(to - from) < 2 * period) continue;
    const std::int64_t end = from + std::int64_t(std::floor(double(to - from) / period) * period);
    const Fold f = FoldAt(ring, period, from, end);
    if (f.score > best.score) {
      best = f;
      best_lpm = lpm;
    }
  }
  if (best_lpm == 0 || best.score < kMinPulseContrastHz) return std::nullopt;
  return std::pair(best_lpm, best);
}

// Settles the line rate from the folds; false when there is no phasing.
bool PhasingSearch::SettleLineRate(std::int64_t to) {
  const auto found = PhasingLineRate(narrow_, settings_, from_, to);
  if (!found) return false;
  fold_ = found->second;
  lpm_ = found->first;
  const int best_lpm = lpm_;
  line_ = NominalLine(best_lpm);
  first_edge_ = double(from_) + fold_.edge * line_;
  // The two levels are black and white, whatever the tuning.
  const double base_offset = fold_.base_hz + fold_.polarity * kDeviationHz;
  if (std::abs(fold_.pulse_hz - fold_.base_hz) > kLevelsSeenHz && std::abs(base_offset) < kMaxTuningOffsetHz)
    offset_hz_ = base_offset;
  rate_known_ = true;
  return true;
}

double PhasingSearch::PredictedEdge(int k) const {
  if (fit_.n >= kMinFitLines) return fit_.At(k, line_);
  if (fit_.n >= 1) return fit_.At(k, NominalLine(lpm_));
  return first_edge_ + k * line_;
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
//
// Where the pulse's inside and the levels each side lie, away from the
// filter's transients (they reach this far from a frequency step); none
// when the pulse is too short for it.
std::optional<PhasingSearch::PulseSpans> PhasingSearch::SpansFor(double pulse) const {
  const double settle = settings_.settle;
  PulseSpans s{settle, pulse / 2 - settle, pulse / 2 + settle, 0};
  s.level = std::min(0.35 * line_, line_ - 2 * s.outer - 4 * settle);
  if (s.inner < 4 || s.level < 8 * settle) return std::nullopt;
  return s;
}

std::optional<double> PhasingSearch::PulseCentreFromPhase(double guess, double pulse) {
  const std::optional<PulseSpans> spans = SpansFor(pulse);
  if (!spans) return std::nullopt;
  const double half = pulse / 2, settle = spans->settle, inner = spans->inner, outer = spans->outer;
  const double level_span = spans->level;
  const std::int64_t from = std::int64_t(std::floor(guess - outer - level_span)) - 1;
  const std::int64_t to = std::int64_t(std::ceil(guess + outer + level_span));
  if (from < narrow_.Oldest() || to >= narrow_.Head()) return std::nullopt;

  // The level's frequency, robustly, and the pulse's shape as the fold saw it.
  levels_.clear();
  for (std::int64_t n = from; n < std::int64_t(guess - outer); ++n) levels_.push_back(narrow_.At(n));
  for (std::int64_t n = std::int64_t(guess + outer) + 1; n < to; ++n) levels_.push_back(narrow_.At(n));
  const double level_hz = Median(levels_);
  const double pulse_hz = level_hz + (fold_.pulse_hz - fold_.base_hz);
  const double leading = guess - half;
  // Cycles the expected signal turns from `from` to x (Output n is the
  // frequency over [n, n + 1), as the rows take it, so the sum up to n is
  // the phase at n + 1.)
  auto expected = [&](double x) {
    const double in_pulse = std::clamp(x - leading, 0.0, pulse);
    return (level_hz * (x - double(from)) + (pulse_hz - level_hz) * in_pulse) / settings_.rate;
  };
  // Each block's mean phasor against the expected shape gives its phase;
  // each sample's phase is its block's, unwrapped, plus its own
  // difference from it within half a turn.
  const int block = std::max(4, int(settings_.rate / kPhaseBlockRateHz));
  phase_.resize(std::size_t(to - from));
  double turned = 0, unwrapped = 0, last = 0;
  for (std::int64_t n = from; n < to; n += block) {
    const std::int64_t end = std::min(to, n + block);
    double re = 0, im = 0;
    for (std::int64_t m = n; m < end; ++m) {
      turned += narrow_.At(m) / settings_.rate;
      const double residual = turned - expected(double(m + 1));
      phase_[std::size_t(m - from)] = residual;
      re += std::cos(2 * std::numbers::pi * residual);
      im += std::sin(2 * std::numbers::pi * residual);
    }
    const double here = std::atan2(im, re) / (2 * std::numbers::pi);
    unwrapped = n == from ? here : unwrapped + (here - last) - std::round(here - last);
    last = here;
    for (std::int64_t m = n; m < end; ++m) {
      double& y = phase_[std::size_t(m - from)];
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
      const double x = double(at) - guess, y = phase_[std::size_t(at - 1 - from)];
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
  if (!(std::abs(slope_before - slope_after) * settings_.rate <= kMaxLevelMismatchHz)) return std::nullopt;
  const double slope = (centred_xy(before) + centred_xy(after)) / (centred_xx(before) + centred_xx(after));
  const double level_before = before.y / before.n - slope * before.x / before.n;  // at the guess
  const double level_after = after.y / after.n - slope * after.x / after.n;
  // The pulse's frequency less the level's, in cycles a sample, from the
  // phase it gains.
  const double step = (level_after - level_before) / pulse;
  if (!(fold_.polarity * step * settings_.rate >= kMinPulseContrastHz)) return std::nullopt;
  const double midway = (level_before + level_after) / 2;
  const double inside = in.y / in.n - midway - slope * in.x / in.n;
  // Inside the pulse the phase is midway + slope x + step (x - (centre - guess)).
  const double centre = guess + in.x / in.n - inside / step;
  // (Written so that a sample that is not a number fails it too.)
  if (!(std::abs(centre - guess) < settle)) return std::nullopt;
  return centre;
}


// Measures phasing line k: its pulse where the lines before put it, the
// rest of the line before the pulse, as sent.
PhasingSearch::LineMeasure PhasingSearch::MeasureLine(int k) {
  const double rate = settings_.rate;
  LineMeasure m;
  const double predicted = PredictedEdge(k);
  const int width = std::max(2, int(std::lround(line_ * kPhasingPulseShare)));
  const std::int64_t lo = std::max(narrow_.Oldest(), std::int64_t(std::floor(predicted - kPulseSearchShare * line_)));
  const std::int64_t hi = std::int64_t(std::ceil(predicted + kPulseSearchShare * line_));
  // The pulse's leading edge: where a pulse-long window most exceeds the
  // one before it, wherever the pulse's end lies (the last phasing line's
  // runs into the picture's first row, which may be of the pulse's level).
  double window = 0, before = 0;
  for (int i = 0; i < width; ++i) {
    window += narrow_.At(lo + i);
    before += narrow_.At(lo - width + i);
  }
  double best = -1e300, best_window = 0;
  std::int64_t best_at = lo;
  for (std::int64_t n = lo; n <= hi; ++n) {
    if (fold_.polarity * (window - before) > best) {
      best = fold_.polarity * (window - before);
      best_window = window;
      best_at = n;
    }
    window += narrow_.At(n + width) - narrow_.At(n);
    before += narrow_.At(n) - narrow_.At(n - width);
  }
  const double pulse = best_window / width;
  // The line's rest lies before its pulse: so the first picture line, with
  // no pulse at its end, is the first that fails, whatever the picture's
  // first row holds.
  const double rest_from = double(best_at) - line_ + width + kRestMargin * line_;
  const double rest_to = double(best_at) - kRestMargin * line_;
  std::vector<double> segments;
  for (int s = 0; s < kRestSegments; ++s) {
    const std::int64_t a = std::int64_t(rest_from + (rest_to - rest_from) * s / kRestSegments);
    const std::int64_t b = std::int64_t(rest_from + (rest_to - rest_from) * (s + 1) / kRestSegments);
    double sum = 0;
    for (std::int64_t n = a; n < b; ++n) sum += narrow_.At(n);
    segments.push_back(b > a ? sum / double(b - a) : 0);
  }
  const double level = Median(segments);
  // The edges to a fraction of a sample: across a step from the line's
  // level to the pulse's, the sum of the normalised samples in a window
  // says where the step lies.  Only the samples near the edges count, so
  // noise on the flat parts does not move them; the period fit over the
  // phasing lines needs that precision (half a ppm is a pixel over a
  // chart of 1100 lines).
  const double exact = line_ * kPhasingPulseShare;
  double top = 0;
  for (std::int64_t n = best_at + width / 4; n < best_at + 3 * width / 4; ++n) top += narrow_.At(n);
  top /= std::max(1, 3 * width / 4 - width / 4);
  m.edge = double(best_at);
  if (std::abs(top - level) > kMinPulseContrastHz / 2) {
    // A step passes the narrow filter in about one and a half of its periods.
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
        for (std::int64_t n = from; n < from + 2 * reach; ++n)
          sum += std::clamp((narrow_.At(n) - level) / (top - level), -1.0, 2.0);
        return std::pair(double(from), sum);
      };
      const auto [lf, ls] = step_sum(leading);
      const auto [tf, ts] = step_sum(trailing);
      leading = lf + 2 * reach_now - ls;
      trailing = tf + ts;
    }
    // The last phasing line's pulse runs into the picture's first row,
    // which may be of the pulse's level: then its leading edge alone says
    // where it lies, and it stays out of the period fit.
    if (std::abs(trailing - leading - exact) > kMaxPulseLengthError * exact) {
      m.edge = leading;
      m.precise = false;
      return Judged(m, pulse, top, level, segments, predicted, rest_from, rest_to);
    }
    m.edge = (leading + trailing) / 2 - exact / 2;
    // Twice: the second time the spans lie where the first put the pulse.
    // The pulse's length from the nominal period: an early fit over a few
    // lines can be far off, and this measure feels a wrong length.
    const double nominal_pulse = NominalLine(lpm_) * kPhasingPulseShare;
    std::optional<double> centre = PulseCentreFromPhase(m.edge + exact / 2, nominal_pulse);
    if (centre) centre = PulseCentreFromPhase(*centre, nominal_pulse);
    // Half the nominal length, the same for every line: half the fitted one
    // would move the first lines against the rest as the fit settles.
    if (centre) m.edge = *centre - nominal_pulse / 2;
    m.precise = centre.has_value() || !SpansFor(nominal_pulse);
  }

  return Judged(m, pulse, top, level, segments, predicted, rest_from, rest_to);
}

PhasingSearch::LineMeasure PhasingSearch::Judged(LineMeasure m, double pulse, double top, double level,
                                                 const std::vector<double>& segments, double predicted,
                                                 double rest_from, double rest_to) {
  // The rest's spread leaves out the segments a fade or a crash may hit.
  std::vector<double> deviations;
  for (double s : segments) deviations.push_back(std::abs(s - level));
  std::sort(deviations.begin(), deviations.end());
  const double spread = deviations[deviations.size() - 1 - kSegmentsAFadeMayHit];
  m.liked = fold_.polarity * (pulse - level) > kMinPulseContrastHz && spread < kMaxRestSpreadHz &&
            std::abs(m.edge - predicted) < kPulseSearchShare / 2 * line_;
  if (m.liked) {
    pulse_levels_.push_back(top);
    rest_levels_.push_back(level);
    // The noise of pixel-sized means on the steady part, robustly.
    const double pixel = line_ / PixelsPerLine(ioc_);
    for (const SampleRing* ring : {&narrow_, &wide_}) {
      std::vector<double> means;
      for (double x = rest_from; x + pixel < rest_to; x += pixel) {
        double sum = 0;
        int count = 0;
        for (std::int64_t n = std::int64_t(x); n < std::int64_t(x + pixel); ++n, ++count) sum += ring->At(n);
        if (count) means.push_back(sum / count);
      }
      const double middle = Median(means);
      for (double& v : means) v = std::abs(v - middle);
      (ring == &narrow_ ? narrow_noise_ : wide_noise_).push_back(kMadToSigma * Median(means));
    }
  }
  return m;
}

PhasingSearch::Verdict PhasingSearch::Advance(bool final) {
  const std::int64_t head = narrow_.Head();
  if (!rate_known_) {
    const std::int64_t wanted = from_ + std::int64_t(kLineRateSeconds * settings_.rate);
    if (head < wanted && !final) return Verdict::More;
    if (!SettleLineRate(std::min(head, wanted))) return Verdict::NoPhasing;
  }
  for (;;) {
    const double predicted = PredictedEdge(next_line_);
    // The pulse search and the phase measure's level after the pulse reach
    // this far.
    if (double(head) < predicted + (1 + kPulseSearchShare + 0.05) * line_ + 2) {
      if (!final) return Verdict::More;
      return Verdict::EndedEarly;
    }
    const LineMeasure m = MeasureLine(next_line_);
    if (m.liked) {
      auto keep = [&](std::vector<std::pair<double, double>>& list) {
        if (list.size() == kMaxPhasingLines) list.erase(list.begin());
        list.emplace_back(next_line_, m.edge);
      };
      keep(all_edges_);
      if (m.precise) keep(edges_);
      Refit();
      ++liked_;
      failed_in_row_ = 0;
    } else if (++failed_in_row_ == kFailedLinesEndingPhasing) {
      // The first of them is the picture's first line.
      if (!Phased()) return Verdict::NoPhasing;
      picture_from_ = LineStart(next_line_ - (kFailedLinesEndingPhasing - 1));
      return Verdict::Picture;
    }
    ++next_line_;
  }
}

// The line period and phase from the phasing lines' edges, leaving out the
// ones far off the line through the rest (the first line, cut by the end of
// the start signal; a noise burst).
void PhasingSearch::Refit() {
  const double nominal = NominalLine(lpm_);
  const bool fixed = settings_.ppm.has_value();
  auto clamped = [&](double slope) { return std::clamp(slope, nominal * (1 - kMaxPpm * 1e-6), nominal * (1 + kMaxPpm * 1e-6)); };
  // The rough edges only while there is no precise one.
  const auto& points = edges_.empty() ? all_edges_ : edges_;
  auto fit_of = [&](double limit) {
    LineFit f;
    for (const auto& [k, e] : points)
      if (limit < 0 || std::abs(e - fit_.At(k, line_)) <= limit) f.Add(k, e);
    return f;
  };
  fit_ = fit_of(-1);
  if (!fixed && fit_.n >= kMinFitLines) line_ = clamped(fit_.Slope());
  // Twice: a far-off edge tilts the first fit.  Only gross misses go.
  for (int round = 0; round < 2 && fit_.n >= kMinFitLines; ++round) {
    std::vector<double> residuals;
    for (const auto& [k, e] : points) residuals.push_back(std::abs(e - fit_.At(k, line_)));
    const double limit = std::max(kMinOutlierSeconds * settings_.rate, kOutlierMedians * Median(residuals));
    const LineFit kept = fit_of(limit);
    if (kept.n < kMinFitLines) break;
    fit_ = kept;
    if (!fixed) line_ = clamped(fit_.Slope());
  }
}

// Where line k begins: where line k - 1's pulse ends, as the stations send it.
double PhasingSearch::LineStart(int k) const { return fit_.At(k, line_) - (1 - kPhasingPulseShare) * line_; }

}  // namespace talvo::fax
