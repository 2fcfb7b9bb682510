#include "fax/decoder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fax/demodulator.h"
#include "fax/denoise.h"
#include "fax/fax_signal.h"
#include "fax/slant.h"
#include "fax/phasing.h"
#include "fax/picture_rate.h"
#include "fax/sample_ring.h"
#include "fax/tone_detector.h"

namespace talvo::fax {

namespace {

constexpr double kStartConfirmSeconds = 1.5;
// Inside a picture a start signal must last longer before it ends the chart:
// picture detail can ring at 300 Hz for a moment, never for seconds.
constexpr double kRestartConfirmSeconds = 3.0;
constexpr double kStopConfirmSeconds = 1.0;
// A stop signal cut by the input's end still ends the chart when this long.
constexpr double kCutStopSeconds = 0.3;
// Rows wait this much beyond a tone's confirmation, so that a tone that
// begins inside a row is known before the row is made.
constexpr double kToneLagSeconds = 0.2;
constexpr int kMaxPictureMinutes = 40;
// The discriminators' memory: the phasing search looks back over the
// seconds the line rate is read from, and the rows wait for the tones.
constexpr double kRingSeconds = 12.0;
constexpr double kMaxTuningOffsetHz = 200;
// While listening for a start signal, the last seconds are folded this often
// for phasing lines that came without one.
constexpr double kPhasingProbeSeconds = 2.0;
// A shift measured on the phasing lines outside this range is no station's:
// the nominal one holds.
constexpr double kMinShiftHz = 700, kMaxShiftHz = 950;
// The wide discriminator's pixel noise (grey levels) above which the narrow
// one gives the better picture: about 9 dB SNR in 3 kHz, where the wide
// one's clicks begin to cost more than its detail gives; the smoothing does
// the rest.
constexpr double kWideNoiseLimit = 51;
// The samples given to the filters at a time: the level and the
// no-number guard run over this much.
constexpr std::size_t kChunk = 4096;
// Of several channels the one decoded is the strongest over about this long,
// and another takes its place when this much stronger.
constexpr double kChannelSeconds = 2.0;
constexpr double kChannelSwitchRatio = 2.0;
// The input level shown is a mean over about this long.
constexpr double kLevelSeconds = 0.5;

}  // namespace

struct Decoder::Impl {
  DecoderOptions options;
  DecoderListener& listener;
  Decimator decimator;
  FmDemodulator demod;
  double rate;  // of the discriminators' output
  ToneDetector tones;
  ToneTracker start576, start288, stop;

  // The discriminators' output, indexed by its sample number.
  SampleRing narrow, wide;
  const SampleRing* picture_ring = &narrow;
  std::int64_t tone_covered = 0;  // tone blocks processed up to here
  std::vector<float> finite, mono;
  std::vector<double> channel_power;
  int channel = 0;  // of several, the one decoded

  double mean_square = 0;
  std::int64_t input_samples = 0;

  Stage stage = Stage::WaitingForStart;
  int images = 0;
  ImageInfo info;
  bool ioc_known = false;
  int start_tone_ioc = 576;  // the IOC the start signal's rate gave
  double offset_hz = 0;      // tuning error seen in the start or phasing signal
  double black_hz = -kDeviationHz, white_hz = kDeviationHz;  // the picture's levels, from the centre
  std::int64_t next_probe = 0, waiting_from = 0;

  PhasingSearch phasing;
  std::optional<RowDenoiser> denoiser;
  SearchReport report;

  // Picture.
  double picture_from = 0, line = 0;
  int rows = 0;
  std::vector<std::uint8_t> row;
  std::vector<double> prefix;
  CompletedImage chart;

  Impl(const DecoderOptions& o, DecoderListener& l)
      : options(o),
        listener(l),
        decimator(o.sample_rate),
        demod(decimator.OutputRate(), kNarrowCutoffHz, kWideCutoffHz),
        rate(demod.OutputRate()),
        tones(rate),
        start576(Tone::Start576, kStartConfirmSeconds, tones.BlockLength(), rate),
        start288(Tone::Start288, kStartConfirmSeconds, tones.BlockLength(), rate),
        stop(Tone::Stop, kStopConfirmSeconds, tones.BlockLength(), rate),
        narrow(std::size_t(rate * kRingSeconds)),
        wide(std::size_t(rate * kRingSeconds)),
        phasing(narrow, wide, {.rate = rate, .settle = demod.Delay() + 2, .lpm = o.lpm, .ppm = o.ppm}) {
    if (!options.wait_for_start) BeginPhasing(0);
  }

  double NominalLine(int lpm) const { return rate * 60.0 / lpm * (1 + options.ppm.value_or(0) * 1e-6); }

  void Push(std::span<const float> in) {
    const double level_decay = std::exp(-1.0 / (kLevelSeconds * options.sample_rate));
    while (!in.empty()) {
      const std::size_t n = std::min(kChunk, in.size());
      // A sample that is no number would stay in every filter after it: it
      // counts as silence, a click in the picture.
      finite.assign(in.begin(), in.begin() + std::ptrdiff_t(n));
      for (float& v : finite) {
        if (!std::isfinite(v)) v = 0;
        mean_square = v * v + level_decay * (mean_square - double(v) * v);
      }
      input_samples += std::int64_t(n);
      in = in.subspan(n);
      const FmDemodulator::Frequencies out = demod.Process(decimator.Process(finite));
      if (out.narrow.empty()) continue;
      const std::int64_t from = narrow.Head();
      narrow.Append(out.narrow);
      wide.Append(out.wide);
      for (const ToneBlock& block : tones.Process(out.narrow, from)) {
        tone_covered = block.first_sample + block.length;
        OnToneBlock(block);
      }
      if (stage == Stage::WaitingForStart) ProbeForPhasing();
      Advance(false);
    }
  }

  // The strongest channel, by its power over the last seconds; another
  // takes its place only when clearly stronger, so that two alike do not
  // change places at every block.
  void PushFrames(std::span<const float> frames, int channels) {
    const std::size_t c = std::size_t(channels);
    channel_power.resize(c, 0.0);
    mono.resize(frames.size() / c);
    const double decay = std::exp(-double(mono.size()) / (kChannelSeconds * options.sample_rate));
    for (std::size_t k = 0; k < c; ++k) {
      double sum = 0;
      for (std::size_t f = 0; f < mono.size(); ++f) {
        const float v = frames[f * c + k];
        if (std::isfinite(v)) sum += double(v) * v;
      }
      channel_power[k] = decay * channel_power[k] + sum;
    }
    if (channel >= channels) channel = 0;
    for (std::size_t k = 0; k < c; ++k)
      if (channel_power[k] > kChannelSwitchRatio * channel_power[std::size_t(channel)]) channel = int(k);
    for (std::size_t f = 0; f < mono.size(); ++f) mono[f] = frames[f * c + std::size_t(channel)];
    Push(mono);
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

  // Phasing lines without a start signal before them (missed, or too short)
  // start a chart too.
  void ProbeForPhasing() {
    const std::int64_t head = narrow.Head();
    const std::int64_t span = std::int64_t(kLineRateSeconds * rate);
    // Only what came since the last chart or search ended: its own picture
    // repeats at its line rate too.
    if (head < next_probe || head - std::max(narrow.Oldest(), waiting_from) < span) return;
    next_probe = head + std::int64_t(kPhasingProbeSeconds * rate);
    if (start576.Run().active || start288.Run().active) return;
    const PhasingSettings settings{.rate = rate, .settle = 0, .lpm = options.lpm, .ppm = options.ppm};
    if (PhasingLineRate(narrow, settings, head - span, head)) {
      BeginPhasing(head - span);
      return;
    }
    // Joined in the picture: its own line rate starts it, not phased.
    if (const auto found = PictureLineRate(narrow, settings, head - span, head)) {
      if (!ioc_known) {
        info = {};
        info.ioc = options.ioc.value_or(576);
      }
      report.picture_without_phasing = true;
      BeginPicture(double(head - span), false, found->lpm);
    }
  }

  void EnterStart(int ioc) {
    stage = Stage::Start;
    start_tone_ioc = ioc;
    info = {};
    info.ioc = options.ioc.value_or(ioc);
    info.ioc_from_signal = !options.ioc;
    ioc_known = true;
    report.start_signal = true;
    (ioc == 576 ? start288 : start576).Reset();
  }

  void BeginPhasing(std::int64_t from) {
    stage = Stage::Phasing;
    if (!ioc_known) {
      info = {};
      info.ioc = options.ioc.value_or(576);
    }
    phasing.Begin(from, info.ioc);
  }

  void BackToWaiting() {
    stage = Stage::WaitingForStart;
    ioc_known = false;
    offset_hz = 0;
    start576.Reset();
    start288.Reset();
    stop.Reset();
    next_probe = narrow.Head() + std::int64_t(kPhasingProbeSeconds * rate);
    waiting_from = narrow.Head();
  }

  void AdvancePhasing(bool final) {
    switch (phasing.Advance(final)) {
      case PhasingSearch::Verdict::More:
        return;
      case PhasingSearch::Verdict::Picture:
        report.phasing_lines = std::max(report.phasing_lines, phasing.PhasingLines());
        BeginPicture(*phasing.PictureFrom(), true);
        return;
      case PhasingSearch::Verdict::EndedEarly:
        report.phasing_lines = std::max(report.phasing_lines, phasing.PhasingLines());
        // Rows of phasing are no chart; the message says what came.
        report.ended_in_phasing = true;
        BackToWaiting();
        return;
      case PhasingSearch::Verdict::NoPhasing:
        report.phasing_lines = std::max(report.phasing_lines, phasing.PhasingLines());
        if (options.wait_for_start) {
          BackToWaiting();
        } else {
          // Taken as picture from the first sample, at the rate given or 120.
          BeginPicture(0, false);
        }
        return;
    }
  }

  // `found_lpm`: the line rate the picture itself showed, when not phased.
  void BeginPicture(double from, bool phased, std::optional<int> found_lpm = std::nullopt) {
    stage = Stage::Picture;
    stop.Reset();
    start576.Reset();
    start288.Reset();
    info.width = PixelsPerLine(info.ioc);
    info.phased = phased;
    if (phased) {
      info.lpm = phasing.Lpm();
      info.lpm_from_signal = phasing.LpmFromSignal();
      line = phasing.LineSamples();
    } else {
      info.lpm = found_lpm.value_or(options.lpm.value_or(120));
      info.lpm_from_signal = found_lpm && !options.lpm;
      line = NominalLine(info.lpm);
    }
    info.ppm = (line / (rate * 60.0 / info.lpm) - 1) * 1e6;
    // The levels: black and white as the phasing lines showed them, else
    // the nominal shift about the tuning the start signal showed.
    black_hz = offset_hz - kDeviationHz;
    white_hz = offset_hz + kDeviationHz;
    if (phased) {
      if (const auto levels = phasing.LevelsHz();
          levels && levels->white_hz - levels->black_hz >= kMinShiftHz && levels->white_hz - levels->black_hz <= kMaxShiftHz &&
          std::abs((levels->white_hz + levels->black_hz) / 2) <= kMaxTuningOffsetHz) {
        black_hz = levels->black_hz;
        white_hz = levels->white_hz;
      } else if (const auto offset = phasing.OffsetHz()) {
        black_hz = *offset - kDeviationHz;
        white_hz = *offset + kDeviationHz;
      }
    }
    info.shift_hz = white_hz - black_hz;
    picture_from = std::max(from, double(narrow.Oldest()));
    info.first_sample = std::max<std::int64_t>(
        0, std::int64_t(std::lround((picture_from - demod.Delay()) * demod.Factor() * decimator.Factor())));
    rows = 0;
    row.assign(std::size_t(info.width), 0);
    auto grey_levels = [&](std::optional<double> hz) { return hz ? *hz / (white_hz - black_hz) * 255 : 0; };
    const double wide_grey = grey_levels(phasing.WideNoiseHz());
    const bool use_wide = !phased || !phasing.WideNoiseHz() || wide_grey < kWideNoiseLimit;
    picture_ring = use_wide ? &wide : &narrow;
    denoiser.emplace(info.width, use_wide ? wide_grey : grey_levels(phasing.NarrowNoiseHz()));
    chart = {info, image::GreyImage(info.width, 0)};
    // Room for the longest chart at once: its pages become memory only as
    // rows are written into them, and the rows are never copied as it grows.
    chart.picture.pixels.reserve(std::size_t(info.width) * std::size_t(info.lpm * kMaxPictureMinutes));
    ++images;
    listener.ImageStarted(info);
  }

  // The tone that ends the picture at a row starting there, if any.
  bool EndsAt(const ToneTracker& tracker, double row_middle, bool final) const {
    const ToneRun& run = tracker.Run();
    if (run.confirmed || (final && run.active && double(run.end_sample - run.first_sample) > kCutStopSeconds * rate))
      return double(run.first_sample) <= row_middle;
    return false;
  }

  void AdvancePicture(bool final) {
    const double lag = (kStopConfirmSeconds + kToneLagSeconds) * rate + 2.0 * tones.BlockLength();
    const double restart_lag = (kRestartConfirmSeconds + kToneLagSeconds) * rate + 2.0 * tones.BlockLength();
    const double head = double(narrow.Head());
    while (stage == Stage::Picture) {
      const double from = picture_from + rows * line;
      const double middle = from + line / 2;
      if (head < from + line + 2) break;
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
    for (std::int64_t n = lo; n < hi; ++n) prefix[std::size_t(n - lo + 1)] = prefix[std::size_t(n - lo)] + picture_ring->At(n);
    // The integral of the piecewise constant output from `lo` to x.
    auto integral = [&](double x) {
      const double local = x - double(lo);
      const std::size_t i = std::size_t(local);
      return prefix[i] + (local - double(i)) * (prefix[i + 1] - prefix[i]);
    };
    const int width = info.width;
    const double step = line / width;
    const double span = white_hz - black_hz;
    double left = integral(from);
    for (int i = 0; i < width; ++i) {
      const double right = integral(from + (i + 1) * step);
      const double hz = (right - left) / step;
      left = right;
      const double lum = std::clamp((hz - black_hz) / span, 0.0, 1.0);
      row[std::size_t(i)] = std::uint8_t(lum * 255 + 0.5);
    }
    ++rows;
    denoiser->Add(row, [this](std::span<const std::uint8_t> r) { Deliver(r); });
  }

  void Deliver(std::span<const std::uint8_t> r) {
    chart.picture.AppendRow(r);
    listener.RowDecoded(r);
  }

  void EndPicture(ImageEnd why) {
    denoiser->Flush([this](std::span<const std::uint8_t> r) { Deliver(r); });
    // The chart's end: every row it kept and the clock the phasing gave are
    // here, for a step over the whole chart before it is handed on.
    UsePictureClock(chart, options.ppm.has_value());
    listener.ImageCompleted(chart);
    listener.ImageEnded(why);
    chart = {};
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

std::string NoChartMessage(const SearchReport& report) {
  const std::string lines = std::to_string(report.phasing_lines) + " phasing line" + (report.phasing_lines == 1 ? "" : "s");
  if (report.ended_in_phasing)
    return std::string("no chart: the input ended in the phasing") + (report.start_signal ? ", after the start signal" : "") +
           " (" + lines + "), before the picture";
  if (report.start_signal)
    return "no chart: a start signal, but no phasing lines after it (" + lines +
           "); a picture without them decodes with --no-start (and --lpm N, --ioc N if not 120 and 576)";
  return "no fax signal found: no start signal and no phasing lines; a recording joined in the picture decodes with "
         "--no-start (and --lpm N, --ioc N if not 120 and 576)";
}

std::string CheckDecoderOptions(const DecoderOptions& options) {
  if (!(options.sample_rate >= kMinSampleRate && options.sample_rate <= kMaxSampleRate))
    return "sample rate " + std::to_string(std::lround(options.sample_rate)) + " Hz is outside " +
           std::to_string(int(kMinSampleRate)) + " to " + std::to_string(int(kMaxSampleRate)) + " Hz";
  if (options.lpm && !IsLineRate(*options.lpm)) return "line rate " + std::to_string(*options.lpm) + ": use " + LineRateList();
  if (options.ioc && !IsIoc(*options.ioc)) return "IOC " + std::to_string(*options.ioc) + ": use 288 or 576";
  if (options.ppm && !(std::abs(*options.ppm) <= 10000)) return "clock error out of range: use -10000 to 10000 ppm";
  return {};
}

Decoder::Decoder(const DecoderOptions& options, DecoderListener& listener) {
  DecoderOptions checked = options;
  // Options out of range are the caller's fault (CheckDecoderOptions says
  // which): the nearest sound ones are taken.
  checked.sample_rate = std::clamp(std::isfinite(options.sample_rate) ? options.sample_rate : kMinSampleRate,
                                   kMinSampleRate, kMaxSampleRate);
  if (checked.lpm && !IsLineRate(*checked.lpm)) checked.lpm.reset();
  if (checked.ioc && !IsIoc(*checked.ioc)) checked.ioc.reset();
  if (checked.ppm && !(std::abs(*checked.ppm) <= 10000)) checked.ppm.reset();
  impl_ = std::make_unique<Impl>(checked, listener);
}

Decoder::~Decoder() = default;

void Decoder::Push(std::span<const float> samples) { impl_->Push(samples); }

void Decoder::PushFrames(std::span<const float> frames, int channels) {
  if (channels <= 1) {
    impl_->Push(frames);
    return;
  }
  impl_->PushFrames(frames, channels);
}

void Decoder::Finish() { impl_->Finish(); }

DecoderStatus Decoder::Status() const {
  DecoderStatus s;
  s.stage = impl_->stage;
  s.samples = impl_->input_samples;
  s.rows = impl_->stage == Stage::Picture ? impl_->rows : 0;
  s.images = impl_->images;
  s.level_dbfs = impl_->mean_square > 1e-12 ? 10 * std::log10(impl_->mean_square) : -120;
  s.search = impl_->report;
  return s;
}

}  // namespace talvo::fax
