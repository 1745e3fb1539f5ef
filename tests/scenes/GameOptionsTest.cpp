// Command-line options of the game and the headless runner: strict numbers, bounded sizes,
// and each program taking only its own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/GameSetup.h"

namespace mm {
namespace {

// Runs the command-line parser on made-up argument lists and checks its verdict, its error text
// and the values it stores. Parse turns a list of strings into the argc and argv form of a real
// program start and hands back everything the parser produced as one Parsed. The first test walks
// a table of accepted and refused inputs for both runners; the second checks that accepted values
// come through unchanged, up to the largest ones. No engine is started, and each call begins with
// fresh options.
struct Parsed {
  bool ok;
  GameOptions opts;
  std::string error;
};

// Takes the list by value because argv needs writable strings. The program name goes in before any
// pointer is taken, since inserting moves the strings and would leave earlier pointers stale. The
// pointers die with args on return, so only what the parser copied may be read from the result.
Parsed Parse(std::vector<std::string> args, GameRunner runner) {
  args.insert(args.begin(), "prog");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  Parsed p;
  p.ok = ParseGameOptions(static_cast<int>(argv.size()), argv.data(), p.opts, p.error, runner);
  return p;
}

TEST(GameOptionsTest, BadNumbersAndSizesAreRefusedNeverWrapped) {
  struct Case {
    std::vector<std::string> args;
    GameRunner runner;
    const char* inError;  // null: accepted
  };
  const GameRunner G = GameRunner::Game, H = GameRunner::Headless;
  // Several numbers sit just past a type's limit, where a careless conversion would yield a
  // plausible value: 4294967296 is 2^32 and becomes 0 in 32 bits, and 4294967616 becomes 320, an
  // ordinary width.
  const std::vector<Case> cases = {
      {{"--frames", "4294967296"}, G, "--frames"},
      {{"--frames", "2147483648"}, H, "--frames"},
      {{"--frames", "2147483647"}, G, nullptr},
      {{"--frames", "0"}, H, nullptr},
      {{"--frames", "-1"}, G, "--frames"},
      {{"--frames", "+5"}, G, "--frames"},
      {{"--frames", " 5"}, G, "--frames"},
      {{"--frames", "5x"}, G, "--frames"},
      {{"--frames", ""}, G, "--frames"},
      {{"--frames", "99999999999999999999999"}, H, "--frames"},
      {{"--frames"}, G, "needs"},
      {{"--seed", "18446744073709551615"}, G, nullptr},
      {{"--seed", "18446744073709551616"}, G, "--seed"},
      {{"--seed", "-3"}, H, "--seed"},
      {{"--windowed", "1280x720"}, G, nullptr},
      {{"--windowed", "1280X720"}, G, nullptr},
      {{"--windowed", "4294967616x720"}, G, "--windowed"},
      {{"--windowed", "320x240junk"}, G, "--windowed"},
      {{"--windowed", "16384x16384"}, G, "--windowed"},
      {{"--windowed", "7680x4320"}, G, nullptr},
      {{"--windowed", "8192x8192"}, G, "--windowed"},
      {{"--windowed", "159x720"}, G, "--windowed"},
      {{"--windowed", "x720"}, G, "--windowed"},
      {{"--windowed", "1280x"}, G, "--windowed"},
      {{"--windowed", "-1280x720"}, G, "--windowed"},
      {{"--windowed", "1280x720"}, H, "unknown option"},
      {{"--screenshot", "a.png"}, H, "unknown option"},
      {{"--dt", "0.02"}, G, "unknown option"},
      {{"--dt", "0.02"}, H, nullptr},
      {{"--dt", "0"}, H, "--dt"},
      {{"--dt", "nan"}, H, "--dt"},
      {{"--dt", "1e-3"}, H, "--dt"},
      {{"--dt", "5"}, H, "--dt"},
      {{"--soak", "36000"}, H, nullptr},
      {{"--soak", "0"}, H, "--soak"},
      {{"--soak", "inf"}, H, "--soak"},
      {{"--soak", "60"}, G, "unknown option"},
      {{"--bogus"}, G, "unknown option"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // Names the failing row, since all rows share the same expectations below.
    SCOPED_TRACE(line + (c.runner == G ? "(game)" : "(headless)"));
    Parsed p = Parse(c.args, c.runner);
    if (!c.inError) {
      EXPECT_TRUE(p.ok) << p.error;
    } else {
      EXPECT_FALSE(p.ok);
      // A substring match, so the rest of the message can be reworded freely.
      EXPECT_NE(p.error.find(c.inError), std::string::npos) << p.error;
    }
  }
}

TEST(GameOptionsTest, AcceptedValuesArriveWhole) {
  Parsed p = Parse({"--frames", "2147483647", "--seed", "18446744073709551615", "--windowed",
                    "7680x4320", "--scene", "Game"},
                   GameRunner::Game);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.opts.frames, 2147483647);
  // The largest 64-bit unsigned value; a detour through a signed or floating type would change it.
  EXPECT_EQ(p.opts.seed, 18446744073709551615ull);
  EXPECT_TRUE(p.opts.seeded);
  EXPECT_EQ(p.opts.windowWidth, 7680);
  EXPECT_EQ(p.opts.windowHeight, 4320);
  EXPECT_TRUE(p.opts.windowed);
  Parsed h = Parse({"--dt", "0.5", "--soak", "600"}, GameRunner::Headless);
  ASSERT_TRUE(h.ok) << h.error;
  EXPECT_FLOAT_EQ(h.opts.frameTime, 0.5f);
  EXPECT_DOUBLE_EQ(h.opts.soakSeconds, 600);
}

}  // namespace
}  // namespace mm
