#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/MainThreadQueue.h"
#include "platform/http/WebForm.h"
#include "platform/http/WebRequest.h"

namespace gsd {

// HTTP GET, and POST of a URL-encoded form or a JSON text, served by one worker thread that drives all transfers at
// once, so a slow endpoint never holds up the others. Each result is handed to the frame thread
// through the main-thread queue given with the request and runs there on that scene's next step.
// Only http and https addresses are accepted; a status of 400 or above counts as a failure.
//
// Create, use and destroy it on the frame thread. Destroying it stops the worker at once, even
// with transfers in flight, and withdraws every request whose completion has not yet run.
class WebClient {
public:
    struct Options {
        double timeLimitSeconds = 30.0;  // per request, from connection to the last byte
        std::size_t maxBodyBytes = 4 * 1024 * 1024;
        std::string userAgent = "GridStrikeDuels";
    };

    // Starts loading the HTTP library on a thread of its own, so that the first client finds it
    // loaded rather than loading it on the frame thread.
    static void LoadLibraryInBackground();

    explicit WebClient(Options options);
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    WebRequest Get(const std::string& url, MainThreadQueue& queue, WebCompletion onDone = {});
    WebRequest PostForm(const std::string& url, const WebForm& form, MainThreadQueue& queue,
                        WebCompletion onDone = {});
    // Posts the text as it is, as application/json.
    WebRequest PostJson(const std::string& url, std::string json, MainThreadQueue& queue, WebCompletion onDone = {});

private:
    class Worker;

    // A content type only for a POST; empty for a form.
    WebRequest Issue(const std::string& url, std::string postBody, bool isPost, std::string contentType,
                     MainThreadQueue& queue, WebCompletion onDone);

    std::unique_ptr<Worker> mWorker;
    std::vector<std::weak_ptr<detail::WebRequestState>> mIssued;  // for withdrawal at shutdown
};

}  // namespace gsd
