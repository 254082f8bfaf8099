/*
 * Turns the argument vector into one MkworkfileCommand, with the first argument choosing the kind.
 * The -check branch returns early, since it takes a list of files; the other accepted forms only
 * set where their operands start and how many are needed and allowed, and share the count checks
 * at the end. The result keeps pointers into argv rather than copies, so argv must outlive it.
 */
#include "mkworkfile/command.h"

#include <string_view>

namespace qebpl::mkworkfile {

namespace {

// Starts from a fresh command, whose kind is wrong by default, so nothing parsed before the
// mistake reaches the caller.
MkworkfileCommand wrong(std::string what) {
  MkworkfileCommand command;
  command.wrong = std::move(what);
  return command;
}

}  // namespace

MkworkfileCommand parseMkworkfileCommand(int argc, const char* const* argv) {
  if (argc < 2) {
    return wrong("no DESCRIPTION and OUTPUT given");
  }
  const std::string_view first = argv[1];
  MkworkfileCommand command;
  if (first == "-check") {
    // Every argument after -check (and -json, right after it) is a file,
    // whatever it begins with.
    command.json = argc > 2 && std::string_view(argv[2]) == "-json";
    // For "-check -json a", argc is 4 and files start at argv[3]; "-check -json" alone leaves none
    // and is refused.
    const int first = command.json ? 3 : 2;
    if (argc <= first) {
      return wrong("-check needs a FILE");
    }
    command.kind = MkworkfileCommand::Kind::check;
    command.files.assign(argv + first, argv + argc);
    return command;
  }
  int at = 2;                // the first operand
  int operands = 2;          // how many may be given
  int needed = 1;            // how many must be
  const char* missing = "";  // what is wrong with fewer
  const bool help = first == "-help" || first == "--help" || first == "-h";
  if (help || first == "-version" || first == "--version") {
    command.kind = help ? MkworkfileCommand::Kind::help : MkworkfileCommand::Kind::version;
    operands = 0;
    needed = 0;
  } else if (first == "-describe" || first == "-salvage") {
    const bool describe = first == "-describe";
    command.kind = describe ? MkworkfileCommand::Kind::describe : MkworkfileCommand::Kind::salvage;
    missing = describe ? "-describe needs a WORKFILE" : "-salvage needs a WORKFILE";
  } else if (first == "-map") {
    command.kind = MkworkfileCommand::Kind::map;
    missing = "-map needs a WORKFILE";
  } else if (first == "-text") {
    command.kind = MkworkfileCommand::Kind::text;
    if (argc > 2 && std::string_view(argv[2]) == "-s") {
      const std::string_view style = argc > 3 ? argv[3] : "";
      const auto named = seqTypeNamed(style);
      if (!named) {
        return wrong(argc > 3 ? "-s takes off, normal or full, not " + std::string(style)
                              : std::string("-s needs off, normal or full"));
      }
      command.style = *named;
      at = 4;
    }
    needed = 2;
    // A lone "-" is not an option: it falls through to the build branch as the DESCRIPTION.
    missing = "-text needs a TEXT and a WORKFILE";
  } else if (first.size() > 1 && first[0] == '-') {
    return wrong("unknown option " + std::string(first));
  } else {
    command.kind = MkworkfileCommand::Kind::build;
    at = 1;
    needed = 2;
    missing = "no OUTPUT given after the DESCRIPTION";
  }
  const int given = argc - at;
  if (given < needed) {
    return wrong(missing);
  }
  // Names the first surplus argument: "a b c" has at 1 and operands 2, so argv[3], "c", is
  // reported.
  if (given > operands) {
    return wrong(std::string("unexpected argument ") + argv[at + operands]);
  }
  if (given >= 1) {
    command.input = argv[at];
  }
  // Without a second operand, output keeps its default "-", standard output.
  if (given >= 2) {
    command.output = argv[at + 1];
  }
  return command;
}

}  // namespace qebpl::mkworkfile
