// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace walsmith {

// `text` as a JSON string, quotes included. Valid UTF-8 is kept as it is; quotes, backslashes
// and control characters are escaped, and each byte that is not part of valid UTF-8 (a file
// name may hold any bytes) becomes U+FFFD, so that the document stays valid JSON.
std::string json_string(std::string_view text);

}  // namespace walsmith
