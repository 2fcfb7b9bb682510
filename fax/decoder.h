// The streaming radiofax decoder: audio samples in, chart rows out, as they
// arrive, so that live reception can be drawn while it goes on.
//
//   struct Rows : talvo::fax::DecoderListener { ... };
//   Rows rows;
//   talvo::fax::Decoder decoder({.sample_rate = 11025}, rows);
//   while (reading) decoder.Push(block);   // calls rows.RowDecoded(...) as lines complete
//   decoder.Finish();                      // ends a chart still being received
//
// One chart is one ImageStarted ... RowDecoded ... ImageEnded sequence; a
// recording can hold several.  The listener is called from inside Push and
// Finish, on the caller's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/grey_image.h"

namespace talvo::fax {

struct DecoderOptions {
  double sample_rate = 11025;  // from kMinSampleRate up
  // Unset: found from the signal (the line rate from the phasing lines, the
  // IOC from the start signal); 120 and 576 where the signal does not tell.
  std::optional<int> lpm;
  std::optional<int> ioc;
  // False: take the signal from its first sample as phasing or picture, for a
  // recording joined after the start signal.
  bool wait_for_start = true;
  // The sound card's sample clock error in parts per million (positive: it
  // runs fast, so a line spans more samples).  Unset: measured on the
  // phasing lines.
  std::optional<double> ppm;
};

enum class Stage {
  WaitingForStart,  // listening for a start signal
  Start,            // in the start signal
  Phasing,          // in the phasing lines, finding the line start and period
  Picture,          // rows are being decoded
};

struct ImageInfo {
  int ioc = 576;
  int lpm = 120;
  int width = 0;             // pixels in each row: IOC x pi rounded down
  double ppm = 0;            // sample clock error applied to the line period
  bool clock_set = false;    // ppm given by the user
  // The clock the chart's frame showed at its end, when it showed a sound
  // one; clock_from_picture: the chart was re-cut at it (ppm stays the
  // figure its rows were first cut with).
  std::optional<double> picture_ppm;
  bool clock_from_picture = false;
  bool phased = false;       // line starts found from phasing lines
  // Not phased, the line start taken at the chart's end from its frame line.
  bool line_start_from_frame = false;
  bool ioc_from_signal = false;
  bool lpm_from_signal = false;  // from the phasing lines, or from the picture when not phased
  double shift_hz = 800;          // between black and white, as the phasing lines showed it
  std::int64_t first_sample = 0;  // input sample where the first row starts
};

// A whole chart at its end: every row as RowDecoded gave it.
struct CompletedImage {
  ImageInfo info;
  image::GreyImage picture;
};

enum class ImageEnd { StopSignal, StartSignal, EndOfInput, LengthLimit };

class DecoderListener {
 public:
  virtual ~DecoderListener() = default;
  virtual void ImageStarted(const ImageInfo& info) = 0;
  // One row of info.width pixels, 0 black to 255 white; valid during the call.
  virtual void RowDecoded(std::span<const std::uint8_t> row) = 0;
  // The chart as it is to be kept (the file written), just before
  // ImageEnded; valid until ImageEnded returns.
  virtual void ImageCompleted(const CompletedImage&) {}
  virtual void ImageEnded(ImageEnd why) = 0;
};

// What the decoder has seen of charts it could not start, for the message
// when none came.
struct SearchReport {
  bool start_signal = false;   // a start signal was found
  int phasing_lines = 0;       // the most phasing lines seen in a row
  bool ended_in_phasing = false;
  bool picture_without_phasing = false;  // a picture's line rate started a chart
};

struct DecoderStatus {
  Stage stage = Stage::WaitingForStart;
  std::int64_t samples = 0;  // taken in so far
  int rows = 0;              // of the chart being received
  int images = 0;            // charts started so far
  double level_dbfs = -120;  // input level over the last half second
  SearchReport search;
};

// Why no chart came, and which options would help, for a recording that
// gave none: "no fax signal found: ..." when nothing of one was seen.
std::string NoChartMessage(const SearchReport& report);

// "" when the options are sound, else what is wrong with them.
[[nodiscard]] std::string CheckDecoderOptions(const DecoderOptions& options);

class Decoder {
 public:
  // Options CheckDecoderOptions refuses are brought to the nearest sound
  // ones (the rate into range; a line rate, IOC or clock error unset).
  Decoder(const DecoderOptions& options, DecoderListener& listener);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Mono samples, full scale +-1 (the level only matters for the status).
  void Push(std::span<const float> samples);
  // Interleaved frames of `channels` samples each: the strongest channel is
  // decoded (two channels in opposite phase would average to nothing).
  void PushFrames(std::span<const float> frames, int channels);
  // End of input: a chart in progress ends with the rows complete so far.
  void Finish();

  DecoderStatus Status() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::fax
