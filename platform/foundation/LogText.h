#pragma once
// What a log line may carry of outside text: every line goes through cutForLog in Log::write.
#include <cstddef>
#include <string>

// The most of a reply (or any outside text) a log line carries.
constexpr std::size_t kLogTextLimit = 4096;
// `text` as it goes into a log line: whole when within `limit` bytes, else its first bytes (never
// half a UTF-8 character) and a mark saying how much was cut.
std::string cutForLog(const std::string& text, std::size_t limit = kLogTextLimit);
