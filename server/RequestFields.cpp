#include "RequestFields.h"

#include "TextRule.h"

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
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : TextRule::trimBlanks(it->second);
}

std::string RequestFields::name(const std::string& field) const { return TextRule::trimName(trimmed(field)); }

const httplib::MultipartFormData* RequestFields::file(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}
