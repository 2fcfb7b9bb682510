// The chart archive of talvo receive: YYYY/MM/DD/<name>.png with its JSON
// sidecar (and the audio as FLAC when kept), latest/<station>_<product>.png
// links to the newest, a static index.html over all of it; each file written
// under a temporary name and renamed when whole, one receiver at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/grey_image.h"
#include "schedule/schedule.h"

namespace talvo::onair {

// One frequency a reception tried, and what came of it.
struct FrequencyTried {
  std::string callsign;
  schedule::Hertz khz = 0, dial = 0;
  std::string sideband;
  std::string result;  // "received", "no fax signal", "source failed: ..."
};

struct ChartFacts {
  std::string station, callsign, product, sideband;
  std::string area;  // the map area codes ("3", "1/8"); empty where the station prints none
  schedule::Hertz khz = 0, dial = 0;
  schedule::Instant scheduledStart, scheduledEnd;
  std::chrono::sys_seconds receivedStart, receivedEnd;
  int ioc = 0, lpm = 0;
  double ppm = 0;
  bool phased = false;
  bool stopSignal = false;  // ended by the stop signal, not by the clock or the source
  int rows = 0;
  std::optional<double> snrDb;
  std::vector<FrequencyTried> tried;
  bool audioKept = false;
};

// Letters, digits, '-' and '_' kept, anything else (each character) '_'.
std::string FileSafe(std::string_view utf8);
// "2026-12-21T10:30:05Z".
std::string IsoSeconds(std::chrono::sys_seconds t);
std::string SidecarJson(const ChartFacts& facts, const std::string& imageName);

// The audio of one reception as FLAC, written to a temporary file that Keep
// renames into place; dropped when never kept.
class AudioKeeper {
 public:
  AudioKeeper(std::string path, double rate);
  ~AudioKeeper();
  bool Ok() const { return file_ != nullptr; }
  const std::string& Error() const { return error_; }
  void Write(std::span<const float> samples);
  bool Keep(std::string& error);

 private:
  std::string path_, temporary_, error_;
  void* file_ = nullptr;
};

class Archive {
 public:
  explicit Archive(std::string root) : root_(std::move(root)) {}
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  const std::string& Root() const { return root_; }
  // Creates the folder and takes its lock; false with the reason when it
  // cannot, or another receiver holds it.
  bool Lock(std::string& error);
  // "2026/12/21/20261221T1030Z_ZSJ_7508.0_SFC-ANAL": the chart's path
  // without extension, below the root.
  static std::string Base(schedule::Instant start, const std::string& name);
  // Creates the chart's day folder.
  bool MakeFolder(const std::string& base, std::string& error);
  // The chart, its thumbnail and sidecar, the latest/ link, the chart's
  // other outputs and the index, each whole or not at all.
  // `note` says what of the chart's other outputs could not be made (the
  // chart is stored all the same).
  bool Store(const std::string& base, const image::GreyImage& chart, const ChartFacts& facts, std::string& error,
             std::string& note);
  // index.html over every sidecar in the archive.
  bool WriteIndex(std::string& error);

 private:
  std::string root_;
  int lock_ = -1;
};

}  // namespace talvo::onair
