#pragma once
// Options of one run given on the command line as `--opt KEY=VALUE` (repeatable), read by any
// part of the platform or the game: for example the ad networks' fill rate and latency. Keys
// are documented where they are read and listed by `yardshift --help`.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ys::RunOptions {

void set(std::string key, std::string value);
void clear();
std::optional<std::string> get(std::string_view key);
std::string getString(std::string_view key, std::string fallback);
// A malformed number is logged at error level and the fallback is used.
double getNumber(std::string_view key, double fallback);
bool getBool(std::string_view key, bool fallback);  // "1", "true", "yes" / "0", "false", "no"
const std::map<std::string, std::string, std::less<>>& all();

// Lets a module say which keys it reads, for --help.
void describe(std::string key, std::string meaning);
const std::map<std::string, std::string>& descriptions();

}  // namespace ys::RunOptions
