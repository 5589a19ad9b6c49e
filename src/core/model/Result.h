// A value or the reason there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace kv90 {

template <class T> class Result {
  public:
    // Implicit on purpose of use: a function can return a plain T where it promises a Result.
    Result(T value) : value_(std::move(value)) {}
    static Result Fail(std::string reason) {
        Result r;
        r.error_ = std::move(reason);
        return r;
    }
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Call only when ok(): after Fail the optional is empty and reading it is undefined.
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    const std::string& error() const { return error_; }

  private:
    // Private, so that outside code cannot make a Result with neither value nor reason.
    Result() = default;
    std::optional<T> value_;
    std::string error_;
};

} // namespace kv90
