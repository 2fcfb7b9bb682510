/*
 * Turns a command line into options and operands by a table, and makes the error and help texts
 * from that same table. Parse translates the table for getopt_long, runs it over a copy of the
 * words and appends each option found to the Arguments in command-line order; the first refusal
 * ends the reading and comes back as a message. The queries on Arguments then search that list,
 * from the back where the last occurrence counts. getopt_long works through process-wide globals,
 * so calls of Parse must not overlap in different threads.
 */
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <string>
#include <utility>

namespace cli {

namespace {

// getopt_long's value for the option at table index i; letters keep their own.
constexpr int kLongBase = 256;

bool Is(const Given& g, std::string_view name) { return g.name == name; }

// The table's options whose long name `typed` (without dashes or value)
// is, or begins.
std::vector<const Option*> Matching(std::span<const Option> options, std::string_view typed) {
  // An exact name wins over longer ones that it begins: with "out" and "output" in the table,
  // "out" finds one option and "ou" finds both. The pointers lead into the caller's table.
  std::vector<const Option*> found;
  for (const Option& o : options) {
    if (o.name == typed) return {&o};
    if (o.name.starts_with(typed)) found.push_back(&o);
  }
  return found;
}

// Why the long option `arg` ("--name" or "--name=value") was refused.
std::string LongOptionFault(std::span<const Option> options, const std::string& arg, Naming naming) {
  // Without a '=' find gives npos, and npos - 2 still reaches past the end of the word, so all
  // after the dashes is taken.
  const std::string typed = arg.substr(2, arg.find('=') - 2);
  const std::vector<const Option*> found = Matching(options, typed);
  const std::string shown = arg.substr(0, arg.find('='));
  if (found.empty()) return "unknown option " + cli::Named(arg, naming);
  if (found.size() > 1) {
    std::string names;
    for (const Option* o : found) names += (names.empty() ? "" : ", ") + ("--" + std::string(o->name));
    return "option " + cli::Named(shown, naming) + " is ambiguous (" + names + ")";
  }
  // A single match means the name was good, so the refusal was for a value given to an option that
  // takes none. The full name is shown even if an abbreviation was typed.
  return "option " + cli::Named("--" + std::string(found[0]->name), naming) + " takes no value";
}

}  // namespace

bool Arguments::Has(std::string_view name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const Given& g) { return Is(g, name); });
}

// An option given without its optional value also yields nullopt; Has tells that apart from an
// option not given.
std::optional<std::string> Arguments::Value(std::string_view name) const {
  for (auto g = given_.rbegin(); g != given_.rend(); ++g)
    if (Is(*g, name)) return g->value;
  return std::nullopt;
}

std::vector<std::string> Arguments::List(std::string_view name) const {
  std::vector<std::string> values;
  for (const Given& g : given_) {
    if (!Is(g, name) || !g.value) continue;
    std::string_view rest = *g.value;
    // Empty pieces are kept: "B,,C" gives B, an empty string and C, and an empty value gives one
    // empty string.
    while (true) {
      const auto comma = rest.find(',');
      values.emplace_back(rest.substr(0, comma));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return values;
}

// An abbreviation comes back as typed: "--outp=x" gives "--outp".
std::string Arguments::Spelled(std::string_view name) const {
  for (auto g = given_.rbegin(); g != given_.rend(); ++g)
    if (Is(*g, name)) return g->spelled;
  return "--" + std::string(name);
}

Parsed Parse(const Syntax& syntax, const std::vector<std::string>& args) {
  const std::span<const Option> options = syntax.options;
  // '-' hands the operands back in their place, '+' stops at the first;
  // ':' leaves the messages to us and tells a missing value apart.
  std::string letters = syntax.operandEndsOptions ? "+:" : "-:";
  // Filled completely before any c_str() is taken below: growing the vector could move the strings
  // and leave getopt_long with dangling names.
  std::vector<std::string> names;  // NUL-ended copies for getopt_long
  for (const Option& o : options) names.emplace_back(o.name);
  std::vector<option> longs;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    const int has = o.takes == Takes::kNothing ? no_argument
                    : o.takes == Takes::kValue ? required_argument
                                               : optional_argument;
    // Each option gets a value of its own, from 256 up, beyond the letters and the codes 1, '?'
    // and ':'. The value leads back to the table index: 258 is options[2].
    longs.push_back({names[i].c_str(), has, nullptr, kLongBase + int(i)});
    if (o.letter) letters += std::string(1, o.letter) + (has == required_argument ? ":" : has == optional_argument ? "::" : "");
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  // getopt_long may reorder what it is given: a copy, a program name first.
  std::vector<std::string> words = args;
  // getopt_long skips the first word as the program's name; without one it would miss the first
  // argument.
  words.insert(words.begin(), "talvo");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = int(words.size());

  Parsed parsed;
  Arguments& a = parsed.arguments;
  // Takes either form back to the table index. An optopt of 0, from an unknown or ambiguous long
  // name, can match an entry without a letter, so the index is not to be used for '?'.
  const auto indexOf = [&](int code) -> std::ptrdiff_t {
    if (code >= kLongBase) return code - kLongBase;
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i].letter == code) return std::ptrdiff_t(i);
    return -1;
  };
  // What was read before the fault stays in the result, so callers must look at Good() first.
  const auto fail = [&](std::string message, std::string argument) {
    parsed.error = std::move(message);
    parsed.argument = std::move(argument);
    return parsed;
  };
  // getopt_long keeps its place in globals: 0 starts it afresh.
  optind = 0;
  // Silences getopt_long's own messages; the texts are made here.
  opterr = 0;
  for (int code; (code = getopt_long(argc, argv.data(), letters.c_str(), longs.data(), nullptr)) != -1;) {
    // Code 1 is an operand met in its place, which happens in '-' mode.
    if (code == 1) {
      a.operands_.emplace_back(optarg);
      continue;
    }
    // A long option is always read whole, so the word before optind is it
    // (or, for a value given as the next word, its value).
    const char* last = argv[std::size_t(optind - 1)];
    // For '?', optopt is 0 when a long name is unknown or ambiguous, the option's value (256 or
    // more) when it refused a value, and otherwise the unknown letter. For ':' it is the option
    // that lacks its value.
    const bool isLong = code == '?' ? optopt == 0 || optopt >= kLongBase : (code == ':' ? optopt : code) >= kLongBase;
    const std::ptrdiff_t i = indexOf(code == '?' || code == ':' ? optopt : code);
    if (code == ':') {
      const std::string name = isLong ? "--" + names[std::size_t(i)] : "-" + std::string(1, char(optopt));
      return fail("option " + cli::Named(name, syntax.naming) + " needs a value", isLong ? last : name);
    }
    if (code == '?') {
      if (isLong) return fail(LongOptionFault(options, last, syntax.naming), last);
      const std::string letter = "-" + std::string(1, char(optopt));
      return fail("unknown option " + cli::Named(letter, syntax.naming), letter);
    }
    const Option& o = options[std::size_t(i)];
    Given g{o.name, {}, {}};
    if (!isLong) {
      g.spelled = "-" + std::string(1, o.letter);
    } else {
      // This compares addresses, not text: optarg is the whole last word for "--out v", so the
      // name is one word earlier, but points inside the word for "--out=v".
      const std::string word = optarg && optarg == last ? argv[std::size_t(optind - 2)] : last;
      g.spelled = word.substr(0, word.find('='));
    }
    if (optarg) g.value = optarg;
    a.given_.push_back(std::move(g));
  }
  // What getopt_long left unread: the words after "--", or in '+' mode the first operand and all
  // that follows, as "show -x" in "-v show -x".
  for (int i = optind; i < argc; ++i) a.operands_.emplace_back(argv[std::size_t(i)]);
  return parsed;
}

std::string Help(std::span<const Option> options) { return Help({}, options); }

std::string Help(std::span<const Subcommand> commands, std::span<const Option> options) {
  std::vector<std::pair<std::string, std::string_view>> rows;
  for (const Subcommand& c : commands) rows.emplace_back(c.name, c.help);
  for (const Option& o : options) {
    if (o.help.empty()) continue;
    std::string left = o.letter ? std::string("-") + o.letter + ", --" : "--";
    left += o.name;
    if (o.takes == Takes::kValue) left += " " + std::string(o.value);
    if (o.takes == Takes::kOptionalValue) left += "[=" + std::string(o.value) + "]";
    rows.emplace_back(std::move(left), o.help);
  }
  // The widest left part sets the column: "-o, --output OUT.png" has 20 characters, so with 2
  // blanks on each side the texts start after 24.
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  std::string out;
  // Each row is copied, because the loop eats up `help` line by line; later lines start with
  // blanks up to the same column.
  for (auto [left, help] : rows) {
    std::string line = "  " + left;
    line.resize(2 + width + 2, ' ');
    while (true) {
      const auto end = help.find('\n');
      out += line + std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
      line.assign(2 + width + 2, ' ');
    }
  }
  return out;
}

std::string Named(std::string_view argument, Naming naming) {
  return naming == Naming::kQuoted ? "'" + std::string(argument) + "'" : std::string(argument);
}

int UsageError(std::string_view who, std::string_view message, std::string_view then, std::FILE* err) {
  // The views need not end in NUL, so each is printed with its length.
  std::fprintf(err, "%.*s: %.*s\n%.*s", int(who.size()), who.data(), int(message.size()), message.data(),
               int(then.size()), then.data());
  return kUsageStatus;
}

}  // namespace cli
