// expect_error: the tests' ways of looking at an error an action raises.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

// Runs f and expects an exception of type E whose what() is exactly message.
template <typename E>
void expectThrowWithMessage(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "expected an exception with \"" << message << "\"";
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), message);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected exception: " << e.what();
  }
}

// The message of the exception the action raises; "(no error)" when none.
inline std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}
