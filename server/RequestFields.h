#pragma once
// The request's fields, read the same way whether they came as a GET query, a URL-encoded body
// or a multipart form. File parts (those with a file name) are kept apart.
#include <httplib.h>

#include <map>
#include <string>

class RequestFields {
 public:
  RequestFields() = default;
  explicit RequestFields(const httplib::Request& req);

  bool has(const std::string& name) const { return values_.count(name) != 0; }
  // The field's text; "" when missing.
  std::string get(const std::string& name) const;
  // The field's text with blanks at both ends removed (every Unicode blank: TextRule::trimBlanks).
  std::string trimmed(const std::string& name) const;
  // The field as a name: also without the characters that show nothing at its ends
  // (TextRule::trimName).
  std::string name(const std::string& field) const;
  const httplib::MultipartFormData* file(const std::string& name) const;
  const std::map<std::string, std::string>& all() const { return values_; }
  const std::map<std::string, httplib::MultipartFormData>& files() const { return files_; }

 private:
  std::map<std::string, std::string> values_;
  std::map<std::string, httplib::MultipartFormData> files_;
};
