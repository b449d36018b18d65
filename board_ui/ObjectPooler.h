#pragma once

#include <cstddef>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectPool.h"
#include "platform/engine/Scene.h"
#include "platform/engine/WorldObject.h"

namespace gsd {

// The scene's pool of copies of one world object, spawned where the object carrying the pooler is.
class ObjectPooler : public Component {
public:
    struct Options {
        WorldObject pooledObject;  // the template
        std::size_t pooledAmount = 20;
        bool willGrow = false;
    };

    // `self`: the object the pooler is attached to.
    ObjectPooler(WorldObject& self, Options options);
    ~ObjectPooler() override;

    static ObjectPooler* Instance() { return CurrentInstance<ObjectPooler>(); }

    // The first inactive copy; when none, a new one if the pool may grow, else null.
    WorldObject* GetPooledObject() { return mPooledObjects.GetPooledObject(); }
    // The first inactive copy takes this object's position and rotation and becomes active; when
    // every copy is active, nothing happens (the pool does not grow for it).
    void Spawn();
    void DeactivateAndPutToBack(std::size_t index) { mPooledObjects.DeactivateAndPutToBack(index); }

    std::size_t Count() const { return mPooledObjects.Count(); }
    const WorldObject& At(std::size_t index) const { return mPooledObjects.At(index); }

protected:
    void Awake() override;

private:
    WorldObject& mSelf;
    ObjectPool<WorldObject> mPooledObjects;
};

}  // namespace gsd
