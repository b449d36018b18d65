#pragma once

#include <functional>
#include <memory>
#include <string>

namespace gsd {

// Why a request did not succeed.
enum class WebFailure {
    None,
    BadUrl,        // malformed, or a scheme other than http and https; nothing was sent
    Network,       // no answer: host unknown, connection refused or broken, TLS failure
    TimeLimit,     // no complete answer within the time limit
    HttpStatus,    // the server answered with a status of 400 or above
    BodyTooLarge,  // the answer exceeded the client's size limit
    Cancelled,     // withdrawn before its answer was handed over (handle cancelled, client gone)
};

struct WebResult {
    bool success = false;
    int status = 0;  // HTTP status of the last answer; 0 when none came
    std::string body;
    std::string error;  // empty on success
    WebFailure failure = WebFailure::None;
};

// Runs on the frame thread of the scene that asked, from its main-thread queue.
using WebCompletion = std::function<void(const WebResult&)>;

namespace detail {
struct WebRequestState;
}

// The caller's hold on one request. Keep it for as long as the answer is wanted: destroying it, or
// Cancel, withdraws the request and its completion never runs. A routine can wait on it:
//
//     WebRequest request = client.Get(url, GetScene().Queue());
//     while (!request.IsDone()) co_await NextFrame{};
//     if (request.Result().success) ...
//
// Frame thread only.
class WebRequest {
public:
    WebRequest() = default;
    explicit WebRequest(std::shared_ptr<detail::WebRequestState> state);
    ~WebRequest();
    WebRequest(WebRequest&& other) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // True once the result has been handed over on the frame thread, or the request was withdrawn.
    bool IsDone() const;
    // Meaningful once IsDone.
    const WebResult& Result() const;

    void Cancel();

private:
    std::shared_ptr<detail::WebRequestState> mState;
};

}  // namespace gsd
