// The phasing search: from the phasing lines that follow the start signal
// (one level, a pulse of 5 % of a line of the other at each line's end), the
// line rate, the pulse's polarity and levels, each line's pulse to a
// fraction of a sample, and from a robust straight-line fit of the pulses
// over the lines the line period (the sound card's clock error) and where
// the picture's lines begin.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "fax/sample_ring.h"

namespace talvo::fax {

// One line rate folded over the first seconds of phasing: the profile of one
// line, where the pulse stands out when the rate is right.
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

// Folds samples [from, to) of `ring` at `period` samples a line.
Fold FoldAt(const SampleRing& ring, double period, std::int64_t from, std::int64_t to);

struct PhasingSettings;
// The line rate whose fold of samples [from, to) shows a phasing pulse, and
// that fold; none when no rate does.
std::optional<std::pair<int, Fold>> PhasingLineRate(const SampleRing& ring, const PhasingSettings& settings,
                                                    std::int64_t from, std::int64_t to);
// Seconds of phasing the line rate is read from: eight lines even at 60 lpm.
inline constexpr double kLineRateSeconds = 8.0;

struct PhasingSettings {
  double rate = 0;                 // of the discriminator output
  double settle = 0;               // samples a frequency step takes to pass the filters
  std::optional<int> lpm{};        // given by the user
  std::optional<double> ppm{};     // given by the user
};

class PhasingSearch {
 public:
  // `narrow` and `wide`: the two discriminators' output; they must outlive this.
  PhasingSearch(const SampleRing& narrow, const SampleRing& wide, const PhasingSettings& settings);

  // Starts afresh at sample `from`; `ioc` sizes the pixels for the noise.
  void Begin(std::int64_t from, int ioc);

  enum class Verdict {
    More,        // needs samples beyond what the ring holds
    NoPhasing,   // no line rate shows: these are no phasing lines
    Picture,     // the phasing has ended: the picture begins at PictureFrom()
    EndedEarly,  // the input ended within the phasing
  };
  // Goes on as far as the ring's samples allow; `final` at the input's end.
  Verdict Advance(bool final);

  int Lpm() const { return lpm_; }
  bool LpmFromSignal() const { return !settings_.lpm; }
  double LineSamples() const { return line_; }  // the fitted period
  double Ppm() const;
  int PhasingLines() const { return liked_; }
  bool Phased() const { return liked_ >= kMinPhasingLines; }
  std::optional<double> PictureFrom() const { return picture_from_; }
  // The tuning error the levels show, when the fold saw black and white.
  std::optional<double> OffsetHz() const { return offset_hz_; }
  // The black and the white level (Hz from the centre) the phasing lines
  // showed: their difference is the station's shift, 800 or 850 Hz.
  struct Levels {
    double black_hz, white_hz;
  };
  std::optional<Levels> LevelsHz() const;
  // Median pixel noise of each discriminator on the phasing lines, in Hz.
  std::optional<double> NarrowNoiseHz() const;
  std::optional<double> WideNoiseHz() const;

  static constexpr int kMinPhasingLines = 5;

 private:
  double NominalLine(int lpm) const;
  bool SettleLineRate(std::int64_t to);
  double PredictedEdge(int k) const;
  struct PulseSpans {
    double settle, inner, outer, level;
  };
  std::optional<PulseSpans> SpansFor(double pulse) const;
  std::optional<double> PulseCentreFromPhase(double guess, double pulse);
  struct LineMeasure {
    bool liked = false;    // it looks like a phasing line
    bool precise = false;  // its edge may go into the period fit
    double edge = 0;       // its pulse's leading edge
  };
  LineMeasure MeasureLine(int k);
  // Whether the measured line is phasing, and its noise when it is.
  LineMeasure Judged(LineMeasure m, double pulse, double top, double level, const std::vector<double>& segments,
                     double predicted, double rest_from, double rest_to);
  void Refit();
  double LineStart(int k) const;

  const SampleRing& narrow_;
  const SampleRing& wide_;
  PhasingSettings settings_;
  std::int64_t from_ = 0;
  int ioc_ = 576;
  bool rate_known_ = false;
  int lpm_ = 120;
  double line_ = 0;  // samples per line
  Fold fold_;
  double first_edge_ = 0;
  int next_line_ = 0, liked_ = 0, failed_in_row_ = 0;
  LineFit fit_;
  // (line, pulse edge) of the phasing lines measured precisely, and of all.
  std::vector<std::pair<double, double>> edges_, all_edges_;
  std::vector<double> narrow_noise_, wide_noise_;  // Hz, of each phasing line's pixels
  std::vector<double> pulse_levels_, rest_levels_;  // Hz, of each phasing line
  std::optional<double> offset_hz_, picture_from_;
  std::vector<double> levels_, phase_;  // scratch of the phase measure
};

}  // namespace talvo::fax
