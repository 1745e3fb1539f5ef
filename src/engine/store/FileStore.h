#pragma once
// The settings store kept in one file.
//
// File layout (integers little-endian):
//   magic      8 bytes  89 'M' 'M' 'S' 'E' 'T' '\r' '\n'
//   version    u32      1
//   count      u32      number of entries
//   entries    count times, keys in byte order, each key once:
//                type u8 ('f' float, 'i' integer, 's' text), key length u32, key bytes,
//                then the value: 'f' the float's u32 bit pattern (NaN and infinities exact),
//                'i' an i32, 's' a u32 length and the text's bytes
//   end        4 bytes  00 'E' 'N' 'D'
//   checksum   u32      CRC-32 of every byte before it
// A truncated or corrupted file fails the end marker or the checksum; the magic's high bit
// and line ending catch files mangled by text-mode transfers.
//
// Saving writes a temporary file beside the real one, syncs it, renames it over the real
// one and syncs the directory, so a crash at any moment leaves the old or the new file.
#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "core/Log.h"
#include "platform/Store.h"

namespace mm {

using StoreValue = std::variant<float, int, std::string>;
using StoreValues = std::map<std::string, StoreValue, std::less<>>;

// The file's bytes for these values; false when a key or text is too long to encode.
bool EncodeStore(const StoreValues& values, std::string& out);
// Values from a file's bytes; false when they are not a whole settings file of this
// version, with a reason that reads after "the file is" ("not a settings file",
// "damaged (truncated)").
bool DecodeStore(std::string_view bytes, StoreValues& out, std::string& why);

class FileStore : public platform::Store {
 public:
  enum class LoadResult {
    Loaded,      // the file was read
    Missing,     // no file yet: an empty store
    Damaged,     // read whole but not a settings file, or not a file: an empty store, the
                 // file moved aside
    Unreadable,  // it could not be read (too many open files, an I/O error, no permission):
                 // an empty store, the file left as it is and never saved over in this run
  };
  // How the file is read; tests put in one that fails.
  using ReadFunction = ssize_t (*)(int fd, void* buf, size_t count);

  // Nothing is read until Load. `log` must outlive the store.
  FileStore(std::string path, Log& log);
  // Waits for the background writer's last write, if it has one.
  ~FileStore() override;
  FileStore(const FileStore&) = delete;
  FileStore& operator=(const FileStore&) = delete;

  // Replaces the values in memory with the file's. Temporary files left beside it by a
  // save that was cut short are removed first. A damaged file logs one line naming it and
  // is renamed to "<path>.damaged-<UTC time>" so that no save overwrites it; only the
  // newest kKeptDamaged such copies are kept. A file that cannot be read logs one line and
  // is left alone: every later Save fails without touching it.
  LoadResult Load();

  // From here on Save hands the values to a background thread that writes them (the
  // newest values win when saves come faster than the disk); Flush waits for it. Errors
  // are logged on the calling thread, by the next Save, Flush or Poll.
  void UseBackgroundWriter();
  bool usesBackgroundWriter() const { return writer_ != nullptr; }
  // Waits until everything saved so far is on disk. False when the last write failed.
  bool Flush();
  // Logs what the background writer has finished since the last call; never waits.
  void Poll();
  // Writes the background writer has completed (tests).
  long long completedWrites() const;

  static constexpr int kKeptDamaged = 5;
  // A temporary file older than this is left over from a save that never finished.
  static constexpr int kStaleTemporarySeconds = 60;

  const std::string& path() const { return path_; }
  LoadResult lastLoad() const { return lastLoad_; }
  // Why the file could not be read, after LoadResult::Unreadable.
  const std::string& unreadableReason() const override { return unreadable_; }
  // Where the last damaged file was moved; empty when none was (or it could not be).
  const std::string& keptAsidePath() const { return keptAside_; }
  // True when values changed since the last load or successful save (or, with the
  // background writer, since they were handed to it).
  bool hasUnsavedChanges() const { return dirty_; }
  size_t size() const { return values_.size(); }
  const StoreValues& values() const { return values_; }
  void SetReadFunction(ReadFunction f) { read_ = f; }

  bool HasKey(std::string_view key) const override;
  float GetFloat(std::string_view key, float def = 0) const override;
  void SetFloat(std::string_view key, float value) override;
  int GetInt(std::string_view key, int def = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view def = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // A failure logs one line; the same failure again is not logged again until a save
  // succeeds, so a game that saves every few seconds does not flood the log. With the
  // background writer, true means handed over while the last write went well.
  bool Save() override;

 private:
  struct Writer;
  void Put(std::string_view key, StoreValue v);
  bool MoveDamagedAside(std::string& error);
  void PruneDamagedCopies();
  void RemoveStaleTemporaries();
  bool FailSave(const std::string& reason);
  void SaveSucceeded(const std::string& syncWarning);
  void ReportWrites(bool wait);

  std::string path_;
  Log* log_;
  StoreValues values_;
  bool dirty_ = false;
  // A damaged file that could not be moved aside: saving would overwrite it.
  bool damagedInPlace_ = false;
  LoadResult lastLoad_ = LoadResult::Missing;
  std::string unreadable_;
  bool unreadableReported_ = false;
  std::string keptAside_;
  std::string lastSaveError_;
  bool lastWriteFailed_ = false;
  ReadFunction read_ = nullptr;
  std::unique_ptr<Writer> writer_;
};

// Writes `bytes` as the file at `path`: a temporary file beside it, synced, renamed over
// it, the folder synced. Old or new file at any moment of a crash. False with a reason;
// `syncWarning` tells of a folder that could not be synced after the rename.
bool WriteStoreFile(const std::string& path, std::string_view bytes, std::string& error,
                    std::string& syncWarning);

}  // namespace mm
