// talvo-fax decode --view: the chart drawn in chartx's viewer row by row as it
// is received, with the viewer's keys and signals.  Built into the view
// module (modules.h): talvo-fax knows only this interface.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fax/decoder.h"
#include "tools/talvo-fax/live_input.h"

namespace talvo_fax {

class LiveView {
 public:
  virtual ~LiveView() = default;
  // The decoder's listener: passes every call on to the files' listener and
  // shows the rows; a new chart takes the place of the one before.
  virtual talvo::fax::DecoderListener& Rows() = 0;
  // Takes the terminal and shows the chart while `step` reads and decodes a
  // block of the input (false at its end), then until a key. A key, or
  // `stopped` (a signal caught, the input failed), ends the reception
  // early; the caller's handlers of SIGINT, SIGTERM and SIGHUP stay in
  // place, so what was received is kept. `fd`: the input's descriptor,
  // waited on beside the keys; -1 for a file or for `live`, the sound
  // server's recording, which is told to end its wait for samples when a
  // key is typed.
  // False, with the reason in `error`, when the terminal cannot be taken.
  virtual bool Show(int fd, LiveInput* live, const std::function<bool()>& step, const std::function<bool()>& stopped,
                    std::string& error) = 0;
};

// Whether --picture names a kind of picture: sixel, kitty, iterm, symbols, braille.
bool IsPictureKind(std::string_view name);

// The view over `files`, in the kind of picture `picture` names ("" for
// the terminal's best).
std::unique_ptr<LiveView> MakeLiveView(talvo::fax::DecoderListener& files, const std::string& picture);

}  // namespace talvo_fax
