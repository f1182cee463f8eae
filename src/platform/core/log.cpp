/*
 * Sends log lines to stderr, an optional file and registered listeners. info and error both go
 * through emit, which writes to the sinks while holding the mutex of the one shared State and
 * calls the listeners after releasing it. The other functions take the same mutex to change where
 * later lines go.
 */
#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace ys::log {

namespace {
struct State {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> err;
  std::shared_ptr<spdlog::logger> file;
  bool toStderr = true;
  std::map<int, Listener> listeners;
  int nextId = 1;
};
State& state() {
  static State s;
  return s;
}

void emit(Level level, std::string_view text) {
  State& s = state();
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    auto lvl = level == Level::Error ? spdlog::level::err : spdlog::level::info;
    if (s.toStderr) {
      if (!s.err) {
        s.err = std::make_shared<spdlog::logger>("stderr", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        s.err->set_pattern("[%l] %v");
      }
      s.err->log(lvl, text);
    }
    if (s.file) s.file->log(lvl, text);
    // Copied so that listeners run without the lock; one that logs or removes itself would
    // otherwise lock a non-recursive mutex twice. A listener removed by another thread meanwhile
    // may still receive this line.
    listeners = s.listeners;
  }
  for (auto& [id, l] : listeners) l(level, text);
}
}  // namespace

void info(std::string_view text) { emit(Level::Info, text); }
void error(std::string_view text) { emit(Level::Error, text); }

void toStderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().toStderr = on;
}

void toFile(const std::filesystem::path& file) {
  std::lock_guard lock(state().mutex);
  State& s = state();
  if (s.file) s.file->flush();
  // Dropped before the new file is opened, so an empty path simply ends file logging.
  s.file.reset();
  if (file.empty()) return;
  try {
    s.file = std::make_shared<spdlog::logger>(
        "file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false));
  } catch (const spdlog::spdlog_ex& e) {
    // A data folder we cannot write to: the game still runs, logging to stderr only.
    s.file.reset();
    // Printed directly because the mutex is held here and error() would lock it again.
    if (s.toStderr)
      std::fprintf(stderr, "[error] the log file '%s' cannot be written (%s); logging to stderr only\n",
                   file.string().c_str(), e.what());
    return;
  }
  s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
  s.file->flush_on(spdlog::level::info);
}

void flush() {
  std::lock_guard lock(state().mutex);
  if (state().err) state().err->flush();
  if (state().file) state().file->flush();
}

int addListener(Listener l) {
  std::lock_guard lock(state().mutex);
  // Ids only count up, so the map calls listeners in the order they were added.
  int id = state().nextId++;
  state().listeners[id] = std::move(l);
  return id;
}

void removeListener(int id) {
  std::lock_guard lock(state().mutex);
  state().listeners.erase(id);
}

}  // namespace ys::log
