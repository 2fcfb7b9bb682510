// The export formats are one table: the command's help and the manual page
// list exactly its names, so that a new format is its writer, its row and
// its test.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/file_text.h"
#include "tools/talvo-dat/export_command.h"

namespace {

std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const talvo::ExportFormat& f : talvo::kExportFormats) names.emplace_back(f.name);
  return names;
}

// The formats the manual page's export entry lists: the ".B name" after
// each ".TP" between its ".RS" and ".RE".
std::vector<std::string> ManPageNames(const std::string& page) {
  std::istringstream lines(page);
  std::vector<std::string> names;
  bool inExport = false, inList = false, afterTp = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".BI export ")) inExport = true;
    if (!inExport) continue;
    if (line == ".RS") inList = true;
    if (line == ".RE") break;
    if (inList && afterTp && line.starts_with(".B ")) {
      std::string name = line.substr(3);
      for (std::size_t at; (at = name.find("\\-")) != std::string::npos;) name.replace(at, 2, "-");
      names.push_back(name);
    }
    afterTp = line == ".TP";
  }
  return names;
}

TEST(ExportFormats, HelpAndManualPageListTheTable) {
  const std::vector<std::string> names = TableNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(ManPageNames(talvo::testing::FileText(TALVO_SOURCE_DIR "/man/talvo-dat.1.in")), names);

  const std::string help = talvo::ExportHelp();
  std::string listed;
  for (const std::string& name : names) {
    EXPECT_NE(help.find("\n  " + name + " "), std::string::npos) << name << " is not in the help:\n" << help;
    EXPECT_EQ(talvo::ExportFormatNamed(name)->name, name);
    listed += (listed.empty() ? "" : ", ") + name;
  }
  EXPECT_EQ(talvo::ExportFormatNames(), listed);
  EXPECT_EQ(talvo::ExportFormatNamed("csv2"), nullptr);
  EXPECT_EQ(talvo::ExportFormatNamed(""), nullptr);
}

}  // namespace
