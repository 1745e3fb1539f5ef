#pragma once
// Settings that survive between runs: floats, integers and texts by text key.
//
// Every key holds one type, the type of its last write. Reading a key as another type (a
// float key through GetInt, an integer key through GetFloat or GetString) returns the
// default, as if the key were absent; HasKey is true whatever the type. Writing a key with
// another type replaces it.
//
// Set and Delete change the values in memory only; Save writes them to disk. The game saves
// right after each write it wants kept, and deliberately not after some (a new game deletes
// every key without saving), so nothing is ever saved implicitly.
#include <string>
#include <string_view>

namespace mm::platform {

class Store {
 public:
  virtual ~Store() = default;

  // True when the key holds a value of any type.
  virtual bool HasKey(std::string_view key) const = 0;

  virtual float GetFloat(std::string_view key, float def = 0) const = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;

  virtual int GetInt(std::string_view key, int def = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;

  // Any bytes: quotes, newlines, non-ASCII and NUL round-trip.
  virtual std::string GetString(std::string_view key, std::string_view def = {}) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Writes every value to disk, all or nothing. False (and one log line) when it could not;
  // the values in memory and the previous file are then unchanged.
  virtual bool Save() = 0;

  // Why the saved values could not be read when the store opened (the run then plays with
  // defaults and every Save is refused, so nothing overwrites them); empty when they could,
  // or when there were none yet.
  virtual const std::string& unreadableReason() const {
    static const std::string none;
    return none;
  }
};

}  // namespace mm::platform
