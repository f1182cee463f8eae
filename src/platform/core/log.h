#pragma once
// The platform log: info and error lines to stderr, to the log file in the data directory, and
// into the transcript (lines logged on the main thread only; other threads reach stderr and the
// file). Thread-safe.
#include <spdlog/fmt/fmt.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace ys::log {

enum class Level { Info, Error };

void info(std::string_view text);
void error(std::string_view text);

template <class... A>
void info(fmt::format_string<A...> f, A&&... args) {
  info(std::string_view(fmt::format(f, std::forward<A>(args)...)));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... args) {
  error(std::string_view(fmt::format(f, std::forward<A>(args)...)));
}

// Where lines go besides the listeners: stderr (on by default) and a file (off by default).
void toStderr(bool on);
void toFile(const std::filesystem::path& file);  // empty path: no file
void flush();

// Listeners receive every line with its level, on the thread that logged it.
using Listener = std::function<void(Level, std::string_view)>;
int addListener(Listener l);
void removeListener(int id);

}  // namespace ys::log
