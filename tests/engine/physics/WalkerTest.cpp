// The first-person walker: walking on ground and road, walls, steps, falling and looking.
#include "PhysicsFixture.h"
#include "platform/Walker.h"

namespace mm::physicstest {
namespace {

// Drives a first-person walker with a fake stick and look input over flat ground at y = 0, then
// checks where its feet end up. The body's position is the feet, and the camera is a child 1.6 m
// above them that takes the pitch while the body takes the turn. Frames runs whole engine frames
// of 1/60 s, so 60 of them cover as many metres as the walk speed. Stick values hold until changed
// and are shared by every walker in the scene.
class WalkerTest : public PhysicsTest {
 public:
  WalkerTest() : input(AddInput()) { Ground(); }

  FirstPersonWalker& Player(Vector3 feet = {0, 0, 0}) {
    GameObject& body = e().CreateObject("Player");
    body.layer = Layers::Player;
    body.transform().SetPosition(feet);
    GameObject& cam = e().CreateObject("Camera", &body.transform());
    cam.transform().SetLocalPosition({0, 1.6f, 0});
    FirstPersonWalker& w = body.AddComponent<FirstPersonWalker>();
    w.cameraPivot = Ref<GameObject>(cam);
    return w;
  }
  void Stick(float h, float v) {
    input.axes[std::string(Axes::Horizontal)] = h;
    input.axes[std::string(Axes::Vertical)] = v;
  }
  void Frames(int n, float dt = 1.0f / 60) { e().RunFrames(n, dt); }

  FakeInput& input;
};

TEST_F(WalkerTest, WalksForwardOnTheGroundAtItsSpeed) {
  FirstPersonWalker& w = Player();
  Frames(10);
  EXPECT_TRUE(w.isGrounded());
  Stick(0, 1);
  Frames(60);  // one second
  const Vector3 p = w.transform().position();
  EXPECT_NEAR(p.z, w.walkSpeed, 0.15f);
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 0.03f);
  EXPECT_TRUE(w.isGrounded());
  EXPECT_NEAR(w.velocity().z, w.walkSpeed, 0.2f);
  // Sideways and diagonally: never faster than the walk speed.
  const Vector3 before = w.transform().position();
  // The raw stick vector (1, 1) is 1.41 long, so without a limit on its length the walker would go
  // 41 % too fast on the diagonal.
  Stick(1, 1);
  Frames(60);
  EXPECT_NEAR(Vector3::Distance(w.transform().position(), before), w.walkSpeed, 0.15f);
}

TEST_F(WalkerTest, IsStoppedByAWallAndSlidesAlongIt) {
  Box("Wall", {0, 1.5f, 3}, {10, 3, 0.4f}, Layers::Props);
  FirstPersonWalker& w = Player();
  Stick(0, 1);
  Frames(180);
  const float z = w.transform().position().z;
  EXPECT_LT(z, 2.8f - w.radius + 0.02f);  // the wall's face minus the capsule's radius
  // The wall is 0.4 m thick around z = 3, so its near face is at 2.8. This lower bound makes sure
  // the walker really reaches the wall and does not stop short of it.
  EXPECT_GT(z, 2.8f - w.radius - 0.05f);
  // Pushing into it at an angle slides along it.
  Stick(1, 1);
  Frames(60);
  EXPECT_GT(w.transform().position().x, 2.0f);
  EXPECT_LT(w.transform().position().z, 2.8f - w.radius + 0.02f);
}

TEST_F(WalkerTest, CannotPassThroughAPropOrTheCar) {
  Box("Cactus_0", {0, 1, 2}, {0.5f, 2, 0.5f}, Layers::Props);
  GameObject& car = e().CreateObject("Car");
  car.layer = Layers::Vehicle;
  car.transform().SetPosition({4, 0.6f, 2});
  car.AddComponent<BoxCollider>(Vector3{0, 0.55f, 0}, Vector3{1.8f, 0.8f, 4.2f});
  car.AddComponent<Rigidbody>(1200.0f);
  FirstPersonWalker& w = Player();
  Stick(0, 1);
  Frames(120);
  EXPECT_LT(w.transform().position().z, 1.75f - w.radius + 0.02f);
  // The stick is still pushed forward, so this second walker sets off at once. The car's rear is
  // at 2 - 2.1 = -0.1 m, straight ahead of it.
  FirstPersonWalker& w2 = Player({4, 0, -3});
  Frames(180);
  EXPECT_LT(w2.transform().position().z, 2 - 2.1f - w2.radius + 0.05f);
}

TEST_F(WalkerTest, ClimbsOntoTheRoadAndWalksDownAgain) {
  Box("Road", {0, 0.05f, 6}, {20, 0.1f, 4}, Layers::Road);  // a 10 cm kerb
  FirstPersonWalker& w = Player();
  Stick(0, 1);
  // The road covers z = 4 to 8, so at 5 m the walker stands on it, and the next second takes it
  // past the far edge and back down to 0.
  Frames(75);  // 5 m
  EXPECT_NEAR(w.transform().position().y, 0.1f, 0.03f);
  Frames(60);
  EXPECT_GT(w.transform().position().z, 8.5f);
  EXPECT_NEAR(w.transform().position().y, 0.0f, 0.03f);
  EXPECT_TRUE(w.isGrounded());
}

TEST_F(WalkerTest, TooHighAStepBlocks) {
  Box("Crate", {0, 0.4f, 2}, {4, 0.8f, 1}, Layers::Props);
  FirstPersonWalker& w = Player();
  Stick(0, 1);
  Frames(120);
  // The crate's near face is at z = 1.5 and its top at 0.8 m. The height check below rules out a
  // partial climb.
  EXPECT_LT(w.transform().position().z, 1.5f);
  EXPECT_NEAR(w.transform().position().y, 0.0f, 0.03f);
}

TEST_F(WalkerTest, FallsUnderGravityAndLands) {
  FirstPersonWalker& w = Player({0, 5, 0});
  Frames(2);
  EXPECT_FALSE(w.isGrounded());
  Frames(120);
  EXPECT_TRUE(w.isGrounded());
  EXPECT_NEAR(w.transform().position().y, 0.0f, 0.03f);
}

TEST_F(WalkerTest, WalksOnAMeshRoad) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-5, 0.2f, -50}, {-5, 0.2f, 50}, {5, 0.2f, 50}, {5, 0.2f, -50}};
  // Both triangles are wound to face up, as in the car's mesh road. The ground box lies 0.2 m
  // lower, so missing the mesh would show in the height.
  mesh->indices = {0, 1, 2, 0, 2, 3};
  mesh->RecalculateBounds();
  e().CreateObject("MainRoad").AddComponent<MeshCollider>(mesh);
  FirstPersonWalker& w = Player({0, 1, 0});
  Frames(60);
  EXPECT_NEAR(w.transform().position().y, 0.2f, 0.03f);
  Stick(0, 1);
  Frames(60);
  EXPECT_NEAR(w.transform().position().y, 0.2f, 0.03f);
  EXPECT_GT(w.transform().position().z, 3.5f);
}

TEST_F(WalkerTest, LookTurnsTheBodyAndPitchesTheCamera) {
  FirstPersonWalker& w = Player();
  GameObject& cam = *w.cameraPivot;
  input.look = {90, 0};
  Frames(1);
  // Look is cleared after its one frame so that the walk below keeps a steady heading.
  input.look = {0, 0};
  EXPECT_NEAR(w.transform().forward().x, 1.0f, 1e-4f);  // turned right
  Stick(0, 1);
  Frames(30);
  EXPECT_GT(w.transform().position().x, 1.5f);  // walks where it faces
  Stick(0, 0);
  input.look = {0, 30};
  Frames(1);
  EXPECT_NEAR(w.pitch(), 30.0f, 1e-4f);
  // The sine of 30 degrees is 0.5, so positive pitch tilts the view upwards.
  EXPECT_GT(cam.transform().forward().y, 0.45f);  // looking up
  input.look = {0, 200};
  Frames(1);
  // 200 degrees on top of the 30 already there must end exactly at the limit, not wrap round.
  EXPECT_EQ(w.pitch(), w.maxPitch);
  EXPECT_NEAR(w.transform().up().y, 1.0f, 1e-5f);  // the body stays upright
}

TEST_F(WalkerTest, HeldItemsAndTheWalkersOwnCollidersAreNotInTheWay) {
  FirstPersonWalker& w = Player();
  GameObject& item = e().CreateObject("Water", &w.cameraPivot->transform());
  // This puts the item about half a metre ahead at 1.3 m height, right in the walker's path, so it
  // would block every step if it counted as an obstacle.
  item.transform().SetLocalPosition({0.3f, -0.3f, 0.5f});
  item.AddComponent<BoxCollider>(Vector3::zero(), Vector3{0.3f, 0.3f, 0.3f});
  item.AddComponent<Rigidbody>(1.0f).SetKinematic(true);
  Stick(0, 1);
  Frames(60);
  EXPECT_NEAR(w.transform().position().z, w.walkSpeed, 0.15f);
  // The walker's collider is on layer "Player" for whoever looks for it.
  auto found = physics.OverlapSphere(w.transform().position() + Vector3{0, 1, 0}, 0.5f,
                                     Layers::Mask({"Player"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(&found[0]->gameObject(), &w.gameObject());
}

TEST_F(WalkerTest, NoInputMeansNoMovement) {
  FirstPersonWalker& w = Player();
  Frames(30);
  const Vector3 p = w.transform().position();
  Frames(30);
  // Compared exactly: once settled, an idle walker must not creep or jitter at all.
  EXPECT_EQ(w.transform().position(), p);
}

}  // namespace
}  // namespace mm::physicstest
