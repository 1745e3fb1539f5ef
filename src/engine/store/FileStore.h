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
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Log.h"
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
    Loaded,   // the file was read
    Missing,  // no file yet: an empty store
    Damaged,  // unreadable, damaged or foreign: an empty store, the file moved aside
  };

  // Nothing is read until Load. `log` must outlive the store.
  FileStore(std::string path, Log& log);

  // Replaces the values in memory with the file's. A damaged file logs one line naming it
  // and is renamed to "<path>.damaged-<UTC time>" so that no save overwrites it.
  LoadResult Load();

  const std::string& path() const { return path_; }
  // Where the last damaged file was moved; empty when none was (or it could not be).
  const std::string& keptAsidePath() const { return keptAside_; }
  // True when values changed since the last load or successful save.
  bool hasUnsavedChanges() const { return dirty_; }
  size_t size() const { return values_.size(); }
  const StoreValues& values() const { return values_; }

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
  // succeeds, so a game that saves every few seconds does not flood the log.
  bool Save() override;

 private:
  void Put(std::string_view key, StoreValue v);
  bool MoveDamagedAside(std::string& error);
  bool FailSave(const std::string& reason);

  std::string path_;
  Log* log_;
  StoreValues values_;
  bool dirty_ = false;
  // A damaged file that could not be moved aside: saving would overwrite it.
  bool damagedInPlace_ = false;
  std::string keptAside_;
  std::string lastSaveError_;
};

}  // namespace mm
