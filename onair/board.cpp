#include "onair/board.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "screen/pieces.h"
#include "ui/cp437.h"
#include "ui/keyboard.h"
#include "ui/line_breaks.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace talvo::onair {

namespace {

using schedule::Broadcast;
using schedule::Instant;
using ui::PutText;

constexpr int16_t kFirstRow = 5;  // of the list
constexpr int16_t kLeft = 3;      // the first column inside the frame

// Where the board's parts stand on a screen of so many rows and columns: the
// list takes the rows the others leave, each line the width inside the frame
// (at 80 x 25: 12 rows of the list, 76 columns).
struct Layout {
  int16_t rows = 25, columns = 80;

  // Below the list: the rule, the detail line, then the alarm, the message
  // and the radio lines, each as many rows as it needs; the list gives them
  // up, down to kFewestListRows.
  std::size_t ListRows() const { return std::size_t(rows - 13); }
  std::size_t Width() const { return std::size_t(columns - 4); }
  int16_t LastStatusRow() const { return int16_t(rows - 4); }
  int16_t HintRow() const { return int16_t(rows - 2); }
};
constexpr std::size_t kFewestListRows = 3;
// How long after its start a capture that ends by itself counts as failing at once.
constexpr std::chrono::seconds kYoungCapture{3};

// Why a frequency is not tuned when the frequency facts are missing.
constexpr const char* kDialNotKnown = "the dial and sideband are not known (no TALVO.FRQ)";

// The program's palette.
constexpr ui::Attr kText = ui::Attr::Text, kKey = ui::Attr::Key, kLabel = ui::Attr::Label,
                   kSelected = ui::Attr::Highlight, kTitle = ui::Attr::Title, kAlarm = ui::Attr::Alert,
                   kRule = ui::Attr::Screen;

// A broadcast's identity across refreshes.
using Key = std::tuple<int, schedule::Product, Instant>;
// Station, product and start time together; the index in the list would point at another broadcast
// once an earlier one has ended.
Key KeyOf(const Broadcast& b) { return {b.station, b.product, b.start}; }

// Pads with blanks or cuts to exactly the width, so a line drawn over an older one leaves none of
// it showing.
std::string Fit(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// One line of the list, 76 columns: the mark of an alarm, state, start,
// minutes to go, station, ITU, product, callsign, kHz, dial kHz, sideband.
std::string RowText(char mark, const std::string& state, const std::string& start, const std::string& minutes,
                    const std::string& station, const std::string& itu, const std::string& product,
                    const std::string& call, const std::string& khz, const std::string& dial, const std::string& sb) {
  char line[160];
  // The widths and blanks add up to 73 columns, and the three letters of the sideband make 76.
  // Only the station name is cut here; any other field that is too long pushes the rest right, and
  // Fit trims the end.
  std::snprintf(line, sizeof line, "%c%-4s %-5s %4s %-17.17s %-3s %-11s %-5s %7s %7s %s", mark, state.c_str(),
                start.c_str(), minutes.c_str(), station.c_str(), itu.c_str(), product.c_str(), call.c_str(),
                khz.c_str(), dial.c_str(), sb.c_str());
  return line;
}

// A start five minutes ahead gives "+5", one this minute "+0", and one twelve minutes ago "-12".
std::string MinutesText(long m) { return m < 0 ? std::to_string(m) : "+" + std::to_string(m); }

// An alarm the user has set. It holds its own copy of the broadcast, because the list it came from
// is replaced every minute.
struct Mark {
  Broadcast broadcast;
  // Fixed when the alarm is set; choosing another frequency with the arrows later does not change
  // it.
  int frequency;  // index into the station's frequencies
  // The two flags rung and started make each action happen once, although RunMarks sees the mark
  // on every pass. A mark that is done is erased at the end of that pass.
  bool rung = false;
  bool started = false;
  bool done = false;
};

class Board {
 public:
  Board(Program& p, const schedule::Schedule& s, const NowOptions& o, BoardServices& services)
      : p_(p), s_(s), o_(o), services_(services), radio_(services.radio) {}

  int Run() {
    p_.console.SetCursor(std::nullopt, std::nullopt, false);
    for (bool first = true;; first = false) {
      FitToTerminal();
      const auto now = services_.clock();
      const Instant minute = std::chrono::floor<std::chrono::minutes>(now);
      if (minute != shown_) Refresh(minute);
      RunMarks(now);
      Draw();
      if (first && services_.radioStatus) {
        p_.console.Sleep(std::chrono::nanoseconds(0));  // the board shows while the daemon is asked
        radio_ = services_.radioStatus();
        Draw();
      }
      // Until the next minute, when the board changes by itself, or a key;
      // in a capture's first seconds each second, to show one that fails at
      // once (also when it has failed already, its notice not yet taken).
      const auto toNext = std::chrono::ceil<std::chrono::seconds>(minute + std::chrono::minutes(1) - now);
      const bool young = services_.capture && now < captureStarted_ + kYoungCapture;
      p_.console.WaitOrKeyOrResize(young ? 1 : int(std::max<long>(toNext.count(), 1)));
      const std::string key = p_.console.PollKey();
      if (key.empty()) continue;
      if (!HandleKey(key)) break;
    }
    std::string message;
    if (services_.capture) services_.capture->Stop(message);
    return 0;
  }

 private:
  // The screen made the terminal's size (80 x 25 at the least), the frame,
  // the footer and the key hints drawn for it, when it is not so already.
  void FitToTerminal() {
    const auto [rows, columns] = p_.console.TerminalSize();
    ui::PcVideo& video = p_.console.Video();
    if (framed_ && video.Rows() == std::max(rows, 25) && video.Columns() == std::max(columns, 80)) return;
    if (framed_) {
      ui::CloseWindow(p_, 0);
      ui::CloseWindow(p_, 0);
    }
    video.SetTextSize(columns, rows);
    ui::GetVideoInfo(p_);
    at_ = {int16_t(video.Rows()), int16_t(video.Columns())};
    p_.console.ClearScreen();
    ui::OpenWindow(p_, {.row = 1, .col = 1, .height = int16_t(at_.rows - 1), .width = int16_t(at_.columns - 2),
                        .attr = ui::Attr::Screen});
    ui::OpenWindow(p_, {.row = int16_t(at_.rows - 3), .col = 1, .height = 2, .width = int16_t(at_.columns - 2),
                        .attr = ui::Attr::Screen, .frame = ui::Frame::Double});
    PutLine(p_, at_.HintRow(), {{4, "\x18\x19", kKey},
                                {7, "select", kText},
                                {15, "\x1b\x1a", kKey},
                                {18, "frequency", kText},
                                {29, "Enter", kKey},
                                {35, "tune the radio", kText},
                                {51, "A", kKey},
                                {53, "alarm", kText},
                                {60, "Q Esc", kKey},
                                {66, "leave", kText}});
    framed_ = true;
    KeepSelectionShown();
  }

  // The alarm, message and radio lines wrapped to the width, and the rows the
  // list keeps beside them.
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    for (const std::string& text : {alarm_, message_, "Radio: " + radio_})
      for (const std::string& line : ui::WrapAtBlanks(text, int(at_.Width()) - 1)) lines.push_back(" " + line);
    return lines;
  }
  std::size_t ListRowsBeside(std::size_t statusLines) const {
    const std::size_t extra = statusLines - 3;
    return at_.ListRows() > kFewestListRows + extra ? at_.ListRows() - extra : std::min(at_.ListRows(), kFewestListRows);
  }
  std::size_t ListRows() const { return ListRowsBeside(StatusLines().size()); }

  void KeepSelectionShown() {
    const std::size_t rows = ListRows();
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + rows) top_ = selected_ - rows + 1;
    if (top_ + rows > list_.size()) top_ = list_.size() > rows ? list_.size() - rows : 0;
  }

  void Refresh(Instant minute) {
    const std::optional<Key> kept = list_.empty() ? std::nullopt : std::optional<Key>(KeyOf(list_[selected_]));
    shown_ = minute;
    list_ = s_.Around(minute, o_.within, o_.filter);
    selected_ = 0;
    if (kept)
      for (std::size_t i = 0; i < list_.size(); ++i)
        if (KeyOf(list_[i]) == *kept) selected_ = i;
    KeepSelectionShown();
  }

  // The frequency shown for a broadcast: the one chosen with the arrows, or its first.
  int FrequencyOf(const Broadcast& b) const {
    const auto it = choice_.find(KeyOf(b));
    // Two kinds of index meet here: the choice counts within the broadcast's own frequencies, and
    // the value returned is an index into the station's table. The choice is held to the last
    // entry in case a rebuilt broadcast offers fewer. At least one frequency must be present.
    const int i = it == choice_.end() ? 0 : it->second;
    return b.frequencies[std::size_t(std::min<int>(i, int(b.frequencies.size()) - 1))];
  }

  const schedule::Station& StationOf(const Broadcast& b) const { return s_.Stations()[std::size_t(b.station)]; }

  std::string DialText(const Broadcast& b, int frequency) const {
    const schedule::Frequency& f = StationOf(b).frequencies[std::size_t(frequency)];
    return f.dial ? ShownDial(f) + " kHz " + ShownSideband(f) : "not known";
  }

  // Besides being shown, this text is compared with the capture's label and looked for in alarm_,
  // so a change of its form affects RunMarks and ToggleMark too.
  std::string Label(const Broadcast& b) const {
    return schedule::ClockText(b.start) + " " + StationOf(b).name + " " + std::string(schedule::LabelOf(b.product));
  }

  // Tunes the radio to a frequency, or says why not: without the facts there is no dial to tune.
  rig::TuneResult Tune(const schedule::Frequency& f) {
    if (!f.dial) return {false, kDialNotKnown};
    return services_.tune(f.dial->hertz, std::string(SidebandText(f.dial->sideband)));
  }

  // Started late (the alarm set while the broadcast was on), it runs for what is left.
  CaptureJob JobFor(const Mark& m, std::chrono::sys_seconds now) const {
    const Broadcast& b = m.broadcast;
    const schedule::Station& station = StationOf(b);
    const schedule::Frequency& f = station.frequencies[std::size_t(m.frequency)];
    const std::string out = CaptureName(s_, b, m.frequency);
    return {Label(b),
            {{"TALVO_STATION", cp437::ToUtf8(station.name)},
             {"TALVO_CALLSIGN", f.callsign},
             {"TALVO_PRODUCT", std::string(schedule::LabelOf(b.product))},
             {"TALVO_KHZ", schedule::KhzText(f.published)},
             {"TALVO_DIAL_KHZ", f.dial ? ShownDial(f) : ""},
             {"TALVO_SIDEBAND", f.dial ? ShownSideband(f) : ""},
             {"TALVO_START", schedule::IsoText(b.start)},
             {"TALVO_END", schedule::IsoText(b.end)},
             {"TALVO_SECONDS", std::to_string((b.end - std::max<std::chrono::sys_seconds>(b.start, now)).count())},
             {"TALVO_OUT", out}},
            out + ".log"};
  }

  // Alarms a lead time before the start; captures from the start to the end.
  void RunMarks(std::chrono::sys_seconds now) {
    if (services_.capture)
      if (auto notice = services_.capture->TakeEndNotice()) message_ = std::move(*notice);
    for (Mark& m : marks_) {
      if (m.done) continue;
      const Broadcast& b = m.broadcast;
      if (!m.rung && now >= b.start - o_.alarmLead && now < b.end) {
        m.rung = true;
        p_.console.Beep();
        alarm_ = "ALARM " + Label(b) + ": dial " + DialText(b, m.frequency);
      }
      if (services_.capture && !m.started && now >= b.start && now < b.end) {
        m.started = true;
        std::string untuned;
        if (services_.tuneCaptures && services_.tune) {
          const rig::TuneResult tuned = Tune(StationOf(b).frequencies[std::size_t(m.frequency)]);
          radio_ = tuned.message;
          if (!tuned.ok) untuned = ", the radio not tuned: " + tuned.message;
        }
        if (!services_.capture->Start(JobFor(m, now), message_)) m.done = true;
        else message_ += untuned;
        captureStarted_ = now;
      }
      if (now >= b.end) {
        if (m.started && services_.capture && services_.capture->Label() == Label(b)) services_.capture->Stop(message_);
        if (alarm_.find(Label(b)) != std::string::npos) alarm_.clear();
        m.done = true;
      }
    }
    std::erase_if(marks_, [](const Mark& m) { return m.done; });
  }

  // The pointer leads into marks_, so it holds only until a mark is added or erased.
  Mark* MarkOf(const Broadcast& b) {
    for (Mark& m : marks_)
      if (KeyOf(m.broadcast) == KeyOf(b)) return &m;
    return nullptr;
  }

  void ToggleMark(const Broadcast& b) {
    if (Mark* m = MarkOf(b)) {
      if (m->started && services_.capture && services_.capture->Label() == Label(b)) services_.capture->Stop(message_);
      else message_ = "alarm for " + Label(b) + " cleared";
      // Compared by address, which removes exactly the mark found; m must not be used after this.
      std::erase_if(marks_, [&](const Mark& x) { return &x == m; });
      return;
    }
    // Overlaps matter only when broadcasts are captured, since there is one runner; plain alarms
    // may overlap. Ends are exclusive: 12:00 to 12:10 and 12:10 to 12:20 do not clash.
    if (services_.capture)
      for (const Mark& m : marks_)
        if (m.broadcast.start < b.end && b.start < m.broadcast.end) {
          message_ = "capture refused: " + Label(b) + " overlaps " + Label(m.broadcast);
          return;
        }
    marks_.push_back({b, FrequencyOf(b)});
    message_ = "alarm set for " + Label(b) + (services_.capture ? ", captured" : "");
  }

  bool HandleKey(const std::string& key) {
    const bool extended = key.size() == 2 && key[0] == '\0';
    const int code = extended ? static_cast<unsigned char>(key[1]) : static_cast<unsigned char>(key[0]);
    if (!extended && (code == ui::kKeyEsc || code == 'q' || code == 'Q')) return false;
    if (list_.empty()) return true;
    const Broadcast& b = list_[selected_];
    if (extended) {
      const std::size_t last = list_.size() - 1;
      switch (code) {
        case ui::kKeyUp: selected_ = selected_ ? selected_ - 1 : 0; break;
        case ui::kKeyDown: selected_ = std::min(selected_ + 1, last); break;
        case ui::kKeyPgUp: selected_ = selected_ > ListRows() ? selected_ - ListRows() : 0; break;
        case ui::kKeyPgDn: selected_ = std::min(selected_ + ListRows(), last); break;
        case ui::kKeyHome: selected_ = 0; break;
        case ui::kKeyEnd: selected_ = last; break;
        case ui::kKeyLeft:
        case ui::kKeyRight: {
          const int count = int(b.frequencies.size());
          int& i = choice_[KeyOf(b)];
          i = (i + (code == ui::kKeyRight ? 1 : count - 1)) % count;
          break;
        }
        default: break;
      }
      KeepSelectionShown();
    } else if (code == ui::kKeyEnter) {
      const int f = FrequencyOf(b);
      const schedule::Frequency& q = StationOf(b).frequencies[std::size_t(f)];
      if (q.dial) {
        radio_ = "tuning to " + DialText(b, f) + " ...";
        Draw();
        p_.console.Sleep(std::chrono::nanoseconds(0));  // shows the line before the wait for the daemon
        radio_ = Tune(q).message;
      } else {
        radio_ = std::string("not tuned: ") + kDialNotKnown;
      }
    } else if (code == 'a' || code == 'A') {
      ToggleMark(b);
    }
    return true;
  }

  void Draw() {
    const std::size_t width = at_.Width();
    const std::vector<std::string> status = StatusLines();
    const std::size_t listRows = ListRowsBeside(status.size());
    // A message that grew may have pushed the selection below the list.
    KeepSelectionShown();
    const std::string title = " ON THE AIR ";
    PutText(p_, 2, kLeft, std::string(width, ' '), kText);
    PutText(p_, 2, kLeft + 1, title, kTitle);
    const std::string clock = "UTC " + schedule::IsoText(shown_) + " ";
    PutText(p_, 2, int16_t(kLeft + width - clock.size()), clock, kLabel);
    PutText(p_, 3, kLeft, Fit(" next " + std::to_string(o_.within.count()) + " minutes", width), kText);
    PutText(p_, 4, kLeft,
            Fit(RowText(' ', "", "START", "MIN", "STATION", "ITU", "PRODUCT", "CALL", "KHZ", "DIAL", "SB"), width),
            kLabel);
    for (int r = 0; r < int(listRows); ++r) {
      const std::size_t i = top_ + std::size_t(r);
      const int16_t row = int16_t(kFirstRow + r);
      if (i >= list_.size()) {
        PutText(p_, row, kLeft,
                Fit(r == 0 && list_.empty() ? "  nothing on the air in the next " + std::to_string(o_.within.count()) +
                                                  " minutes"
                                            : "",
                    width),
                kText);
        continue;
      }
      const Broadcast& b = list_[i];
      const schedule::Station& station = StationOf(b);
      const schedule::Frequency& f = station.frequencies[std::size_t(FrequencyOf(b))];
      const std::string line =
          RowText(MarkOf(b) ? '*' : ' ', b.inProgress ? "on" : "next", schedule::ClockText(b.start).substr(0, 5),
                  MinutesText(long((b.start - shown_).count())), station.name, station.itu,
                  std::string(schedule::LabelOf(b.product)), f.callsign, schedule::KhzText(f.published),
                  ShownDial(f), ShownSideband(f));
      PutText(p_, row, kLeft, Fit(line, width), i == selected_ ? kSelected : kText);
    }
    std::string detail;
    if (!list_.empty()) {
      const Broadcast& b = list_[selected_];
      const int f = FrequencyOf(b);
      const schedule::Frequency& q = StationOf(b).frequencies[std::size_t(f)];
      const auto at = std::find(b.frequencies.begin(), b.frequencies.end(), f) - b.frequencies.begin();
      detail = " " + schedule::ClockText(b.start) + "-" + schedule::ClockText(b.end) + " " + q.callsign + " " +
               schedule::KhzText(q.published) + " kHz: dial " + DialText(b, f) + "  frequency " +
               std::to_string(at + 1) + " of " + std::to_string(b.frequencies.size());
      if (!b.areas.empty()) detail += "  area " + AreaCodes(StationOf(b), b);
    }
    int16_t row = int16_t(kFirstRow + listRows);
    PutText(p_, row++, kLeft, std::string(width, '\xc4'), kRule);
    PutText(p_, row++, kLeft, Fit(detail, width), kText);
    const std::size_t alarmLines = ui::WrapAtBlanks(alarm_, int(width) - 1).size();
    for (std::size_t i = 0; i < status.size() && row <= at_.LastStatusRow(); ++i)
      PutText(p_, row++, kLeft, Fit(status[i], width), i < alarmLines && !alarm_.empty() ? kAlarm : kText);
  }

  Program& p_;
  const schedule::Schedule& s_;
  const NowOptions& o_;
  BoardServices& services_;
  Instant shown_{};
  Layout at_;
  bool framed_ = false;
  std::vector<Broadcast> list_;
  std::size_t selected_ = 0, top_ = 0;
  std::map<Key, int> choice_;
  std::vector<Mark> marks_;
  std::string alarm_, message_, radio_;
  std::chrono::sys_seconds captureStarted_{};
};

}  // namespace

int RunBoard(Program& p, const schedule::Schedule& s, const NowOptions& options, BoardServices& services) {
  return Board(p, s, options, services).Run();
}

int RunBoardFromEnvironment(Program& p, const schedule::Schedule& s, const NowOptions& options, const Clock& clock) {
  std::string error;
  const auto address = rig::ParseAddress(std::getenv("TALVO_RIG"), error);
  if (!address) {
    std::fprintf(stderr, "talvo: %s\n", error.c_str());
    return 2;
  }
  BoardServices services;
  // --at starts the board's clock there; it runs on from it.
  const auto offset = options.at ? *options.at - clock() : std::chrono::seconds(0);
  services.clock = [clock, offset] { return clock() + offset; };
  services.tune = [&](int64_t hz, const std::string& mode) { return rig::Tune(*address, hz, mode); };
  services.radio = "asking rigctld at " + address->Text() + " ...";
  services.radioStatus = [&] { return rig::Status(*address); };
  const char* command = std::getenv("TALVO_CAPTURE");
  std::unique_ptr<CaptureRunner> capture;
  if (command && *command) capture = std::make_unique<CaptureRunner>(command);
  services.capture = capture.get();
  const char* rig = std::getenv("TALVO_RIG");
  services.tuneCaptures = rig && *rig;
  return RunBoard(p, s, options, services);
}

}  // namespace talvo::onair
