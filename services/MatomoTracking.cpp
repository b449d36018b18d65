/*
 * Builds the Matomo request text: EventRequest encodes one queued event as a query string, and
 * BulkBody joins such strings into the JSON body that is posted.
 */
#include "services/MatomoTracking.h"

#include "platform/http/WebForm.h"

namespace gsd::matomo {

std::string EventRequest(int siteId, std::string_view visitorId, const AnalyticsQueue::Event& event) {
    WebForm fields;
    fields.AddField("idsite", std::to_string(siteId));
    fields.AddField("rec", "1");
    fields.AddField("apiv", "1");
    fields.AddField("_id", std::string(visitorId));
    fields.AddField("e_c", event.category);
    fields.AddField("e_a", event.action);
    if (!event.name.empty()) fields.AddField("e_n", event.name);
    return "?" + fields.Encoded();
}

std::string BulkBody(const std::vector<std::string>& requests) {
    // Percent-encoding leaves nothing in a request that JSON would have to escape.
    std::string body = R"({"requests":[)";
    // The comma goes before every entry but the first, so a single request gets none and an empty
    // list gives {"requests":[]}.
    for (std::size_t i = 0; i < requests.size(); ++i)
        body.append(i > 0 ? ",\"" : "\"").append(requests[i]).append("\"");
    return body + "]}";
}

}  // namespace gsd::matomo
