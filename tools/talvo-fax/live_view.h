// talvo-fax decode --view: the chart drawn in chartx's viewer row by row as it
// is received, with the viewer's keys and signals.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "fax/decoder.h"
#include "tools/chartx/chart_view.h"
#include "tools/chartx/picture_choice.h"
#include "tools/talvo-fax/live_input.h"

namespace talvo_fax {

// Passes every call on to `files` and shows the rows in `view`; a new chart
// takes the place of the one before.
class ViewedRows final : public talvo::fax::DecoderListener {
 public:
  ViewedRows(talvo::fax::DecoderListener& files, chartx::ChartView& view) : files_(files), view_(view) {}
  void ImageStarted(const talvo::fax::ImageInfo& info) override;
  void RowDecoded(std::span<const std::uint8_t> row) override;
  void ImageCompleted(const talvo::fax::CompletedImage& chart) override { files_.ImageCompleted(chart); }
  void ImageEnded(talvo::fax::ImageEnd why) override { files_.ImageEnded(why); }

 private:
  talvo::fax::DecoderListener& files_;
  chartx::ChartView& view_;
};

// Takes the terminal and shows `view` while `step` reads and decodes a block
// of the input (false at its end), then until a key. A key, or `stopped` (a
// signal caught, the input failed), ends the reception early; the caller's
// handlers of SIGINT, SIGTERM and SIGHUP stay in place, so what was received
// is kept. `fd`: the input's descriptor, waited on beside the keys; -1 for a
// file or for `live`, the sound server's recording, which is told to end its
// wait for samples when a key is typed.
// False, with the reason in `error`, when the terminal cannot be taken.
bool ViewWhileDecoding(std::optional<chartx::PictureKind> picture, chartx::ChartView& view, int fd, LiveInput* live,
                       const std::function<bool()>& step, const std::function<bool()>& stopped, std::string& error);

}  // namespace talvo_fax
