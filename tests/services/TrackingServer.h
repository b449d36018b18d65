#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/platform/http/FormDecoding.h"
#include "tests/platform/http/LocalHttpServer.h"
#include "tests/platform/http/RefusingPort.h"

namespace gsd::testing {

// A Matomo-compatible tracking endpoint on a local port that keeps every bulk batch posted to
// /matomo.php and answers with the status the test chooses. Its port is kept from the start, but
// until Start() nothing listens there: connections are refused, as for a machine that is offline.
class TrackingServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;  // one event request, in order
    using Batch = std::vector<Fields>;

    // Brings the endpoint up on the port it had kept; until then connections are refused.
    void Start() {
        mReserved.Release();
        mServer = std::make_unique<LocalHttpServer>(mReserved.Port());
        mServer->Routes().Post("/matomo.php", [this](const httplib::Request& request, httplib::Response& response) {
            std::optional<Batch> batch = Parse(request);
            std::lock_guard lock(mMutex);
            if (!batch) {
                mProblems.push_back(request.get_header_value("Content-Type") + " " + request.body);
                response.status = 400;
                return;
            }
            response.status = mStatus.load();
            mBatches.push_back(std::move(*batch));
            if (response.status >= 200 && response.status <= 299) mAccepted.push_back(mBatches.back());
            response.set_content(R"({"status":"success"})", "application/json");
        });
        mServer->Start();
    }
    void AnswerWith(int status) { mStatus = status; }
    std::string Url() const { return mReserved.Url("/matomo.php"); }

    // Every batch received, whatever the answer was.
    std::vector<Batch> Batches() const {
        std::lock_guard lock(mMutex);
        return mBatches;
    }
    // The batches answered with a 2xx status.
    std::vector<Batch> Accepted() const {
        std::lock_guard lock(mMutex);
        return mAccepted;
    }
    // Bodies that were not a bulk request of event requests.
    std::vector<std::string> Problems() const {
        std::lock_guard lock(mMutex);
        return mProblems;
    }

    // Category, action and label of each event request of the batches, in the order they were sent;
    // a missing label reads as "".
    using Event = std::tuple<std::string, std::string, std::string>;
    static std::vector<Event> Events(const std::vector<Batch>& batches) {
        std::vector<Event> events;
        for (const auto& batch : batches)
            for (const auto& fields : batch)
                events.emplace_back(Field(fields, "e_c").value_or("-"), Field(fields, "e_a").value_or("-"),
                                    Field(fields, "e_n").value_or(""));
        return events;
    }

    // The value of one field of a request; none when it is absent.
    static std::optional<std::string> Field(const Fields& fields, std::string_view name) {
        for (const auto& [key, value] : fields)
            if (key == name) return value;
        return std::nullopt;
    }

private:
    // {"requests":["?a=1&b=2","?…"]}, as the game sends it: percent-encoded requests need no escapes.
    static std::optional<Batch> Parse(const httplib::Request& request) {
        constexpr std::string_view head = R"({"requests":[)";
        constexpr std::string_view tail = "]}";
        std::string_view body = request.body;
        if (request.get_header_value("Content-Type") != "application/json" || !body.starts_with(head) ||
            !body.ends_with(tail))
            return std::nullopt;
        body = body.substr(head.size(), body.size() - head.size() - tail.size());
        Batch batch;
        while (!body.empty()) {
            if (!body.starts_with("\"?")) return std::nullopt;
            const std::size_t end = body.find('"', 1);
            if (end == std::string_view::npos || body.substr(1, end - 1).find('\\') != std::string_view::npos)
                return std::nullopt;
            batch.push_back(FormFields(body.substr(2, end - 2)));
            body.remove_prefix(end + 1);
            if (!body.empty() && !body.starts_with(",\"")) return std::nullopt;
            if (!body.empty()) body.remove_prefix(1);
        }
        return batch;
    }

    RefusingPort mReserved;
    std::atomic<int> mStatus{200};
    mutable std::mutex mMutex;
    std::vector<Batch> mBatches;
    std::vector<Batch> mAccepted;
    std::vector<std::string> mProblems;
    std::unique_ptr<LocalHttpServer> mServer;  // last: stopped before what its route uses goes
};

}  // namespace gsd::testing
