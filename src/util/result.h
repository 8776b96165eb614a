#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace verstamp {

// What a call that may fail in an expected way gives back: its value, or the
// error that kept it from giving one. A subset of C++23's std::expected,
// which the compilers verstamp is built with do not have yet, under the
// same names (has_value, value, error, *, ->), so that the move to it stays
// a rename. Unlike std::expected, an error converts to a result directly
// (return failure;), which is why the value and error types must differ.
//
// Generic, and so here in util/, which knows nothing of what errors are:
// the failure every platform call tells, and the Result<T> verstamp uses,
// are in platform/failure.h, beside the NativeString their reason is in.
//
// As std::expected, a default result holds a default value.
template <typename Value, typename Error>
class BasicResult {
  static_assert(!std::is_same_v<Value, Error>, "a value must not be mistaken for an error");

 public:
  BasicResult() = default;
  // Implicit both ways, so that a call returns its value or its error as
  // it stands.
  BasicResult(Value value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  BasicResult(Error error) : outcome_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return outcome_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  // Only when it has one: asking a failed result for its value, or a
  // successful one for its error, throws, and nothing in verstamp catches
  // that mistake.
  Value& value() & { return std::get<0>(outcome_); }
  const Value& value() const& { return std::get<0>(outcome_); }
  Value&& value() && { return std::get<0>(std::move(outcome_)); }
  Value& operator*() & { return value(); }
  const Value& operator*() const& { return value(); }
  Value&& operator*() && { return std::move(*this).value(); }
  Value* operator->() { return &value(); }
  const Value* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(outcome_); }

  friend bool operator==(const BasicResult&, const BasicResult&) = default;

 private:
  std::variant<Value, Error> outcome_;
};

// For a call that gives nothing back but may fail: success, or its error.
template <typename Error>
class BasicResult<void, Error> {
 public:
  // Success.
  BasicResult() = default;
  BasicResult(Error error) : error_(std::move(error)) {}

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }

  const Error& error() const { return error_.value(); }

  friend bool operator==(const BasicResult&, const BasicResult&) = default;

 private:
  std::optional<Error> error_;
};

}  // namespace verstamp
