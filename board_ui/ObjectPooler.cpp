/*
 * Keeps a pool of copies of a template object and places them where the carrying object stands.
 */
#include "board_ui/ObjectPooler.h"

#include <memory>

namespace gsd {

// The factory holds its own copy of the template, so it does not depend on the caller's object.
ObjectPooler::ObjectPooler(WorldObject& self, Options options)
    : mSelf(self),
      mPooledObjects([copy = options.pooledObject] { return std::make_unique<WorldObject>(copy); },
                     options.pooledAmount, options.willGrow) {}

ObjectPooler::~ObjectPooler() { GetScene().UnregisterInstance(this); }

void ObjectPooler::Awake() { GetScene().RegisterInstance(this); }

void ObjectPooler::Spawn() {
    // Scans by hand because GetPooledObject could add a copy to a pool that may grow.
    for (std::size_t i = 0; i < mPooledObjects.Count(); ++i) {
        WorldObject& copy = mPooledObjects.At(i);
        if (copy.active) continue;
        copy.position = mSelf.position;
        copy.angle = mSelf.angle;
        copy.active = true;
        return;
    }
}

}  // namespace gsd
