#include "tools/talvo-fax/live_view.h"

#include <signal.h>

#include <cstdlib>

#include "tools/chartx/viewer.h"
#include "ui/terminal/picture_screen.h"

namespace talvo_fax {

void ViewedRows::ImageStarted(const talvo::fax::ImageInfo& info) {
  files_.ImageStarted(info);
  view_ = chartx::ChartView(image::GreyImage());
}

void ViewedRows::RowDecoded(std::span<const std::uint8_t> row) {
  files_.RowDecoded(row);
  view_.AddRows(row.data(), int(row.size()), 1);
}

bool ViewWhileDecoding(std::optional<chartx::PictureKind> picture, chartx::ChartView& view, int fd, LiveInput* live,
                       const std::function<bool()>& step, const std::function<bool()>& stopped, std::string& error) {
  constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction callers[3];
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], nullptr, &callers[i]);
  auto screen = talvo::ui::PictureScreen::Open(error);
  if (!screen) return false;
  // The screen's own end-signal path would end the process at once; the
  // caller's keeps the chart, and the screen is given back on the way out.
  for (int i = 0; i < 3; ++i) sigaction(kEndSignals[i], &callers[i], nullptr);
  // Held back while a block is decoded and let in while the viewer waits:
  // one that comes meanwhile ends the wait instead of being missed before it.
  sigset_t ends, before;
  sigemptyset(&ends);
  for (int end : kEndSignals) sigaddset(&ends, end);
  sigprocmask(SIG_BLOCK, &ends, &before);
  std::string typed;
  const chartx::PictureKind kind =
      chartx::AskTerminal(*screen, picture, [](const char* name) { return std::getenv(name); },
                          chartx::PictureKind::Symbols, typed);
  // The wait lets a held-back signal in only when nothing else ends it: one
  // that is ready at once (a terminal that has gone away is ready for ever,
  // and raises SIGHUP when read) would keep it out. It is let in here.
  const auto stoppedOrHeldBack = [&] {
    sigset_t pending;
    sigpending(&pending);
    for (int end : kEndSignals)
      if (sigismember(&pending, end)) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        sigprocmask(SIG_BLOCK, &ends, nullptr);
        break;
      }
    return stopped();
  };
  if (live) live->WakeOnKeys(screen->KeyFd());
  chartx::RunViewer(*screen, view, kind, typed,
                    {.fd = fd,
                     .read = [&](chartx::ChartView&) { return !stoppedOrHeldBack() && step(); },
                     .stopped = stoppedOrHeldBack});
  if (live) live->WakeOnKeys(-1);  // the screen closes its descriptor
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return true;
}

}  // namespace talvo_fax
