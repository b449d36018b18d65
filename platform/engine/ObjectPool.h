#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gsd {

// Copies of one template object, made once and handed out again while inactive, so that objects
// which come and go every second are not made anew each time. T has a public `bool active`.
template <class T>
class ObjectPool {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    // `amount` inactive copies at once; with `willGrow` a request that finds none inactive adds one.
    ObjectPool(Factory makeCopy, std::size_t amount, bool willGrow)
        : mMakeCopy(std::move(makeCopy)), mWillGrow(willGrow) {
        mObjects.reserve(amount);
        while (mObjects.size() < amount) Add();
    }

    std::size_t Count() const { return mObjects.size(); }
    T& At(std::size_t index) { return *mObjects.at(index); }
    const T& At(std::size_t index) const { return *mObjects.at(index); }

    // The first inactive copy; when none, a new inactive copy if the pool may grow, else null.
    T* GetPooledObject() {
        for (auto& object : mObjects)
            if (!object->active) return object.get();
        return mWillGrow ? &Add() : nullptr;
    }

    // Deactivates the copy at `index`, when there is one and it is active, and moves it to the end.
    void DeactivateAndPutToBack(std::size_t index) {
        if (index >= mObjects.size() || !mObjects[index]->active) return;
        mObjects[index]->active = false;
        auto object = std::move(mObjects[index]);
        mObjects.erase(mObjects.begin() + static_cast<std::ptrdiff_t>(index));
        mObjects.push_back(std::move(object));
    }

    // Destroys every copy.
    void Clear() { mObjects.clear(); }

    template <class Visit>
    void ForEach(Visit visit) {
        for (auto& object : mObjects) visit(*object);
    }

private:
    T& Add() {
        auto object = mMakeCopy();
        object->active = false;
        mObjects.push_back(std::move(object));
        return *mObjects.back();
    }

    Factory mMakeCopy;
    bool mWillGrow;
    std::vector<std::unique_ptr<T>> mObjects;
};

}  // namespace gsd
