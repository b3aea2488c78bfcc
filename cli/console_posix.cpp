/*
 * Passes arguments and output through as bytes without converting them, and opens inputs as
 * streams the caller owns.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/console.h"

namespace cli {
namespace {

void Write(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  // A reader at the other end of a pipe sees each call as it returns.
  std::fflush(stream);
}

}  // namespace

void PrepareConsole() {}

std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv) {
  // An argc of 0 gives an empty range instead of one that starts past its end.
  return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void WriteOut(std::string_view utf8) { Write(stdout, utf8); }
void WriteErr(std::string_view utf8) { Write(stderr, utf8); }

InputFile OpenInput(const std::string& path) {
  if (path == "-")
    return {std::make_unique<std::istream>(std::cin.rdbuf()), {}};
  // With an error code the check does not throw; a path it cannot examine goes on to the open
  // below, whose failure gives the message.
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return {nullptr, "it is a folder"};
  }
  auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*file) return {nullptr, std::strerror(errno)};
  return {std::move(file), {}};
}

}  // namespace cli
