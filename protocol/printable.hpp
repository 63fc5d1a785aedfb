// Text from the wire made fit for a console or log line: control and
// non-ASCII bytes escaped as \xHH, cut to `limit` bytes of input. Text
// that is printable already passes unchanged, so escaping twice does no harm.
#pragma once

#include <string>
#include <string_view>

namespace nestseek::protocol {

std::string printable(std::string_view s, std::size_t limit = 120);

}  // namespace nestseek::protocol
