/*
 * Play refills the particle list, Simulate ages and moves the particles and drops the expired
 * ones, and Draw reads the list without changing it. Colour and size are not stored: both are
 * worked out from age over lifetime whenever they are asked for.
 */
#include "platform/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gsd {

UiColor ColorGradient::Evaluate(float t) const {
    return {Lerp(start.r, end.r, t), Lerp(start.g, end.g, t), Lerp(start.b, end.b, t), Lerp(start.a, end.a, t)};
}

void ParticleSystem::Play(const Vector3& origin, Random& random) {
    mParticles.clear();
    // A negative count becomes an empty burst, and the loop that divides by count is then not
    // entered.
    const int count = std::max(burst.count, 0);
    mParticles.reserve(static_cast<std::size_t>(count));
    // With 56 particles the slots lie about 6.4 degrees apart, and the jitter stays below 0.6 of a
    // slot, so neighbours cannot change places.
    for (int i = 0; i < count; ++i) {
        // Even angles with a little jitter make a round shell rather than a random cloud.
        const float angle = (static_cast<float>(i) + random.Value() * 0.6f) * 2.0f * std::numbers::pi_v<float> /
                            static_cast<float>(count);
        const float speed = burst.minSpeed + (burst.maxSpeed - burst.minSpeed) * random.Value();
        Particle particle;
        particle.position = origin;
        particle.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        particle.lifetime = burst.lifetime * (0.7f + 0.3f * random.Value());
        mParticles.push_back(particle);
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    // The clamp stops a long step from reversing the flight: with drag 1.8 a step of 0.1 s keeps
    // 0.82 of the velocity, and from about 0.56 s on it keeps none.
    const float keep = std::max(0.0f, 1.0f - burst.drag * deltaTime);
    for (Particle& particle : mParticles) {
        particle.age += deltaTime;
        particle.velocity = particle.velocity * keep;
        particle.velocity.y -= burst.gravity * deltaTime;
        particle.position = particle.position + particle.velocity * deltaTime;
    }
    std::erase_if(mParticles, [](const Particle& particle) { return particle.age >= particle.lifetime; });
}

UiColor ParticleSystem::ColorOf(const Particle& particle) const {
    return colorOverLifetime.Evaluate(particle.age / particle.lifetime);
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    return Lerp(burst.startSize, burst.endSize, particle.age / particle.lifetime);
}

void ParticleSystem::Draw(Gui& gui, const Camera& camera, const Texture* picture, float screenWidth,
                          float screenHeight) const {
    const float scale = camera.PixelsPerUnit(screenHeight);
    // The caller's colour multiplies each particle's own and is put back at the end, because later
    // drawing uses the same gui.color.
    const UiColor tint = gui.color;
    for (const Particle& particle : mParticles) {
        const Vector2 centre = camera.WorldToScreen(particle.position, screenWidth, screenHeight);
        const float side = SizeOf(particle) * scale;
        gui.color = tint * ColorOf(particle);
        gui.DrawTexture({centre.x - side * 0.5f, centre.y - side * 0.5f, side, side}, picture);
    }
    gui.color = tint;
}

}  // namespace gsd
