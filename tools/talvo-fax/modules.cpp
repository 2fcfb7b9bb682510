/*
 * Finds the shared modules that hold the parts with large libraries, loads them on demand and
 * passes calls on to them. A forwarder asks its Load function for a module's table of function
 * pointers, and LoadEntry gets that table by opening the file and calling its one entry function.
 * Loading fails with a null table and a reason in `error`, which most forwarders turn into their
 * own kind of failure.
 */
#include "tools/talvo-fax/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>

#include "fax/audio_file.h"
#include "tools/talvo-fax/georef_command.h"

namespace talvo_fax {

namespace {

std::string ProgramPath() {
  std::string path(4096, '\0');
  // readlink adds no terminating NUL, so the length it returns sets the string's size. A failure
  // gives an empty path, which ModuleFolders answers with no folders.
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(n > 0 ? std::size_t(n) : 0);
  return path;
}

// The folders looked in, in order: beside the program (the build folder),
// then where it is installed relative to its bin/.
std::vector<std::string> ModuleFolders(std::string_view programPath) {
  // Never the current folder: a module is code run as the user.
  if (!programPath.starts_with('/')) return {};
  // "/usr/bin/talvo-fax" gives "/usr/bin"; a program right under the root gives an empty text,
  // replaced by "/" below.
  const std::string folder(programPath.substr(0, programPath.rfind('/')));
  return {folder.empty() ? "/" : folder, folder + "/" + TALVO_MODULE_DIR_FROM_BIN};
}

// dlopen keeps a module loaded once for the process and gives the same
// handle again, so nothing of ours needs to remember it.
const void* LoadEntry(const std::string& file, const char* entry, std::string& error) {
  const std::vector<std::string> folders = ModuleFolders(ProgramPath());
  if (folders.empty()) {
    error = "cannot load " + file + ": talvo-fax's own folder is unknown (/proc/self/exe)";
    return nullptr;
  }
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + file;
    // Only a missing file moves the search on. One that exists but does not load ends it, so the
    // user reads the real reason and not that the file is missing.
    if (access(path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW makes an unresolved function fail here and not in the middle of a reception;
    // RTLD_LOCAL keeps the module's symbols from serving later loaded ones.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // Asked once and kept, because dlerror clears its message when read.
      const char* why = dlerror();
      error = "cannot load " + path + ": " + (why ? why : "unknown error");
      return nullptr;
    }
    using Entry = const void* (*)();
    if (const auto get = reinterpret_cast<Entry>(dlsym(module, entry))) return get();
    error = path + " is not talvo-fax's module (no " + entry + ")";
    return nullptr;
  }
  error = file + " is missing (looked in " + folders.front() + (folders.size() > 1 ? " and " + folders.back() : "") +
          "): talvo-fax is not installed whole";
  return nullptr;
}

#define TALVO_FAX_NAME(entry) #entry
// The extra step expands the macro before # quotes it, giving "talvo_fax_georef_module";
// TALVO_FAX_NAME alone would quote "TALVO_FAX_GEOREF_ENTRY".
#define TALVO_FAX_ENTRY_NAME(entry) TALVO_FAX_NAME(entry)

}  // namespace


// Nothing checks this cast: the file, the entry name and the table type must belong together.
const GeorefModule* LoadGeorefModule(std::string& error) {
  return static_cast<const GeorefModule*>(
      LoadEntry("talvo-fax-georef.so", TALVO_FAX_ENTRY_NAME(TALVO_FAX_GEOREF_ENTRY), error));
}

const LiveInputModule* LoadLiveInputModule(std::string& error) {
  return static_cast<const LiveInputModule*>(
      LoadEntry("talvo-fax-pulse.so", TALVO_FAX_ENTRY_NAME(TALVO_FAX_PULSE_ENTRY), error));
}

const LiveViewModule* LoadLiveViewModule(std::string& error) {
  return static_cast<const LiveViewModule*>(
      LoadEntry("talvo-fax-view.so", TALVO_FAX_ENTRY_NAME(TALVO_FAX_VIEW_ENTRY), error));
}

// The forwarders talvo-fax calls in place of the modules' own functions.

int GeorefCommand(const std::vector<std::string>& args) {
  std::string error;
  const GeorefModule* module = LoadGeorefModule(error);
  if (!module) {
    std::fprintf(stderr, "talvo-fax: georef: %s\n", error.c_str());
    return 1;
  }
  return module->command(args);
}

#ifdef TALVO_HAVE_PULSE
bool LiveCaptureBuilt() { return true; }

talvo::fax::Opened<LiveInput> OpenLiveInput(const std::string& source, double rate, double limitSeconds) {
  std::string error;
  const LiveInputModule* module = LoadLiveInputModule(error);
  if (!module) return {.error = "--device: " + error};
  return module->open(source, rate, limitSeconds);
}
#endif

}  // namespace talvo_fax

namespace georef {

GeorefResult WriteGeoreferencedOutputs(const std::string& pngPath, const image::GreyImage& chart,
                                       const ChartFacts& facts, GeorefFormats formats,
                                       const std::string& calibrationPath) {
  std::string error;
  const talvo_fax::GeorefModule* module = talvo_fax::LoadGeorefModule(error);
  if (!module) {
    GeorefResult failed;
    failed.error = error;
    return failed;
  }
  return module->write_outputs(pngPath, chart, facts, formats, calibrationPath);
}

// An empty path means the module did not load; the reason is not passed on.
std::string CalibrationFilePath() {
  std::string error;
  const talvo_fax::GeorefModule* module = talvo_fax::LoadGeorefModule(error);
  return module ? module->calibration_path() : std::string();
}

}  // namespace georef
