#include "mkworkfile/command.h"

#include <cstring>

namespace qebpl::mkworkfile {

namespace {

bool isOption(const char* argument) {
  return argument[0] == '-' && argument[1] != '\0';
}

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
  const char* first = argv[1];
  MkworkfileCommand command;
  int operands = 2;  // after the option, if any
  int at = 1;
  const bool help = std::strcmp(first, "-help") == 0 || std::strcmp(first, "--help") == 0;
  if (help || std::strcmp(first, "-version") == 0 || std::strcmp(first, "--version") == 0) {
    command.kind = help ? MkworkfileCommand::Kind::help : MkworkfileCommand::Kind::version;
    operands = 0;
    at = 2;
  } else if (std::strcmp(first, "-check") == 0) {
    // Every argument after -check is a file, whatever it begins with.
    if (argc < 3) {
      return wrong("-check needs a FILE");
    }
    command.kind = MkworkfileCommand::Kind::check;
    command.files.assign(argv + 2, argv + argc);
    return command;
  } else if (std::strcmp(first, "-describe") == 0 || std::strcmp(first, "-salvage") == 0) {
    const bool describe = first[1] == 'd';
    command.kind = describe ? MkworkfileCommand::Kind::describe : MkworkfileCommand::Kind::salvage;
    at = 2;
    if (argc < 3) {
      return wrong(describe ? "-describe needs a WORKFILE" : "-salvage needs a WORKFILE");
    }
  } else if (std::strcmp(first, "-text") == 0) {
    command.kind = MkworkfileCommand::Kind::text;
    at = 2;
    if (argc > 2 && std::strcmp(argv[2], "-s") == 0) {
      const char* style = argc > 3 ? argv[3] : "";
      if (std::strcmp(style, "off") == 0) {
        command.style = SeqType::off;
      } else if (std::strcmp(style, "full") == 0) {
        command.style = SeqType::full;
      } else if (std::strcmp(style, "normal") != 0) {
        return wrong(argc > 3 ? std::string("-s takes off, normal or full, not ") + style
                              : std::string("-s needs off, normal or full"));
      }
      at = 4;
    }
    if (argc - at < 2) {
      return wrong("-text needs a TEXT and a WORKFILE");
    }
  } else if (isOption(first)) {
    return wrong(std::string("unknown option ") + first);
  } else {
    command.kind = MkworkfileCommand::Kind::build;
    if (argc < 3) {
      return wrong("no OUTPUT given after the DESCRIPTION");
    }
  }
  const int given = argc - at;
  if (given > operands) {
    return wrong(std::string("unexpected argument ") + argv[at + operands]);
  }
  if (given >= 1) {
    command.input = argv[at];
  }
  if (given >= 2) {
    command.output = argv[at + 1];
  }
  return command;
}

}  // namespace qebpl::mkworkfile
