// The command-line front end: GNU conventions read from a table, the usage
// errors every program gives, and the help lines made from the same table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace {

using cli::Option;
using cli::Takes;

// Runs the option parser and the help printer over one small table and compares the results as
// text. Words splits a command line, cli::Parse reads it by the table, and Shown flattens the
// outcome to a single string, so most cases are one line set against another. The names matter:
// station and start share their first three letters, and device is also the beginning of
// device-timeout, which the abbreviation and ambiguity cases depend on. A changed entry can
// therefore alter those cases as well as the help text.
constexpr Option kOptions[] = {
    {.name = "output", .letter = 'o', .takes = Takes::kValue, .value = "OUT", .help = "the file"},
    {.name = "station", .takes = Takes::kValue, .value = "NAME", .help = "a station\n(repeatable)"},
    {.name = "start", .help = "a flag"},
    {.name = "json", .letter = 'j', .help = "JSON"},
    {.name = "device", .takes = Takes::kOptionalValue, .value = "SOURCE", .help = "record"},
    {.name = "device-timeout", .takes = Takes::kValue, .value = "S", .help = ""},
};

// Splits at single blanks and knows no quotes. Two blanks in a row give an empty word; one at the
// end gives none.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const auto blank = line.find(' ', at);
    // Without a further blank the length is a huge number, which substr cuts to the rest of the
    // line.
    words.push_back(line.substr(at, blank - at));
    if (blank == std::string::npos) break;
    at = blank + 1;
  }
  return words;
}

// The options as NAME=VALUE (NAME alone for a flag) and the operands, in order.
std::string Shown(const cli::Parsed& p) {
  // Every option is followed by a blank and every operand preceded by one, with the bar always
  // between: \"station=x |\" has no operands, \"| a\" no options. A flag shows no '=', while an
  // empty value shows as \"output=\".
  std::string shown;
  for (const cli::Given& g : p.arguments.Options())
    shown += std::string(g.name) + (g.value ? "=" + *g.value : "") + " ";
  shown += "|";
  for (const std::string& o : p.arguments.Operands()) shown += " " + o;
  return shown;
}

TEST(CliOptions, GnuConventions) {
  struct Case {
    std::string line, shown;
  } cases[] = {
      {"-o a.png in.wav", "output=a.png | in.wav"},
      {"in.wav --output=a.png", "output=a.png | in.wav"},
      {"in.wav --output a.png", "output=a.png | in.wav"},
      {"-oa.png in.wav", "output=a.png | in.wav"},
      {"--out a.png in.wav", "output=a.png | in.wav"},  // an unambiguous abbreviation
      {"--stat x", "station=x |"},                       // "--sta" would be ambiguous
      {"-jo x", "json output=x |"},                      // letters together
      {"a -- -o --json", "| a -o --json"},               // "--" ends the options
      {"- --json", "json | -"},                          // "-" is an operand (standard input)
      {"--output=", "output= |"},                        // an empty value is a value
      {"--device x", "device | x"},                      // an optional value only with '='
      {"--device=radio --device-timeout 3", "device=radio device-timeout=3 |"},
      {"--station A --station B,C", "station=A station=B,C |"},
  };
  for (const Case& c : cases) {
    const cli::Parsed p = cli::Parse({kOptions}, Words(c.line));
    EXPECT_EQ(p.error, "") << c.line;
    EXPECT_EQ(Shown(p), c.shown) << c.line;
  }
}

TEST(CliOptions, ValuesRepeatedAndSpelled) {
  const cli::Parsed p = cli::Parse({kOptions}, Words("--stat A,B -o x --station C --out y"));
  ASSERT_TRUE(p.Good()) << p.error;
  // List splits values at commas and joins repeated uses in order, whereas the parsed options
  // above keep B,C as one value.
  EXPECT_EQ(p.arguments.List("station"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(p.arguments.Value("output"), "y") << "the last one wins";
  // The form typed last, abbreviation included, so a message can repeat what the user wrote; the
  // earlier -o is forgotten.
  EXPECT_EQ(p.arguments.Spelled("output"), "--out");
  EXPECT_EQ(p.arguments.Spelled("station"), "--station");
  EXPECT_EQ(p.arguments.Spelled("json"), "--json") << "not given: its long name";
  EXPECT_FALSE(p.arguments.Has("json"));
  EXPECT_EQ(p.arguments.Value("json"), std::nullopt);
}

TEST(CliOptions, UsageErrorsNameTheArgument) {
  struct Case {
    std::string line, error, argument;
    cli::Naming naming = cli::Naming::kBare;
  } cases[] = {
      {"--colour", "unknown option --colour", "--colour"},
      {"--colour=red", "unknown option --colour=red", "--colour=red"},
      {"-x", "unknown option -x", "-x"},
      {"-jx", "unknown option -x", "-x"},
      {"--st", "option --st is ambiguous (--station, --start)", "--st"},
      {"--dev", "option --dev is ambiguous (--device, --device-timeout)", "--dev"},
      {"--json=yes", "option --json takes no value", "--json=yes"},
      {"--js=yes", "option --json takes no value", "--js=yes"},
      {"in.wav --output", "option --output needs a value", "--output"},
      {"--out", "option --output needs a value", "--out"},
      {"-o", "option -o needs a value", "-o"},
      {"--bogus", "unknown option '--bogus'", "--bogus", cli::Naming::kQuoted},
      {"--output", "option '--output' needs a value", "--output", cli::Naming::kQuoted},
  };
  // For an unknown option the message repeats the word as typed, value and all; for a known one it
  // gives the full name, so --js=yes is reported as --json while argument keeps --js=yes. Among
  // joined letters only the bad one is named: -jx gives -x. Ambiguous names are listed in the
  // table's order.
  for (const Case& c : cases) {
    const cli::Parsed p = cli::Parse({kOptions, c.naming}, Words(c.line));
    EXPECT_EQ(p.error, c.error) << c.line;
    EXPECT_EQ(p.argument, c.argument) << c.line;
  }
}

TEST(CliOptions, ASubcommandEndsTheOptions) {
  // With the third field true the first operand ends the options. The unknown --bogus after decode
  // is then no error but an operand, left for the subcommand to read.
  const cli::Parsed p = cli::Parse({kOptions, cli::Naming::kBare, true}, Words("--json decode --bogus -o x"));
  ASSERT_TRUE(p.Good()) << p.error;
  EXPECT_EQ(Shown(p), "json | decode --bogus -o x");
  // Each parse starts afresh, whatever the one before left behind.
  const cli::Parsed again = cli::Parse({kOptions}, Words("x --json"));
  EXPECT_EQ(Shown(again), "json | x");
}

TEST(CliOptions, HelpFromTheTable) {
  // The help texts start two blanks after the widest entry, --device[=SOURCE], and a line break in
  // a text continues in that column. An option with empty help is left out and does not count for
  // the width, though device-timeout would be one character wider.
  EXPECT_EQ(cli::Help(kOptions),
            "  -o, --output OUT   the file\n"
            "  --station NAME     a station\n"
            "                     (repeatable)\n"
            "  --start            a flag\n"
            "  -j, --json         JSON\n"
            "  --device[=SOURCE]  record\n");
}

}  // namespace
