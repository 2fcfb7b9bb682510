// The one command-line front end of every TALVO program: a command's options
// as a table, read with getopt_long's GNU conventions (options before or
// after the operands, unambiguous abbreviations of long names, --x=v and
// --x v alike, "--" ends the options), and its usage errors and its --help
// lines made from the same table.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Takes {
  kNothing,
  kValue,          // --x=v, --x v, -xv, -x v
  kOptionalValue,  // --x or --x=v only: a word after it stays an operand
};

struct Option {
  std::string_view name;  // the long name, without its dashes
  char letter = 0;        // the one-letter form, or 0
  Takes takes = Takes::kNothing;
  std::string_view value = {};  // the value's name in the help: OUT.png
  std::string_view help = {};   // lines joined by '\n'; an empty help is left out of Help()
};

// How a program names an argument in its messages: talvo quotes them (its
// arguments are station names with blanks), the tools write them bare.
enum class Naming { kBare, kQuoted };

struct Syntax {
  std::span<const Option> options;
  Naming naming = Naming::kBare;
  // The first operand ends the options: it names a subcommand, whose own
  // options follow it.
  bool operandEndsOptions = false;
};

// One option as given, in the order of the command line.
struct Given {
  std::string_view name;           // the option's long name
  std::string spelled;             // as written, for messages: "-o", "--out"
  std::optional<std::string> value;
};

struct Parsed;
// The command line read by the table; a usage error is in Parsed::error.
[[nodiscard]] Parsed Parse(const Syntax& syntax, const std::vector<std::string>& args);

class Arguments {
 public:
  bool Has(std::string_view name) const;
  // The value of the option's last occurrence (the last one wins, as in
  // every GNU program), or nullopt when it is not given.
  std::optional<std::string> Value(std::string_view name) const;
  // The values of every occurrence, in order, each split at its commas: a
  // repeatable option (--station A --station B,C gives A, B, C).
  std::vector<std::string> List(std::string_view name) const;
  // The last occurrence as the user spelled it ("--out", "-o"), or the long
  // name with its dashes when it is not given.
  std::string Spelled(std::string_view name) const;
  const std::vector<Given>& Options() const { return given_; }
  // The operands in order; after a subcommand's name (operandEndsOptions),
  // everything from that name on.
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  friend Parsed Parse(const Syntax&, const std::vector<std::string>&);
  std::vector<Given> given_;
  std::vector<std::string> operands_;
};

struct Parsed {
  Arguments arguments;
  std::string error;     // the usage error's message ("unknown option --x"); empty when the line is good
  std::string argument;  // the argument at fault, as written
  bool Good() const { return error.empty(); }
};


// A subcommand's name and its line in the program's help.
struct Subcommand {
  std::string_view name;
  std::string_view help;
};

// The help lines of the subcommands and then of the options,
// "  -o, --output OUT.png  the chart's file name", the texts in one column.
std::string Help(std::span<const Option> options);
std::string Help(std::span<const Subcommand> commands, std::span<const Option> options);

// An argument named in a message, as the program names them.
std::string Named(std::string_view argument, Naming naming);

// Writes "WHO: MESSAGE\n" and then `then` (the usage lines, or where to
// find them) on `err`; the usage status, 2.
int UsageError(std::string_view who, std::string_view message, std::string_view then, std::FILE* err = stderr);

inline constexpr int kUsageStatus = 2;

}  // namespace cli
