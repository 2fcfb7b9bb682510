/*
 * Stores received charts in a dated folder tree and rebuilds a static web page from what that tree
 * holds. Lock comes first, as Store and WriteIndex do not check for it; then Base names the chart
 * and MakeFolder prepares its day folder, which an AudioKeeper needs before it can open its file.
 * Audio is written and kept before Store runs, and ChartFacts::audioKept tells Store that it is
 * there. Store writes image, thumbnail and sidecar, then the link, the extra outputs and the
 * index. The sidecars on disk are the only record: WriteIndex reads them all back and keeps
 * nothing in memory between calls.
 */
#include "onair/receive_archive.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "data/json_text.h"
#include "georef/outputs.h"
#include "image/png.h"
#include "ui/markup_text.h"
#include "ui/replace_file.h"
#include "ui/utf8.h"

namespace talvo::onair {

namespace {

namespace fs = std::filesystem;

// The page's style sheet in WriteIndex limits images to the same width; change both together.
constexpr int kThumbnailWidth = 320;
// The file stays behind after a run. Its presence means nothing, only the flock held on it does.
constexpr const char* kLockName = ".talvo-receive.lock";
constexpr const char* kIndexName = "index.html";

// Reads errno as it stands, so call it before any cleanup that could overwrite the value.
std::string Errno() { return std::strerror(errno); }

// Number(-3.14159, 2) gives "-3.14". SidecarJson puts the text into the JSON unquoted.
std::string Number(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The chart reduced to the thumbnail's width, each pixel the mean of those under it.
image::GreyImage Thumbnail(const image::GreyImage& chart) {
  // A narrow chart is copied, never enlarged. Below this line scale is above 1, so each thumbnail
  // pixel covers at least one chart pixel.
  if (chart.width <= kThumbnailWidth) return chart;
  const double scale = double(chart.width) / kThumbnailWidth;
  // A chart of 1810 by 1200 has scale 5.65625 and gives 320 by 212. The minimum of 1 keeps a very
  // flat chart from rounding to no rows.
  const int height = std::max(1, int(std::lround(chart.height / scale)));
  image::GreyImage out(kThumbnailWidth, height);
  for (int y = 0; y < height; ++y) {
    // The end of one band is computed just as the start of the next, so no row is counted twice:
    // at scale 5.65625 the first bands are rows 0 to 4 and 5 to 10. The clamp to chart.height
    // matters when the thumbnail's height was rounded up.
    const int y0 = int(y * scale), y1 = std::max(y0 + 1, std::min(chart.height, int((y + 1) * scale)));
    for (int x = 0; x < kThumbnailWidth; ++x) {
      const int x0 = int(x * scale), x1 = std::max(x0 + 1, std::min(chart.width, int((x + 1) * scale)));
      long sum = 0, count = 0;
      for (int yy = y0; yy < y1 && yy < chart.height; ++yy)
        for (int xx = x0; xx < x1; ++xx, ++count) sum += chart.At(xx, yy);
      // The count is zero only for a chart without rows, which still gets one thumbnail row,
      // filled with 255.
      out.At(x, y) = std::uint8_t(count ? sum / count : 255);
    }
  }
  return out;
}

// A sidecar's members as text (strings without their quotes); empty when
// the file is no JSON object.  Others may add members of their own.
std::map<std::string, std::string> ReadSidecar(const std::string& text) {
  std::map<std::string, std::string> out;
  // With exceptions turned off, text that does not parse gives a discarded value, which the object
  // test below turns into an empty map.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return out;
  // Other values keep their JSON spelling, so null becomes "null" and true becomes "true";
  // WriteIndex compares with exactly these words.
  for (const auto& [key, value] : json.items()) out[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return out;
}

}  // namespace

// The result is plain ASCII and cannot be turned back: different names may give the same text.
// "Tōkyō/1" becomes "T_ky__1", one mark for each ō and one for the slash.
std::string FileSafe(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const unsigned char c = static_cast<unsigned char>(utf8.front());
    // The test against 0x80 leaves out bytes that isalnum may call letters in some locales. The
    // unsigned type keeps the argument in the range isalnum accepts.
    if (std::isalnum(c) && c < 0x80) {
      out += char(c);
      utf8.remove_prefix(1);
    } else if (c == '-' || c == '_') {
      out += char(c);
      utf8.remove_prefix(1);
    } else {
      out += '_';
      // One mark for each character, however many bytes it takes.
      std::size_t length = 1;
      while (length < utf8.size() && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) ++length;
      // Only a byte from 0x80 up takes the continuation bytes after it; an ASCII character is
      // removed alone.
      utf8.remove_prefix(c >= 0x80 ? length : 1);
    }
  }
  return out;
}

std::string IsoSeconds(std::chrono::sys_seconds t) {
  // Rounding down, not towards zero, keeps the time of day positive before 1970: one second before
  // the epoch is 23:59:59 of the previous day.
  const auto day = std::chrono::floor<std::chrono::days>(t);
  const std::chrono::year_month_day ymd(day);
  const std::chrono::hh_mm_ss hms(t - day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", int(ymd.year()), unsigned(ymd.month()),
                unsigned(ymd.day()), long(hms.hours().count()), long(hms.minutes().count()),
                long(hms.seconds().count()));
  return text;
}

std::string SidecarJson(const ChartFacts& f, const std::string& imageName) {
  std::string tried = "[";
  for (std::size_t i = 0; i < f.tried.size(); ++i) {
    const FrequencyTried& t = f.tried[i];
    tried += std::string(i ? ", " : "") + "{\"callsign\": " + JsonString(t.callsign) +
             ", \"khz\": " + schedule::KhzText(t.khz) + ", \"dial_khz\": " + schedule::KhzText(t.dial) +
             ", \"sideband\": " + JsonString(t.sideband) + ", \"result\": " + JsonString(t.result) + "}";
  }
  tried += "]";
  // Takes off a four-character extension, so imageName must end in one such as ".png": "x.png"
  // gives "x", hence "x.thumb.png" and "x.flac". These must match the suffixes used in Store.
  const std::string stem = imageName.substr(0, imageName.size() - 4);
  // File names are given without a folder, relative to the sidecar's own. Absent area, SNR and
  // audio are written as null, not left out, and WriteIndex tests for that.
  return "{\n"
         "  \"station\": " + JsonString(f.station) + ",\n"
         "  \"callsign\": " + JsonString(f.callsign) + ",\n"
         "  \"khz\": " + schedule::KhzText(f.khz) + ",\n"
         "  \"dial_khz\": " + schedule::KhzText(f.dial) + ",\n"
         "  \"sideband\": " + JsonString(f.sideband) + ",\n"
         "  \"product\": " + JsonString(f.product) + ",\n"
         "  \"area\": " + (f.area.empty() ? std::string("null") : JsonString(f.area)) + ",\n"
         "  \"scheduled_start\": " + JsonString(schedule::IsoText(f.scheduledStart)) + ",\n"
         "  \"scheduled_end\": " + JsonString(schedule::IsoText(f.scheduledEnd)) + ",\n"
         "  \"received_start\": " + JsonString(IsoSeconds(f.receivedStart)) + ",\n"
         "  \"received_end\": " + JsonString(IsoSeconds(f.receivedEnd)) + ",\n"
         "  \"ioc\": " + std::to_string(f.ioc) + ",\n"
         "  \"lpm\": " + std::to_string(f.lpm) + ",\n"
         "  \"clock_ppm\": " + Number(f.ppm, 2) + ",\n"
         "  \"phased\": " + (f.phased ? "true" : "false") + ",\n"
         "  \"stop_signal\": " + (f.stopSignal ? "true" : "false") + ",\n"
         "  \"rows\": " + std::to_string(f.rows) + ",\n"
         "  \"snr_db\": " + (f.snrDb ? Number(*f.snrDb, 1) : "null") + ",\n"
         "  \"tried\": " + tried + ",\n"
         "  \"image\": " + JsonString(imageName) + ",\n"
         "  \"thumbnail\": " + JsonString(stem + ".thumb.png") + ",\n"
         "  \"audio\": " + (f.audioKept ? JsonString(stem + ".flac") : "null") + "\n"
         "}\n";
}

// A failed open does not throw: Ok() turns false, Write does nothing and Keep hands back the
// stored error.
AudioKeeper::AudioKeeper(std::string path, double rate) : path_(std::move(path)) {
  const fs::path target(path_);
  // The temporary file lies in the target's own folder because rename cannot cross file systems:
  // "d/a.flac" is written as "d/.a.flac.tmp".
  temporary_ = (target.parent_path() / ("." + target.filename().string() + ".tmp")).string();
  SF_INFO info{};
  info.samplerate = int(std::lround(rate));
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  file_ = sf_open(temporary_.c_str(), SFM_WRITE, &info);
  if (!file_) error_ = "cannot write " + temporary_ + ": " + sf_strerror(nullptr);
}

// A file still open here was neither kept nor given up after an error, so its temporary copy is
// deleted.
AudioKeeper::~AudioKeeper() {
  if (file_) {
    sf_close(static_cast<SNDFILE*>(file_));
    unlink(temporary_.c_str());
  }
}

void AudioKeeper::Write(std::span<const float> samples) {
  if (!file_) return;
  // A short write, as on a full disk, ends the recording for good. Later calls return at once, and
  // Keep reports this first error.
  if (sf_write_float(static_cast<SNDFILE*>(file_), samples.data(), sf_count_t(samples.size())) !=
      sf_count_t(samples.size())) {
    // The message must be fetched before sf_close, which frees the handle it comes from.
    error_ = "cannot write " + temporary_ + ": " + sf_strerror(static_cast<SNDFILE*>(file_));
    sf_close(static_cast<SNDFILE*>(file_));
    unlink(temporary_.c_str());
    file_ = nullptr;
  }
}

bool AudioKeeper::Keep(std::string& error) {
  if (!file_) {
    error = error_;
    return false;
  }
  // Closing writes out what the encoder still holds, so its result counts as much as that of a
  // write, and the rename must wait for it. With file_ null afterwards, the destructor leaves the
  // renamed file alone and Keep can succeed only once.
  const int closed = sf_close(static_cast<SNDFILE*>(file_));
  file_ = nullptr;
  if (closed != 0 || rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = "cannot write " + path_ + ": " + (closed ? sf_error_number(closed) : Errno());
    unlink(temporary_.c_str());
    return false;
  }
  return true;
}

Archive::~Archive() {
  if (lock_ >= 0) close(lock_);
}

// Call it once for each Archive: a flock belongs to the opened descriptor, so a second open would
// be refused by the first one's lock.
bool Archive::Lock(std::string& error) {
  std::error_code e;
  fs::create_directories(root_, e);
  if (e) {
    error = "cannot make the archive " + root_ + ": " + e.message();
    return false;
  }
  const std::string path = (fs::path(root_) / kLockName).string();
  // O_CLOEXEC keeps the descriptor out of commands run later; a copy inherited by one would hold
  // the lock after this process had gone.
  lock_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_ < 0) {
    error = "cannot open " + path + ": " + Errno();
    return false;
  }
  // LOCK_NB makes a busy archive an immediate error instead of a wait.
  if (flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? "the archive " + root_ + " is in use by another talvo receive"
                                 : "cannot lock " + path + ": " + Errno();
    close(lock_);
    lock_ = -1;
    return false;
  }
  return true;
}

// The name is appended unchanged, so it must already be fit for a file name. The folder part takes
// 11 characters, as in "2026/12/21/".
std::string Archive::Base(schedule::Instant start, const std::string& name) {
  const std::chrono::year_month_day ymd(std::chrono::floor<std::chrono::days>(start));
  char folder[16];
  std::snprintf(folder, sizeof folder, "%04d/%02u/%02u/", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
  return folder + name;
}

bool Archive::MakeFolder(const std::string& base, std::string& error) {
  std::error_code e;
  // A folder that exists already is no error, so Store can call this again after the caller has.
  fs::create_directories((fs::path(root_) / base).parent_path(), e);
  if (e) error = "cannot make " + (fs::path(root_) / base).parent_path().string() + ": " + e.message();
  return !e;
}

// A chart's other outputs, made once it is in place: the GeoTIFF and KAP
// copies where the user's calibrations hold one for the station and map
// area (its members added to the sidecar).  What cannot be made is a note.
static std::string WriteChartExtras(const std::string& pngPath, const image::GreyImage& chart, const ChartFacts& facts) {
  // Only the part before the slash is used, so "1/8" looks up "1". A station that prints no area
  // is looked up by its product.
  const std::string area = facts.area.empty() ? facts.product : facts.area.substr(0, facts.area.find('/'));
  const georef::GeorefResult r =
      georef::WriteGeoreferencedOutputs(pngPath, chart, {facts.station, area, facts.lpm, facts.ioc},
                                        georef::GeorefFormats::kBoth);
  return r.error;
}

// False means that the chart's own files were not stored. Once the sidecar is in place the result
// is true, and later failures only add to `note`, which should be empty on entry.
bool Archive::Store(const std::string& base, const image::GreyImage& chart, const ChartFacts& facts,
                    std::string& error, std::string& note) {
  if (!MakeFolder(base, error)) return false;
  // The chart's files go in whole or not at all: one that cannot be written
  // (a full disk) takes those written before it away again.
  std::vector<fs::path> written;
  std::error_code e;
  const auto undo = [&] {
    for (const fs::path& p : written) fs::remove(p, e);
    // The audio was put in place before Store was called; without a sidecar nothing would refer to
    // it, so it goes too.
    if (facts.audioKept) fs::remove(fs::path(root_) / (base + ".flac"), e);
    return false;
  };
  const auto put = [&](const std::string& suffix, const std::string& bytes) {
    // The suffix is appended, not set with replace_extension, because a base may hold a dot:
    // "7508.0_SFC-ANAL" would lose everything from ".0" on.
    const fs::path path = fs::path(root_) / (base + suffix);
    if (!ReplaceFile(path.string(), bytes, error)) return false;
    written.push_back(path);
    return true;
  };
  const fs::path png = fs::path(root_) / (base + ".png");
  std::string bytes, thumb;
  if (!image::EncodePng(chart, bytes, error) || !put(".png", bytes)) return undo();
  if (!image::EncodePng(Thumbnail(chart), thumb, error) || !put(".thumb.png", thumb)) return undo();
  // The sidecar goes last because WriteIndex finds charts by it: one that exists has its images
  // beside it.
  if (!put(".json", SidecarJson(facts, png.filename().string()))) return undo();
  // latest/: a relative link, replaced by a rename so that it never dangles.
  const fs::path latest = fs::path(root_) / "latest";
  fs::create_directories(latest, e);
  const std::string linkName = FileSafe(facts.station) + "_" + FileSafe(facts.product) + ".png";
  const fs::path link = latest / linkName, temporary = latest / ("." + linkName + ".tmp");
  // symlink fails on an existing name, so one left by an interrupted run is cleared first.
  fs::remove(temporary, e);
  // The target is resolved from within latest/, so "../2026/12/21/x.png" leads back through the
  // root, and the archive can be moved as a whole.
  if (symlink(("../" + base + ".png").c_str(), temporary.c_str()) != 0 ||
      rename(temporary.c_str(), link.c_str()) != 0) {
    note = "latest/ not linked: cannot link " + link.string() + ": " + Errno();
    fs::remove(temporary, e);
  }
  // This comes before the index, which reads the sidecars from disk and so sees them in their
  // final state.
  const std::string extras = WriteChartExtras(png.string(), chart, facts);
  std::string indexError;
  if (!WriteIndex(indexError)) note += (note.empty() ? "" : "; ") + std::string("index.html not rewritten: ") + indexError;
  if (!extras.empty()) note += (note.empty() ? "" : "; ") + extras;
  return true;
}

bool Archive::WriteIndex(std::string& error) {
  struct Entry {
    std::string base;  // below the root, without extension
    std::map<std::string, std::string> facts;
  };
  std::vector<Entry> entries;
  std::error_code e;
  for (auto it = fs::recursive_directory_iterator(root_, e); !e && it != fs::recursive_directory_iterator();
       it.increment(e)) {
    const fs::path& p = it->path();
    // The links repeat charts that the day folders already hold, so nothing below a folder of this
    // name is visited.
    if (it->is_directory() && p.filename() == "latest") {
      it.disable_recursion_pending();
      continue;
    }
    const std::string name = p.filename().string();
    // The shortest name accepted is six characters, such as "a.json". Names with a leading dot are
    // hidden or temporary files.
    if (name.size() < 6 || name.front() == '.' || !name.ends_with(".json")) continue;
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    // Only the last extension is dropped, so dots within the chart's name survive.
    Entry entry{fs::relative(p, root_).replace_extension().string(), ReadSidecar(text.str())};
    // This passes over JSON files that are not chart sidecars, and the at("station") below relies
    // on it.
    if (!entry.facts.count("station") || !entry.facts.count("image")) continue;
    entries.push_back(std::move(entry));
  }
  const auto startOf = [](const Entry& x) {
    const auto it = x.facts.find("received_start");
    return it == x.facts.end() ? std::string() : it->second;
  };
  // The times SidecarJson writes have a fixed width and are in UTC, so comparing them as text
  // orders them by time. A sidecar without a start has an empty text and comes last.
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) { return startOf(a) > startOf(b); });
  // Groups in order of their newest chart, each newest first.
  std::vector<std::pair<std::string, std::vector<const Entry*>>> groups;
  // The groups point into entries, which must not grow or be reordered from here on. As entries
  // come newest first, adding a group at its first chart gives the wanted order without a second
  // sort.
  for (const Entry& x : entries) {
    const std::string key = x.facts.at("station") + " \xe2\x80\x94 " + (x.facts.count("product") ? x.facts.at("product") : "");
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.first == key; });
    if (g == groups.end()) groups.push_back({key, {&x}});
    else g->second.push_back(&x);
  }
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Radiofax charts received</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 1em; background: #f4f4f0; color: #111; }\n"
      "section { margin-bottom: 2em; }\n"
      "figure { display: inline-block; vertical-align: top; margin: 0 1em 1em 0; background: #fff; padding: 0.5em; "
      "border: 1px solid #ccc; }\n"
      "figure img { display: block; max-width: 320px; height: auto; }\n"
      "table { font-size: 0.8em; border-collapse: collapse; }\n"
      "th { text-align: left; padding-right: 0.6em; font-weight: normal; color: #555; }\n"
      "</style>\n</head>\n<body>\n<h1>Radiofax charts received</h1>\n<p>" +
      std::to_string(entries.size()) + (entries.size() == 1 ? " chart" : " charts") +
      (entries.empty() ? "" : ", the newest received " + MarkupEscaped(startOf(entries.front()))) + ".</p>\n";
  for (const auto& [title, list] : groups) {
    html += "<section>\n<h2>" + MarkupEscaped(title) + "</h2>\n";
    for (const Entry* x : list) {
      // Links are relative to index.html in the root, so the sidecar's bare file names get their
      // day folder back here.
      const std::string folder = fs::path(x->base).parent_path().string() + "/";
      // A member missing from a sidecar gives an empty text, so an incomplete one still gets its
      // figure.
      auto fact = [&](const char* key) {
        const auto it = x->facts.find(key);
        return it == x->facts.end() ? std::string() : it->second;
      };
      // Sidecar texts may hold any characters, so each passes through MarkupEscaped on its way
      // into the page. Without a thumbnail the full image is shown, scaled down by the style
      // sheet.
      html += "<figure>\n<a href=\"" + MarkupEscaped(folder + fact("image")) + "\"><img src=\"" +
              MarkupEscaped(folder + (fact("thumbnail").empty() ? fact("image") : fact("thumbnail"))) + "\" alt=\"" +
              MarkupEscaped(fact("station") + " " + fact("product") + " " + fact("scheduled_start")) + "\"></a>\n<figcaption><table>\n";
      // The values are still raw text here and are escaped in the loop below. An IOC of 576 at 120
      // lines per minute reads "576 / 120", and a null area or SNR shows as "-".
      const std::pair<const char*, std::string> rows[] = {
          {"scheduled", fact("scheduled_start") + " \xe2\x80\x93 " + fact("scheduled_end")},
          {"received", fact("received_start") + " \xe2\x80\x93 " + fact("received_end")},
          {"frequency", fact("callsign") + " " + fact("khz") + " kHz (dial " + fact("dial_khz") + " " + fact("sideband") + ")"},
          {"map area", fact("area") == "null" || fact("area").empty() ? "-" : fact("area")},
          {"IOC / lpm", fact("ioc") + " / " + fact("lpm")},
          {"clock", fact("clock_ppm") + " ppm" + (fact("phased") == "true" ? ", phased" : "")},
          {"rows", fact("rows") + (fact("stop_signal") == "true" ? ", to the stop signal" : "")},
          {"SNR", fact("snr_db") == "null" ? "-" : fact("snr_db") + " dB"},
      };
      for (const auto& [name, value] : rows) html += "<tr><th>" + std::string(name) + "</th><td>" + MarkupEscaped(value) + "</td></tr>\n";
      if (!fact("audio").empty() && fact("audio") != "null")
        html += "<tr><th>audio</th><td><a href=\"" + MarkupEscaped(folder + fact("audio")) + "\">FLAC</a></td></tr>\n";
      html += "</table></figcaption>\n</figure>\n";
    }
    html += "</section>\n";
  }
  html += "</body>\n</html>\n";
  // An archive without charts gets a page too, reading "0 charts."
  return ReplaceFile((fs::path(root_) / kIndexName).string(), html, error);
}

}  // namespace talvo::onair
