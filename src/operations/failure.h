// What an operation gives back: its value, or the one failure that stopped
// it, with the system's error number, the finding of the file that stops
// the lister, or the facts of a file the operation refuses. Each front end
// turns a failure into its own words: a message, an exit status, an
// exception.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "check/findings.h"

namespace qebpl {

struct Failure {
  enum class Kind {
    cannotOpen,      // error: the source cannot be opened
    readFailed,      // error: a read of it failed
    copyFailed,      // error: the temporary copy of a stream cannot be kept
    notListed,       // finding: the opening stops the lister; error where a read failed too
    tooLong,         // bytes: the file is longer than the most the operation takes
    tooLongToMap,    // bytes: the same, for a map
    shrank,          // bytes, endedAt: the file shrank while it was read
    noRoomForIndex,  // the salvage's new subindexes would lie past the last PRU an entry names
    mistake,         // line, text: what is wrong at a line of a description or a text
    workfileGiven,   // a workfile where its description was to be read
  };
  explicit Failure(Kind failed, int errorNumber = 0) : kind(failed), error(errorNumber) {}

  Kind kind;
  int error;
  std::optional<Damage> finding;
  std::uint64_t bytes = 0;    // the file's size, or the most it may have
  std::uint64_t endedAt = 0;  // where a file that shrank ended
  std::size_t line = 0;       // of a mistake
  std::string text;           // of a mistake
};

// A value of T, or the failure that stopped the operation.
template <class T>
class Result {
 public:
  Result(T value) : held_(std::move(value)) {}        // NOLINT(google-explicit-constructor)
  Result(const Failure& failure) : held_(failure) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(held_); }
  const T& value() const { return std::get<0>(held_); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Failure& failure() const { return std::get<1>(held_); }

 private:
  std::variant<T, Failure> held_;
};

// The words of a failure after the file's name, as both programs write
// them: the system's reason ("No such file or directory"), "cannot keep a
// temporary copy in DIR: REASON", the finding of the opening, "longer than N
// bytes, the most a description builds", the mistake of a line, ...
std::string failureText(const Failure& failure);

// The failure of a read of `input`, which kept its first error.
template <class Input>
Failure readFailure(const Input& input, int error) {
  return Failure(input.copyFailed() ? Failure::Kind::copyFailed : Failure::Kind::readFailed, error);
}

}  // namespace qebpl
