#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "combat/CombatTestSupport.h"

namespace mm::test {
namespace {

constexpr float kDt = 0.02f;

class GunTest : public ::testing::Test {
 protected:
  GunTest() : g(MakeGun(w.e())) {}

  // A tap between frames, seen by the gun in the next frame.
  void Press(platform::TouchButton* b) { w.ui->Click(*b); }
  void Fire() {
    Press(g.fire);
    w.e().Tick(kDt);
  }
  void FireAndSettle() {
    Fire();
    w.Run(0.3f);
  }
  void ReloadAndSettle() {
    Press(g.reload);
    w.e().Tick(kDt);
    w.Run(2.2f);
  }
  std::string Label() const { return g.label->text; }
  Vector3 LocalPos() const { return g.object->transform().localPosition(); }

  CombatWorld w;
  TestGun g;
};

TEST_F(GunTest, LyingGunHidesThePanelAndShowsTheCountsOnceEquipped) {
  EXPECT_FALSE(g.panel->activeSelf());
  EXPECT_FALSE(g.flash->isPlaying());  // stopped at creation, though it plays on awake
  EXPECT_FALSE(g.gun->hasGun());
  g.Equip();
  EXPECT_TRUE(g.panel->activeSelf());
  EXPECT_EQ(Label(), "5/5");
  EXPECT_EQ(g.gun->originalPosition(), Vector3::zero());
  g.Drop();
  EXPECT_FALSE(g.panel->activeSelf());
  EXPECT_FALSE(g.gun->hasGun());
}

TEST_F(GunTest, FiveShotsReloadAndAShellBox) {
  g.Equip();
  for (int i = 0; i < 5; ++i) FireAndSettle();
  EXPECT_EQ(Label(), "0/5");
  EXPECT_EQ(w.Played("Shot1") + w.Played("Shot2"), 5);
  ReloadAndSettle();
  EXPECT_EQ(Label(), "5/0");
  EXPECT_EQ(w.Played("Reload"), 1);
  g.gun->AddAmmo(12);
  EXPECT_EQ(Label(), "5/12");
  EXPECT_EQ(g.gun->currentAmmo() + g.gun->totalAmmo(), 17);
}

TEST_F(GunTest, ReloadMovesOnlyWhatTheReserveHolds) {
  g.Equip();
  for (int i = 0; i < 5; ++i) FireAndSettle();
  ReloadAndSettle();
  FireAndSettle();
  FireAndSettle();
  g.gun->AddAmmo(1);
  EXPECT_EQ(Label(), "3/1");
  ReloadAndSettle();
  EXPECT_EQ(Label(), "4/0");
  EXPECT_FALSE(g.gun->isReloading());
}

TEST_F(GunTest, ShellsMoveOnlyAtTheEndAndCountShellsAddedMeanwhile) {
  g.Equip();
  for (int i = 0; i < 5; ++i) FireAndSettle();
  ReloadAndSettle();
  for (int i = 0; i < 3; ++i) FireAndSettle();  // 2/0
  g.gun->AddAmmo(1);
  Press(g.reload);
  w.Run(1.0f);
  EXPECT_TRUE(g.gun->isReloading());
  EXPECT_EQ(Label(), "2/1");
  g.gun->AddAmmo(12);  // a shell box picked up during the reload
  w.Run(1.2f);
  EXPECT_EQ(Label(), "5/10");
}

TEST_F(GunTest, RefusedReloadsAndShots) {
  g.Equip();
  ReloadAndSettle();  // a full magazine
  EXPECT_EQ(Label(), "5/5");
  EXPECT_EQ(w.Played("Reload"), 0);

  for (int i = 0; i < 5; ++i) FireAndSettle();
  ReloadAndSettle();
  for (int i = 0; i < 5; ++i) FireAndSettle();
  EXPECT_EQ(Label(), "0/0");
  w.audio->ClearEvents();
  ReloadAndSettle();  // an empty reserve
  EXPECT_FALSE(g.gun->isReloading());
  FireAndSettle();  // an empty magazine: the click alone, no reload
  EXPECT_EQ(w.Played("Empty"), 1);
  EXPECT_EQ(w.Played("Shot1") + w.Played("Shot2"), 0);
  EXPECT_FALSE(g.gun->isReloading());
  EXPECT_FALSE(g.gun->isRecoiling());
  EXPECT_FALSE(g.flash->isPlaying());
  EXPECT_EQ(Label(), "0/0");
}

TEST_F(GunTest, NoShotDuringARecoilOrAReload) {
  g.Equip();
  Fire();
  EXPECT_TRUE(g.gun->isRecoiling());
  Fire();  // within the recoil of the last shot
  EXPECT_EQ(g.gun->currentAmmo(), 4);
  w.Run(0.3f);
  EXPECT_FALSE(g.gun->isRecoiling());
  Press(g.reload);
  w.e().Tick(kDt);
  EXPECT_TRUE(g.gun->isReloading());
  Fire();
  Press(g.reload);  // a second reload is refused too
  w.e().Tick(kDt);
  EXPECT_EQ(g.gun->currentAmmo(), 4);
  w.Run(2.2f);
  EXPECT_EQ(Label(), "5/4");
}

TEST_F(GunTest, ButtonsDoNothingWhileTheGunIsNotEquipped) {
  g.gun->SetEnabled(true);  // running, yet not in the hand
  Fire();
  ReloadAndSettle();
  EXPECT_EQ(g.gun->currentAmmo(), 5);
  EXPECT_EQ(w.Played("Shot1") + w.Played("Shot2") + w.Played("Empty"), 0);
  g.gun->AddAmmo(12);  // a shell box still reaches a gun on the ground
  EXPECT_EQ(Label(), "5/17");
}

TEST_F(GunTest, FireAndReloadInOneFrameOverlap) {
  g.Equip();
  Press(g.fire);
  Press(g.reload);
  w.e().Tick(kDt);
  EXPECT_EQ(g.gun->currentAmmo(), 4);
  EXPECT_TRUE(g.gun->isRecoiling());
  EXPECT_TRUE(g.gun->isReloading());
  w.Run(2.3f);
  EXPECT_EQ(Label(), "5/4");
  EXPECT_EQ(LocalPos(), Vector3::zero());
  EXPECT_EQ(g.object->transform().localRotation(), Quaternion::identity());
}

TEST_F(GunTest, RecoilKicksBackAlongZAndReturns) {
  g.Equip();
  g.gun->recoilSpeed = 0.1f;
  Fire();  // first step at once: t = 0
  EXPECT_NEAR(LocalPos().z, 0, 1e-5f);
  w.e().Tick(0.05f);  // elapsed 0.02 at this step
  EXPECT_NEAR(LocalPos().z, -0.2f * 0.02f / 0.1f, 1e-5f);
  w.e().Tick(0.05f);  // 0.07
  EXPECT_NEAR(LocalPos().z, -0.2f * 0.7f, 1e-5f);
  w.e().Tick(0.05f);  // 0.12: the kick is over, the return begins at 0
  EXPECT_NEAR(LocalPos().z, -0.2f, 1e-5f);
  EXPECT_EQ(g.object->transform().localRotation(), Quaternion::identity());
  w.Run(0.3f);
  EXPECT_EQ(LocalPos(), Vector3::zero());
  EXPECT_FALSE(g.gun->isRecoiling());
}

TEST_F(GunTest, ReloadTipsAndLowersTheGunThenRestoresTheRestPose) {
  g.Equip();
  FireAndSettle();
  constexpr float step = 0.125f;  // exact in binary, so the phases end on known frames
  Press(g.reload);
  w.e().Tick(step);  // started: t = 0
  for (int i = 0; i < 4; ++i) w.e().Tick(step);
  // Half way down: t = 0.5.
  const Quaternion tilt = Quaternion::Euler(45, 0, 0);
  EXPECT_NEAR(LocalPos().y, -0.15f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(g.object->transform().localRotation(),
                                Quaternion::Lerp(Quaternion::identity(), tilt, 0.5f)),
              0, 0.01f);
  EXPECT_EQ(w.Played("Reload"), 0);
  for (int i = 0; i < 4; ++i) w.e().Tick(step);
  EXPECT_EQ(w.Played("Reload"), 1);  // at the low point
  EXPECT_NEAR(LocalPos().y, -0.3f, 1e-5f);
  EXPECT_NEAR(Quaternion::Angle(g.object->transform().localRotation(), tilt), 0, 0.01f);
  for (int i = 0; i < 4; ++i) w.e().Tick(step);
  EXPECT_NEAR(LocalPos().y, -0.15f, 1e-5f);
  EXPECT_EQ(Label(), "4/5");  // shells move only at the end
  w.Run(1.0f);
  EXPECT_EQ(LocalPos(), Vector3::zero());
  EXPECT_EQ(g.object->transform().localRotation(), Quaternion::identity());
  EXPECT_EQ(Label(), "5/4");
}

TEST_F(GunTest, MuzzleFlashPlaysAtEachShotAndEndsByItself) {
  g.Equip();
  Fire();
  EXPECT_TRUE(g.flash->isPlaying());
  w.Run(0.5f);
  EXPECT_FALSE(g.flash->isPlaying());
}

// --- the shot ray ---

class GunRayTest : public GunTest {
 protected:
  GunRayTest() { g.Equip(); }
};

TEST_F(GunRayTest, HitOnTheCreatureCostsFortyAndRoars) {
  auto r = MakeRabbit(w.e(), {0, 1.0f, 10});
  w.audio->ClearEvents();
  Fire();
  EXPECT_FLOAT_EQ(r.rabbit->health, 60);
  EXPECT_EQ(w.Played("Roar1") + w.Played("Roar2") + w.Played("Roar3"), 1);
}

TEST_F(GunRayTest, FirstColliderStopsTheShot) {
  struct Case {
    const char* what;
    std::function<void(CombatWorld&)> between;
    float rabbitZ;
    float health;
  };
  const Case cases[] = {
      {"open line", [](CombatWorld&) {}, 10, 60},
      {"wall between",
       [](CombatWorld& cw) {
         cw.Wall({0, 1.6f, 5}, {4, 4, 0.2f});
       },
       10, 100},
      {"car between",
       [](CombatWorld& cw) {
         cw.Wall({0, 1.6f, 5}, {2, 1.5f, 4}, Layers::Vehicle);
       },
       10, 100},
      {"out of range", [](CombatWorld&) {}, 101, 100},
      {"wall behind the creature",
       [](CombatWorld& cw) {
         cw.Wall({0, 1.6f, 15}, {4, 4, 0.2f});
       },
       10, 60},
      {"ignored layer between",
       [](CombatWorld& cw) {
         cw.Wall({0, 1.6f, 5}, {4, 4, 0.2f}, Layers::IgnoreRaycast);
       },
       10, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CombatWorld cw;
    TestGun tg = MakeGun(cw.e());
    tg.Equip();
    c.between(cw);
    auto r = MakeRabbit(cw.e(), {0, 1.0f, c.rabbitZ});
    cw.ui->Click(*tg.fire);
    cw.e().Tick(kDt);
    EXPECT_FLOAT_EQ(r.rabbit->health, c.health);
  }
}

TEST_F(GunRayTest, AiColliderWithoutACreatureAndCreatureOffAiDoNothing) {
  w.Wall({0, 1.6f, 5}, {1, 1, 1}, Layers::Ai);  // "Ai", nobody above it
  Fire();
  EXPECT_EQ(g.gun->currentAmmo(), 4);  // the shot went off, nothing to hurt

  CombatWorld cw;
  TestGun tg = MakeGun(cw.e());
  tg.Equip();
  auto r = MakeRabbit(cw.e(), {0, 1.0f, 10});
  r.root->layer = Layers::Default;  // a creature whose collider is off "Ai"
  cw.ui->Click(*tg.fire);
  cw.e().Tick(kDt);
  EXPECT_FLOAT_EQ(r.rabbit->health, 100);
}

TEST_F(GunRayTest, HitOnALimbReachesTheCreatureAboveIt) {
  auto r = MakeRabbit(w.e(), {0, 1.0f, 10});
  r.mainCollider->SetEnabled(false);
  r.limbColliders[0]->SetEnabled(true);  // the head, at the eye's height
  r.limbColliders[0]->transform().SetPosition({0, 1.6f, 10});
  Fire();
  EXPECT_FLOAT_EQ(r.rabbit->health, 60);
}

TEST_F(GunRayTest, ThreeHitsKillAndAHitOnADeadCreatureIsSilent) {
  auto r = MakeRabbit(w.e(), {0, 1.0f, 10});
  for (int i = 0; i < 3; ++i) {
    w.audio->ClearEvents();
    Fire();
    EXPECT_EQ(w.Played("Roar1") + w.Played("Roar2") + w.Played("Roar3"), 1) << "hit " << i;
    w.Run(0.3f);
  }
  EXPECT_FLOAT_EQ(r.rabbit->health, -20);
  EXPECT_TRUE(r.rabbit->isDead());
  w.audio->ClearEvents();
  r.mainCollider->SetEnabled(true);
  Fire();  // the body is still there for 0.4 s at least
  EXPECT_FLOAT_EQ(r.rabbit->health, -20);
  EXPECT_EQ(w.Played("Roar1") + w.Played("Roar2") + w.Played("Roar3"), 0);
}

// Getting in the car puts the player away with the gun still in the hand: a reload in
// progress waits and finishes once the player is back on foot.
TEST_F(GunTest, ReloadWaitsWhileThePlayerIsInTheCar) {
  g.Equip();
  FireAndSettle();
  Press(g.reload);
  w.Run(0.5f);
  ASSERT_TRUE(g.gun->isReloading());
  g.camera->gameObject().SetActive(false);  // the player's body, hand and gun go inactive
  w.Run(3.0f);
  EXPECT_TRUE(g.gun->isReloading());
  EXPECT_EQ(Label(), "4/5");
  g.camera->gameObject().SetActive(true);
  w.Run(2.0f);
  EXPECT_FALSE(g.gun->isReloading());
  EXPECT_EQ(Label(), "5/4");
  EXPECT_EQ(LocalPos(), Vector3::zero());
  EXPECT_EQ(g.object->transform().localRotation(), Quaternion::identity());
}

// --- leaving the hand in the middle of a routine ---

enum class Busy { Reload, Recoil, Flash };
enum class Leave { Drop, Store };

class GunLeaveTest : public GunTest,
                     public ::testing::WithParamInterface<std::tuple<Busy, Leave>> {};

TEST_P(GunLeaveTest, GunStaysWhereThePlayerPutItAndWorksOnceTakenAgain) {
  auto [routine, leave] = GetParam();
  g.Equip();
  FireAndSettle();  // 4/5, so a reload is possible
  switch (routine) {
    case Busy::Reload:
      Press(g.reload);
      w.Run(0.5f);
      ASSERT_TRUE(g.gun->isReloading());
      break;
    case Busy::Recoil:
      Fire();
      w.e().Tick(0.03f);
      ASSERT_TRUE(g.gun->isRecoiling());
      break;
    case Busy::Flash:
      Fire();  // the flash routine waits for its one frame
      break;
  }
  // The player puts the gun down on the ground ahead, or away into the inventory.
  if (leave == Leave::Drop) {
    g.Drop();
    g.object->transform().SetPositionAndRotation({1, 0.1f, 2}, Quaternion::Euler(0, 90, 90));
  } else {
    g.Store();
  }
  const Vector3 putPos = g.object->transform().position();
  const Quaternion putRot = g.object->transform().rotation();
  EXPECT_FALSE(g.gun->isReloading());
  EXPECT_FALSE(g.gun->isRecoiling());
  w.Run(3.0f);
  EXPECT_EQ(g.object->transform().position(), putPos);
  EXPECT_EQ(g.object->transform().rotation(), putRot);

  const int before = g.gun->currentAmmo();
  g.Equip();
  EXPECT_EQ(g.gun->originalPosition(), Vector3::zero());
  Fire();
  EXPECT_EQ(g.gun->currentAmmo(), before - 1);
  w.Run(0.3f);
  EXPECT_EQ(LocalPos(), Vector3::zero());
  Press(g.reload);
  w.e().Tick(kDt);
  EXPECT_TRUE(g.gun->isReloading());
  w.Run(2.2f);
  EXPECT_EQ(g.gun->currentAmmo(), 5);
  EXPECT_EQ(LocalPos(), Vector3::zero());
  EXPECT_EQ(g.object->transform().localRotation(), Quaternion::identity());
}

std::string LeaveCaseName(const ::testing::TestParamInfo<std::tuple<Busy, Leave>>& info) {
  static const char* const busy[] = {"Reload", "Recoil", "Flash"};
  return std::string(busy[static_cast<int>(std::get<0>(info.param))]) +
         (std::get<1>(info.param) == Leave::Drop ? "Drop" : "Store");
}

INSTANTIATE_TEST_SUITE_P(EachRoutine, GunLeaveTest,
                         ::testing::Combine(::testing::Values(Busy::Reload, Busy::Recoil,
                                                              Busy::Flash),
                                            ::testing::Values(Leave::Drop, Leave::Store)),
                         LeaveCaseName);

}  // namespace
}  // namespace mm::test
