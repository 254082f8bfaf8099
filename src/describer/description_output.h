// The text of a description as the describer writes it: statements and
// comments appended to one buffer, which goes to the description's sink in
// pieces of at least kPieceBytes, so that a description is never held whole
// and no statement is made as a text of its own.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "format/cdc_word.h"

namespace qebpl::description {

class DescriptionOutput {
 public:
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;

  explicit DescriptionOutput(const std::function<bool(std::string_view)>& put) : put_(put) {
    text_.reserve(kPieceBytes + kPieceBytes / 4);
  }
  DescriptionOutput(const DescriptionOutput&) = delete;
  DescriptionOutput& operator=(const DescriptionOutput&) = delete;

  DescriptionOutput& operator<<(std::string_view text) {
    text_ += text;
    return *this;
  }
  DescriptionOutput& operator<<(char c) {
    text_ += c;
    return *this;
  }
  // A number in decimal.
  DescriptionOutput& operator<<(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
    return *this;
  }
  DescriptionOutput& operator<<(int value) { return *this << static_cast<std::int64_t>(value); }

  // What is written and not yet passed on, to append to in place.
  std::string& text() { return text_; }

  // Hands what is held to the sink once it is a piece; false once the sink
  // has refused one.
  bool pass() { return text_.size() < kPieceBytes ? !refused_ : flush(); }
  // Hands everything held to the sink.
  bool flush() {
    if (!refused_ && !text_.empty()) {
      refused_ = !put_(text_);
    }
    text_.clear();
    return !refused_;
  }

 private:
  const std::function<bool(std::string_view)>& put_;
  std::string text_;
  bool refused_ = false;
};

}  // namespace qebpl::description
