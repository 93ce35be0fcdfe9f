#include "RecentFiles.h"

#include <algorithm>

#include "platform/base/GbkText.h"

namespace editor {

namespace {

constexpr std::string_view Section = "Auto Save";
constexpr std::string_view Key = "Files";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A path is written as it stands unless the list could not give it back so: one holding a
// comma or a double quote, or starting or ending with a blank (the settings file trims those),
// goes in double quotes, a quote inside doubled.
std::string ListEntry(std::string_view path) {
  const bool quoted = path.find_first_of(",\"") != std::string_view::npos ||
                      (!path.empty() && (IsBlank(path.front()) || IsBlank(path.back())));
  if (!quoted) return std::string(path);
  std::string entry = "\"";
  for (char c : path) {
    if (c == '"') entry += '"';
    entry += c;
  }
  return entry + '"';
}

}  // namespace

std::vector<std::string> ReadRecentFiles(const platform::TSettingsFile& settings) {
  const std::string value = settings.ReadString(Section, Key, "");
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < value.size() && paths.size() < MaxRecentFiles) {
    std::string path;
    if (value[at] == '"') {
      // Up to the quote that is not doubled; what follows it up to the comma belongs to the path.
      for (++at; at < value.size(); ++at) {
        if (value[at] != '"') path += value[at];
        else if (at + 1 < value.size() && value[at + 1] == '"') path += value[++at];
        else break;
      }
      if (at < value.size()) ++at;
    }
    // Lists written without quotes read as they always did: a path ends at the next comma.
    const size_t comma = std::min(value.find(',', at), value.size());
    path += value.substr(at, comma - at);
    if (!path.empty()) paths.push_back(std::move(path));
    at = comma + 1;
  }
  return paths;
}

std::vector<TRecentItem> RecentMenuItems(const std::vector<std::string>& paths) {
  std::vector<TRecentItem> items;
  for (size_t n = 0; n < paths.size(); ++n) {
    const std::string number = std::to_string(n);
    items.push_back({"MenuItem" + number, "&" + number + " " + paths[n], paths[n]});
  }
  return items;
}

void AddRecentFile(platform::TSettingsFile& settings, std::string_view currentFile) {
  if (currentFile.empty()) return;
  std::vector<std::string> paths{std::string(currentFile)};
  for (auto& path : ReadRecentFiles(settings))
    if (!platform::GbkSameText(path, currentFile) && paths.size() < MaxRecentFiles) paths.push_back(path);
  std::string joined;
  for (auto& path : paths) {
    if (!joined.empty()) joined += ',';
    joined += ListEntry(path);
  }
  settings.WriteString(Section, Key, joined);
}

}  // namespace editor
