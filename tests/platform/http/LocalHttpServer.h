#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace gsd::testing {

// A real HTTP server on 127.0.0.1 and an ephemeral port, run on its own thread. Routes are added
// through Routes() before Start(). Hold() installs a route that keeps each request waiting until
// Release(), so a test can have a request in flight for as long as it needs.
class LocalHttpServer {
public:
    LocalHttpServer() {
        mPort = mServer.bind_to_any_port("127.0.0.1");
        if (mPort <= 0) throw std::runtime_error("the test HTTP server could not bind to 127.0.0.1");
    }
    // On a port of the test's choosing, e.g. one a RefusingPort kept until now.
    explicit LocalHttpServer(int port) : mPort(port) {
        if (!mServer.bind_to_port("127.0.0.1", port))
            throw std::runtime_error("the test HTTP server could not bind to 127.0.0.1:" + std::to_string(port));
    }

    ~LocalHttpServer() {
        Release();
        mServer.stop();
        if (mThread.joinable()) mThread.join();
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& Routes() { return mServer; }

    void Hold(const std::string& path) {
        mServer.Get(path, [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(mMutex);
            ++mHeld;
            mChanged.notify_all();
            mChanged.wait_for(lock, HANG_GUARD, [this] { return mReleased; });
            response.set_content("late", "text/plain");
        });
    }

    // Returns once the server accepts; stop() would be lost on a server that is not yet running.
    void Start() {
        mThread = std::thread([this] { mServer.listen_after_bind(); });
        const auto giveUp = std::chrono::steady_clock::now() + HANG_GUARD;
        while (!mServer.is_running()) {
            if (std::chrono::steady_clock::now() >= giveUp) throw std::runtime_error("the test HTTP server did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // True once `count` requests are waiting in held routes (false only if that never happens).
    bool WaitUntilHeld(int count) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, HANG_GUARD, [&] { return mHeld >= count; });
    }

    void Release() {
        std::lock_guard lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

    int Port() const { return mPort; }
    std::string Url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(mPort) + std::string(path); }

private:
    // Only keeps a broken test from hanging; never reached when the code works.
    static constexpr std::chrono::seconds HANG_GUARD{30};

    httplib::Server mServer;
    int mPort = 0;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mHeld = 0;
    bool mReleased = false;
};

}  // namespace gsd::testing
