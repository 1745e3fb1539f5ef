/*
 * Checks the life of a particle effect over ticked frames: it plays, emits for its duration, and
 * counts as stopped once its last particles have died. The tests use small round times, so the
 * frame in which a phase ends can be worked out by hand. Two of them build objects from templates,
 * where the order of creation decides whether an effect starts by itself.
 */
#include <gtest/gtest.h>

#include "engine/services/particles/ParticleService.h"
#include "platform/Particles.h"
#include "support/TestSupport.h"

namespace mm {
namespace {

using platform::ParticleSystem;

class ParticlesTest : public ::testing::Test {
 protected:
  ParticlesTest() { InstallParticles(t.engine); }
  // A muzzle flash: a burst and a short emission, short-lived particles.
  ParticleSystem& MakeFlash() {
    GameObject& gun = t.engine.CreateObject("Shotgun");
    auto& p = gun.AddComponent<ParticleSystem>();  // plays on awake at once
    // Ends the start on adding and clears its particles, so a test begins with none and sees only
    // what its own Play brings.
    p.Stop(true);
    p.duration = 0.1f;
    p.startLifetime = 0.05f;
    p.emissionRate = 100;
    p.burstCount = 5;
    p.startSpeed = 10;
    return p;
  }
  test::TestEngine t;
};

TEST_F(ParticlesTest, PlaysForItsDurationAndStopsByItself) {
  ParticleSystem& p = MakeFlash();
  EXPECT_FALSE(p.isPlaying());
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  // The burst is there as soon as Play returns, before any frame has run.
  EXPECT_EQ(p.particles().size(), 5u);  // the burst
  t.engine.RunFrames(4, 0.02f);         // 0.08 s
  EXPECT_TRUE(p.isEmitting());
  EXPECT_FALSE(p.particles().empty());
  // 0.12 s is past the duration of 0.1 s. The particles live 0.05 s, so three more frames, 0.06 s,
  // outlast the youngest.
  t.engine.RunFrames(2, 0.02f);  // duration over
  EXPECT_FALSE(p.isEmitting());
  t.engine.RunFrames(3, 0.02f);  // last particles die
  EXPECT_TRUE(p.particles().empty());
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.isStopped());
}

TEST_F(ParticlesTest, StopEndsPlayingAtOnceAndParticlesLiveOut) {
  ParticleSystem& p = MakeFlash();
  // A long life keeps particles from dying during the ten frames in which the count must not
  // change. Fifty more frames bring the total past 1 s, so they are gone by then.
  p.startLifetime = 1;
  p.Play();
  t.engine.Tick(0.02f);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_FALSE(p.particles().empty());
  const size_t n = p.particles().size();
  t.engine.RunFrames(10, 0.02f);
  EXPECT_EQ(p.particles().size(), n);  // no new ones
  t.engine.RunFrames(50, 0.02f);
  EXPECT_TRUE(p.isStopped());
}

TEST_F(ParticlesTest, PlayAgainWhilePlayingStartsTheDurationOver) {
  ParticleSystem& p = MakeFlash();
  p.Play();
  t.engine.RunFrames(4, 0.02f);
  // Without a new start the effect would be at 0.16 s after the next four frames, past its
  // duration; started over, it is at 0.08 s and still emits.
  p.Play();
  EXPECT_FLOAT_EQ(p.time(), 0);
  t.engine.RunFrames(4, 0.02f);
  EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticlesTest, LoopingEffectKeepsPlaying) {
  ParticleSystem& p = MakeFlash();
  p.loop = true;
  p.Play();
  // One second is ten times the duration.
  t.engine.RunFrames(50, 0.02f);
  EXPECT_TRUE(p.isPlaying());
  EXPECT_TRUE(p.isEmitting());
}

TEST_F(ParticlesTest, PlayOnAwakeAndPausedGame) {
  Template tmpl{"Flash", [](GameObject& root) {
                  auto& p = root.AddComponent<ParticleSystem>();
                  p.duration = 0.5f;
                }};
  GameObject& o = t.engine.Instantiate(tmpl, Vector3::zero(), Quaternion::identity());
  auto* p = o.GetComponent<ParticleSystem>();
  EXPECT_TRUE(p->isPlaying());
  // The effect already plays when time stops, so a hundred frames leave it playing at time 0.
  t.engine.SetTimeScale(0);
  t.engine.RunFrames(100, 0.02f);
  EXPECT_TRUE(p->isPlaying());
  EXPECT_FLOAT_EQ(p->time(), 0);
}

// Stops its flash when created, as the gun does; the flash is a child, created after it.
struct FlashOwner : Component {
  Ref<ParticleSystem> flash;
  // Engine: once at creation, before the child's own creation.
  void OnCreate() override {
    // The flash has not been created yet at this point, so the Stop must be remembered until its
    // own creation.
    if (ParticleSystem* p = flash.get()) p->Stop();
  }
};

TEST_F(ParticlesTest, StopByAnOwnerCreatedFirstWinsOverPlayOnAwake) {
  Template tmpl{"Gun", [](GameObject& root) {
                  auto& owner = root.AddComponent<FlashOwner>();
                  GameObject& muzzle = root.engine().CreateObject("Muzzle", &root.transform());
                  // The owner is added before its flash exists, so the reference can be filled in
                  // only here, still before either is created.
                  owner.flash = Ref<ParticleSystem>(&muzzle.AddComponent<ParticleSystem>());
                }};
  GameObject& gun = t.engine.Instantiate(tmpl, Vector3::zero(), Quaternion::identity());
  ParticleSystem* flash = gun.GetComponentInChildren<ParticleSystem>();
  ASSERT_NE(flash, nullptr);
  // The flash did go through its creation, so its silence comes from the Stop and not from a start
  // still to come.
  EXPECT_TRUE(flash->created());
  EXPECT_FALSE(flash->isPlaying());
  EXPECT_TRUE(flash->particles().empty());
  t.engine.RunFrames(10, 0.02f);
  EXPECT_FALSE(flash->isPlaying());
  EXPECT_TRUE(flash->particles().empty());
  flash->Play();  // a shot
  EXPECT_TRUE(flash->isPlaying());
}

TEST_F(ParticlesTest, ParticlesLeaveAlongTheObjectsForwardCone) {
  ParticleSystem& p = MakeFlash();
  p.gameObject().transform().SetPositionAndRotation({1, 2, 3},
                                                    Quaternion::Euler(0, 90, 0));  // faces +x
  p.startLifetime = 1;
  p.coneAngle = 10;
  p.Play();
  t.engine.Tick(0.1f);
  ASSERT_FALSE(p.particles().empty());
  for (auto& q : p.particles()) {
    Vector3 d = q.velocity.normalized();
    // The x of a unit vector is the cosine of its angle to +x, so this allows the 10 degrees of
    // the cone and half a degree for rounding.
    EXPECT_GT(d.x, std::cos(10.5f * kDeg2Rad));
    // The burst has flown; particles born this frame have only just left.
    if (q.age > 0) {
      EXPECT_GT(q.position.x, 1);
    }
  }
}

TEST_F(ParticlesTest, EffectsDrawNothingFromTheEngineGenerator) {
  test::TestEngine other;
  ParticleSystem& p = MakeFlash();
  p.Play();
  t.engine.RunFrames(5, 0.02f);
  // Both engines must begin with the same generator state. Equal next numbers then show that the
  // effect drew none, so adding effects does not change the game's random sequence.
  EXPECT_EQ(t.engine.random().NextU32(), other.engine.random().NextU32());
}

}  // namespace
}  // namespace mm
