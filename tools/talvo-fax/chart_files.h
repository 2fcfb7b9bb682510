// talvo-fax decode's charts as files: each written whole under a temporary
// name beside where it goes, then given its name, never another file's
// place unless the user said --force.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "fax/decoder.h"
#include "georef/outputs.h"
#include "image/grey_image.h"

namespace talvo_fax {

// Where the charts go: BASE.png, then BASE-2.png, ...; with `timestamped`,
// BASE followed by the chart's start time.
struct ChartNames {
  std::string base;
  bool timestamped = false;
  bool overwrite = false;  // --force: a name already taken is written over
};

// The charts' names for the decode command: after -o OUT.png, else after
// TALVO_OUT (`fromEnvironment`, may be null), else after INPUT, else
// talvo-fax-YYYYMMDDTHHMMSSZ; `input` is empty for --device and "-" for
// standard input.
ChartNames NameCharts(const std::string& output, const char* fromEnvironment, const std::string& input, bool force);

// Writes each chart as it ends, and reports it on standard error.
class ChartFiles : public talvo::fax::DecoderListener {
 public:
  explicit ChartFiles(ChartNames names) : names_(std::move(names)) {}
  ~ChartFiles() override;
  ChartFiles(const ChartFiles&) = delete;
  ChartFiles& operator=(const ChartFiles&) = delete;

  // The first chart's temporary file, made before the first sample is read
  // so that a folder that is missing or cannot be written is said at once;
  // false with the reason when it cannot be made. `shown`: the -o value,
  // named in the message (else the first chart's name is).
  bool Prepare(const std::string& shown, std::string& error);
  // Each chart georeferenced beside its PNG from the station's calibration.
  void Georeference(std::string station, std::string area, georef::GeorefFormats formats) {
    station_ = std::move(station), area_ = std::move(area), formats_ = formats;
  }

  void ImageStarted(const talvo::fax::ImageInfo& info) override;
  // The rows come whole at the chart's end.
  void RowDecoded(std::span<const std::uint8_t>) override {}
  void ImageCompleted(const talvo::fax::CompletedImage& chart) override;
  // A chart that cannot be written is kept in Error() for the caller,
  // which ends the reception.
  void ImageEnded(talvo::fax::ImageEnd why) override;

  bool Open() const { return open_; }
  void ShowProgress(bool on) { progress_ = on; }
  // What ends a chart that the input's end cuts: "end of input" unless set
  // ("reception stopped", "a key", "the input's failure").
  void EndOfInputIs(std::string why) { end_of_input_ = std::move(why); }
  int Written() const { return int(written_.size()); }
  // Why the last chart could not be written, naming it; "" while all were.
  const std::string& Error() const { return error_; }
  // A chart written but not georeferenced as asked (said on standard error).
  bool GeorefFailed() const { return georef_failed_; }

 private:
  std::string MakeTemporary(std::string& error);
  std::string Place(const std::string& stem, std::string& error);

  ChartNames names_;
  std::string temporary_;  // the next chart's file, made but not yet named
  mode_t mode_ = 0644;
  bool progress_ = false;
  std::string end_of_input_ = "end of input";
  const image::GreyImage* completed_ = nullptr;  // the decoder's, until ImageEnded returns
  talvo::fax::ImageInfo info_;
  std::time_t started_ = 0;
  bool open_ = false;
  int count_ = 0;
  std::vector<std::string> written_;
  std::string error_;
  std::string station_, area_;
  georef::GeorefFormats formats_ = georef::GeorefFormats::kBoth;
  bool georef_failed_ = false;
};

}  // namespace talvo_fax
