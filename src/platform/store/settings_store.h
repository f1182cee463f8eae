#pragma once
// The settings store: integer values under string keys, on SQLite in the data directory.
// Writes are held in memory until save() (or quit) and a save is one transaction, so a kill at
// any moment leaves the file as it was before or after the whole save. A file that is corrupt
// or not a database is moved aside (kept, never deleted), the error is logged, and the game
// starts with an empty store. A store that can be read but not written (a read-only folder) is
// read, and its saves fail with an error. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ys {

class SettingsStore {
 public:
  // Opens (or creates) the store file. Never throws for a bad file: see above.
  explicit SettingsStore(std::filesystem::path file);
  // An in-memory store that never touches the disk (tests).
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int getInt(std::string_view key, int fallback = 0) const;
  void setInt(std::string_view key, int value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  // Writes every change since the last save in one transaction. Returns false (and logs) when
  // the disk refused it; the changes are then kept for the next save.
  bool save();
  bool dirty() const { return !pending_.empty() || !deleted_.empty(); }
  // Where a refused file was moved, when it was.
  const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }
  const std::filesystem::path& file() const { return file_; }

  // The store the game uses; set by the app (and by tests). Throws when none is set.
  static SettingsStore& current();
  static bool hasCurrent();
  static void setCurrent(SettingsStore* s);

 private:
  struct Db;
  enum class Opened { Ok, NotADatabase, Unavailable };
  Opened openFile();
  bool loadReadOnly();
  std::filesystem::path file_;
  std::unique_ptr<Db> db_;
  std::map<std::string, int, std::less<>> values_;
  std::map<std::string, int, std::less<>> pending_;
  std::map<std::string, bool, std::less<>> deleted_;
  std::optional<std::filesystem::path> movedAside_;
  bool readOnly_ = false;  // readable but not writable here: progress is read, saves fail
};

}  // namespace ys
