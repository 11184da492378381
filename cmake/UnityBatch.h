#pragma once
// What a unity batch of the build compiles: the sources its generated file includes, in order.
// Read by the include check and by the compile-alone check.
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> unityBatchSources(const std::string& batchFile) {
  std::ifstream in(batchFile);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) {
    auto open = line.find("#include \"");
    if (open == std::string::npos) continue;
    open += 10;
    auto close = line.find('"', open);
    if (close != std::string::npos) out.push_back(line.substr(open, close - open));
  }
  return out;
}
