#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace gsd {

// A plugin's one I/O thread and the node it runs (node.Run() as its body). Any thread posts to the
// node through it; before Start and after Stop there is nobody, and a post does nothing.
template <class Node>
class IoThread {
public:
    IoThread() = default;
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;
    ~IoThread() { Stop(); }

    void Start(std::shared_ptr<Node> node) {
        std::lock_guard lock(mMutex);
        mNode = std::move(node);
        mThread = std::thread([node = mNode] { node->Run(); });
    }

    template <class Command>
    void Post(Command command) {
        std::lock_guard lock(mMutex);
        if (mNode) mNode->Post(std::move(command));
    }

    std::shared_ptr<Node> Current() const {
        std::lock_guard lock(mMutex);
        return mNode;
    }

    // Stops the node and waits for its thread to end.
    void Stop() {
        std::shared_ptr<Node> node;
        std::thread thread;
        {
            std::lock_guard lock(mMutex);
            node = std::move(mNode);
            thread = std::move(mThread);
        }
        if (!node) return;
        node->Stop();
        // From inside a callback the thread cannot join itself; it ends once that callback returns.
        if (thread.get_id() == std::this_thread::get_id()) thread.detach();
        else thread.join();
    }

private:
    mutable std::mutex mMutex;
    std::shared_ptr<Node> mNode;
    std::thread mThread;
};

}  // namespace gsd
