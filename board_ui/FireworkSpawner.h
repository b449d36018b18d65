#pragma once

#include <cstddef>

#include "board_ui/MotionHelpers.h"
#include "core/MatchPorts.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectPool.h"
#include "platform/engine/Scene.h"
#include "platform/engine/WorldObject.h"
#include "platform/gui/Texture.h"

namespace gsd {

// Fireworks over the result of a won match: a burst every `speed` seconds somewhere around
// `position`, each in one of eight colour pairs, gone after a second. They start when the local
// player's win is shown and stop when the result is left (rematch, back to the menu).
class FireworkSpawner : public Component, public FireworksPort {
public:
    // One pooled firework: its burst of particles and the timer that puts it away.
    struct Firework : WorldObject {
        Firework() : deactivation(*this) {}
        ParticleSystem particles;
        Deactivation deactivation;
    };

    ~FireworkSpawner() override;

    static FireworkSpawner* Instance() { return CurrentInstance<FireworkSpawner>(); }

    ParticleSystem::Burst firework;     // the particles of each firework
    const Texture* sparkTex = nullptr;  // one particle
    Vector3 position;                   // world units, seen through the scene's camera
    Vector3 dispersion{7.0f, 7.0f, 0.0f};
    float speed = 0.2f;  // seconds between two fireworks

    bool isRunning() const { return mRun; }
    void StartFirework();
    // Stops by itself after `duration` seconds of real time.
    void StartFirework(float duration);
    // The spawning ends at its next step, which also destroys every firework.
    void StopFirework();
    // The first inactive firework of the pool, or a new one added to it.
    Firework* GetPooledObject();
    std::size_t PoolSize() const { return mPool.Count(); }
    const Firework& Pooled(std::size_t index) const { return mPool.At(index); }

    bool Running() const override { return mRun; }
    void Stop() override { StopFirework(); }

protected:
    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnApplicationQuit() override;

private:
    Routine SpawnRoutine();
    void Launch(Firework& object);
    void FollowResult();

    bool mRun = false;
    double mTimeEnd = 0.0;  // real time; 0: no limit
    ObjectPool<Firework> mPool{[] { return std::make_unique<Firework>(); }, 0, true};
    RoutineId mRoutine = 0;
    bool mWinShown = false;
};

}  // namespace gsd
