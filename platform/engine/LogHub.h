#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace gsd {

class MainThreadQueue;

enum class LogType { Error, Assert, Warning, Log, Exception };

const char* LogTypeName(LogType type);

// The engine's log messages and their subscribers. Subscribers always run on the frame thread:
// a message written on another thread is handed over through the main-thread queue.
class LogHub {
public:
    using Handler = std::function<void(std::string_view message, std::string_view stackTrace, LogType type)>;
    using Token = int;

    LogHub(MainThreadQueue& queue, std::thread::id frameThread);

    Token Subscribe(Handler handler);
    void Unsubscribe(Token token);

    void Write(LogType type, std::string message, std::string stackTrace = {});

    // Warnings, errors and exceptions are echoed to standard error unless silenced.
    void SetEcho(bool echo) { mEcho = echo; }

private:
    void Dispatch(LogType type, const std::string& message, const std::string& stackTrace);

    struct Subscription {
        Token token;
        Handler handler;
    };

    MainThreadQueue& mQueue;
    std::thread::id mFrameThread;
    std::vector<Subscription> mSubscriptions;
    Token mNextToken = 1;
    bool mEcho = true;
};

}  // namespace gsd
