/*
 * Loads a CSV of terms and answers lookups in the current language. ParseCsv splits the text into
 * rows, LoadCsv builds the table keyed by term, and Translate reads the current column, then
 * English, then gives back the term itself. column_ indexes languages_, so a load has to select
 * the language again after replacing the header.
 */
#include "engine/services/translation/TranslationService.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mm {

bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows,
              std::string* error) {
  rows.clear();
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // BOM
  std::vector<std::string> row;
  std::string field;
  // fieldStarted tells an opening quote from one inside a plain field: ab"c keeps its quote as
  // text.
  bool quoted = false, fieldStarted = false;
  int line = 1;
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    // An empty line parses as one empty field and is dropped; a line holding just a comma has two
    // fields and is kept.
    bool blank = row.size() == 1 && row[0].empty();
    if (!blank) rows.push_back(std::move(row));
    row.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        // A doubled quote stands for one: "say ""hi""" gives say "hi".
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        // A line break inside quotes belongs to the field but still counts as a line.
        if (c == '\n') ++line;
        field.push_back(c);
      }
      continue;
    }
    if (c == '"' && !fieldStarted) {
      quoted = true;
      fieldStarted = true;
    } else if (c == ',') {
      endField();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // the \n ends the row
    } else if (c == '\n' || c == '\r') {
      endRow();
      ++line;
    } else {
      field.push_back(c);
      fieldStarted = true;
    }
  }
  // No rows are handed out on failure. The line named is where the text ran out, not where the
  // quote opened.
  if (quoted) {
    if (error) *error = "unterminated quote (line " + std::to_string(line) + ")";
    rows.clear();
    return false;
  }
  // Takes in a last row without a line break; after a final line break nothing is pending and no
  // row is added.
  if (fieldStarted || !field.empty() || !row.empty()) endRow();
  return true;
}

std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* v : {lcAll, lcMessages, lang}) {
    // The first variable with a value decides alone: LC_ALL of C with LANG of ru_RU gives English.
    if (!v || !*v) continue;
    std::string_view s(v);
    bool ru = s.size() >= 2 && (s[0] == 'r' || s[0] == 'R') && (s[1] == 'u' || s[1] == 'U');
    return ru ? "Russian" : "English";
  }
  return "English";
}

std::string TranslationService::Translate(std::string_view term) const {
  auto it = table_.find(std::string(term));
  if (it == table_.end()) return std::string(term);
  const auto& texts = it->second;
  if (column_ < texts.size() && !texts[column_].empty()) return texts[column_];
  // English is looked up by name, as its column may stand anywhere.
  for (size_t i = 0; i < languages_.size() && i < texts.size(); ++i)
    if (languages_[i] == "English" && !texts[i].empty()) return texts[i];
  return std::string(term);
}

bool TranslationService::SetLanguage(std::string_view language) {
  for (size_t i = 0; i < languages_.size(); ++i)
    if (languages_[i] == language) {
      language_ = languages_[i];
      column_ = i;
      return true;
    }
  return false;
}

bool TranslationService::LoadCsv(std::string_view text, std::string* error) {
  std::vector<std::vector<std::string>> rows;
  if (!ParseCsv(text, rows, error)) return false;
  // Nothing has been replaced up to here, so a failed load leaves the old table in use.
  if (rows.empty() || rows[0].size() < 2) {
    if (error) *error = "no header row of term and languages";
    return false;
  }
  std::string wanted = language_;
  languages_.assign(rows[0].begin() + 1, rows[0].end());
  table_.clear();
  for (size_t r = 1; r < rows.size(); ++r) {
    auto& row = rows[r];
    if (row[0].empty()) continue;
    std::vector<std::string> texts(row.begin() + 1, row.end());
    // Short rows are padded with empty texts, which Translate treats as missing; extra fields are
    // cut off.
    texts.resize(languages_.size());
    // When a term appears twice, the later row wins.
    table_[row[0]] = std::move(texts);
  }
  // Keeps the chosen language if the new header has it. Otherwise English is selected, and without
  // an English column the first one serves.
  if (!SetLanguage(wanted)) {
    language_ = "English";
    column_ = 0;
    SetLanguage("English");
  }
  return true;
}

bool TranslationService::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The reason is caught locally so that the path can be put in front of it.
  std::string why;
  if (!LoadCsv(ss.str(), &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

TranslationService& InstallTranslation(Engine& engine, const TranslationOptions& options) {
  auto& t = engine.AddService<platform::Translation>(std::make_unique<TranslationService>());
  engine.AlsoProvide<TranslationService>(&t);
  std::string language = options.language;
  if (language.empty())
    language =
        LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  std::string dir = options.assetDir.empty() ? "." : options.assetDir;
  std::string error;
  if (!t.LoadFile(dir + "/translations.csv", &error)) {
    engine.log().Error("Translation: " + error + "; terms are shown untranslated");
    return t;
  }
  // This must follow the load, which fills the list of languages. Only a language asked for in the
  // options is reported when absent; one guessed from the locale is passed over silently.
  if (!t.SetLanguage(language) && !options.language.empty())
    engine.log().Error("Translation: no language \"" + language + "\" in the table");
  return t;
}

}  // namespace mm
