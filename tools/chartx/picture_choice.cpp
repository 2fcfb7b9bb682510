/*
 * Settles on one picture kind from the user's request, the terminal's replies and environment
 * variables. TerminalQueries supplies the bytes to send, TakeAnswers turns what comes back into
 * flags, and ChoosePicture weighs those flags against the other two sources. Nothing is remembered
 * here between calls: flags and unfinished replies stay with the caller.
 */
#include "picture_choice.h"

#include <array>
#include <utility>

#include "terminal_picture.h"

namespace chartx {

namespace {

// ParsePictureKind and NameOf both search this table, so a new kind needs a row here.
constexpr std::array<std::pair<std::string_view, PictureKind>, 5> kNames{{
    {"sixel", PictureKind::Sixel},
    {"kitty", PictureKind::Kitty},
    {"iterm", PictureKind::Iterm},
    {"symbols", PictureKind::Symbols},
    {"braille", PictureKind::Braille},
}};

// The graphics protocol's answer to the query's id 31: "ESC _ G i=31;OK ESC \".
constexpr std::string_view kKittyAnswerStart = "\x1b_Gi=31;";

// An unset variable reads as empty, so the tests below treat the two alike.
std::string_view Value(const Environment& environment, const char* name) {
  const char* value = environment(name);
  return value ? value : "";
}

}  // namespace

std::optional<PictureKind> ParsePictureKind(std::string_view name) {
  for (const auto& [text, kind] : kNames)
    if (text == name) return kind;
  return std::nullopt;
}

std::string_view NameOf(PictureKind kind) {
  for (const auto& [text, k] : kNames)
    if (k == kind) return text;
  return "";
}

std::string_view TerminalQueries() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c"; }

void TakeAnswers(std::string& bytes, TerminalAnswers& answers) {
  for (std::size_t start = bytes.find(kKittyAnswerStart); start != std::string::npos;
       start = bytes.find(kKittyAnswerStart, start)) {
    const std::size_t end = bytes.find("\x1b\\", start);
    // An answer without its terminator stays in the buffer, so a later call can take it once the
    // rest has been appended.
    if (end == std::string::npos) break;
    answers.kitty |= bytes.compare(start + kKittyAnswerStart.size(), 2, "OK") == 0;
    // Erasing moves the remaining bytes down to start, so the next search begins there again.
    bytes.erase(start, end + 2 - start);
  }
  for (ReplySpan reply = FindAttributesReply(bytes); reply.length; reply = FindAttributesReply(bytes)) {
    answers.answered = true;
    answers.sixel |= ReportsSixel(std::string_view(bytes).substr(reply.start, reply.length));
    bytes.erase(reply.start, reply.length);
  }
}

std::optional<PictureKind> KindFromEnvironment(const Environment& environment) {
  const std::string_view term = Value(environment, "TERM"), program = Value(environment, "TERM_PROGRAM");
  // A multiplexer shows its own screen: what the terminal outside it can do
  // does not reach through.
  if (!Value(environment, "TMUX").empty() || !Value(environment, "STY").empty() || term.starts_with("screen") ||
      term.starts_with("tmux"))
    return std::nullopt;
  if (!Value(environment, "KITTY_WINDOW_ID").empty() || term == "xterm-kitty" || term == "xterm-ghostty" ||
      program == "kitty" || program == "WezTerm" || program == "ghostty" || !Value(environment, "KONSOLE_VERSION").empty())
    return PictureKind::Kitty;
  if (program == "iTerm.app") return PictureKind::Iterm;
  return std::nullopt;
}

PictureKind ChoosePicture(std::optional<PictureKind> asked, const TerminalAnswers& answers,
                          const Environment& environment, PictureKind characterArt) {
  if (asked) return *asked;
  if (answers.kitty) return PictureKind::Kitty;
  // The environment comes before sixels, so iTerm.app gets Iterm even if it also reported sixel.
  // Inside tmux it names nothing, and a sixel answer still counts.
  if (const auto named = KindFromEnvironment(environment)) return *named;
  if (answers.sixel) return PictureKind::Sixel;
  return characterArt;
}

}  // namespace chartx
