// The one rule for showing bytes from outside (a file's contents, a radio
// daemon's reply) in a message: nothing in it can move the cursor, change
// colours or cut the message short on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace talvo {

// `text` with every control character and every byte that is no valid UTF-8
// written as an escape: NUL as \0, tab, line feed, carriage return and ESC
// as \t \n \r \e, the other C0 controls, DEL and broken bytes as \xNN, the
// C1 controls as \u0080 to \u009f.  Printable UTF-8 passes as it is.
std::string ShownText(std::string_view text);

}  // namespace talvo
