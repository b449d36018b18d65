#pragma once

#include <optional>
#include <string>
#include <utility>

namespace gsd {

// Success, or a failure with a text for a person (a scene file error, an automation refusal).
class UiStatus {
public:
    static UiStatus Ok() { return UiStatus(); }
    static UiStatus Failure(std::string error) { return UiStatus(std::move(error)); }

    explicit operator bool() const { return !mFailed; }
    const std::string& Error() const { return mError; }

private:
    UiStatus() = default;
    explicit UiStatus(std::string error) : mError(std::move(error)), mFailed(true) {}

    std::string mError;
    bool mFailed = false;
};

// A value, or the text of why there is none.
template <class T>
class UiResult {
public:
    UiResult(T value) : mValue(std::move(value)) {}  // implicit, so a function can return its value
    static UiResult Failure(std::string error) {
        UiResult result;
        result.mError = std::move(error);
        return result;
    }

    explicit operator bool() const { return mValue.has_value(); }
    const T& Value() const { return *mValue; }
    const std::string& Error() const { return mError; }

private:
    UiResult() = default;

    std::optional<T> mValue;
    std::string mError;
};

}  // namespace gsd
