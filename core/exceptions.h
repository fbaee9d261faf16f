// Program errors: exceptions that carry only a message text.
#pragma once
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Raised by the numeric readers when a text does not convert.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The class name of an exception for reports ("Exception", "EConvertError", "std::bad_alloc").
std::string ExceptionClassName(const std::exception& e);
