#pragma once
// Text terms in the player's language. Terms are English keys; the table ships with the
// game (assets/translations.csv: term, then one column per language).
#include <string>
#include <string_view>
#include <vector>

namespace mm::platform {

class Translation {
 public:
  virtual ~Translation() = default;
  // The term's text in the current language; the English text when the current language
  // has none; the term itself when the table does not know it.
  virtual std::string Translate(std::string_view term) const = 0;
  // Current language, by its column name ("English", "Russian").
  virtual const std::string& language() const = 0;
  // False (and no change) for a language the table does not have.
  virtual bool SetLanguage(std::string_view language) = 0;
  virtual std::vector<std::string> languages() const = 0;
};

}  // namespace mm::platform
