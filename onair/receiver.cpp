/*
 * Plans the coming day again and again, sleeps until the earliest broadcast still to be taken is
 * due, and turns the output of a source command into a stored chart. Run picks the broadcast and
 * hands it to Take, which tries its frequencies in order. In Take, samples from the pipe go to the
 * decoder, the band meter and the optional audio file; the decoder reports back through ChartRows,
 * whose state, with the clock and the meter, decides when to stop. decided_ and done_ carry what
 * was settled from one plan to the next, and Forget trims them.
 */
#include "onair/receiver.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "fax/decoder.h"
#include "onair/now_command.h"
#include "onair/process_group.h"
#include "onair/receive_signal.h"
#include "ui/cp437.h"

namespace talvo::onair {

namespace {

using schedule::Broadcast;
using Seconds = std::chrono::seconds;
using std::chrono::sys_seconds;

// How far ahead the plan looks; the receiver plans again after each broadcast.
constexpr std::chrono::minutes kPlanSpan{24 * 60};
// Room for 16384 samples of two bytes, about 1.5 s of audio at the default rate of 11025.
constexpr std::size_t kReadBytes = 1 << 15;

// The receiver is never given a frequency without its dial: talvo receive
// refuses data without the frequency facts, so value() holds.
const schedule::Dial& DialOf(const schedule::Frequency& q) { return q.dial.value(); }

std::string FrequencyText(const schedule::Frequency& q) {
  return q.callsign + " " + schedule::KhzText(q.published) + " kHz (dial " + schedule::KhzText(DialOf(q).hertz) + " " +
         std::string(SidebandText(DialOf(q).sideband)) + ")";
}

// The chart of one reception: its rows as they come, the first chart only.
class ChartRows : public fax::DecoderListener {
 public:
  void ImageStarted(const fax::ImageInfo& info) override {
    // A second start closes the collection without touching info_ or chart_, so the facts and
    // pixels stay those of the first chart.
    if (started_) {
      another_ = true;  // the next chart's start: this broadcast is over
      return;
    }
    started_ = true;
    info_ = info;
    chart_.width = info.width;
  }
  void RowDecoded(std::span<const std::uint8_t> row) override {
    // The decoder may report further rows within the same Push, before the caller gets to look at
    // Over(); they belong to no chart of ours and are dropped.
    if (another_ || ended_) return;
    // Rows are laid end to end and height counts them, so a row must be info_.width bytes long for
    // the picture to hold together.
    chart_.pixels.insert(chart_.pixels.end(), row.begin(), row.end());
    ++chart_.height;
  }
  void ImageEnded(fax::ImageEnd why) override {
    if (another_ || ended_) return;
    ended_ = true;
    why_ = why;
  }

  bool Started() const { return started_; }
  bool Over() const { return ended_ || another_; }
  // A chart closed by the start of another has no end reason of its own; ended_ keeps it from
  // counting as stopped by a signal.
  bool StopSignal() const { return ended_ && why_ == fax::ImageEnd::StopSignal; }
  const fax::ImageInfo& Info() const { return info_; }
  const image::GreyImage& Chart() const { return chart_; }

 private:
  bool started_ = false, ended_ = false, another_ = false;
  fax::ImageEnd why_ = fax::ImageEnd::EndOfInput;
  fax::ImageInfo info_;
  image::GreyImage chart_;
};

// The last line a source wrote to its error output, control characters as "?".
std::string LastLine(int fd) {
  // The size is taken from the end of the file, so an empty file, or a descriptor that cannot
  // seek, gives an empty text. At most the last 2048 bytes are read: for a file of 5000 bytes,
  // from offset 2952.
  const off_t size = lseek(fd, 0, SEEK_END);
  if (size <= 0) return "";
  const off_t from = size > 2048 ? size - 2048 : 0;
  std::string tail(std::size_t(size - from), '\0');
  if (pread(fd, tail.data(), tail.size(), from) <= 0) return "";
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  const auto newline = tail.find_last_of('\n');
  std::string line = newline == std::string::npos ? tail : tail.substr(newline + 1);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  // The shell's own prefix is cut, with its line number: in "sh: 1: foo: not found" the digits
  // from position 4 end exactly at the colon, leaving "foo: not found". In "sh: foo: not found"
  // the text before the colon is no number, and the line stays whole.
  if (line.starts_with("sh: ")) {
    const auto colon = line.find(": ", 4);
    if (colon != std::string::npos && line.find_first_not_of("0123456789", 4) == colon) line.erase(0, colon + 2);
  }
  return line.substr(0, 200);
}

}  // namespace

// Stamped with the world's clock, so a run on a virtual clock logs virtual times. The flush brings
// the line out at once even when the log is a file or a pipe.
void Receiver::Log(const std::string& line) const {
  std::fprintf(world_.log, "talvo: %s %s\n", IsoSeconds(world_.now()).c_str(), line.c_str());
  std::fflush(world_.log);
}

// Called after a broadcast is taken. The limit is compared with the start: at 12:00:30 the entries
// that began before 12:00 the day before go, and one that began at 12:00 exactly stays.
void Receiver::Forget(sys_seconds now) {
  // What lies a day back is never asked for again: the memory stays flat.
  const auto before = std::chrono::floor<std::chrono::minutes>(now) - kPlanSpan;
  std::erase_if(decided_, [&](const auto& entry) { return std::get<2>(entry.first) < before; });
  std::erase_if(done_, [&](const Key& key) { return std::get<2>(key) < before; });
}

// Each turn of the loop makes a fresh plan and either sleeps or takes one broadcast. The status is
// 0 on each way out, also after missed broadcasts; Missed() tells those apart.
int Receiver::Run() {
  Log(std::string("receiving into ") + archive_.Root() + (world_.tune ? ", tuning through rigctld" : ""));
  for (;;) {
    const sys_seconds now = world_.now();
    const schedule::Instant minute = std::chrono::floor<std::chrono::minutes>(now);
    const PlannedBroadcast* next = nullptr;
    for (PlannedBroadcast& p : MakePlan(s_, minute, kPlanSpan, rules_)) {
      const Broadcast& b = p.broadcast;
      const Key key{b.station, b.product, b.start};
      // The first decision on a broadcast stands: try_emplace leaves an existing entry alone, so a
      // later plan starting from another minute cannot turn a skip into a take. It also keeps the
      // skip message to one per entry.
      auto [it, fresh] = decided_.try_emplace(key, p);
      if (fresh && !it->second.take) {
        Log(LabelOf(s_, b) + ": skipped, it overlaps " + it->second.overlaps);
      }
      // A broadcast already running still qualifies as long as its end lies ahead; it is then
      // joined late.
      if (!it->second.take || done_.count(key) || b.end <= now) continue;
      // The pointer goes into decided_, whose entries stay in place as others are added, and not
      // into the plan, which is gone after the loop. Of two with the same start the earlier in the
      // plan wins.
      if (!next || b.start < next->broadcast.start) next = &it->second;
    }
    if (!next) {
      if (settings_.verbose) Log("nothing to take in the next day");
      if (world_.wait(now + kPlanSpan, -1) == Woken::Signal) return 0;
      continue;
    }
    const Broadcast& b = next->broadcast;
    // With a radio the wake-up comes early enough to tune: for a start at 12:00 and the default
    // lead of 60 s, at 11:59. Take then waits out the rest itself.
    const sys_seconds wake = b.start - (world_.tune ? settings_.lead : Seconds(0));
    if (wake > now) {
      if (settings_.verbose) Log("next: " + LabelOf(s_, b) + ", waiting until " + IsoSeconds(wake));
      if (world_.wait(wake, -1) == Woken::Signal) {
        Log("ended by a signal");
        return 0;
      }
      continue;  // planned again: the instant may have been a wake-up of its own
    }
    const PlannedBroadcast taken = *next;
    const Outcome outcome = Take(taken);
    // Marked done whatever the outcome, or a missed broadcast would be chosen again at once while
    // it is still on the air. b refers into decided_, so it must not be used after Forget below.
    done_.insert({b.station, b.product, b.start});
    if (outcome == Outcome::Stored) ++stored_;
    if (outcome == Outcome::Missed) ++missed_;
    if (outcome == Outcome::Stopped) {
      Log("ended by a signal");
      return 0;
    }
    if (settings_.once) return 0;
    Forget(world_.now());
  }
}

// Each pass of the loop is one frequency with its own source, decoder and meter, while facts
// gathers the tries of all passes. The last frequency returns from inside the loop; a pass goes on
// to the next one only when the fax signal failed to come.
Receiver::Outcome Receiver::Take(const PlannedBroadcast& p) {
  const Broadcast& b = p.broadcast;
  const schedule::Station& station = s_.Stations()[std::size_t(b.station)];
  const std::string label = LabelOf(s_, b);
  ChartFacts facts;
  facts.station = cp437::ToUtf8(station.name);
  facts.product = std::string(schedule::LabelOf(b.product));
  if (const std::string codes = AreaCodes(station, b); codes != "-") facts.area = codes;
  facts.scheduledStart = b.start;
  facts.scheduledEnd = b.end;
  // One deadline for all tries together: a second frequency gets what time the first has left, not
  // a new allowance.
  const sys_seconds deadline = b.end + settings_.grace;

  for (std::size_t attempt = 0; attempt < p.tries.size(); ++attempt) {
    const int f = p.tries[attempt];
    const schedule::Frequency& q = station.frequencies[std::size_t(f)];
    const bool last = attempt + 1 == p.tries.size();
    const schedule::Dial& dial = DialOf(q);
    FrequencyTried tried{q.callsign, q.published, dial.hertz, std::string(SidebandText(dial.sideband)), ""};
    if (world_.tune) {
      const rig::TuneResult r = world_.tune(dial.hertz, std::string(SidebandText(dial.sideband)));
      Log(label + ": " + (r.ok ? r.message : "not tuned: " + r.message));
    }
    // Waits on the first try when the radio was tuned ahead; a later try begins after the start
    // and goes straight on.
    if (world_.now() < b.start && world_.wait(b.start, -1) == Woken::Signal) return Outcome::Stopped;
    const sys_seconds began = world_.now();
    if (began >= deadline) {
      tried.result = "too late";
      facts.tried.push_back(tried);
      break;
    }
    // A later frequency counts as late too: with a start at 12:00 and 120 s spent on the first,
    // the second begins about 12:02, when the start signal may be past, so its decoder must not
    // wait for one.
    const bool late = began > b.start;
    const std::string name = CaptureName(s_, b, f);
    const std::string base = Archive::Base(b.start, name);
    std::string error;
    // The folder has to exist before the source runs, because the base path is handed to it as
    // TALVO_OUT and the audio file is opened under it as well.
    if (!archive_.MakeFolder(base, error)) {
      Log(label + ": missed: " + error);
      return Outcome::Missed;
    }
    // The source: its samples through a pipe, its errors kept for the log.
    int pipeFds[2];
    // Only our end waits for nothing: the source's writes block as a pipe's do.
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || fcntl(pipeFds[0], F_SETFL, O_NONBLOCK) != 0) {
      Log(label + ": missed: no pipe for the source: " + std::strerror(errno));
      return Outcome::Missed;
    }
    // A file in memory takes the source's errors without anyone having to drain it, and can be
    // read after the source has ended. With verbose they go straight to our own error output.
    const int errors = settings_.verbose ? dup(STDERR_FILENO) : memfd_create("talvo-source-errors", MFD_CLOEXEC);
    ProcessGroup source(std::chrono::seconds(3));
    const std::vector<std::pair<std::string, std::string>> environment = {
        {"TALVO_STATION", facts.station},
        {"TALVO_CALLSIGN", q.callsign},
        {"TALVO_PRODUCT", facts.product},
        {"TALVO_KHZ", schedule::KhzText(q.published)},
        {"TALVO_DIAL_KHZ", schedule::KhzText(dial.hertz)},
        {"TALVO_SIDEBAND", std::string(SidebandText(dial.sideband))},
        {"TALVO_START", schedule::IsoText(b.start)},
        {"TALVO_END", schedule::IsoText(b.end)},
        {"TALVO_SECONDS", std::to_string((b.end - std::max(began, sys_seconds(b.start))).count())},
        {"TALVO_RATE", std::to_string(long(settings_.rate))},
        {"TALVO_OUT", archive_.Root() + "/" + base},
    };
    const bool started = source.Start({settings_.sourceCommand, environment, -1, pipeFds[1], errors}, error);
    // Our copy of the write end must go: as long as it is open, read() would not report the end of
    // the data when the source exits.
    close(pipeFds[1]);
    if (!started) {
      close(pipeFds[0]);
      if (errors >= 0) close(errors);
      Log(label + ": missed: the source command cannot start: " + error);
      return Outcome::Missed;
    }
    Log(label + ": receiving on " + FrequencyText(q) + (late ? ", joined late" : ""));

    ChartRows rows;
    std::unique_ptr<fax::Decoder> decoder;
    try {
      fax::DecoderOptions options;
      options.sample_rate = settings_.rate;
      options.wait_for_start = !late;
      decoder = std::make_unique<fax::Decoder>(options, rows);
    } catch (const std::invalid_argument& e) {
      Log(label + ": missed: " + e.what());
      close(pipeFds[0]);
      if (errors >= 0) close(errors);
      return Outcome::Missed;
    }
    BandMeter meter(settings_.rate);
    std::unique_ptr<AudioKeeper> audio;
    if (settings_.keepAudio) {
      audio = std::make_unique<AudioKeeper>(archive_.Root() + "/" + base + ".flac", settings_.rate);
      // Failing to open the audio file costs the audio and not the chart; the reception goes on.
      if (!audio->Ok()) Log(label + ": the audio is not kept: " + audio->Error());
    }
    std::vector<char> bytes(kReadBytes);
    std::vector<float> samples;
    std::size_t carry = 0;  // a byte of a sample cut between two reads
    char odd = 0;
    long long count = 0;
    sys_seconds lastData = began;
    enum class End { Chart, Clock, SourceEnded, Silent, GaveUp, Signal } end = End::Clock;
    // The time by the samples: 1323000 of them at 11025 a second put it 120 s after began.
    const auto heard = [&] { return began + Seconds(long(double(count) / settings_.rate)); };
    // The later of the clock and the samples: a virtual clock stands still
    // while samples come.
    const auto clock = [&] { return std::max(world_.now(), heard()); };
    for (;;) {
      const sys_seconds now = clock();
      if (now >= deadline) {
        end = End::Clock;
        break;
      }
      // Either sign of life lifts this limit for good, the band standing out or a chart begun,
      // since a weak signal may show in one and not in the other.
      if (!meter.SignalSeen() && !rows.Started() && now >= began + settings_.giveUp) {
        end = End::GaveUp;
        break;
      }
      // Sleeps no longer than the nearest limit that still applies, so that the checks at the top
      // of the loop run on time even when no data comes.
      sys_seconds until = std::min(deadline, lastData + settings_.silence);
      if (!meter.SignalSeen() && !rows.Started()) until = std::min(until, began + settings_.giveUp);
      const Woken w = world_.wait(until, pipeFds[0]);
      if (w == Woken::Signal) {
        end = End::Signal;
        break;
      }
      if (w == Woken::Time) {
        // Silence is measured on the world's clock alone, the one lastData is taken from. A
        // wake-up for another limit falls through to the checks at the top.
        if (world_.now() >= lastData + settings_.silence) {
          end = End::Silent;
          break;
        }
        continue;
      }
      const ssize_t n = read(pipeFds[0], bytes.data() + carry, bytes.size() - carry);
      // The pipe does not block, so a wake-up may find nothing to read; that is no end of the
      // source.
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) {
        end = End::SourceEnded;
        break;
      }
      lastData = world_.now();
      const std::size_t total = carry + std::size_t(n);
      samples.resize(total / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]), hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        // Little-endian signed 16-bit to the range -1 to just below 1: the bytes 00 80 give -32768
        // and so -1.0, FF 7F give 32767 and so about 0.99997.
        samples[i] = float(int16_t(uint16_t(lo | hi << 8))) / 32768.0f;
      }
      // Five bytes make two samples and leave one over; it moves to the front, and the next read
      // appends behind it. Dropping it would shift all later samples by a byte and turn them to
      // noise.
      carry = total % 2;
      if (carry) odd = bytes[total - 1], bytes[0] = odd;
      count += (long long)samples.size();
      decoder->Push(samples);
      meter.Push(samples);
      if (audio) audio->Write(samples);
      if (rows.Over()) {
        end = End::Chart;
        break;
      }
    }
    // Closed before the source is ended, so that a source still writing gets an error and does not
    // hang on a full pipe.
    close(pipeFds[0]);
    const GroupEnd sourceEnd = source.End();
    if (!rows.Over()) decoder->Finish();
    // Read after the source has ended, when its last words are in the file.
    const std::string said = errors >= 0 && !settings_.verbose ? LastLine(errors) : "";
    if (errors >= 0) close(errors);
    facts.receivedStart = began;
    facts.receivedEnd = clock();

    if (rows.Chart().height == 0) {
      // No chart: a source that failed or went silent ends the broadcast;
      // no fax signal on this frequency tries the next one.
      if (end == End::Signal) return Outcome::Stopped;
      // A source that ended after delivering samples is not blamed; it falls to the last case,
      // which tells how much audio was heard.
      std::string why;
      if (end == End::SourceEnded && count == 0)
        why = "the source ended (" + sourceEnd.Text() + ")" + (said.empty() ? "" : ": " + said);
      else if (end == End::Silent)
        why = "the source sent nothing for " + std::to_string(settings_.silence.count()) + " s";
      else if (end == End::GaveUp)
        why = "no fax signal within " + std::to_string(settings_.giveUp.count()) + " s";
      else
        why = "no chart in " + std::to_string(long(double(count) / settings_.rate)) + " s of audio";
      tried.result = why;
      facts.tried.push_back(tried);
      if (end == End::GaveUp && !last) {
        const schedule::Frequency& nextQ = station.frequencies[std::size_t(p.tries[attempt + 1])];
        Log(label + ": " + why + " on " + q.callsign + " " + schedule::KhzText(q.published) + " kHz; trying " +
            nextQ.callsign + " " + schedule::KhzText(nextQ.published) + " kHz");
        continue;
      }
      Log(label + ": missed: " + why);
      return Outcome::Missed;
    }

    tried.result = "received";
    facts.tried.push_back(tried);
    facts.callsign = q.callsign;
    facts.khz = q.published;
    facts.dial = dial.hertz;
    facts.sideband = std::string(SidebandText(dial.sideband));
    facts.ioc = rows.Info().ioc;
    facts.lpm = rows.Info().lpm;
    facts.ppm = rows.Info().ppm;
    facts.phased = rows.Info().phased;
    facts.stopSignal = rows.StopSignal();
    facts.rows = rows.Chart().height;
    facts.snrDb = meter.SnrDb();
    // Kept here, once there are rows; a try without a chart has left the function or the pass
    // before this.
    if (audio && audio->Ok()) {
      std::string audioError;
      facts.audioKept = audio->Keep(audioError);
      if (!facts.audioKept) Log(label + ": the audio is not kept: " + audioError);
    }
    // From here rows are stored even when the chart was cut short by a signal, the clock or the
    // source.
    std::string note;
    const bool stored = archive_.Store(base, rows.Chart(), facts, error, note);
    if (!note.empty()) Log(label + ": " + note);
    if (!stored) {
      Log(label + ": missed: the chart could not be stored: " + error);
      return end == End::Signal ? Outcome::Stopped : Outcome::Missed;
    }
    const char* how = end == End::Chart && facts.stopSignal ? "to the stop signal"
                      : end == End::Signal                   ? "ended by a signal"
                      : end == End::Clock                    ? "at the end of the broadcast"
                                                             : "to the end of the source";
    Log(label + ": stored " + base + ".png, " + std::to_string(facts.rows) + " rows " + how +
        (facts.snrDb ? ", SNR " + std::to_string(int(std::lround(*facts.snrDb))) + " dB" : ""));
    return end == End::Signal ? Outcome::Stopped : Outcome::Stored;
  }
  // Reached when the deadline had passed before a try could begin, or when the plan gave no
  // frequency.
  Log(label + ": missed: no frequency left to try");
  return Outcome::Missed;
}

}  // namespace talvo::onair
