#include "RequestFields.h"

RequestFields::RequestFields(const httplib::Request& req) {
  // Query parameters come first, body fields after them, so a body field wins over a query
  // parameter of the same name.
  for (const auto& [name, value] : req.params) values_[name] = value;
  for (const auto& [name, part] : req.files) {
    if (part.filename.empty()) {
      values_[name] = part.content;
    } else {
      files_[name] = part;
    }
  }
}

std::string RequestFields::get(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

std::string RequestFields::trimmed(const std::string& name) const {
  std::string v = get(name);
  const char* blanks = " \t\r\n";
  auto first = v.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  auto last = v.find_last_not_of(blanks);
  return v.substr(first, last - first + 1);
}

const httplib::MultipartFormData* RequestFields::file(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}
