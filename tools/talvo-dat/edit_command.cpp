#include "tools/talvo-dat/edit_command.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/data_file.h"
#include "data/user_data.h"
#include "tools/talvo-dat/build_command.h"
#include "tools/talvo-dat/file_output.h"
#include "ui/regular_file.h"
#include "ui/shown_text.h"

namespace talvo {

namespace {

namespace fs = std::filesystem;

enum Status { kFine = 0, kRuleBroken = 1, kIoError = 2 };

// The error list put at the top of a source with errors: lines that begin
// with it are the list, and are taken off again before the source is read.
constexpr std::string_view kListMark = "#!";

bool ReadText(const fs::path& path, std::string& text, std::ostream& errors) {
  FileRead read = ReadRegularFile(path.string(), kMaxDataFileBytes);
  if (!read.bytes) {
    errors << ShownText("talvo-dat: cannot read " + path.string() + ": " + read.error) << "\n";
    return false;
  }
  text = std::move(*read.bytes);
  return true;
}

bool WriteText(const fs::path& path, const std::string& text, std::ostream& errors) {
  std::string error;
  if (ReplaceFile(path.string(), text, error)) return true;
  errors << "talvo-dat: " << error << "\n";
  return false;
}

// The source without the error list a previous round put at its top.
std::string WithoutErrorList(std::string_view text) {
  while (text.starts_with(kListMark)) {
    const std::size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return std::string(text);
}

constexpr int kListHeadLines = 3;

// The findings as FILE:LINE: message, a line of the source counted in the
// source with the error list above it; the source named `shownName`.
std::vector<std::string> Findings(const PreparedBuild& built, const std::string& sourceName, const std::string& shownName) {
  const int shift = kListHeadLines + int(built.findings.size());
  std::vector<std::string> out;
  for (const BuildFinding& f : built.findings) {
    const bool inSource = f.file == sourceName;
    std::string where = inSource ? shownName : f.file;
    if (f.line > 0) where += ":" + std::to_string(inSource ? f.line + shift : f.line);
    out.push_back(where + ": " + (f.warning ? "warning: " : "") + f.message);
  }
  return out;
}

// The error list for the source's findings, its line numbers counted in the
// source as it stands below the list.
std::string ErrorList(const PreparedBuild& built, const std::string& sourceName) {
  std::vector<std::string> lines = {
      std::string(kListMark) + " talvo-dat edit: nothing was built, because of these errors.  Correct them",
      std::string(kListMark) + " and save; the lines starting \"" + std::string(kListMark) +
          "\" are taken away again.  Leave without a",
      std::string(kListMark) + " change to give up and keep the data built before.",
  };
  for (const std::string& finding : Findings(built, sourceName, fs::path(sourceName).filename().string()))
    lines.push_back(std::string(kListMark) + " " + finding);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The editor's command: VISUAL, else EDITOR, else vi; run through the shell
// so that one given with options works.
int RunEditor(const fs::path& file) {
  const char* editor = std::getenv("VISUAL");
  if (editor == nullptr || *editor == '\0') editor = std::getenv("EDITOR");
  if (editor == nullptr || *editor == '\0') editor = "vi";
  std::string command = std::string(editor) + " ";
  // The file name in single quotes, each quote in it closed and escaped.
  command += "'";
  for (char c : file.string()) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
  command += "'";
  const int status = std::system(command.c_str());
  return status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string ShippedStationSource(const std::string& executablePath) {
  const fs::path bin = fs::path(executablePath).parent_path();
  if (bin.empty()) return {};
  std::error_code error;
  for (const fs::path& candidate : {bin.parent_path() / "share" / "talvo" / "stations.txt", bin / "stations.txt"})
    if (fs::is_regular_file(candidate, error)) return candidate.string();
  return {};
}

int EditUserSource(const std::string& shippedSource, std::ostream& out, std::ostream& errors) {
  const std::string folderName = UserDataDirectory();
  if (folderName.empty()) {
    errors << "talvo-dat: no data folder: neither XDG_DATA_HOME nor HOME is an absolute path\n";
    return kIoError;
  }
  const fs::path folder(folderName), source = folder / "stations.txt";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    errors << "talvo-dat: cannot make " << folder.string() << ": " << error.message() << "\n";
    return kIoError;
  }
  // Held to the end: a second edit or build waits, so no edit is lost.
  WriterLock lock;
  if (std::string why; !lock.Take(folder.string(), errors, why)) {
    errors << ShownText("talvo-dat: " + why) << "\n";
    return kIoError;
  }
  if (!fs::exists(source, error)) {
    if (shippedSource.empty()) {
      errors << "talvo-dat: no shipped station source (share/talvo/stations.txt) to start " << source.string()
             << " from\n";
      return kIoError;
    }
    fs::copy_file(shippedSource, source, error);
    if (error) {
      errors << "talvo-dat: cannot copy " << shippedSource << " to " << source.string() << ": " << error.message() << "\n";
      return kIoError;
    }
    out << "talvo-dat: " << source.string() << ": a copy of " << shippedSource << "\n";
  }

  std::string before;  // the source as the editor was given it, without its error list
  if (!ReadText(source, before, errors)) return kIoError;
  before = WithoutErrorList(before);
  for (bool again = false;; again = true) {
    out.flush();
    const int editor = RunEditor(source);
    if (editor != 0) {
      errors << "talvo-dat: the editor ended with status " << editor << "; nothing was built\n";
      return kRuleBroken;
    }
    std::string text;
    if (!ReadText(source, text, errors)) return kIoError;
    text = WithoutErrorList(text);
    const fs::path dat = folder / kDataFileName, adr = folder / "TALVO.ADR";
    const PreparedBuild built = PrepareBuild(text, source.string(), dat.string());
    if (built.clean) {
      if (!WriteText(source, text, errors)) return kIoError;
      const int status = WriteBuildIntoFolder(built, folder.string(), errors);
      if (status != kFine) return status;
      for (const BuildFinding& f : built.findings)
        errors << ShownText(f.file + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ": warning: " + f.message)
               << "\n";
      out << "talvo-dat: built " << dat.string() << ", TALVO.ADR, TALVO.FRQ and TALVO.MAP: " << built.sizes.stations - 1
          << " station lines, " << built.sizes.details << " stations\n";
      return kFine;
    }
    if (again && text == before) {
      if (!WriteText(source, ErrorList(built, source.string()) + text, errors)) return kIoError;
      for (const std::string& finding : Findings(built, source.string(), source.string()))
        errors << ShownText(finding) << "\n";
      errors << "talvo-dat: " << source.string() << " still has errors (listed at its top); " << dat.string()
             << " was left as it was\n";
      return kRuleBroken;
    }
    if (!WriteText(source, ErrorList(built, source.string()) + text, errors)) return kIoError;
    before = text;
  }
}

}  // namespace talvo
