#pragma once
// Value named without the JSON library: for headers that only pass a Value by reference or
// declare functions that take or return one. The library's full text is several times that of a
// view header, so a header that can do with this one keeps it out of every source including it;
// a source that makes, reads or copies a Value includes foundation/Value.h itself.
#include <nlohmann/json_fwd.hpp>

using Value = nlohmann::json;
