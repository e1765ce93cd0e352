#include "cli/command_suggestion.h"

#include <algorithm>
#include <cctype>

namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool BeginsWith(const std::string& name, const std::string& start) {
  return start.size() <= name.size() &&
         std::equal(start.begin(), start.end(), name.begin(), SameLetter);
}

}  // namespace

std::size_t EditDistance(const std::string& a, const std::string& b) {
  // Three rows of the table suffice for swaps of neighbours.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> before(width), previous(width), current(width);
  for (std::size_t j = 0; j < width; ++j) {
    previous[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t change = SameLetter(a[i - 1], b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
      if (i > 1 && j > 1 && SameLetter(a[i - 1], b[j - 2]) && SameLetter(a[i - 2], b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

std::string NearestName(const std::string& typed, const std::vector<std::string>& names) {
  const std::size_t letters =
      typed.size() - std::min<std::size_t>(typed.find_first_not_of('-'), typed.size());
  const std::size_t allowed = letters <= 4 ? 1 : 2;
  std::string nearest;
  std::size_t best = allowed + 1;
  bool tie = false;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(typed, name);
    if (distance < best) {
      best = distance;
      nearest = name;
      tie = false;
    } else if (distance == best) {
      tie = true;
    }
  }
  if (!nearest.empty() && !tie) {
    return nearest;
  }
  // An abbreviation of one name alone: "insp" for "inspect".
  std::string begun;
  if (letters >= 2) {
    for (const std::string& name : names) {
      if (BeginsWith(name, typed)) {
        if (!begun.empty()) {
          return std::string();
        }
        begun = name;
      }
    }
  }
  return begun;
}

std::string UnknownCommandText(const std::string& typed, const std::vector<std::string>& names) {
  std::string text = "unknown command '" + typed + "'; ";
  const std::string nearest = NearestName(typed, names);
  if (!nearest.empty()) {
    return text + "did you mean '" + nearest + "'?";
  }
  text += "the commands are ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      text += i + 1 == names.size() ? " and " : ", ";
    }
    text += names[i];
  }
  return text;
}

std::string UnknownOptionText(const std::string& typed, const std::string& command,
                              const std::vector<std::string>& options) {
  const std::string nearest = NearestName(typed, options);
  if (nearest.empty()) {
    return std::string();
  }
  return "unknown option '" + typed + "' of " + command + "; did you mean '" + nearest + "'?";
}
