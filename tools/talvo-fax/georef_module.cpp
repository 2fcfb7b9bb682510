// The georeferencing module's entry: the georef command and the chart's
// georeferenced copies, over PROJ, libgeotiff and libtiff.
#include "georef/calibration_file.h"
#include "georef/outputs.h"
#include "tools/talvo-fax/georef_command.h"
#include "tools/talvo-fax/modules.h"

extern "C" const talvo_fax::GeorefModule* TALVO_FAX_GEOREF_ENTRY() {
  static const talvo_fax::GeorefModule entry{.command = talvo_fax::GeorefCommand,
                                             .write_outputs = georef::WriteGeoreferencedOutputs,
                                             .calibration_path = georef::CalibrationFilePath};
  return &entry;
}
