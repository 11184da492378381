#pragma once
// Request field encoding. Fields are a dictionary Value; each value goes out as text: text as it
// is (UTF-8), a number as its decimal text, true/false as "1"/"0", null as "". Pairs go out in the
// dictionary's key order.
#include <string>

#include "HTTPRequest.h"
#include "foundation/ValueFwd.h"

class HTTPRequestSerializer {
 public:
  enum class Encoding { Query, URLEncodedForm, MultipartForm };

  // GET (and HEAD/DELETE): fields in the URL's query; POST and others: fields in the body.
  static HTTPRequest requestWithMethod(const std::string& method, const std::string& url, const Value& fields,
                                       Encoding bodyEncoding);

  static std::string fieldText(const Value& v);
  // Percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~).
  static std::string percentEncode(const std::string& text);
  // name=value pairs joined with "&", names and values percent-encoded.
  static std::string queryString(const Value& fields);
  // The URL with the query appended after "?" (or "&" when it already has a query).
  static std::string URLWithQuery(const std::string& url, const std::string& query);
  // One form-data part per field; the boundary must not occur in any value.
  static std::string multipartBody(const Value& fields, const std::string& boundary);
  // A boundary that occurs in none of the field values.
  static std::string makeBoundary(const Value& fields);
};
