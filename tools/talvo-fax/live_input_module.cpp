// The live capture module's entry: the sound server's recording, over libpulse.
#include "tools/talvo-fax/live_input.h"
#include "tools/talvo-fax/modules.h"

extern "C" const talvo_fax::LiveInputModule* TALVO_FAX_PULSE_ENTRY() {
  static const talvo_fax::LiveInputModule entry{.open = talvo_fax::OpenLiveInput};
  return &entry;
}
