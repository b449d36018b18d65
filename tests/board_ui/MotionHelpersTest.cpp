/*
 * Steps the motion helpers and the object pool by hand and compares the resulting angles,
 * positions and active flags with values worked out in advance. Three of the helpers are fed frame
 * lengths, so Advance can drive them, while UpDownAnim takes the absolute time and is called
 * directly. The pool tests share a fixture whose scene receives the pooler and whose object
 * supplies the place where copies spawn.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "board_ui/MotionHelpers.h"
#include "board_ui/ObjectPooler.h"
#include "platform/engine/Scene.h"

namespace gsd {
namespace {

// Advances by `seconds` in steps of `frame`.
template <class Helper>
void Advance(Helper& helper, double seconds, double frame = 0.001) {
    // The half-frame margin keeps rounding in the summed time from adding a step: 0.9 s in frames
    // of 0.1 makes nine updates.
    for (double t = 0.0; t < seconds - frame / 2; t += frame) helper.Update(static_cast<float>(frame));
}

TEST(MotionHelpersTest, SwingingStartsAtItsFirstAngleAndTurnsAtTheOtherAfterHalfAPeriod) {
    WorldObject object;
    Swinging swing(object);
    swing.angleFrom = 10.0f;
    swing.angleTo = -100.0f;
    swing.Start();
    swing.Update(0.0f);
    EXPECT_NEAR(object.angle, 10.0f, 1e-3f);
    const double period = 2.0 * std::numbers::pi / swing.speed;
    Advance(swing, period / 2.0);
    // The far end is the negated angleTo, so -100 is reached as +100.
    EXPECT_NEAR(object.angle, 100.0f, 1e-2f);
    Advance(swing, period / 2.0);
    EXPECT_NEAR(object.angle, 10.0f, 1e-2f);
}

TEST(MotionHelpersTest, RotateSpinsAtItsSpeed) {
    WorldObject object;
    Rotate spin(object);
    Advance(spin, 1.0, 0.01);
    // The angle isn't wrapped into one turn, so a second at the default speed reads as the full
    // -650.
    EXPECT_NEAR(object.angle, -650.0f, 1e-2f);
}

// Each leg takes 1 / speed = 0.4 s; the first one runs from `up` to `down`.
TEST(MotionHelpersTest, UpDownAnimAlternatesItsLegsAndEndsEachExactly) {
    WorldObject object;
    UpDownAnim bob(object);
    bob.up = {0.0f, 2.0f, 0.0f};
    bob.down = {0.0f, -1.0f, 0.0f};
    bob.Start(10.0);
    bob.Update(10.0);
    EXPECT_EQ(object.position, bob.up);
    bob.Update(10.2);
    // Half of a 0.4 s leg has passed, so the height is midway between 2 and -1.
    EXPECT_NEAR(object.position.y, 0.5f, 1e-4f);
    bob.Update(10.4);
    EXPECT_EQ(object.position, bob.down);
    bob.Update(10.6);
    EXPECT_NEAR(object.position.y, 0.5f, 1e-4f) << "on its way up again";
    bob.Update(10.8);
    EXPECT_EQ(object.position, bob.up);
}

TEST(MotionHelpersTest, DeactivationWaitsForItsDelay) {
    WorldObject object;
    Deactivation deactivation(object);
    deactivation.Deactivate(1.0f);
    Advance(deactivation, 0.9, 0.1);
    EXPECT_TRUE(object.active);
    Advance(deactivation, 0.2, 0.1);
    EXPECT_FALSE(object.active);
    EXPECT_FALSE(deactivation.Waiting());
}

class ObjectPoolerTest : public ::testing::Test {
protected:
    ObjectPooler& MakePooler(std::size_t amount, bool willGrow) {
        return scene.AddComponent<ObjectPooler>(self, ObjectPooler::Options{WorldObject{}, amount, willGrow});
    }

    Scene scene;
    // Built from the scene, so it has to be declared after it and is destroyed before it.
    Scene::Activation active{scene};
    WorldObject self{true, {4.0f, 5.0f, 0.0f}, 30.0f};
};

TEST_F(ObjectPoolerTest, AFixedPoolHandsOutItsCopiesAndNeverGrows) {
    ObjectPooler& pooler = MakePooler(3, false);
    EXPECT_EQ(ObjectPooler::Instance(), &pooler);
    ASSERT_EQ(pooler.Count(), 3u);
    // Two more spawns than copies, so the last two find none free.
    for (int i = 0; i < 5; ++i) pooler.Spawn();
    EXPECT_EQ(pooler.Count(), 3u);
    EXPECT_EQ(pooler.GetPooledObject(), nullptr) << "every copy active";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pooler.At(i).position, self.position);
        EXPECT_EQ(pooler.At(i).angle, self.angle);
    }

    const WorldObject* first = &pooler.At(0);
    pooler.DeactivateAndPutToBack(0);
    // The copy moves to the last index but keeps its address, so a pointer taken earlier still
    // finds it.
    EXPECT_EQ(&pooler.At(2), first);
    EXPECT_FALSE(pooler.At(2).active);
    EXPECT_EQ(pooler.GetPooledObject(), first) << "the freed copy is handed out again";
    pooler.DeactivateAndPutToBack(7);
    EXPECT_EQ(pooler.Count(), 3u);
}

TEST_F(ObjectPoolerTest, AGrowingPoolAddsACopyOnlyWhenAskedForOne) {
    ObjectPooler& pooler = MakePooler(2, true);
    pooler.Spawn();
    pooler.Spawn();
    pooler.Spawn();
    EXPECT_EQ(pooler.Count(), 2u) << "a spawn with every copy active does nothing";
    WorldObject* added = pooler.GetPooledObject();
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->active);
    EXPECT_EQ(pooler.Count(), 3u);
    // The added copy is still inactive, so a second request returns it instead of growing the pool
    // again.
    EXPECT_EQ(pooler.GetPooledObject(), added);
    EXPECT_EQ(pooler.Count(), 3u);
}

}  // namespace
}  // namespace gsd
