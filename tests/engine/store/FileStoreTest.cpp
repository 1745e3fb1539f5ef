/*
 * Checks the settings store at three levels: the byte format through EncodeStore and DecodeStore,
 * the file handling of FileStore, and the service installed in an engine. Setters and deletes
 * change memory, Save writes it out and Load replaces it with the file's content, so tests open
 * the same path with a second store to see what reached the disk. Content that is not a valid
 * store is moved aside before a new file may take its place. Tests that need other rights or
 * limits run in a child process, because such changes affect the whole process.
 */
#include "engine/store/FileStore.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <bit>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <limits>

#include "StoreTestSupport.h"
#include "engine/store/StoreService.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using test::ListNames;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using Fixture = test::StoreFixture;

// Comparing bits tells -0.0 from 0.0, which == treats as equal, and lets a NaN match itself, which
// == never does.
std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

std::string Encoded(const StoreValues& v) {
  std::string out;
  EXPECT_TRUE(EncodeStore(v, out));
  return out;
}

// A valid file's bytes with `patch` applied and the checksum made right again, to reach
// the entry checks behind it.
std::string Resealed(std::string bytes, const std::function<void(std::string&)>& patch) {
  // The input must be a complete encoded store, since its last 8 bytes are cut off unseen. The
  // patch then sees header and entries at their usual offsets.
  bytes.resize(bytes.size() - 8);  // end marker and checksum
  patch(bytes);
  StoreValues none;
  std::string tail = Encoded(none);  // magic, version, count, end marker, checksum
  // The first 4 of the empty store's last 8 bytes are the end marker, so its value need not be
  // repeated here.
  bytes.append(tail, tail.size() - 8, 4);
  // This is the common CRC-32, worked out bit by bit. It runs after the end marker is appended, so
  // the marker is covered too, and the result is stored lowest byte first.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return bytes;
}

TEST(FileStoreTest, MissingFileIsAnEmptyStoreAndLogsNothing) {
  TempDir dir;
  Fixture f(dir);
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Missing);
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.HasKey("PlayerDistance"));
  EXPECT_EQ(s.GetFloat("MasterVolume", 1), 1);
  EXPECT_EQ(s.GetInt("GraphicsQuality", 1), 1);
  EXPECT_EQ(s.GetString("name", "none"), "none");
  EXPECT_TRUE(f.lines.empty());
  EXPECT_TRUE(ListNames(dir.path()).empty());  // loading writes nothing
}

TEST(FileStoreTest, EveryTypeRoundTripsThroughANewStore) {
  TempDir dir;
  Fixture f(dir);
  {
    FileStore s = f.Open();
    s.Load();
    s.SetFloat("PlayerDistance", 12.345f);
    s.SetFloat("CurrentFuel", -0.0f);
    s.SetInt("GraphicsQuality", 2);
    s.SetInt("min", INT_MIN);
    s.SetInt("max", INT_MAX);
    s.SetString("text", "hello");
    s.SetString("empty", "");
    EXPECT_TRUE(s.hasUnsavedChanges());
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(s.hasUnsavedChanges());
  }
  FileStore s = f.Open();
  ASSERT_EQ(s.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(s.size(), 7u);
  EXPECT_EQ(Bits(s.GetFloat("PlayerDistance")), Bits(12.345f));
  // The default of 5 would show up if the entry were lost, and a comparison by value would accept
  // 0.0.
  EXPECT_EQ(Bits(s.GetFloat("CurrentFuel", 5)), Bits(-0.0f));  // the sign survives
  EXPECT_EQ(s.GetInt("GraphicsQuality"), 2);
  EXPECT_EQ(s.GetInt("min"), INT_MIN);
  EXPECT_EQ(s.GetInt("max"), INT_MAX);
  EXPECT_EQ(s.GetString("text"), "hello");
  EXPECT_TRUE(s.HasKey("empty"));
  // A stored empty string counts as a value, so the default is not used.
  EXPECT_EQ(s.GetString("empty", "default"), "");
  EXPECT_TRUE(f.lines.empty());
  // Only the store's file is left: no temporary files.
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"settings.dat"});
}

TEST(FileStoreTest, FloatBitPatternsRoundTripExactly) {
  // Both NaNs have the quiet bit set but differ from the usual 0x7FC00000 in payload or sign, so a
  // store that wrote all NaNs alike would fail.
  const float nanPayload = std::bit_cast<float>(0x7FC12345u);
  const float negNan = std::bit_cast<float>(0xFFC00001u);
  const std::vector<float> values = {0.0f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     nanPayload,
                                     negNan};
  TempDir dir;
  Fixture f(dir);
  {
    FileStore s = f.Open();
    for (size_t i = 0; i < values.size(); ++i) s.SetFloat("f" + std::to_string(i), values[i]);
    ASSERT_TRUE(s.Save());
  }
  FileStore s = f.Open();
  ASSERT_EQ(s.Load(), FileStore::LoadResult::Loaded);
  for (size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(Bits(s.GetFloat("f" + std::to_string(i), 99)), Bits(values[i])) << "index " << i;
}

TEST(FileStoreTest, AwkwardKeysAndTextsRoundTrip) {
  // Each text is used as a key and as the value of the one before it, wrapping round at the end:
  // the empty key holds the quoted text, and the key of 100000 characters holds the empty string.
  // The explicit length 10 keeps the part after the NUL, where construction from the bare literal
  // would stop.
  const std::vector<std::string> texts = {
      "",
      "with \"quotes\" and 'single'",
      "new\nline",
      "tab\tcarriage\rreturn",
      "back\\slash=equals;semicolon",
      "naïve ключ 日本語 🚗",
      std::string("nul\0inside", 10),
      std::string(1, '\0'),
      std::string("\xff\xfe\x80 not utf-8"),
      " leading and trailing ",
      std::string(100000, 'k'),
  };
  TempDir dir;
  Fixture f(dir);
  {
    FileStore s = f.Open();
    for (size_t i = 0; i < texts.size(); ++i) {
      s.SetString(texts[i], texts[(i + 1) % texts.size()]);
    }
    ASSERT_TRUE(s.Save());
  }
  FileStore s = f.Open();
  ASSERT_EQ(s.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(s.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(s.HasKey(texts[i])) << "key " << i;
    EXPECT_EQ(s.GetString(texts[i], "missing"), texts[(i + 1) % texts.size()]) << "key " << i;
  }
  // Keys that differ only after a NUL are different keys.
  EXPECT_FALSE(s.HasKey("nul"));
}

TEST(FileStoreTest, AKeyHoldsOneTypeAndOtherTypesReadTheDefault) {
  TempDir dir;
  Fixture f(dir);
  FileStore s = f.Open();
  s.SetFloat("k", 2.5f);
  EXPECT_TRUE(s.HasKey("k"));
  EXPECT_EQ(s.GetFloat("k", 9), 2.5f);
  EXPECT_EQ(s.GetInt("k", 7), 7);
  EXPECT_EQ(s.GetString("k", "d"), "d");
  s.SetInt("k", 3);  // replaces the float
  EXPECT_EQ(s.GetInt("k", 7), 3);
  EXPECT_EQ(s.GetFloat("k", 9), 9);
  s.SetString("k", "3");
  // The text "3" is not converted to a number. A read as another type gives the default even when
  // the content would fit.
  EXPECT_EQ(s.GetInt("k", 7), 7);
  EXPECT_EQ(s.GetString("k"), "3");
  EXPECT_EQ(s.size(), 1u);
  // The type survives the file too.
  s.SetInt("i", 4);
  ASSERT_TRUE(s.Save());
  FileStore t = f.Open();
  ASSERT_EQ(t.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(t.GetFloat("i", 9), 9);
  EXPECT_EQ(t.GetInt("i"), 4);
}

TEST(FileStoreTest, DeleteKeyAndDeleteAllChangeMemoryUntilSaved) {
  TempDir dir;
  Fixture f(dir);
  FileStore s = f.Open();
  s.SetFloat("PlayerDistance", 3);
  s.SetFloat("MasterVolume", 0.25f);
  s.SetInt("GraphicsQuality", 0);
  ASSERT_TRUE(s.Save());

  s.DeleteKey("MasterVolume");
  s.DeleteKey("never there");
  EXPECT_FALSE(s.HasKey("MasterVolume"));
  EXPECT_EQ(s.GetFloat("MasterVolume", 1), 1);
  s.DeleteAll();
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.HasKey("PlayerDistance"));
  EXPECT_TRUE(s.hasUnsavedChanges());
  {
    // Not saved yet: the file still has everything.
    FileStore t = f.Open();
    ASSERT_EQ(t.Load(), FileStore::LoadResult::Loaded);
    EXPECT_EQ(t.size(), 3u);
  }
  ASSERT_TRUE(s.Save());
  FileStore t = f.Open();
  // An emptied store is saved as a file without entries, so this load says Loaded and not Missing,
  // and the old values do not return.
  ASSERT_EQ(t.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(t.size(), 0u);
  EXPECT_FALSE(t.HasKey("PlayerDistance"));
}

TEST(FileStoreTest, LoadReplacesUnsavedValues) {
  TempDir dir;
  Fixture f(dir);
  FileStore s = f.Open();
  s.SetInt("a", 1);
  ASSERT_TRUE(s.Save());
  s.SetInt("a", 2);
  s.SetInt("b", 3);
  // Memory is replaced, not merged: a goes back from 2 to 1, and b, which was never saved, is
  // gone. Memory then equals the file, so the unsaved flag is cleared.
  ASSERT_EQ(s.Load(), FileStore::LoadResult::Loaded);
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_FALSE(s.hasUnsavedChanges());
}

struct DamagedCase {
  const char* name;
  std::function<std::string(const std::string& valid)> bytes;
  const char* reason;  // expected in the log line
};

TEST(FileStoreTest, DamagedOrForeignFileGivesAnEmptyStoreOneLineAndIsKeptAside) {
  StoreValues v{{"PlayerDistance", 42.0f}, {"GraphicsQuality", 2}, {"name", std::string("x")}};
  const std::string valid = Encoded(v);
  // The cases rely on fixed offsets: the version starts at byte 8, the entry count at 12, and the
  // first entry has its type at 16 and its key length at 17. Damage that should be found in the
  // entries goes through Resealed, as a wrong checksum would otherwise be reported first.
  const std::vector<DamagedCase> cases = {
      {"empty", [](const std::string&) { return std::string(); }, "empty"},
      {"truncated by one byte", [](const std::string& b) { return b.substr(0, b.size() - 1); },
       "damaged"},
      {"truncated to half", [](const std::string& b) { return b.substr(0, b.size() / 2); },
       "damaged"},
      {"truncated inside the header", [](const std::string& b) { return b.substr(0, 10); },
       "damaged (truncated)"},
      {"one byte flipped",
       [](const std::string& b) {
         // The middle byte lies behind the header, so the file is still recognised and its version
         // accepted, and the checksum is what objects.
         std::string c = b;
         c[c.size() / 2] ^= 0x10;
         return c;
       },
       "checksum"},
      {"garbage",
       [](const std::string&) {
         std::string g;
         for (int i = 0; i < 300; ++i) g.push_back(static_cast<char>((i * 7919 + 13) & 0xFF));
         return g;
       },
       "not a settings file"},
      {"foreign text file",
       [](const std::string&) { return std::string("PlayerDistance=12\nMasterVolume=1\n"); },
       "not a settings file"},
      {"file mangled by a text-mode copy",
       [](const std::string& b) {
         std::string c = b;
         c.erase(6, 1);  // "\r\n" became "\n"
         return c;
       },
       "not a settings file"},
      {"newer version",
       [](const std::string& b) {
         // The checksum no longer fits either, yet the version is what gets reported, so it has to
         // be tested before the checksum.
         std::string c = b;
         c[8] = 2;
         return c;
       },
       "unsupported version (2)"},
      {"valid checksum, entry count too high",
       [](const std::string& b) {
         return Resealed(b, [](std::string& c) { c[12] = static_cast<char>(c[12] + 1); });
       },
       "malformed entry"},
      {"valid checksum, entry count too low",
       [](const std::string& b) {
         // With a count of two, the third entry is left standing where the end marker is expected.
         return Resealed(b, [](std::string& c) { c[12] = static_cast<char>(c[12] - 1); });
       },
       "unexpected bytes"},
      {"valid checksum, key length past the end",
       [](const std::string& b) {
         return Resealed(b, [](std::string& c) { c[17] = static_cast<char>(0x7F); });
       },
       "malformed entry"},
      {"valid checksum, unknown type",
       [](const std::string& b) { return Resealed(b, [](std::string& c) { c[16] = 'q'; }); },
       "malformed entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Fixture f(dir);
    const std::string bad = c.bytes(valid);
    WriteBytes(f.path, bad);

    FileStore s = f.Open();
    EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_FALSE(s.HasKey("PlayerDistance"));
    ASSERT_EQ(f.lines.size(), 1u);
    EXPECT_NE(f.lines[0].find(f.path), std::string::npos) << f.lines[0];
    EXPECT_NE(f.lines[0].find(c.reason), std::string::npos) << f.lines[0];
    ASSERT_FALSE(s.keptAsidePath().empty());
    EXPECT_NE(f.lines[0].find(s.keptAsidePath()), std::string::npos) << f.lines[0];
    // With position 0, rfind can match only at the start, so this is a prefix test: the kept file
    // stays in the same folder under the old name plus an ending.
    EXPECT_EQ(s.keptAsidePath().rfind(f.path + ".damaged-", 0), 0u) << s.keptAsidePath();
    EXPECT_EQ(ReadBytes(s.keptAsidePath()), bad);
    // The file is moved, not copied, which frees the path for the next Save.
    EXPECT_FALSE(std::filesystem::exists(f.path));

    // Saving afterwards writes a fresh file and leaves the kept one alone.
    s.SetInt("GraphicsQuality", 0);
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(ReadBytes(s.keptAsidePath()), bad);
    FileStore t = f.Open();
    EXPECT_EQ(t.Load(), FileStore::LoadResult::Loaded);
    EXPECT_EQ(t.GetInt("GraphicsQuality", 1), 0);
    EXPECT_EQ(f.lines.size(), 1u);
  }
}

TEST(FileStoreTest, EveryTruncationAndEveryFlippedByteIsDetected) {
  StoreValues v{{"PlayerDistance", 42.0f}, {"k", 7}, {"t", std::string("some text")}};
  const std::string valid = Encoded(v);
  StoreValues out;
  std::string why;
  ASSERT_TRUE(DecodeStore(valid, out, why));
  for (size_t n = 0; n < valid.size(); ++n)
    EXPECT_FALSE(DecodeStore(std::string_view(valid).substr(0, n), out, why)) << n;
  for (size_t i = 0; i < valid.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      // A fresh copy each time, so exactly one bit is wrong. A CRC-32 detects any single flipped
      // bit, wherever it lies.
      std::string c = valid;
      c[i] = static_cast<char>(c[i] ^ (1 << bit));
      EXPECT_FALSE(DecodeStore(c, out, why)) << "byte " << i << " bit " << bit;
    }
  }
}

TEST(FileStoreTest, SecondDamagedFileGetsItsOwnName) {
  TempDir dir;
  Fixture f(dir);
  WriteBytes(f.path, "first");
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
  // Copied now, because the second Load puts a new path there. The first kept file still exists at
  // that point, so reusing its name would destroy it.
  std::string first = s.keptAsidePath();
  WriteBytes(f.path, "second");
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
  EXPECT_NE(s.keptAsidePath(), first);
  EXPECT_EQ(ReadBytes(first), "first");
  EXPECT_EQ(ReadBytes(s.keptAsidePath()), "second");
  EXPECT_EQ(f.lines.size(), 2u);
}

TEST(FileStoreTest, FolderInPlaceOfTheFileIsKeptAside) {
  TempDir dir;
  Fixture f(dir);
  std::filesystem::create_directory(f.path);
  // The file inside shows that the folder is moved whole, with its contents. The move also frees
  // the name, which the later Save needs.
  WriteBytes(f.path + "/inside", "keep me");
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_NE(f.lines[0].find("not a regular file"), std::string::npos) << f.lines[0];
  EXPECT_EQ(ReadBytes(s.keptAsidePath() + "/inside"), "keep me");
  s.SetInt("a", 1);
  EXPECT_TRUE(s.Save());
}

TEST(FileStoreTest, FifoInPlaceOfTheFileDoesNotHang) {
  TempDir dir;
  Fixture f(dir);
  // Opening a FIFO for reading normally waits for a writer, and there is none here. Load has to
  // notice the file type without that wait, and a mistake would show as a hang rather than as a
  // failed check.
  ASSERT_EQ(::mkfifo(f.path.c_str(), 0600), 0);
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
  ASSERT_EQ(f.lines.size(), 1u);
  EXPECT_NE(f.lines[0].find("not a regular file"), std::string::npos) << f.lines[0];
}

// The folder is read-only to the store: as root the check runs as "nobody", since root
// writes anywhere.
TEST(FileStoreTest, UnwritableFolderFailsTheSaveAndKeepsTheOldFile) {
  TempDir dir;
  Fixture f(dir);
  {
    FileStore s = f.Open();
    s.SetFloat("PlayerDistance", 5);
    ASSERT_TRUE(s.Save());
  }
  const std::string before = ReadBytes(f.path);
  // The modes set next depend on this. A normal user owns the folder, so 0555 takes away the
  // owner's right to write. Root's folder gets 0755, which lets the child's other account enter
  // and read but not write. The file becomes 0644 so that this account can load it.
  const bool root = ::geteuid() == 0;
  ::chmod(f.path.c_str(), 0644);
  ::chmod(dir.path().c_str(), root ? 0755 : 0555);

  // Giving up root cannot be undone, so it happens in a child. The checks there return a text,
  // empty for success, and the parent turns it into an expectation, since one that fails in the
  // child would not count in the parent's results.
  std::string failure = test::RunInChild([&]() -> std::string {
    // The group has to change first: once the user is no longer root, setgid would be refused.
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot drop root";
    Fixture g(dir);
    FileStore s = g.Open();
    if (s.Load() != FileStore::LoadResult::Loaded) return "old file did not load";
    s.SetFloat("PlayerDistance", 6);
    if (s.Save()) return "save reported success";
    if (g.lines.size() != 1) return "expected one log line, got " + std::to_string(g.lines.size());
    if (g.lines[0].find(g.path) == std::string::npos) return "line lacks the path: " + g.lines[0];
    if (s.GetFloat("PlayerDistance") != 6) return "value in memory lost";
    if (!s.hasUnsavedChanges()) return "changes reported as saved";
    if (s.Save()) return "second save reported success";
    if (g.lines.size() != 1) return "the same failure was logged again";
    return "";
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadBytes(f.path), before);
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"settings.dat"});
}

TEST(FileStoreTest, DamagedFileThatCannotBeMovedAsideIsNeverSavedOver) {
  TempDir dir;
  Fixture f(dir);
  WriteBytes(f.path, "precious but not ours");
  const bool root = ::geteuid() == 0;
  ::chmod(f.path.c_str(), 0644);
  ::chmod(dir.path().c_str(), root ? 0755 : 0555);
  std::string failure = test::RunInChild([&]() -> std::string {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot drop root";
    Fixture g(dir);
    FileStore s = g.Open();
    if (s.Load() != FileStore::LoadResult::Damaged) return "not reported as damaged";
    if (g.lines.size() != 1) return "expected one log line";
    if (g.lines[0].find("could not be moved aside") == std::string::npos)
      return "line does not say it stayed: " + g.lines[0];
    if (!s.keptAsidePath().empty()) return "claims a kept file";
    s.SetInt("a", 1);
    // Memory holds one new value and the file holds content nobody has read, so writing would
    // destroy its only copy. The refusal is a different failure from the one Load logged, so it
    // gets a line of its own.
    if (s.Save()) return "saved over the damaged file";
    if (g.lines.size() != 2 || g.lines[1].find("moved aside") == std::string::npos)
      return "save failure not explained";
    return "";
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadBytes(f.path), "precious but not ours");

  // With the folder writable again it is kept aside as usual.
  FileStore s = f.Open();
  EXPECT_EQ(s.Load(), FileStore::LoadResult::Damaged);
  EXPECT_EQ(ReadBytes(s.keptAsidePath()), "precious but not ours");
}

TEST(FileStoreTest, DiskFullFailsTheSaveAndLeavesNoTemporaryFile) {
  TempDir dir;
  Fixture f(dir);
  {
    FileStore s = f.Open();
    s.SetString("small", "old");
    ASSERT_TRUE(s.Save());
  }
  const std::string before = ReadBytes(f.path);
  std::string failure = test::RunInChild([&]() -> std::string {
    // A file-size limit makes writes fail as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is 100 bytes above the old file's size, so a save of more than 10000 bytes cannot
    // be written in full. The signal is ignored because its default action would end the process;
    // with that, the write returns an error that Save can handle.
    rlimit lim{static_cast<rlim_t>(before.size() + 100), RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return "setrlimit failed";
    Fixture g(dir);
    FileStore s = g.Open();
    if (s.Load() != FileStore::LoadResult::Loaded) return "old file did not load";
    s.SetString("big", std::string(10000, 'b'));
    if (s.Save()) return "save reported success";
    if (g.lines.size() != 1) return "expected one log line";
    if (s.GetString("big").size() != 10000) return "value in memory lost";
    return "";
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadBytes(f.path), before);
  // The failed attempt has to clean up after itself. Together with the unchanged bytes above, this
  // shows that new content does not go straight into settings.dat.
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"settings.dat"});
}

TEST(FileStoreTest, VanishedFolderFailsOnceThenSavesAgainWhenBack) {
  TempDir dir;
  std::string sub = dir.file("data");
  std::filesystem::create_directory(sub);
  // The file lies in a subfolder that can vanish while the temporary folder stays, so log and
  // store are built by hand instead of through the fixture.
  Log log;
  std::vector<std::string> lines;
  log.SetSink([&](std::string_view l) { lines.emplace_back(l); });
  FileStore s(sub + "/settings.dat", log);
  s.SetInt("GraphicsQuality", 2);
  std::filesystem::remove_all(sub);
  // Save does not recreate the missing folder. Five equal failures in a row give one log line, so
  // repeated saving cannot flood the log.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.Save());
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(s.GetInt("GraphicsQuality"), 2);

  std::filesystem::create_directory(sub);
  EXPECT_TRUE(s.Save());
  std::filesystem::remove_all(sub);
  EXPECT_FALSE(s.Save());  // a new failure after a success is logged again
  EXPECT_EQ(lines.size(), 2u);
}

TEST(FileStoreTest, ServiceIsReachedThroughTheEngineAndNeverSavesByItself) {
  TempDir dir;
  {
    test::TestEngine e;
    StoreService& installed = InstallStore(e.engine, dir.path());
    platform::Store* store = e->Get<platform::Store>();
    ASSERT_EQ(store, static_cast<platform::Store*>(&installed));
    EXPECT_EQ(installed.path(), dir.file(kStoreFileName));
    store->SetFloat("PlayerDistance", 7.5f);
    store->SetFloat("MasterVolume", 0.5f);
    ASSERT_TRUE(store->Save());
    // A new game deletes everything without saving; quitting must not save either.
    store->DeleteAll();
    store->SetInt("unsaved", 1);
    // Memory now differs from the file. Neither Quit nor the engine's destruction at the end of
    // this block may write it, otherwise the second engine would find "unsaved" and miss
    // PlayerDistance.
    e->Quit();
    EXPECT_TRUE(e.logLines.empty());
  }
  test::TestEngine e;
  // Installing also loads the file, so the values can be read without a call to Load.
  InstallStore(e.engine, dir.path());
  platform::Store& store = *e->Get<platform::Store>();
  EXPECT_EQ(store.GetFloat("PlayerDistance"), 7.5f);
  EXPECT_EQ(store.GetFloat("MasterVolume", 1), 0.5f);
  EXPECT_FALSE(store.HasKey("unsaved"));
}

TEST(FileStoreTest, InstallingOverADamagedFileLogsToTheEngine) {
  TempDir dir;
  WriteBytes(dir.file(kStoreFileName), "not ours");
  test::TestEngine e;
  StoreService& s = InstallStore(e.engine, dir.path());
  EXPECT_EQ(s.size(), 0u);
  // The damage is found during installation, and the one line about it goes to the engine's own
  // log. The store is then usable but empty.
  ASSERT_EQ(e.logLines.size(), 1u);
  EXPECT_NE(e.logLines[0].find(dir.file(kStoreFileName)), std::string::npos);
  EXPECT_EQ(ReadBytes(s.keptAsidePath()), "not ours");
}

}  // namespace
}  // namespace mm
