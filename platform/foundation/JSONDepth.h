#pragma once
// How deep arrays and objects may nest in JSON that comes from outside (replies, stored files).
// Everything that walks a value (dump, describe, copies, the log's redaction) recurses once per
// level, so parseJSON refuses deeper text before any value is built.
#include <string_view>

constexpr int kMaxJSONDepth = 256;

// Whether arrays and objects in `text` nest deeper than kMaxJSONDepth (brackets inside strings do
// not count). One pass over the bytes, no value built.
bool jsonNestedTooDeep(std::string_view text);
