#include "tools/talvo-fax/live_view.h"

#include <signal.h>

#include <cstdlib>
#include <optional>

#include "tools/chartx/chart_view.h"
#include "tools/chartx/picture_choice.h"
#include "tools/chartx/viewer.h"
#include "tools/talvo-fax/modules.h"
#include "ui/terminal/picture_screen.h"

namespace talvo_fax {

namespace {

class ChartxView final : public LiveView, talvo::fax::DecoderListener {
 public:
  ChartxView(talvo::fax::DecoderListener& files, std::optional<chartx::PictureKind> picture)
      : files_(files), picture_(picture) {}

  talvo::fax::DecoderListener& Rows() override { return *this; }
  bool Show(int fd, LiveInput* live, const std::function<bool()>& step, const std::function<bool()>& stopped,
            std::string& error) override;

  void ImageStarted(const talvo::fax::ImageInfo& info) override {
    files_.ImageStarted(info);
    view_ = chartx::ChartView(image::GreyImage());
  }
  void RowDecoded(std::span<const std::uint8_t> row) override {
    files_.RowDecoded(row);
    view_.AddRows(row.data(), int(row.size()), 1);
  }
  void ImageCompleted(const talvo::fax::CompletedImage& chart) override { files_.ImageCompleted(chart); }
  void ImageEnded(talvo::fax::ImageEnd why) override { files_.ImageEnded(why); }

 private:
  talvo::fax::DecoderListener& files_;
  std::optional<chartx::PictureKind> picture_;
  chartx::ChartView view_{image::GreyImage()};
};

bool ChartxView::Show(int fd, LiveInput* live, const std::function<bool()>& step, const std::function<bool()>& stopped,
                      std::string& error) {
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
      chartx::AskTerminal(*screen, picture_, [](const char* name) { return std::getenv(name); },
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
  chartx::RunViewer(*screen, view_, kind, typed,
                    {.fd = fd,
                     .read = [&](chartx::ChartView&) { return !stoppedOrHeldBack() && step(); },
                     .stopped = stoppedOrHeldBack});
  if (live) live->WakeOnKeys(-1);  // the screen closes its descriptor
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return true;
}

}  // namespace

bool IsPictureKind(std::string_view name) { return chartx::ParsePictureKind(name).has_value(); }

std::unique_ptr<LiveView> MakeLiveView(talvo::fax::DecoderListener& files, const std::string& picture) {
  return std::make_unique<ChartxView>(files, picture.empty() ? std::nullopt : chartx::ParsePictureKind(picture));
}

}  // namespace talvo_fax

extern "C" const talvo_fax::LiveViewModule* TALVO_FAX_VIEW_ENTRY() {
  static const talvo_fax::LiveViewModule entry{.is_picture_kind = talvo_fax::IsPictureKind,
                                               .make = talvo_fax::MakeLiveView};
  return &entry;
}
