#pragma once
// Options of one run given on the command line as `--opt KEY=VALUE` (repeatable), read by any
// part of the platform or the game: for example the ad networks' fill rate and latency. Keys
// are documented where they are read and listed by `yardshift --help`.
#include <functional>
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

// Lets a module say which keys it reads, for --help, and what their values must be: a check
// returns an empty text for a good value, else what is wrong ("a number from 0 to 1").
using Check = std::function<std::string(const std::string& value)>;
void describe(std::string key, std::string meaning, Check check = {});
const std::map<std::string, std::string>& descriptions();
// What is wrong with a value for a key (empty: fine, or no check for the key).
std::string checkValue(std::string_view key, const std::string& value);
// Common checks: a finite number within [lo, hi] (whole when `whole`), and true or false.
Check numberIn(double lo, double hi, bool whole = false);
Check boolean();

}  // namespace ys::RunOptions
