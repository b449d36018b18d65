#pragma once

#include <cstddef>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Random.h"
#include "platform/engine/Vector3.h"
#include "platform/gui/Gui.h"
#include "platform/gui/Texture.h"
#include "platform/ui/UiTypes.h"

namespace gsd {

// A colour that changes over a particle's life: `start` at birth, `end` when it dies.
struct ColorGradient {
    UiColor start;
    UiColor end;

    UiColor Evaluate(float t) const;
};

// A burst of glowing particles in the world: they fly out from one point, slow down, sink and
// shrink, changing colour over their life. The particles live in storage sized once for a burst,
// so a system that plays the same burst again and again allocates nothing more.
class ParticleSystem {
public:
    struct Burst {
        int count = 56;
        float lifetime = 0.9f;  // seconds; each particle lives 70 to 100 % of it
        float minSpeed = 6.0f;  // world units per second
        float maxSpeed = 15.0f;
        float drag = 1.8f;     // share of the speed lost per second
        float gravity = 4.0f;  // world units per second squared, downwards
        float startSize = 1.4f;  // world units across
        float endSize = 0.25f;
    };

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    Burst burst;
    ColorGradient colorOverLifetime;

    // One burst from `origin`, replacing whatever was still flying.
    void Play(const Vector3& origin, Random& random);
    void Simulate(float deltaTime);
    void Clear() { mParticles.clear(); }

    bool IsAlive() const { return !mParticles.empty(); }
    const std::vector<Particle>& Particles() const { return mParticles; }
    UiColor ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;

    // Each particle as the picture, tinted with its colour, where the camera shows it.
    void Draw(Gui& gui, const Camera& camera, const Texture* picture, float screenWidth, float screenHeight) const;

private:
    std::vector<Particle> mParticles;
};

}  // namespace gsd
