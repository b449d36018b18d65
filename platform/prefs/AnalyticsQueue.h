#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gsd {

// Analytics events waiting to be sent, in a SQLite file of their own. An event is committed when
// Append returns (WAL journal, synchronous=NORMAL, as the preference store), so a killed process
// loses none; sent events leave only when the caller removes them. The queue holds at most its
// capacity: appending to a full queue drops the oldest. The file also keeps this installation's
// visitor id, 16 random hex digits made when the file is created. Frame thread only.
class AnalyticsQueue {
public:
    struct Event {
        std::int64_t id = 0;  // grows with every event appended, never reused
        std::string category;
        std::string action;
        std::string name;
    };
    struct Opening {
        std::unique_ptr<AnalyticsQueue> queue;  // empty when the file could not be used
        std::string error;                      // names the file; empty on success
    };
    using FailureHandler = std::function<void(const std::string& message)>;

    // Opens the file, creating it when missing. A file that is not such a queue, is damaged or
    // cannot be written is refused and left as it is.
    static Opening Open(const std::filesystem::path& file, std::size_t capacity);

    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    const std::string& VisitorId() const { return mVisitorId; }
    std::size_t Capacity() const { return mCapacity; }

    // A read or write that fails once the queue is open (disk full, file locked) is reported here;
    // by default on standard error.
    void SetFailureHandler(FailureHandler handler) { mOnFailure = std::move(handler); }

    // Returns how many of the oldest events were dropped to make room.
    std::size_t Append(std::string_view category, std::string_view action, std::string_view name);
    // The oldest events, at most `limit`, oldest first.
    std::vector<Event> Oldest(std::size_t limit) const;
    // Removes every event up to and including `id`.
    void RemoveThrough(std::int64_t id);
    std::size_t Size() const;

private:
    struct Database;

    AnalyticsQueue(std::filesystem::path file, std::unique_ptr<Database> database, std::size_t capacity);
    std::string Prepare();
    void ReportFailure(const std::string& action) const;

    std::filesystem::path mFile;
    std::unique_ptr<Database> mDatabase;
    std::size_t mCapacity;
    std::string mVisitorId;
    FailureHandler mOnFailure;
};

}  // namespace gsd
