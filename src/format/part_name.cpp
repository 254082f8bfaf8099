/*
 * Words a part's name for messages, giving the PRU number only for the structures that can occur
 * at many PRUs.
 */
#include "format/part_name.h"

#include <cstdio>

namespace qebpl {

int partText(const PartName& part, char* text, std::size_t room) {
  switch (part.structure) {
    case Structure::headerPru:
      return std::snprintf(text, room, "the header PRU");
    case Structure::masterIndex:
      return std::snprintf(text, room, "the master index");
    case Structure::subindex:
      return std::snprintf(text, room, "the subindex at PRU %d", part.pru.number);
    // Shares the return after the switch, which also covers a value outside the enumerators.
    case Structure::textBlock:
      break;
  }
  return std::snprintf(text, room, "the text block at PRU %d", part.pru.number);
}

}  // namespace qebpl
