#pragma once
// The translation table: a CSV of term, then one column per language (the first row names
// them: term,English,Russian). Fields may be quoted ("a, b"; "" inside quotes is one ").
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "platform/Translation.h"

namespace mm {

struct TranslationOptions {
  std::string assetDir;  // folder holding translations.csv
  std::string language;  // "English", "Russian"; empty: from the environment's locale
};

// Rows of fields; false with a reason for an unterminated quote.
bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string* error = nullptr);

// "Russian" when the first set of LC_ALL, LC_MESSAGES, LANG starts with "ru", else
// "English". Arguments may be null.
std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

class TranslationService : public Service, public platform::Translation {
 public:
  std::string Translate(std::string_view term) const override;
  const std::string& language() const override { return language_; }
  bool SetLanguage(std::string_view language) override;
  std::vector<std::string> languages() const override { return languages_; }

  // Replaces the table; false with a reason when the text is not a table.
  bool LoadCsv(std::string_view text, std::string* error = nullptr);
  bool LoadFile(const std::string& path, std::string* error = nullptr);
  size_t termCount() const { return table_.size(); }

 private:
  std::vector<std::string> languages_;
  std::string language_ = "English";
  size_t column_ = 0;  // index into languages_
  std::unordered_map<std::string, std::vector<std::string>> table_;
};

// Adds the translation service and loads <assetDir>/translations.csv; a missing or broken
// table logs one line and leaves every term untranslated.
TranslationService& InstallTranslation(Engine& engine, const TranslationOptions& options);

}  // namespace mm
