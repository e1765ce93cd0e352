#include "platform/command_arguments.h"

std::vector<std::string> CommandArgumentsUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}
