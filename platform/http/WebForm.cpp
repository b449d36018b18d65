/*
 * Joins fields into one string: a with "x y", then b with "1", give "a=x%20y&b=1"; a form without
 * fields gives an empty string.
 */
#include "platform/http/WebForm.h"

#include "platform/http/CurlSupport.h"

namespace gsd {

void WebForm::AddField(std::string name, std::string value) {
    mFields.emplace_back(std::move(name), std::move(value));
}

std::string WebForm::Encoded() const {
    std::string encoded;
    for (const auto& [name, value] : mFields) {
        if (!encoded.empty()) encoded += '&';
        encoded += curl_support::Escape(name);
        encoded += '=';
        encoded += curl_support::Escape(value);
    }
    return encoded;
}

}  // namespace gsd
