// talvo-dat: turns plain station lines into the scrambled data file and back,
// and checks either kind against the rules the program relies on.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "build_config.h"
#include "cli/options.h"
#include "data/address_file.h"
#include "data/data_check.h"
#include "data/data_codec.h"
#include "data/data_file.h"
#include "schedule/schedule_check.h"
#include "tools/talvo-dat/map_check.h"
#include "data/user_data.h"
#include "tools/talvo-dat/build_command.h"
#include "tools/talvo-dat/edit_command.h"
#include "tools/talvo-dat/export_command.h"
#include "data/data_lookup.h"
#include "data/frequency_facts.h"
#include "tools/talvo-dat/file_output.h"
#include "ui/regular_file.h"
#include "ui/shown_text.h"

namespace {

// These numbers are the process's exit status: main returns what a runner gives it unchanged.
// BuildFromSource, BuildIntoFolder, EditUserSource and CheckMapAreasFile hand back plain ints that
// go the same way, so their values must agree with these.
enum Status { kFine = 0, kRuleBroken = 1, kUsageOrIo = 2 };

constexpr const char* kUsage =
    "Usage: talvo-dat build [SOURCE [DAT ADR]]\n"
    "       talvo-dat edit\n"
    "       talvo-dat export FORMAT [OUT] [--data DAT]  (talvo-dat export --help)\n"
    "       talvo-dat pack [--force] [--quiet] [--sizes=LINES,STATIONS] PLAIN OUT\n"
    "       talvo-dat unpack DAT OUT\n"
    "       talvo-dat check [--sizes=LINES,STATIONS] FILE\n"
    "       talvo-dat pack --addresses [--force] [--data DAT] PLAIN OUT\n"
    "       talvo-dat unpack --addresses ADR OUT\n"
    "       talvo-dat check --addresses [--sizes=LINES,STATIONS] FILE --data DAT\n"
    "       talvo-dat --help | --version\n"
    "\n"
    "Prepares and inspects TALVO.DAT, the scrambled station data file, and\n"
    "TALVO.ADR, the station addresses beside it (--addresses).\n"
    "Run 'talvo-dat COMMAND --help' for one command.\n"
    "Exit status: 0 fine, 1 a rule broken, 2 usage or I/O error.\n"
    "A data file of other table sizes than 253 station lines and 86 stations\n"
    "ends with a size line, \"TALVO-SIZES LINES STATIONS\", which 'build' and\n"
    "'pack' write and 'check' and 'unpack' read; --sizes gives the sizes of a\n"
    "file that has none (253,86 otherwise), and pack then writes its size line.\n";

constexpr const char* kPackHelp =
    "Usage: talvo-dat pack [--force] [--quiet] [--sizes=LINES,STATIONS] PLAIN OUT\n"
    "\n"
    "Scrambles the plain lines of PLAIN (LF or CR LF line ends), in data-file\n"
    "order, into the data file OUT, each line ended by CR LF.  PLAIN is checked\n"
    "first as 'check' does; when it breaks a rule nothing is written, unless\n"
    "--force is given, which writes OUT all the same (the exit status stays 1).\n"
    "--quiet leaves the warnings out; errors are always reported.\n"
    "\n"
    "With --addresses PLAIN holds address-file lines (a name line and an\n"
    "address line per station, see 'check --addresses'); --data DAT checks the\n"
    "names against that data file.\n";

constexpr const char* kUnpackHelp =
    "Usage: talvo-dat unpack DAT OUT\n"
    "\n"
    "Descrambles the data file DAT into the plain file OUT, each line ended by\n"
    "LF.  Packing OUT again gives DAT back.  --addresses does the same for an\n"
    "address file.\n";

constexpr const char* kCheckHelp =
    "Usage: talvo-dat check [--sizes=LINES,STATIONS] FILE\n"
    "\n"
    "Checks a plain or a stored data file (told apart by the top bits of its\n"
    "bytes) and reports every broken rule as FILE:LINE: message, warnings marked\n"
    "as such: the line count, lines whose stored form the program would misread,\n"
    "station lines too short, with a QRG that is not a right-aligned number or\n"
    "out of frequency order, QTH codes not in the country list, the end marker\n"
    "not sorting last, detail names empty or over 25 characters, country codes\n"
    "over 3 characters or not in the list; as warnings, a station that owns no\n"
    "station line and a name that begins another station's name.\n"
    "\n"
    "With --addresses FILE is an address file, plain or stored, checked against\n"
    "the station names of the data file DAT (--data, plain or stored): two lines\n"
    "a station, the name exactly as the data file's, then the address (\"-\" when\n"
    "not known, never empty), all 7-bit text, no stored line that the program\n"
    "would misread; lines after the last station are reported as ignored.\n"
    "\n"
    "A map areas file (TALVO.MAP, told by its first line) is checked line by\n"
    "line: edges out of range, area codes given twice, charts on an area the\n"
    "station does not print; as warnings, against the TALVO.DAT beside it, a\n"
    "station it does not have and each scheduled time of a station with areas\n"
    "line by line that no chart line holds.\n";

std::string ExecutablePath() {
  // The error_code form keeps a failed read of the link from throwing; the caller then gets an
  // empty path instead.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// Returning the status lets a caller write "return Usage(...)" and leave with the message, the
// usage text and exit status 2 in one step.
int Usage(const std::string& problem) {
  std::cerr << "talvo-dat: " << problem << "\n" << kUsage;
  return kUsageOrIo;
}

// stat follows symbolic links, so a link to a directory counts as one. A name that cannot be
// examined counts as no directory, which leaves it to the read that follows to report why.
bool IsDirectory(const std::string& name) {
  struct stat status {};
  return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<std::string> ReadFile(const std::string& name) {
  // The size limit bounds how much a mistaken file name can make the tool read. The reason for a
  // failure is printed here, so callers need only return kUsageOrIo.
  talvo::FileRead read = talvo::ReadRegularFile(name, talvo::kMaxDataFileBytes);
  if (!read.bytes) std::cerr << talvo::ShownText("talvo-dat: cannot read " + name + ": " + read.error) << "\n";
  // The move is written out because bytes is a member of a local, which a plain return would copy.
  return std::move(read.bytes);
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::string error;
  if (talvo::ReplaceFile(name, bytes, error)) return true;
  std::cerr << talvo::ShownText("talvo-dat: " + error) << "\n";
  return false;
}

// Prints the findings (warnings too unless quiet); true when none is an error.
bool Report(const std::string& file, const std::vector<talvo::Finding>& findings, bool quiet = false) {
  // Quiet affects only the printing: the result is taken from the whole list, so a hidden warning
  // and a shown one lead to the same exit status.
  for (const auto& f : findings) {
    if (f.warning && quiet) continue;
    std::cerr << talvo::ShownText(file + (f.line > 0 ? ":" + std::to_string(f.line) : "") + ": " +
                                  (f.warning ? "warning: " : "") + f.message)
              << "\n";
  }
  return !talvo::HasErrors(findings);
}

// One structure serves all the commands. Parse fills it from the option table of the command at
// hand, so a field whose option that command does not take keeps its "not given" value.
struct Arguments {
  bool help = false;
  bool force = false;
  bool quiet = false;
  std::optional<talvo::TableSizes> sizes;  // --sizes
  // Kept as a flag rather than a parse error, so that main can answer --help first and refuse the
  // sizes afterwards.
  bool badSizes = false;
  bool addresses = false;  // the file is an address file
  std::string dataFile;    // --data: where the station names come from
  // The operands in the order given; for pack and unpack the input is files[0] and the output
  // files[1].
  std::vector<std::string> files;
};

constexpr cli::Option kHelp{.name = "help", .letter = 'h', .help = "show this command's help and exit"};
constexpr cli::Option kForce{.name = "force", .help = "write OUT even when PLAIN breaks a rule"};
constexpr cli::Option kQuiet{.name = "quiet", .help = "leave the warnings out"};
constexpr cli::Option kAddresses{.name = "addresses", .help = "the file is an address file (TALVO.ADR)"};
constexpr cli::Option kData{.name = "data", .takes = cli::Takes::kValue, .value = "DAT",
                            .help = "the data file the station names come from"};
constexpr cli::Option kSizes{.name = "sizes", .takes = cli::Takes::kValue, .value = "LINES,STATIONS",
                             .help = "the table sizes of a file without a size line"};

// Also the table of edit, which like build takes nothing but --help.
constexpr cli::Option kBuildOptions[] = {kHelp};
constexpr cli::Option kExportOptions[] = {
    kHelp, {.name = "data", .takes = cli::Takes::kValue, .value = "DAT", .help = "export this data file instead"}};
// These tables decide what each command accepts: an option missing from a command's table is a
// usage error there, even if the runner would look at its field.
constexpr cli::Option kPackOptions[] = {kHelp, kForce, kQuiet, kAddresses, kData, kSizes};
constexpr cli::Option kUnpackOptions[] = {kHelp, kAddresses, kSizes};
constexpr cli::Option kCheckOptions[] = {kHelp, kAddresses, kData, kSizes};

// The command's arguments, or the usage error's message.
std::optional<Arguments> Parse(std::span<const cli::Option> options, const std::vector<std::string>& args,
                               std::string& error) {
  // Takes the words after the command name. A null result means that error is set, and main turns
  // it into a usage message under the command's name.
  const cli::Parsed parsed = cli::Parse({options}, args);
  if (!parsed.Good()) {
    error = parsed.error;
    return std::nullopt;
  }
  const cli::Arguments& given = parsed.arguments;
  Arguments a;
  a.help = given.Has("help");
  a.force = given.Has("force");
  a.quiet = given.Has("quiet");
  a.addresses = given.Has("addresses");
  a.dataFile = given.Value("data").value_or("");
  if (const auto sizes = given.Value("sizes")) {
    int lines = 0, stations = 0;
    char end = 0;
    // The trailing %c catches anything after the second number: "253,86" converts two items and
    // passes, "253" converts one and "253,86x" three, and both are refused. SizesFault then rules
    // on the counts themselves.
    a.badSizes = std::sscanf(sizes->c_str(), "%d,%d%c", &lines, &stations, &end) != 2 ||
                 !talvo::SizesFault(lines, stations).empty();
    // Stored even when the text was bad, in which case the narrowed numbers mean nothing; main
    // stops on badSizes before a runner can use them.
    a.sizes = talvo::TableSizes{int16_t(lines), int16_t(stations)};
  }
  a.files = given.Operands();
  return a;
}

// Scrambles the checked plain lines into the output file, unless they broke
// a rule and --force was not given.
int PackChecked(const Arguments& a, const std::vector<std::string>& lines, bool clean) {
  // The last step of pack for address files. The lines go out as they are, with no size line and
  // no frequency facts, which belong to the data file alone.
  if (!clean && !a.force) {
    std::cerr << "talvo-dat: " << a.files[0] << " breaks the rules above; " << a.files[1]
              << " not written (--force writes it anyway)\n";
    return kRuleBroken;
  }
  if (!WriteFile(a.files[1], talvo::PackedFile(lines))) return kUsageOrIo;
  // A forced write still reports the broken rule through the exit status, so a script can tell it
  // from a good one.
  return clean ? kFine : kRuleBroken;
}

// The sizes of a data file given as plain lines, its size line taken off;
// a faulty size line, or one that --sizes contradicts, is a finding.
talvo::TableSizes SizesOf(const Arguments& a, std::vector<std::string>& plainLines,
                          std::vector<talvo::Finding>& findings) {
  const int sizeLine = int(plainLines.size());
  // The sizes from --sizes, or else the default TableSizes, serve as the fallback for a file that
  // has no size line.
  const talvo::SizeLineRead read = talvo::TakeSizeLine(plainLines, a.sizes.value_or(talvo::TableSizes{}));
  // The text up to the first ": " is cut off because Report puts the file and line in front again.
  if (!read.fault.empty()) findings.push_back({sizeLine, read.fault.substr(read.fault.find(": ") + 2)});
  // Compared only when the size line was read without fault; a faulty one has its finding already.
  // Without a size line there is nothing for --sizes to contradict.
  if (read.present && read.fault.empty() && a.sizes && *a.sizes != read.sizes)
    findings.push_back({sizeLine, "the size line gives " + std::to_string(read.sizes.stations) + " station lines and " +
                                      std::to_string(read.sizes.details) + " stations, but --sizes gives " +
                                      std::to_string(a.sizes->stations) + " and " + std::to_string(a.sizes->details)});
  return read.sizes;
}

// A station source starts (after its comments) with one of its keys; a
// data file with a station line.
bool IsStationSource(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    const std::size_t first = line.find_first_not_of(" \t\r");
    // The first line that is neither blank nor a comment decides, and nothing after it is looked
    // at. A text of only blanks and comments is no station source.
    if (first != std::string_view::npos && line[first] != '#') {
      line.remove_prefix(first);
      return line.starts_with("banner:") || line.starts_with("caption:") || line.starts_with("station:");
    }
    // Without this the loop would not end on a last line lacking its newline: npos + 1 wraps to 0,
    // so nothing would be taken off the text.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

int StationSourceGiven(const std::string& name) {
  std::cerr << talvo::ShownText("talvo-dat: " + name + ": this is a station source; use talvo-dat build") << "\n";
  return kRuleBroken;
}

std::vector<talvo::Finding> Joined(std::vector<talvo::Finding> first, const std::vector<talvo::Finding>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Checks the plain lines and the frequency facts beside them before anything is written, so that
// one run shows the faults of both, then writes the data file and its facts as one set.
int Pack(const Arguments& a) {
  auto plain = ReadFile(a.files[0]);
  if (!plain) return kUsageOrIo;
  // Asked before the lines are split and checked, since a station source would otherwise give a
  // long list of findings about a format it never had.
  if (IsStationSource(*plain)) return StationSourceGiven(a.files[0]);
  auto lines = talvo::SplitPlainLines(*plain);
  std::vector<talvo::Finding> findings;
  // Takes the size line off lines, so that the checks below see just the tables; WithSizeLine puts
  // the sizes back when the file is packed.
  const talvo::TableSizes sizes = SizesOf(a, lines, findings);
  // Without its sizes the file cannot be packed at all: --force would drop
  // the size line and give a data file of other tables.
  if (!findings.empty()) {
    Report(a.files[0], findings);
    std::cerr << "talvo-dat: " << a.files[0] << ": the table sizes are not known; " << a.files[1]
              << " not written, even with --force\n";
    return kRuleBroken;
  }
  // A failed check does not return yet: the facts are looked at first, and the refusal comes after
  // both.
  bool clean = Report(a.files[0], Joined(findings, talvo::CheckPlainFile(lines, sizes)), a.quiet);

  // The frequency facts unpack put beside the plain file go beside the data
  // file, checked against its station lines (the end marker left out).
  const std::string plainFacts = talvo::PlainFactsPath(a.files[0]);
  const std::string facts = talvo::FrequencyFactsPath(a.files[1]);
  talvo::FileRead factsRead = talvo::ReadRegularFile(plainFacts, talvo::kMaxDataFileBytes);
  if (factsRead.bytes) {
    // With sizes of 253 station lines, 252 are real and the last is the end marker. The clamp
    // keeps the range inside lines when the file is shorter than its sizes say, which the check
    // has reported but which does not stop the run before this point.
    const int count = std::clamp(int(sizes.stations) - 1, 0, int(lines.size()));
    const std::vector<std::string> stationLines(lines.begin(), lines.begin() + count);
    const talvo::FrequencyFactsLoad load = talvo::ParseFrequencyFacts(*factsRead.bytes, stationLines, plainFacts);
    if (!load.error.empty()) {
      std::cerr << talvo::ShownText("talvo-dat: " + load.error) << "\n";
      clean = false;
      // Dropping the bytes keeps faulty facts from being written even under --force, which covers
      // the plain lines only.
      factsRead.bytes.reset();
    }
  } else if (!factsRead.missing) {
    // A facts file that is absent is allowed and leads to a warning further down. One that is
    // there but cannot be read counts as a broken rule, so that it is not lost unnoticed.
    std::cerr << talvo::ShownText("talvo-dat: cannot read " + plainFacts + ": " + factsRead.error) << "\n";
    clean = false;
  }
  if (!clean && !a.force) {
    std::cerr << "talvo-dat: " << a.files[0] << " breaks the rules above; " << a.files[1]
              << " not written (--force writes it anyway)\n";
    return kRuleBroken;
  }
  // Reached only when the data file will be written. The text tells absent facts from facts that
  // were found but refused or unreadable, the latter being possible here only with --force.
  if (!factsRead.bytes && !a.quiet)
    std::cerr << talvo::ShownText("talvo-dat: warning: " +
                                  (factsRead.missing ? "no " + plainFacts : plainFacts + " not used") + ": " + facts +
                                  " not written; without it the sidebands and dial frequencies of " + a.files[1] +
                                  " are not known")
              << "\n";
  // The facts are matched to the station lines, so a new data file beside old facts would be a
  // mismatch. The set replaces both or neither.
  talvo::FileSet files;
  files.Add(a.files[1], talvo::PackedFile(talvo::WithSizeLine(lines, sizes)));
  if (factsRead.bytes) files.Add(facts, *factsRead.bytes);
  if (std::string error; !files.Write(error)) {
    std::cerr << talvo::ShownText("talvo-dat: " + error) << "\n";
    return kUsageOrIo;
  }
  return clean ? kFine : kRuleBroken;
}

// Why the bytes are no stored data file, or "" when they look like one: its
// lines all there (a damaged one may still be unpacked, to be mended).
std::string NotStoredData(const Arguments& a, const std::string& stored) {
  // The tests run from the cheapest to the most telling, and each needs the one before: there must
  // be bytes to look at, and they must look scrambled before descrambling them makes sense.
  if (stored.empty()) return "it is empty";
  if (!talvo::LooksStored(stored)) return "its bytes lack the top bit";
  if (a.addresses) return "";  // an address file has as many lines as it has stations
  std::vector<std::string> plain = talvo::SplitStoredLines(stored);
  // The size line can be read only in its plain form, so this works on a descrambled copy of the
  // lines; the caller unpacks from the stored bytes itself.
  for (std::string& line : plain) talvo::Descramble(line, talvo::FormScrambleKey());
  std::vector<talvo::Finding> findings;
  const talvo::TableSizes sizes = SizesOf(a, plain, findings);
  if (!findings.empty()) return findings.front().message;
  const int needed = talvo::LayoutOf(sizes).totalLines;
  // Only too few lines are refused. A file with extra lines, or with damaged ones, passes and can
  // be unpacked for mending.
  if (int(plain.size()) < needed)
    return "it has " + std::to_string(plain.size()) + (plain.size() == 1 ? " line" : " lines") +
           "; a data file has " + std::to_string(needed);
  return "";
}

int Unpack(const Arguments& a) {
  // Asked before reading, so that a directory is reported as the wrong kind of input with status
  // 1, not as a failed read with status 2.
  if (IsDirectory(a.files[0])) {
    std::cerr << "talvo-dat: " << a.files[0] << " is a directory, not a stored data file; " << a.files[1]
              << " not written\n";
    return kRuleBroken;
  }
  auto stored = ReadFile(a.files[0]);
  if (!stored) return kUsageOrIo;
  if (const std::string why = NotStoredData(a, *stored); !why.empty()) {
    std::cerr << "talvo-dat: " << a.files[0] << " is not a stored data file (" << why << "); " << a.files[1]
              << " not written\n";
    return kRuleBroken;
  }
  // The size line is not taken off here: it goes into the plain file with the rest, where pack
  // finds the sizes again.
  const std::string unpacked = talvo::UnpackedFile(talvo::SplitStoredLines(*stored));
  // An address file has no frequency facts beside it, so it is written alone.
  if (a.addresses) return WriteFile(a.files[1], unpacked) ? kFine : kUsageOrIo;
  // The frequency facts travel beside the plain file, for pack to take back.
  const std::string facts = talvo::FrequencyFactsPath(a.files[0]);
  const talvo::FileRead factsRead = talvo::ReadRegularFile(facts, talvo::kMaxDataFileBytes);
  // Neither case stops the unpacking: the plain file is still written, and the message says why no
  // facts came with it.
  if (!factsRead.bytes)
    std::cerr << talvo::ShownText("talvo-dat: " + (factsRead.missing ? "no " + facts : "cannot read " + facts + ": " + factsRead.error) +
                                  ": no frequency facts written beside " + a.files[1])
              << "\n";
  talvo::FileSet files;
  files.Add(a.files[1], unpacked);
  if (factsRead.bytes) files.Add(talvo::PlainFactsPath(a.files[1]), *factsRead.bytes);
  if (std::string error; !files.Write(error)) {
    std::cerr << talvo::ShownText("talvo-dat: " + error) << "\n";
    return kUsageOrIo;
  }
  // Facts that were absent leave the status at 0; facts that exist but could not be read make it
  // 1, although the plain file was written.
  return factsRead.bytes || factsRead.missing ? kFine : kRuleBroken;
}

// Works out the kind of file from its bytes: map areas first, then stored or plain data. Data
// lines are held in two forms, since some rules concern the stored form and others the plain text.
int Check(const Arguments& a) {
  auto bytes = ReadFile(a.files[0]);
  if (!bytes) return kUsageOrIo;
  // This report has its own form and its own status, so none of the steps for data files below
  // apply to it.
  if (talvo::LooksLikeMapAreas(*bytes)) return talvo::CheckMapAreasFile(a.files[0], *bytes, std::cerr);
  const bool stored = talvo::LooksStored(*bytes);
  if (!stored && IsStationSource(*bytes)) return StationSourceGiven(a.files[0]);
  talvo::StoredFile file;
  if (stored) file = talvo::ReadStoredFile(*bytes);
  std::vector<std::string> lines = stored ? file.lines : talvo::SplitPlainLines(*bytes);
  // For a stored file, lines keeps the scrambled form for CheckStoredFile while plain is
  // descrambled for the size line and the schedule fields. For a plain file the two are the same.
  std::vector<std::string> plain = lines;
  if (stored)
    for (std::string& line : plain) talvo::Descramble(line, talvo::FormScrambleKey());
  std::vector<talvo::Finding> findings;
  const talvo::TableSizes sizes = SizesOf(a, plain, findings);
  // Every line would be measured against sizes the file does not have.
  if (!findings.empty()) {
    Report(a.files[0], findings);
    std::cerr << "talvo-dat: " << a.files[0] << ": the table sizes are not known; the lines are checked once the size line is right\n";
    return kRuleBroken;
  }
  // SizesOf took the size line off plain only. The scrambled lines and their line-end flags are
  // cut to the same length, so that the size line is not checked as a table line and an index
  // means the same line in all three.
  lines.resize(plain.size());
  file.lines = lines;
  file.endsInLoneCr.resize(lines.size());
  findings = Joined(findings, stored ? talvo::CheckStoredFile(file, sizes) : talvo::CheckPlainFile(lines, sizes));
  findings = Joined(findings, talvo::schedule::CheckScheduleFields(plain, sizes));
  // Two checks contributed findings, each in its own order. Sorting by line merges them into file
  // order, and the stable sort keeps the data check's findings before the schedule check's on the
  // same line.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const talvo::Finding& x, const talvo::Finding& y) { return x.line < y.line; });
  return Report(a.files[0], findings) ? kFine : kRuleBroken;
}

// The station names of a plain or stored data file, in DetailTable order.
std::optional<std::vector<std::string>> StationNames(const Arguments& a) {
  auto bytes = ReadFile(a.dataFile);
  if (!bytes) return std::nullopt;
  std::vector<std::string> lines;
  if (talvo::LooksStored(*bytes)) {
    lines = talvo::SplitStoredLines(*bytes);
    for (std::string& line : lines) talvo::Descramble(line, talvo::FormScrambleKey());
  } else {
    lines = talvo::SplitPlainLines(*bytes);
  }
  std::vector<talvo::Finding> findings;
  const talvo::TableSizes sizes = SizesOf(a, lines, findings);
  // The names are found by position, which depends on the table sizes, so a fault in the size line
  // leaves no way to tell which lines are names.
  if (!Report(a.dataFile, findings)) return std::nullopt;
  return talvo::StationNamesOf(lines, sizes);
}

// Without a data file the name lines are taken as they stand: every rule
// but the names' match is checked.
std::vector<std::string> OwnNameLines(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  // Name lines stand at index 0, 2, 4 and so on, each followed by its address. With an odd number
  // of lines the last name is still taken, although its address is absent.
  for (std::size_t i = 0; i < lines.size(); i += 2) names.push_back(lines[i]);
  return names;
}

// Runs pack, unpack and check for address files. It comes before main's general operand count, so
// it does its own.
int AddressCommand(const std::string& command, const Arguments& a) {
  const std::size_t files = command == "check" ? 1 : 2;
  if (a.files.size() != files)
    return Usage(command + " --addresses: expects " + std::to_string(files) + (files == 1 ? " file" : " files"));
  // Only check insists on --data; pack without it falls back to the file's own names.
  if (command == "check" && a.dataFile.empty()) return Usage("check --addresses: the station names come from --data DAT");
  // Handed over before anything is read, because Unpack reads and judges the file itself and looks
  // at a.addresses where the two kinds differ.
  if (command == "unpack") return Unpack(a);

  auto bytes = ReadFile(a.files[0]);
  if (!bytes) return kUsageOrIo;
  std::optional<std::vector<std::string>> names;
  // Only check takes a stored file. The input of pack is read as plain lines whatever its bytes
  // look like.
  const bool stored = command == "check" && talvo::LooksStored(*bytes);
  const talvo::StoredFile file = stored ? talvo::ReadStoredFile(*bytes) : talvo::StoredFile{};
  const auto lines = stored ? file.lines : talvo::SplitPlainLines(*bytes);
  if (!a.dataFile.empty()) {
    // StationNames has already printed the reason when it gives nothing.
    if (!(names = StationNames(a))) return kUsageOrIo;
  } else {
    names = OwnNameLines(lines);
  }
  const auto findings = stored ? talvo::CheckStoredAddressFile(file, *names) : talvo::CheckPlainAddressLines(lines, *names);
  const bool clean = Report(a.files[0], findings, a.quiet);
  if (command == "check") return clean ? kFine : kRuleBroken;

  // Only pack gets this far: unpack left before the read and check just above.
  return PackChecked(a, lines, clean);
}

// Without DAT and ADR the user's data folder gets them; without SOURCE too,
// from the station source kept there.
int Build(const Arguments& a) {
  // Three operands name every file, so the user's data folder is neither needed nor created.
  if (a.files.size() == 3) return talvo::BuildFromSource(a.files[0], a.files[1], a.files[2], std::cerr);
  const std::string folder = talvo::UserDataDirectory();
  if (folder.empty()) {
    std::cerr << "talvo-dat: no data folder: neither XDG_DATA_HOME nor HOME is an absolute path\n";
    return kUsageOrIo;
  }
  std::error_code error;
  // A folder that is already there is no error; missing parents are made along with it.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "talvo-dat: cannot make " << folder << ": " << error.message() << "\n";
    return kUsageOrIo;
  }
  const std::string source = a.files.empty() ? folder + "/stations.txt" : a.files[0];
  // Its status is passed on as it stands, and the success line is printed for status 0 only.
  const int status = talvo::BuildIntoFolder(source, folder, std::cerr);
  if (status == kFine) std::cout << "talvo-dat: built " << folder << "/TALVO.DAT, TALVO.ADR, TALVO.FRQ and TALVO.MAP\n";
  return status;
}

// The data file talvo would read, unless --data names one; the format to OUT
// or standard output.
int Export(const Arguments& a) {
  // Export counts its operands here because it takes one or two, which the single count in the
  // command table cannot express.
  if (a.files.empty() || a.files.size() > 2)
    return Usage("export: expects a format (" + talvo::ExportFormatNames() + ") and at most an output file");
  const talvo::ExportFormat* format = talvo::ExportFormatNamed(a.files[0]);
  if (format == nullptr) return Usage("export: unknown format " + a.files[0] + " (" + talvo::ExportFormatNames() + ")");
  std::string dat = a.dataFile;
  if (dat.empty()) {
    const talvo::DataFileChoice choice =
        talvo::ChooseDataFile(talvo::InstalledDataDirectory(ExecutablePath()), talvo::UserDataDirectory());
    // Filled when no TALVO.DAT was found; it then names the places looked at besides the current
    // directory, for the message.
    if (!choice.notFound.empty()) {
      std::cerr << "talvo-dat: TALVO.DAT: not in the current directory nor in " << choice.notFound << "\n";
      return kRuleBroken;
    }
    dat = choice.path;
  }
  std::string error;
  const std::optional<talvo::ExportData> data = talvo::LoadExportData(dat, error);
  if (!data) {
    std::cerr << "talvo-dat: " << error << "\n";
    return kRuleBroken;
  }
  const std::string text = format->writer(*data);
  if (a.files.size() == 1) {
    std::cout << text;
    // Output is buffered, so a full disk or a closed pipe may show only on the flush; testing the
    // stream before it could report success for text that never arrived.
    std::cout.flush();
    return std::cout ? kFine : kUsageOrIo;
  }
  return WriteFile(a.files[1], text) ? kFine : kUsageOrIo;
}

int Edit(const Arguments&) {
  return talvo::EditUserSource(talvo::ShippedStationSource(ExecutablePath()), std::cout, std::cerr);
}


constexpr cli::Option kToolOptions[] = {
    {.name = "help", .letter = 'h', .help = "show this text and exit"},
    {.name = "version", .help = "show the version and exit"},
};

// The commands: a new one is a row here, its runner and its help.
struct Command {
  const char* name;
  std::string help;
  std::span<const cli::Option> options;
  // The exact number of operands, enforced in main for commands that reach that test. Export, the
  // short forms of build and the --addresses forms leave before it.
  std::size_t files;
  int (*run)(const Arguments&);
};

}  // namespace

int main(int argc, char** argv) {
  // Only the tool's own options are read here. The words after the command, options included, must
  // come through as operands, because each command parses them again by its own table.
  const cli::Parsed top = cli::Parse({kToolOptions, cli::Naming::kBare, true}, std::vector<std::string>(argv + 1, argv + argc));
  if (!top.Good()) return Usage(top.error);
  if (top.arguments.Has("help")) {
    std::cout << kUsage;
    return kFine;
  }
  if (top.arguments.Has("version")) {
    std::cout << "talvo-dat " << TALVO_VERSION << "\n";
    return kFine;
  }
  const std::vector<std::string>& words = top.arguments.Operands();
  if (words.empty()) return Usage("no command given");
  const std::string command = words[0];
  if (command == "help") {
    std::cout << kUsage;
    return kFine;
  }
  const Command commands[] = {
      {"build", talvo::kBuildHelp, kBuildOptions, 3, Build},
      {"edit", talvo::kEditHelp, kBuildOptions, 0, Edit},
      {"export", talvo::ExportHelp(), kExportOptions, 1, Export},
      {"pack", kPackHelp, kPackOptions, 2, Pack},
      {"unpack", kUnpackHelp, kUnpackOptions, 2, Unpack},
      {"check", kCheckHelp, kCheckOptions, 1, Check},
  };
  for (const Command& c : commands) {
    if (command != c.name) continue;
    std::string error;
    const std::optional<Arguments> parsed = Parse(c.options, std::vector<std::string>(words.begin() + 1, words.end()), error);
    if (!parsed) return Usage(command + ": " + error);
    const Arguments& a = *parsed;
    // Answered before the sizes and the operand count are judged, so "pack --help" works without
    // any files.
    if (a.help) {
      std::cout << c.help << "\nOptions:\n" << cli::Help(c.options);
      return kFine;
    }
    if (a.badSizes) return Usage(command + ": --sizes takes two counts, e.g. --sizes=253,86");
    if (a.addresses && command != "build") return AddressCommand(command, a);
    // Build takes no operand, one or three. With two it falls through to the count below and is
    // refused with "expects 3 files".
    if (command == "build" && (a.files.size() == 0 || a.files.size() == 1)) return c.run(a);
    if (command == "export") return c.run(a);
    if (a.files.size() != c.files)
      return Usage(command + ": expects " + std::to_string(c.files) + (c.files == 1 ? " file" : " files"));
    return c.run(a);
  }
  // Reached only when no row matched, since a matching row returns on each path.
  return Usage("unknown command " + command);
}
