/*
 * Writes analytics events to files in temporary folders and reads them back with a small strict
 * JSON parser, so a line counts only if it is whole and well formed. Events go from NewDesignEvent
 * into a queue until Initialize, and from then on to the file, one line each. The later tests
 * break the surroundings instead, with a torn line, a blocked folder, a full disk or a size limit,
 * and check that the log stays at one line or none.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/analytics/FileAnalytics.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

// A missing file gives an empty string, the same as an empty one, so callers need not check that
// it exists. Binary mode keeps the bytes as written.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final line break adds no empty line, while a last piece without one still counts: "a\nb" and
// "a\nb\n" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A strict reader for one flat JSON object of strings and numbers: fails on anything else.
bool ParseFlatJson(const std::string& s, std::map<std::string, std::string>& out) {
  // The one read position, shared by the lambdas below; each leaves it just after what it has
  // read.
  size_t i = 0;
  auto ws = [&] {
    while (i < s.size() && s[i] == ' ') ++i;
  };
  auto str = [&](std::string& v) {
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    v.clear();
    while (i < s.size() && s[i] != '"') {
      // A raw control character inside a string is refused, so a name written without escaping
      // fails here.
      if (static_cast<unsigned char>(s[i]) < 0x20) return false;
      if (s[i] == '\\') {
        if (++i >= s.size()) return false;
        char e = s[i];
        if (e == 'n')
          v += '\n';
        else if (e == 't')
          v += '\t';
        else if (e == 'r')
          v += '\r';
        else if (e == '"' || e == '\\' || e == '/')
          v += e;
        else if (e == 'u' && i + 4 < s.size()) {
          // The four hex digits become a single byte, which is enough for control characters: 0001
          // gives the byte 1. The position then moves to the last digit, and the step below passes
          // it.
          v += static_cast<char>(std::stoi(s.substr(i + 1, 4), nullptr, 16));
          i += 4;
        } else
          return false;
        ++i;
      } else {
        v += s[i++];
      }
    }
    if (i >= s.size()) return false;
    ++i;
    return true;
  };
  ws();
  if (i >= s.size() || s[i++] != '{') return false;
  // Each pass reads a key, a colon and a value, and a comma asks for another pass. A key is
  // required every time, so an empty object or a trailing comma fails.
  for (;;) {
    ws();
    std::string k, v;
    if (!str(k)) return false;
    ws();
    if (i >= s.size() || s[i++] != ':') return false;
    ws();
    if (i < s.size() && s[i] == '"') {
      if (!str(v)) return false;
    } else {
      // Numbers are gathered by their characters and kept as text, so 1.5 can be compared as
      // "1.5". A value that starts with none of them, such as true, null or a nested object,
      // leaves nothing gathered and fails.
      size_t st = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' ||
                              s[i] == '.' || s[i] == 'e' || s[i] == '+'))
        ++i;
      if (st == i) return false;
      v = s.substr(st, i - st);
    }
    out[k] = v;
    ws();
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    // The closing brace must be the last character, so two events run together on one line are
    // refused.
    if (i < s.size() && s[i] == '}') return ++i == s.size();
    return false;
  }
}

TEST(AnalyticsTest, EachEventIsOneJsonLineWithNameTimeSessionAndVersion) {
  test::TestEngine t;
  test::TempDir dir;
  // The test does not create the data folder itself, so the service has to.
  auto& a = InstallAnalytics(t.engine, {dir.path() + "/data", "1.2.3", "analytics.jsonl"});
  EXPECT_EQ(t.engine.Get<platform::Analytics>(), &a);
  a.Initialize();
  a.NewDesignEvent("test_event");
  a.NewDesignEvent("level:score", 1.5f);
  auto lines = Lines(ReadAll(dir.path() + "/data/analytics.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  std::map<std::string, std::string> f, g;
  ASSERT_TRUE(ParseFlatJson(lines[0], f)) << lines[0];
  ASSERT_TRUE(ParseFlatJson(lines[1], g)) << lines[1];
  EXPECT_EQ(f["event"], "design");
  EXPECT_EQ(f["name"], "test_event");
  EXPECT_EQ(f["version"], "1.2.3");
  // The event without a value must leave the field out altogether, not write a zero.
  EXPECT_EQ(f.count("value"), 0u);
  EXPECT_TRUE(std::regex_match(f["ts"], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
      << f["ts"];
  EXPECT_TRUE(std::regex_match(f["session"], std::regex("[0-9a-f]{32}"))) << f["session"];
  // Both events come from one run, so they carry the same session id.
  EXPECT_EQ(g["session"], f["session"]);
  EXPECT_EQ(g["value"], "1.5");
  EXPECT_TRUE(t.logLines.empty());
}

TEST(AnalyticsTest, NamesAreEscapedSoEveryEventStaysOnItsLine) {
  test::TestEngine t;
  test::TempDir dir;
  auto& a = InstallAnalytics(t.engine, {dir.path(), "1", "a.jsonl"});
  a.Initialize();
  // Holds a quote, a line break, a backslash and a control character. Parsing has to give back
  // these exact bytes from a single line.
  a.NewDesignEvent("odd \"name\"\nwith\\breaks\x01");
  auto lines = Lines(ReadAll(dir.file("a.jsonl")));
  ASSERT_EQ(lines.size(), 1u);
  std::map<std::string, std::string> f;
  ASSERT_TRUE(ParseFlatJson(lines[0], f)) << lines[0];
  EXPECT_EQ(f["name"], "odd \"name\"\nwith\\breaks\x01");
}

TEST(AnalyticsTest, EventsBeforeInitialisationAreWrittenWithIt) {
  test::TestEngine t;
  test::TempDir dir;
  auto& a = InstallAnalytics(t.engine, {dir.path(), "1", "a.jsonl"});
  a.NewDesignEvent("early");
  // Nothing may reach the file yet; the event waits in memory until Initialize.
  EXPECT_EQ(ReadAll(dir.file("a.jsonl")), "");
  a.Initialize();
  EXPECT_EQ(Lines(ReadAll(dir.file("a.jsonl"))).size(), 1u);
}

TEST(AnalyticsTest, NewSessionsAppendAndCloseOffATornLine) {
  test::TestEngine t;
  test::TempDir dir;
  {
    std::ofstream f(dir.file("a.jsonl"));
    f << "{\"event\":\"design\",\"na";  // cut short by a power loss
  }
  auto& a = InstallAnalytics(t.engine, {dir.path(), "1", "a.jsonl"});
  a.Initialize();
  a.NewDesignEvent("test_event");
  auto lines = Lines(ReadAll(dir.file("a.jsonl")));
  // The torn piece stays as the first line. Without a line break written ahead of it, the new
  // event would be glued to that piece and both would be unreadable.
  ASSERT_EQ(lines.size(), 2u);
  std::map<std::string, std::string> f;
  EXPECT_TRUE(ParseFlatJson(lines[1], f)) << lines[1];
}

TEST(AnalyticsTest, UnwritableDirectoryLogsOneLineAndTheGameGoesOn) {
  test::TestEngine t;
  test::TempDir dir;
  { std::ofstream(dir.file("blocker")) << "x"; }  // a file where the folder should be
  auto& a = InstallAnalytics(t.engine, {dir.file("blocker") + "/data", "1", "a.jsonl"});
  a.Initialize();
  a.NewDesignEvent("test_event");
  a.NewDesignEvent("another");
  // Frames are run as well, so that a retry logging its failure again would be noticed.
  t.engine.RunFrames(3, 0.02f);
  EXPECT_EQ(t.logLines.size(), 1u);
  EXPECT_EQ(a.writtenCount(), 0);
}

TEST(AnalyticsTest, FullDiskLogsOneLine) {
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full";
  test::TestEngine t;
  // Folder and file name join to /dev/full, a Linux device that can be opened but fails writes as
  // if the disk had no space left. This reaches the write error, where the test above stops at the
  // folder.
  auto& a = InstallAnalytics(t.engine, {"/dev", "1", "full"});
  a.Initialize();
  a.NewDesignEvent("test_event");
  a.NewDesignEvent("another");
  EXPECT_EQ(t.logLines.size(), 1u);
  EXPECT_EQ(a.writtenCount(), 0);
}

TEST(AnalyticsTest, LongNamesAreCutAtACharacterBoundary) {
  test::TestEngine t;
  test::TempDir dir;
  AnalyticsSettings settings{dir.path(), "1", "a.jsonl"};
  settings.maxNameBytes = 8;
  auto& a = InstallAnalytics(t.engine, settings);
  a.NewDesignEvent(std::string(100000, 'n'));  // queued before initialisation
  a.Initialize();
  // Seven plain bytes are followed by a character of two, at bytes 8 and 9. Cutting at 8 would
  // leave half of it, so the name stops at 7.
  a.NewDesignEvent("abcdefg\xC3\xA9xyz");  // "é" straddles the cut
  a.NewDesignEvent("short");
  auto lines = Lines(ReadAll(dir.file("a.jsonl")));
  ASSERT_EQ(lines.size(), 3u);
  std::map<std::string, std::string> f, g, h;
  ASSERT_TRUE(ParseFlatJson(lines[0], f)) << lines[0];
  ASSERT_TRUE(ParseFlatJson(lines[1], g)) << lines[1];
  ASSERT_TRUE(ParseFlatJson(lines[2], h)) << lines[2];
  EXPECT_EQ(f["name"], "nnnnnnnn");
  EXPECT_EQ(g["name"], "abcdefg");
  EXPECT_EQ(h["name"], "short");
  // The rest of a line is short, so this bound shows that the name of 100000 bytes was cut in the
  // file, including the one that was queued.
  for (const auto& l : lines) EXPECT_LT(l.size(), 200u);
}

TEST(AnalyticsTest, TheFileIsRotatedAtItsLimitKeepingOneOlderFile) {
  test::TestEngine t;
  test::TempDir dir;
  AnalyticsSettings settings{dir.path(), "1", "a.jsonl"};
  settings.maxFileBytes = 2000;
  {
    // An older file is already there, so the first rotation has to replace it and not fail or add
    // a third file.
    std::ofstream f(dir.file("a.jsonl.1"));
    f << "from long ago\n";
  }
  auto& a = InstallAnalytics(t.engine, settings);
  a.Initialize();
  // 300 events come to many times 2000 bytes, so the file is rotated repeatedly, and the count of
  // written events must carry on across that.
  for (int i = 0; i < 300; ++i) a.NewDesignEvent("event_" + std::to_string(i));
  EXPECT_EQ(a.writtenCount(), 300);
  const std::string now = ReadAll(dir.file("a.jsonl")), older = ReadAll(dir.file("a.jsonl.1"));
  EXPECT_LE(now.size(), 2000u);
  EXPECT_LE(older.size(), 2000u);
  // A file is set aside only when nearly full; more than half the limit rules out rotating too
  // early.
  EXPECT_GT(older.size(), 1000u);
  EXPECT_FALSE(std::ifstream(dir.file("a.jsonl.2")).good());
  EXPECT_EQ(older.find("from long ago"), std::string::npos);
  // Whole lines on both sides of the cut, the newest event last, none lost between them.
  auto a1 = Lines(older), a0 = Lines(now);
  ASSERT_FALSE(a0.empty());
  std::map<std::string, std::string> last, firstNow, lastOlder;
  ASSERT_TRUE(ParseFlatJson(a0.back(), last));
  ASSERT_TRUE(ParseFlatJson(a0.front(), firstNow));
  ASSERT_TRUE(ParseFlatJson(a1.back(), lastOlder));
  EXPECT_EQ(last["name"], "event_299");
  // substr(6) drops "event_" and leaves the number. If the older file ends at event 290, say, the
  // current one has to begin at 291.
  EXPECT_EQ(std::stoi(firstNow["name"].substr(6)), std::stoi(lastOlder["name"].substr(6)) + 1);
  for (const auto& l : a1) {
    std::map<std::string, std::string> f;
    EXPECT_TRUE(ParseFlatJson(l, f)) << l;
  }
  EXPECT_TRUE(t.logLines.empty());
}

TEST(AnalyticsTest, NoDataDirectoryRecordsNothingAndLogsOnce) {
  test::TestEngine t;
  auto& a = InstallAnalytics(t.engine, {"", "1", "a.jsonl"});
  a.Initialize();
  a.NewDesignEvent("test_event");
  // Initialize and the event after it both have nowhere to write, yet only one line may be logged
  // between them.
  EXPECT_EQ(t.logLines.size(), 1u);
  EXPECT_EQ(a.writtenCount(), 0);
}

}  // namespace
}  // namespace mm
