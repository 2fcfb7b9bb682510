#include "tools/talvo-fax/chart_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "fax/slant.h"
#include "image/png.h"

namespace talvo_fax {

namespace {

using talvo::fax::ImageEnd;

std::string UtcStamp(std::time_t t, const char* format) {
  char text[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string WithoutPngSuffix(std::string name) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
  return name;
}

bool IsDirectory(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ChartNames NameCharts(const std::string& output, const char* fromEnvironment, const std::string& input, bool force) {
  ChartNames names;
  names.overwrite = force;
  if (!output.empty()) {
    names.base = WithoutPngSuffix(output);
  } else if (fromEnvironment && *fromEnvironment) {
    names.base = WithoutPngSuffix(fromEnvironment);
  } else if (!input.empty() && input != "-") {
    const auto slash = input.find_last_of('/');
    const auto dot = input.find_last_of('.');
    names.base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input;
  } else {
    names.base = "talvo-fax-";
    names.timestamped = true;
  }
  return names;
}

ChartFiles::~ChartFiles() {
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string ChartFiles::MakeTemporary(std::string& error) {
  // Hidden, beside where the chart goes: a rename there cannot fail for
  // another file system, and a listing does not show it.
  const auto slash = names_.base.find_last_of('/');
  std::string name = (slash == std::string::npos ? "" : names_.base.substr(0, slash + 1)) + "." +
                     NameOf(names_.base) + ".png.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return "";
  }
  // mkstemp makes the file for its owner alone; a chart is as readable as any file the user makes.
  ::fchmod(fd, mode_);
  ::close(fd);
  return name;
}

bool ChartFiles::Prepare(const std::string& shown, std::string& error) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_ = 0666 & ~mask;
  const std::string first = names_.timestamped ? names_.base + "YYYYMMDDTHHMMSSZ.png" : names_.base + ".png";
  if (!shown.empty() && (IsDirectory(shown) || shown.back() == '/')) {
    error = shown + ": is a directory; -o names the chart's file, such as " +
            (shown.back() == '/' ? shown : shown + "/") + "chart.png";
    return false;
  }
  if (!names_.timestamped && IsDirectory(first)) {
    error = first + ": is a directory";
    return false;
  }
  std::string why;
  temporary_ = MakeTemporary(why);
  if (temporary_.empty()) {
    error = (shown.empty() ? first : shown) + ": cannot be written (" + why + ")";
    return false;
  }
  return true;
}

void ChartFiles::ImageStarted(const talvo::fax::ImageInfo& info) {
  info_ = info;
  started_ = std::time(nullptr);
  open_ = true;
}

// The chart as the decoder keeps it at its end, written without a copy.
void ChartFiles::ImageCompleted(const talvo::fax::CompletedImage& chart) {
  completed_ = &chart.picture;
  info_ = chart.info;
}

// Gives the written temporary file the first free name of the stem's
// series (or the first, with --force); link() takes a name only while it is
// free, so a file that appears meanwhile is not written over either.
std::string ChartFiles::Place(const std::string& stem, std::string& error) {
  for (int n = names_.timestamped ? 1 : count_;; ++n) {
    const std::string name = stem + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    if (names_.overwrite) {
      if (::rename(temporary_.c_str(), name.c_str()) != 0) break;
    } else if (::link(temporary_.c_str(), name.c_str()) == 0) {
      ::unlink(temporary_.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else if (::access(name.c_str(), F_OK) == 0) {  // a file system without hard links
      continue;
    } else if (::rename(temporary_.c_str(), name.c_str()) != 0) {
      break;
    }
    temporary_.clear();
    return name;
  }
  error = stem + ".png: cannot be written (" + std::strerror(errno) + ")";
  return "";
}

void ChartFiles::ImageEnded(ImageEnd why) {
  open_ = false;
  const image::GreyImage* picture = std::exchange(completed_, nullptr);
  if (!picture || picture->height == 0) return;
  ++count_;
  const std::string stem = names_.timestamped ? names_.base + UtcStamp(started_, "%Y%m%dT%H%M%SZ") : names_.base;
  std::string fault;
  if (temporary_.empty() && (temporary_ = MakeTemporary(fault)).empty()) {
    error_ = stem + ".png: cannot be written (" + fault + ")";
    return;
  }
  if (!image::WritePng(temporary_, *picture, fault)) {
    // The message names the hidden file; the user knows the chart's name.
    error_ = fault.starts_with(temporary_) ? stem + ".png" + fault.substr(temporary_.size()) : fault;
    return;
  }
  const std::string name = Place(stem, error_);
  if (name.empty()) return;
  const char* end = why == ImageEnd::StopSignal    ? "stop signal"
                    : why == ImageEnd::StartSignal ? "next start signal"
                    : why == ImageEnd::LengthLimit ? "length limit"
                                                   : end_of_input_.c_str();
  // The progress line goes, and comes back with the next report.
  if (progress_) std::fprintf(stderr, "\r\x1b[K");
  const char* line_start = info_.phased ? "phased" : info_.line_start_from_frame ? "line start from the frame" : "not phased";
  std::fprintf(stderr, "talvo-fax: %s: %d x %d, IOC %d%s, %d lpm%s, %s, %s, ended by %s\n", name.c_str(),
               picture->width, picture->height, info_.ioc, info_.ioc_from_signal ? " (start signal)" : "", info_.lpm,
               info_.lpm_from_signal ? (info_.phased ? " (phasing)" : " (picture)") : "", line_start,
               ClockSummary(info_).c_str(), end);
  written_.push_back(name);
  if (!station_.empty()) {
    const georef::GeorefResult result =
        georef::WriteGeoreferencedOutputs(name, *picture, {station_, area_, info_.lpm, info_.ioc}, formats_);
    for (const std::string& file : result.written) std::fprintf(stderr, "talvo-fax: wrote %s\n", file.c_str());
    if (!result.note.empty()) std::fprintf(stderr, "talvo-fax: %s\n", result.note.c_str());
    if (!result.error.empty()) {
      std::fprintf(stderr, "talvo-fax: %s\n", result.error.c_str());
      georef_failed_ = true;
    }
  }
}

}  // namespace talvo_fax
