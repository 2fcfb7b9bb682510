// talvo-fax's parts that need large libraries are shared modules, loaded
// when a command first needs one: a decode of a file maps none of PROJ,
// libtiff, libgeotiff (nor the SQLite and curl under them), libpulse or
// libchafa, and every page they would map stays out of its memory.
//
//   talvo-fax-georef.so  the georef command, the chart's GeoTIFF, KAP and sidecar
//   talvo-fax-pulse.so   live capture from the sound server (--device)
//   talvo-fax-view.so    the live view in chartx's viewer (--view)
//
// In talvo-fax the functions of georef/outputs.h, georef_command.h and
// live_input.h it calls are forwarders (modules.cpp) that load the module
// and call the module's own; the tests link the real ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "georef/outputs.h"
#include "tools/talvo-fax/live_input.h"
#include "tools/talvo-fax/live_view.h"

namespace talvo_fax {

// What each module's entry function gives.
struct GeorefModule {
  int (*command)(const std::vector<std::string>& args);
  georef::GeorefResult (*write_outputs)(const std::string& pngPath, const image::GreyImage& chart,
                                        const georef::ChartFacts& facts, georef::GeorefFormats formats,
                                        const std::string& calibrationPath);
  std::string (*calibration_path)();
};

struct LiveInputModule {
  talvo::fax::Opened<LiveInput> (*open)(const std::string& source, double rate, double limitSeconds);
};

struct LiveViewModule {
  bool (*is_picture_kind)(std::string_view name);
  std::unique_ptr<LiveView> (*make)(talvo::fax::DecoderListener& files, const std::string& picture);
};

// The module's file is looked for beside the program (the build folder),
// then in the folder it is installed in; loaded once, kept to the end.
// Null, with the reason naming the file, when it cannot be loaded.
const GeorefModule* LoadGeorefModule(std::string& error);
const LiveInputModule* LoadLiveInputModule(std::string& error);
const LiveViewModule* LoadLiveViewModule(std::string& error);

}  // namespace talvo_fax

// The entry function each module exports, by name.
#define TALVO_FAX_GEOREF_ENTRY talvo_fax_georef_module
#define TALVO_FAX_PULSE_ENTRY talvo_fax_pulse_module
#define TALVO_FAX_VIEW_ENTRY talvo_fax_view_module
extern "C" {
__attribute__((visibility("default"))) const talvo_fax::GeorefModule* TALVO_FAX_GEOREF_ENTRY();
__attribute__((visibility("default"))) const talvo_fax::LiveInputModule* TALVO_FAX_PULSE_ENTRY();
__attribute__((visibility("default"))) const talvo_fax::LiveViewModule* TALVO_FAX_VIEW_ENTRY();
}
