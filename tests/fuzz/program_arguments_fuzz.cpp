// Reads fuzzed bytes as the `tabulor` program's arguments (NUL-separated
// words after the program's name): every answer is one of the modes, a usage
// error says what is wrong, and a file's command text is terminated within its
// buffer.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/terminal/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"tabulor"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  ProgramArguments arguments;
  ParseArguments(static_cast<int>(words.size()), argv.data(), &arguments);
  if (arguments.mode < kModeOpenFile || arguments.mode > kModeUsageError) __builtin_trap();
  if (std::memchr(arguments.text, 0, sizeof arguments.text) == nullptr) __builtin_trap();
  if (std::memchr(arguments.error, 0, sizeof arguments.error) == nullptr) __builtin_trap();
  if (arguments.mode == kModeUsageError && arguments.error[0] == 0) __builtin_trap();
  if (arguments.mode == kModeOpenFile && arguments.text[0] == 0) __builtin_trap();
  return 0;
}
