#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/AnalyticsQueue.h"

// The part of the Matomo tracking HTTP API the game speaks: one event request per queued event
// (category, action and label as e_c, e_a and e_n), posted together in the bulk form.
namespace gsd::matomo {

// "?idsite=…&rec=1&apiv=1&_id=…&e_c=…&e_a=…&e_n=…", every value percent-encoded; no e_n for an
// empty label. Nothing else goes in: no address, screen, language or time of the device.
std::string EventRequest(int siteId, std::string_view visitorId, const AnalyticsQueue::Event& event);

// {"requests":["…","…"]}
std::string BulkBody(const std::vector<std::string>& requests);

}  // namespace gsd::matomo
