#include "viewer.h"

#include <chrono>

namespace chartx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a terminal may take to answer the queries.
constexpr milliseconds kAnswerTime{400};
// A picture fed faster than this is drawn again at most this often.
constexpr milliseconds kRedrawInterval{250};
// The rest of a key's escape sequence comes within this.
constexpr milliseconds kRestOfKey{50};

Screen ScreenOf(const talvo::ui::PictureScreen& terminal) {
  const talvo::ui::ScreenSize size = terminal.Size();
  Screen screen;
  screen.columns = size.columns;
  screen.rows = size.rows;
  if (size.widthPixels >= size.columns && size.heightPixels >= size.rows) {
    screen.cellWidth = size.widthPixels / size.columns;
    screen.cellHeight = size.heightPixels / size.rows;
  }
  screen.paper = terminal.Paper();
  screen.moveTo = [&terminal](int row, int column) { return terminal.MoveTo(row, column); };
  return screen;
}

}  // namespace

PictureKind AskTerminal(talvo::ui::PictureScreen& screen, std::optional<PictureKind> asked,
                        const Environment& environment, PictureKind characterArt, std::string& typed) {
  TerminalAnswers answers;
  if (!asked) {
    screen.Write(TerminalQueries());
    const Clock::time_point deadline = Clock::now() + kAnswerTime;
    while (!answers.answered) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left <= milliseconds(0)) break;
      if (screen.Wait(left).typed) typed += screen.ReadTyped();
      TakeAnswers(typed, answers);
    }
  }
  return ChoosePicture(asked, answers, environment, characterArt);
}

void RunViewer(talvo::ui::PictureScreen& screen, ChartView& view, PictureKind kind, std::string typed,
               ViewerFeed feed) {
  std::string shown = view.Render(kind, ScreenOf(screen));
  screen.Write(shown);
  bool fed = bool(feed.read), changed = false;
  Clock::time_point drawnAt = Clock::now();
  // Any key ends the viewer; a late answer to the queries is no key.
  while (typed.empty() && !(feed.stopped && feed.stopped())) {
    // A feed without a descriptor (a file, which is always ready) is read as
    // fast as it goes, the keys looked at between its blocks.
    const bool alwaysReady = fed && feed.fd < 0;
    std::optional<milliseconds> wait;
    if (alwaysReady) wait = milliseconds(0);
    else if (changed) wait = std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(drawnAt + kRedrawInterval - Clock::now()));
    const talvo::ui::ScreenEvents events = screen.Wait(wait, fed ? feed.fd : -1);
    if (feed.stopped && feed.stopped()) return;
    if (events.typed) {
      typed += screen.ReadTyped();
      TerminalAnswers late;
      TakeAnswers(typed, late);
    }
    if (events.other || (alwaysReady && !events.typed)) {
      fed = feed.read(view);
      changed = true;
    }
    const bool due = changed && (Clock::now() - drawnAt >= kRedrawInterval || !fed);
    // A resume finds the screen blank, a resize a screen of another size.
    if (events.resized || events.repaint || due) {
      const std::string drawing = view.Render(kind, ScreenOf(screen));
      if (drawing != shown || events.resized || events.repaint) screen.Write(drawing);
      shown = drawing;
      changed = false;
      drawnAt = Clock::now();
    }
  }
  while (screen.Wait(kRestOfKey).typed && !screen.ReadTyped().empty()) {
  }
}

std::string GeorefStatusLine(const GeorefOverlay& overlay, int columns) {
  std::string line = " " + overlay.CursorPlace() + "   arrows: cursor  g: grid " + (overlay.graticule() ? "off" : "on") +
                     "  q: end";
  // Cut to the row (the degree signs count one column each).
  int shown = 0;
  std::size_t cut = 0;
  while (cut < line.size() && shown < columns - 1) {
    const unsigned char c = static_cast<unsigned char>(line[cut]);
    cut += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++shown;
  }
  return line.substr(0, cut);
}

void RunGeorefViewer(talvo::ui::PictureScreen& screen, const image::GreyImage& chart, GeorefOverlay& overlay,
                     PictureKind kind, std::string typed) {
  const auto draw = [&] {
    Screen on = ScreenOf(screen);
    const int statusRow = on.rows - 1;
    // The chart above the status row.
    on.rows = std::max(1, on.rows - 1);
    ChartView view(overlay.Drawn(chart));
    screen.Write(view.Render(kind, on) + screen.MoveTo(statusRow, 0) + GeorefStatusLine(overlay, on.columns));
  };
  draw();
  // A late answer to the terminal's queries is no key.
  TerminalAnswers late;
  TakeAnswers(typed, late);
  bool waitingForRest = false;
  while (true) {
    const talvo::ui::ScreenEvents events =
        screen.Wait(waitingForRest ? std::optional<milliseconds>(kRestOfKey) : std::nullopt);
    bool changed = events.resized || events.repaint;
    if (events.typed) typed += screen.ReadTyped();
    // Nothing more came: what stands is all of the key.
    const bool complete = !events.typed;
    waitingForRest = false;
    for (OverlayKey key; (key = TakeOverlayKey(typed, complete)) != OverlayKey::kNone;) {
      if (key == OverlayKey::kIncomplete) {
        waitingForRest = true;
        break;
      }
      switch (key) {
        case OverlayKey::kUp: overlay.Move(0, -1), changed = true; break;
        case OverlayKey::kDown: overlay.Move(0, 1), changed = true; break;
        case OverlayKey::kLeft: overlay.Move(-1, 0), changed = true; break;
        case OverlayKey::kRight: overlay.Move(1, 0), changed = true; break;
        case OverlayKey::kGraticule: overlay.ToggleGraticule(), changed = true; break;
        case OverlayKey::kEnd: return;
        default: break;
      }
    }
    if (changed) draw();
  }
}

}  // namespace chartx
