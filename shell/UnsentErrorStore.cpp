#include "shell/UnsentErrorStore.h"

namespace gsd {

namespace {

constexpr std::string_view kRecordSeparator = "\xC2\xA7";  // "§"
constexpr std::string_view kFieldSeparator = "|";

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        result.append(text, start, at - start).append(to);
        start = at + from.size();
    }
    result.append(text, start, std::string::npos);
    text = std::move(result);
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Field(const std::optional<std::string>& value, bool escapeBars) {
    std::string text = value.value_or("");
    if (escapeBars) ReplaceAll(text, kFieldSeparator, "/");
    return text;
}

}  // namespace

std::string UnsentErrorStore::EncodeRecord(std::string_view version, const ErrorReport& report) {
    std::string record(version);
    for (const auto* field : {&report.script, &report.method})
        record.append(kFieldSeparator).append(Field(*field, false));
    for (const auto* field : {&report.message, &report.stackTrace, &report.gameInformation, &report.multiplayerInformation})
        record.append(kFieldSeparator).append(Field(*field, true));
    ReplaceAll(record, kRecordSeparator, "$");
    return record;
}

std::string UnsentErrorStore::Append(std::string_view stored, std::string_view version, const ErrorReport& report) {
    std::vector<std::string_view> records;
    if (!stored.empty()) records = Split(stored, kRecordSeparator);
    const std::size_t keep = kMaxRecords - 1;
    const std::size_t first = records.size() > keep ? records.size() - keep : 0;
    std::string text;
    for (std::size_t i = first; i < records.size(); ++i) text.append(records[i]).append(kRecordSeparator);
    return text + EncodeRecord(version, report);
}

UnsentErrorStore::Contents UnsentErrorStore::Read(std::string_view stored, std::string_view currentVersion) {
    Contents contents;
    if (stored.empty()) return contents;
    for (std::string_view record : Split(stored, kRecordSeparator)) {
        const std::vector<std::string_view> fields = Split(record, kFieldSeparator);
        if (fields[0] != currentVersion) continue;
        if (fields.size() != 7) {
            contents.corrupt.push_back(fields.size());
            continue;
        }
        contents.reports.push_back({std::string(fields[1]), std::string(fields[2]), std::string(fields[3]),
                                    std::string(fields[4]), std::string(fields[5]), std::string(fields[6])});
    }
    return contents;
}

}  // namespace gsd
