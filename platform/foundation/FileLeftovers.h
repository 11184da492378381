#pragma once
// What NSFileManager::createFileAtPath leaves behind when a process dies mid-write:
// "<path>.tmp.<pid>.<n>", which may hold what the file holds (a token, say).
#include <string>

// Removes those of `path` that belong to processes that are gone, and this process' own (call it
// only while no write of `path` is under way here). Returns how many went.
int removeStaleTemporaryFiles(const std::string& path);
