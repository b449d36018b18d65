#pragma once

#include <string_view>

namespace gsd {

// Whether the whole text is an e-mail address the feedback form accepts (letter case ignored):
// a quoted or a plain local part, "@", and a dotted domain ending in a label of 2 to 24 letters,
// digits and hyphens, or four numbers in square brackets.
bool IsValidEmailAddress(std::string_view text);

}  // namespace gsd
