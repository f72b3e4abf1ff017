// What Qt is given of the command line: the program's name alone. Qt takes the options it knows
// (-reverse, -style, -platform, ...) out of the arguments it is given; the program's own
// arguments are every argument as typed, so Qt reads its options from the environment only.
#pragma once

struct TQtArguments {
  explicit TQtArguments(char* program) : argv{program, nullptr} {}
  TQtArguments(const TQtArguments&) = delete;
  TQtArguments& operator=(const TQtArguments&) = delete;

  // Given to the application object, which keeps referring to both for its whole life.
  int argc = 1;
  char* argv[2];
};
