/*
 * Checks how the camera turns world positions into pixels and how a particle burst ages, ends and
 * starts again. The fixture keeps its scene active for the whole test, which lets Camera::Main()
 * find the camera, and the particle test takes its random numbers from that same scene.
 */
#include <gtest/gtest.h>

#include "platform/effects/ParticleSystem.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Scene.h"

namespace gsd {
namespace {

class WorldViewTest : public ::testing::Test {
protected:
    Scene scene;
    // Members are destroyed in reverse order, so the activation ends before the scene it refers to
    // goes away.
    Scene::Activation active{scene};
    Camera& camera = scene.AddComponent<Camera>();
};

// Orthographic size 30 on a 1920 px high screen: 32 px per unit, y up, centred on the camera.
TEST_F(WorldViewTest, TheCameraMapsTheWorldPlaneOntoTheScreen) {
    camera.orthographicSize = 30.0f;
    camera.position = {10.0f, -5.0f, -10.0f};
    EXPECT_EQ(camera.WorldToScreen({10.0f, -5.0f, 0.0f}, 1080.0f, 1920.0f), (Vector2{540.0f, 960.0f}));
    // 2 units right gives 540 + 2 * 32 = 604; 3 units up gives 960 - 3 * 32 = 864, as screen y
    // grows downwards.
    EXPECT_EQ(camera.WorldToScreen({12.0f, -2.0f, 0.0f}, 1080.0f, 1920.0f), (Vector2{604.0f, 864.0f}));

    camera.projection = Camera::Projection::Perspective;
    camera.fieldOfView = 90.0f;  // from 10 units away the plane shows 10 units each way
    EXPECT_NEAR(camera.HalfHeight(), 10.0f, 1e-4f);
    EXPECT_EQ(Camera::Main(), &camera);
}

TEST_F(WorldViewTest, ABurstChangesColourOverItsLifeAndReusesItsStorage) {
    ParticleSystem particles;
    particles.colorOverLifetime = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    particles.Play({1.0f, 2.0f, 0.0f}, scene.Rng());
    ASSERT_EQ(particles.Particles().size(), static_cast<std::size_t>(particles.burst.count));
    const ParticleSystem::Particle& first = particles.Particles().front();
    EXPECT_EQ(particles.ColorOf(first), (UiColor{1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(particles.SizeOf(first), particles.burst.startSize);

    particles.Simulate(particles.burst.lifetime * 0.69f);
    ASSERT_TRUE(particles.IsAlive()) << "each particle lives at least 70 % of the lifetime";
    // Even a particle with the full lifetime is 0.69 of the way from red to blue here; the limit
    // of 0.68 leaves room for rounding.
    for (const auto& particle : particles.Particles()) EXPECT_GT(particles.ColorOf(particle).b, 0.68f);
    // 0.69 + 0.32 = 1.01 lifetimes, just past the longest life.
    particles.Simulate(particles.burst.lifetime * 0.32f);
    EXPECT_FALSE(particles.IsAlive());

    particles.Play({0.0f, 0.0f, 0.0f}, scene.Rng());
    const auto* storage = particles.Particles().data();
    particles.Simulate(1.0f);
    particles.Play({0.0f, 0.0f, 0.0f}, scene.Rng());
    EXPECT_EQ(particles.Particles().data(), storage) << "the same burst again allocates nothing";
}

}  // namespace
}  // namespace gsd
