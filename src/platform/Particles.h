#pragma once
// Particle effects (the muzzle flash). An effect emits for its duration and then stops by
// itself; its particles live out their lifetime.
//
//   flash->Stop();   // at creation
//   flash->Play();   // at each shot
//
// Effects advance with scaled game time in the particle service's Update, after every
// component's Update. Particles are simulated headless too (positions, colours, sizes) so
// the renderer only draws them. Each effect draws from its own generator, seeded by
// `randomSeed`, never from the engine's, so effects leave the game's random sequence alone.
#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Random.h"

namespace mm::platform {

struct Particle {
  Vector3 position;  // world space, or local to the effect's object without worldSpace
  Vector3 velocity;  // metres per second, same space
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color = Color::white();
};

class ParticleSystem : public Component {
 public:
  // Per-object settings.
  float duration = 1;  // seconds of emission per play
  bool loop = false;   // emission starts over at the end of each duration
  // Starts playing when the component is created, unless Play or Stop was called on it
  // before then (an owner created first, such as the gun above its flash, has the last word).
  bool playOnAwake = true;
  float startLifetime = 1;  // seconds
  float startSpeed = 5;     // metres per second along the emission cone
  float startSize = 1;      // metres
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};  // colour at the end of a particle's life (fades out)
  float emissionRate = 10;     // particles per second while emitting
  int burstCount = 0;          // particles emitted at once at the start of each duration
  int maxParticles = 1000;
  float coneAngle = 25;       // degrees off the object's forward axis (+z)
  float gravityModifier = 0;  // multiples of 9.81 m/s² downward
  bool worldSpace = true;     // particles stay where they were emitted as the object moves
  std::uint64_t randomSeed = 1;

  // Starts emission from the beginning of the duration (again, when already playing: every
  // shot flashes); live particles stay.
  void Play();
  // Stops emission at once; isPlaying() is false from now on. `clear` also removes the live
  // particles, otherwise they live out their lifetime.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }

  // True from Play until emission ended (duration over, or Stop) and no particle is left.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  // True when not playing and no particle is alive.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  float time() const { return time_; }  // seconds into the current duration
  const std::vector<Particle>& particles() const { return particles_; }

  // One step of `dt` seconds. Called by the particle service.
  void Advance(float dt);

 protected:
  // Engine: once, when the object first lies active in a loaded scene; plays on awake.
  void OnCreate() override;
  // Engine: on enable/disable; joins and leaves the particle service's list.
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Emit(int n);
  Random random_;
  std::vector<Particle> particles_;
  float time_ = 0;
  float emitAccumulator_ = 0;
  bool playing_ = false;
  bool emitting_ = false;
  bool seeded_ = false;
  bool commanded_ = false;  // Play or Stop was called
};

// The particle service.
class Particles {
 public:
  virtual ~Particles() = default;
  // For ParticleSystem: enabled effects advance each frame.
  virtual void Add(ParticleSystem* p) = 0;
  virtual void Remove(ParticleSystem* p) = 0;
};

}  // namespace mm::platform
