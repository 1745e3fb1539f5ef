/*
 * Checks the translation service against both the shipped table and small tables written in the
 * tests. A table is loaded from CSV, a language is selected, and Translate looks up a term,
 * falling back first to the English text and then to the term itself. The locale test covers how
 * the starting language is picked from environment values, which are passed in as arguments so
 * that the process environment stays untouched.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/services/translation/TranslationService.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// ctest names the source tree; a test program started by hand falls back to where it was
// built from, not to whatever folder it runs in.
std::string AssetDir() {
  const char* src = std::getenv("MM_TEST_SOURCE_DIR");
  return std::string(src ? src : MM_TEST_DEFAULT_SOURCE_DIR) + "/assets";
}

// Each entry serves as the lookup key and as the expected English text, so its spelling and
// capitals must match the table exactly.
const char* const kPromptTerms[] = {
    "Shotgun shells", "GET IN THE CAR", "POUR",        "REFUEL",   "Door", "Bed",    "Fill the oil",
    "Water",          "Bandages",       "Canned food", "Gasoline", "Oil",  "Shotgun"};

bool HasCyrillic(const std::string& s) {
  // Adding 1 to i instead of subtracting 1 from the size keeps an empty string from wrapping the
  // unsigned size round to a huge number.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    // Plain char may be signed, in which case a byte such as 0xD0 would be negative and never
    // equal the constants below.
    unsigned char a = s[i];
    if (a == 0xD0 || a == 0xD1) return true;  // lead bytes of U+0400..U+047F
  }
  return false;
}

TEST(TranslationTest, ShippedTableTranslatesEveryPromptTermIntoBothLanguages) {
  test::TestEngine t;
  auto& tr = InstallTranslation(t.engine, {AssetDir(), "Russian"});
  // The streamed message is evaluated only when the assertion fails, so front() is not called on
  // an empty list.
  ASSERT_TRUE(t.logLines.empty()) << t.logLines.front();
  EXPECT_EQ(t.engine.Get<platform::Translation>(), &tr);
  for (const char* term : kPromptTerms) {
    std::string ru = tr.Translate(term);
    EXPECT_TRUE(HasCyrillic(ru)) << term << " -> " << ru;
  }
  EXPECT_EQ(tr.Translate("GET IN THE CAR"), "СЕСТЬ В МАШИНУ");
  ASSERT_TRUE(tr.SetLanguage("English"));
  for (const char* term : kPromptTerms) EXPECT_EQ(tr.Translate(term), term);
}

TEST(TranslationTest, UnknownTermComesBackAsItIs) {
  test::TestEngine t;
  auto& tr = InstallTranslation(t.engine, {AssetDir(), "Russian"});
  EXPECT_EQ(tr.Translate("Предмет"), "Предмет");
  EXPECT_EQ(tr.Translate("No such term"), "No such term");
}

TEST(TranslationTest, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
  TranslationService tr;
  std::string err;
  // Mixes both line endings on purpose. Inside quotes, commas and line breaks belong to the field
  // and a doubled quote stands for one.
  ASSERT_TRUE(
      tr.LoadCsv("term,English,Russian\r\n"
                 "\"Hello, world\",\"Hello, world\",\"Привет, мир\"\r\n"
                 "Quote,\"Say \"\"hi\"\"\",\"Скажи \"\"привет\"\"\"\n"
                 "Two lines,\"one\ntwo\",\"раз\nдва\"\n"
                 "\n"
                 "Only English,Just this,\n",
                 &err))
      << err;
  // Four terms: the header and the blank line are not counted, and the quoted line break does not
  // split its row.
  EXPECT_EQ(tr.termCount(), 4u);
  EXPECT_EQ(tr.Translate("Hello, world"), "Hello, world");
  EXPECT_EQ(tr.Translate("Quote"), "Say \"hi\"");
  ASSERT_TRUE(tr.SetLanguage("Russian"));
  EXPECT_EQ(tr.Translate("Hello, world"), "Привет, мир");
  EXPECT_EQ(tr.Translate("Quote"), "Скажи \"привет\"");
  EXPECT_EQ(tr.Translate("Two lines"), "раз\nдва");
  EXPECT_EQ(tr.Translate("Only English"), "Just this");  // no Russian text: English
}

TEST(TranslationTest, BrokenTablesAreRefused) {
  TranslationService tr;
  std::string err;
  // The quote opened before the second Door is never closed, so the load fails and the error text
  // mentions the quote.
  EXPECT_FALSE(tr.LoadCsv("term,English\nDoor,\"Door\n", &err));
  EXPECT_NE(err.find("quote"), std::string::npos);
  EXPECT_FALSE(tr.LoadCsv("", &err));
  EXPECT_FALSE(tr.SetLanguage("Klingon"));
}

TEST(TranslationTest, LanguageComesFromTheLocaleWithEnglishByDefault) {
  struct Case {
    // Checked in the order LC_ALL, LC_MESSAGES, LANG, and the first one set decides. Only the
    // language part counts, so ru_RU.UTF-8 and ru_UA both give Russian.
    const char *all, *messages, *lang, *want;
  } cases[] = {
      {nullptr, nullptr, nullptr, "English"},
      {nullptr, nullptr, "ru_RU.UTF-8", "Russian"},
      {"ru_RU.UTF-8", nullptr, "en_US.UTF-8", "Russian"},
      {"C", nullptr, "ru_RU.UTF-8", "English"},  // LC_ALL wins
      {"", "ru_UA", "en_GB", "Russian"},         // an empty variable counts as unset
      {nullptr, nullptr, "de_DE", "English"},
  };
  for (auto& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.all, c.messages, c.lang), c.want)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-");
}

TEST(TranslationTest, MissingTableLogsOnceAndLeavesTermsAsTheyAre) {
  test::TestEngine t;
  test::TempDir dir;
  // The folder is empty, so no table can be loaded. The service is still installed, but it stays
  // on English although Russian was asked for.
  auto& tr = InstallTranslation(t.engine, {dir.path(), "Russian"});
  EXPECT_EQ(t.logLines.size(), 1u);
  EXPECT_EQ(tr.Translate("Door"), "Door");
  EXPECT_EQ(tr.language(), "English");
}

}  // namespace
}  // namespace mm
