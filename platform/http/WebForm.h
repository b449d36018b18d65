#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gsd {

// The fields of a URL-encoded form, sent in the order they were added.
class WebForm {
public:
    using Field = std::pair<std::string, std::string>;

    void AddField(std::string name, std::string value);

    const std::vector<Field>& Fields() const { return mFields; }

    // "name=value&name=value", each name and value percent-encoded (everything but letters, digits
    // and "-._~"; a space becomes "%20").
    std::string Encoded() const;

private:
    std::vector<Field> mFields;
};

}  // namespace gsd
