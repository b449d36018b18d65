/*
 * Keeps a log of Wi-Fi P2P callbacks that one thread writes while a test on another waits or
 * reads. The overrides turn their arguments into text and pass them to Record, which appends a
 * Call under the mutex, wakes the waiters and then runs the hook. Entries are not removed or
 * reordered, so an index taken with Mark stays valid for the life of the recorder.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/plugins/wifip2p/WifiP2pPlugin.h"

namespace gsd::testing {

// Generous: the tests only ask that things happen eventually.
constexpr auto kWait = std::chrono::seconds(10);

// Without this overload a bool would promote to int and be logged as "1". Expected arguments must
// be spelled the same way: "true" for a flag, "3" for the number 3.
inline std::string Text(bool value) { return value ? "true" : "false"; }
inline std::string Text(int value) { return std::to_string(value); }

struct Call {
    std::string name;
    std::vector<std::string> args;
    std::thread::id thread;
};

// Records every callback with its arguments as text, and lets the test wait for one.
class Recorder : public WifiP2pPlugin::Callback {
public:
    // How many calls came so far: WaitFor(..., Mark()) only looks at later ones.
    std::size_t Mark() const {
        // Take the mark before the action under test, or a quick callback may land below it and be
        // missed. After three calls it returns 3, so a search from there starts with the fourth.
        std::lock_guard lock(mMutex);
        return mCalls.size();
    }

    // The first call of that name whose leading arguments are `args`, waiting for it.
    Call WaitFor(const std::string& name, const std::vector<std::string>& args = {}, std::size_t since = 0) {
        // Holds a copy made while the lock is held; a reference into mCalls could dangle once
        // another callback makes the vector grow.
        std::optional<Call> found;
        WaitUntil([&](const std::vector<Call>& calls) {
            for (std::size_t i = since; i < calls.size() && !found; ++i)
                if (Matches(calls[i], name, args)) found = calls[i];
            return found.has_value();
        });
        // Throwing ends the test with the name of the missing callback, so the caller never gets
        // an empty Call.
        if (!found) throw std::runtime_error("no " + name + " within the time limit");
        return *found;
    }

    // The condition is tested before sleeping, so calls already logged count, and again at each
    // wake-up; false means kWait ran out. `done` runs with mMutex held and must look only at the
    // vector it is given: calling Count, Calls or Texts from it would lock the same non-recursive
    // mutex twice.
    bool WaitUntil(const std::function<bool(const std::vector<Call>&)>& done) {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, kWait, [&] { return done(mCalls); });
    }

    std::size_t Count(const std::string& name, const std::vector<std::string>& args = {}) const {
        std::lock_guard lock(mMutex);
        std::size_t count = 0;
        for (const Call& call : mCalls) count += Matches(call, name, args) ? 1 : 0;
        return count;
    }

    std::vector<Call> Calls() const {
        std::lock_guard lock(mMutex);
        return mCalls;
    }

    // The texts received, as "sender:text".
    std::vector<std::string> Texts() const {
        // Calls() locks and returns a copy, so the loop needs no lock of its own.
        std::vector<std::string> texts;
        for (const Call& call : Calls())
            if (call.name == "onMessageReceived") texts.push_back(call.args[0] + ":" + call.args[1]);
        return texts;
    }

    bool WaitForTexts(std::size_t count) {
        return WaitUntil([&](const std::vector<Call>& calls) {
            // Counted by hand because Count and Texts would lock the mutex that WaitUntil already
            // holds.
            std::size_t texts = 0;
            for (const Call& call : calls) texts += call.name == "onMessageReceived" ? 1 : 0;
            return texts >= count;
        });
    }

    // Runs on the callback's thread after each call is recorded.
    void SetHook(std::function<void(const Call&)> hook) {
        std::lock_guard lock(mMutex);
        mHook = std::move(hook);
    }

    void onInitialized(int wifiState) override { Record("onInitialized", {Text(wifiState)}); }
    // Logged under the same name as the one-argument form. Since matching is by prefix, waiting
    // for {"3"} accepts both forms, while {"3", "true"} accepts only this one.
    void onInitialized(int wifiState, bool p2pSupported) override {
        Record("onInitialized", {Text(wifiState), Text(p2pSupported)});
    }
    void onWifiStateChanged(int state, int previousState) override {
        Record("onWifiStateChanged", {Text(state), Text(previousState)});
    }
    void onStateChanged(int state) override { Record("onStateChanged", {Text(state)}); }
    void onConnectionChanged(bool isAvailable, bool isConnected) override {
        Record("onConnectionChanged", {Text(isAvailable), Text(isConnected)});
    }
    void onPeersChanged() override { Record("onPeersChanged", {}); }
    void onThisDeviceChanged(int status, const std::string& name, const std::string& address,
                             bool isGroupOwner) override {
        Record("onThisDeviceChanged", {Text(status), name, address, Text(isGroupOwner)});
    }
    void onDiscoveryChanged(int discoveryState) override { Record("onDiscoveryChanged", {Text(discoveryState)}); }
    void onDeviceFound(const std::string& address, const std::string& name) override {
        Record("onDeviceFound", {address, name});
    }
    void onGroupFormed(bool isGroupOwner, const std::string& hostAddress) override {
        Record("onGroupFormed", {Text(isGroupOwner), hostAddress});
    }
    void onPeerConnected(const std::string& address) override { Record("onPeerConnected", {address}); }
    void onPeerDisconnected(const std::string& address) override { Record("onPeerDisconnected", {address}); }
    void onConnectedToHost(const std::string& hostAddress, const std::string& localAddress) override {
        Record("onConnectedToHost", {hostAddress, localAddress});
    }
    void onMessageReceived(const std::string& address, const std::string& message) override {
        Record("onMessageReceived", {address, message});
    }
    void onConnectFailed(const std::string& address) override { Record("onConnectFailed", {address}); }
    void onFailure(const std::string& action, int reason) override { Record("onFailure", {action, Text(reason)}); }
    void onError(const std::string& script, const std::string& method, const std::string& message) override {
        Record("onError", {script, method, message});
    }

private:
    static bool Matches(const Call& call, const std::string& name, const std::vector<std::string>& args) {
        // The size test must come first, as std::equal reads args.size() elements from call.args.
        // {"a"} matches a call with {"a", "b"}, and an empty list matches any call of that name.
        if (call.name != name || call.args.size() < args.size()) return false;
        return std::equal(args.begin(), args.end(), call.args.begin());
    }

    void Record(std::string name, std::vector<std::string> args) {
        Call call{std::move(name), std::move(args), std::this_thread::get_id()};
        std::function<void(const Call&)> hook;
        {
            std::lock_guard lock(mMutex);
            mCalls.push_back(call);
            // The hook is copied under the lock and run after it is released, so it may itself
            // call the recorder or replace the hook. A waiter can therefore wake before the hook
            // has finished.
            hook = mHook;
        }
        mChanged.notify_all();
        if (hook) hook(call);
    }

    // Guards mCalls and mHook; mutable so that the const readers can lock it.
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Call> mCalls;
    std::function<void(const Call&)> mHook;
};

}  // namespace gsd::testing
