/*
 * Turns a method, a URL and a field object into an HTTPRequest. GET, HEAD, DELETE and the Query
 * encoding put percent-encoded fields in the URL. Other methods get either a multipart body, whose
 * random boundary appears in no field, or a url-encoded body. A fields value that is not an object
 * contributes no fields.
 */
#include "HTTPRequestSerializer.h"

#include <cstdio>

#include "foundation/Random.h"
#include "foundation/Value.h"

namespace {
// Letters, digits and -._~ pass unchanged, and every other byte is escaped.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// A part's name goes inside quotes: quotes and line breaks are escaped as a browser does.
std::string quotedName(const std::string& name) {
  std::string out;
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}
}  // namespace

std::string HTTPRequestSerializer::fieldText(const Value& v) {
  // Booleans are sent as 1 or 0, and every other value goes through stringValue.
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return stringValue(v);
}

std::string HTTPRequestSerializer::percentEncode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      // A space becomes %20, and each UTF-8 byte is escaped separately.
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string HTTPRequestSerializer::queryString(const Value& fields) {
  std::string out;
  if (!fields.is_object()) return out;
  for (const auto& [name, value] : fields.items()) {
    if (!out.empty()) out += '&';
    // {"q": "a b", "on": true} gives q=a%20b&on=1, in the order that items() yields.
    out += percentEncode(name) + '=' + percentEncode(fieldText(value));
  }
  return out;
}

std::string HTTPRequestSerializer::URLWithQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  std::string base = url;
  std::string fragment;
  // The fragment is cut off and put back after the query, so x#top with q=1 becomes x?q=1#top.
  if (auto hash = base.find('#'); hash != std::string::npos) {
    fragment = base.substr(hash);
    base.resize(hash);
  }
  char joiner = base.find('?') == std::string::npos ? '?' : '&';
  // A URL already ending in ? or & takes the query without another joiner. For example, x?a=1 gets
  // &q=1 appended, while x? gets just q=1.
  if (!base.empty() && (base.back() == '?' || base.back() == '&')) return base + query + fragment;
  return base + joiner + query + fragment;
}

std::string HTTPRequestSerializer::makeBoundary(const Value& fields) {
  for (;;) {
    char buf[48];
    // Retries until the boundary occurs in no name or value text, so no field can close the body
    // early.
    std::snprintf(buf, sizeof buf, "Boundary+%08X%08X", arc4random(), arc4random());
    std::string boundary = buf;
    bool clash = false;
    if (fields.is_object())
      for (const auto& [name, value] : fields.items())
        if (name.find(boundary) != std::string::npos || fieldText(value).find(boundary) != std::string::npos)
          clash = true;
    if (!clash) return boundary;
  }
}

std::string HTTPRequestSerializer::multipartBody(const Value& fields, const std::string& boundary) {
  std::string body;
  if (fields.is_object()) {
    for (const auto& [name, value] : fields.items()) {
      body += "--" + boundary + "\r\n";
      // Each field becomes a text part whose name is escaped inside quotes and whose value is
      // written raw.
      body += "Content-Disposition: form-data; name=\"" + quotedName(name) + "\"\r\n\r\n";
      body += fieldText(value);
      body += "\r\n";
    }
  }
  // The closing delimiter is always written, so no fields gives a body holding only that line.
  body += "--" + boundary + "--\r\n";
  return body;
}

HTTPRequest HTTPRequestSerializer::requestWithMethod(const std::string& method, const std::string& url,
                                                     const Value& fields, Encoding bodyEncoding) {
  HTTPRequest request;
  request.HTTPMethod = method;
  // These methods, and the Query encoding, never get a body; their fields go in the URL.
  bool inQuery = method == "GET" || method == "HEAD" || method == "DELETE" || bodyEncoding == Encoding::Query;
  if (inQuery) {
    request.URL = URLWithQuery(url, queryString(fields));
    return request;
  }
  request.URL = url;
  if (bodyEncoding == Encoding::MultipartForm) {
    std::string boundary = makeBoundary(fields);
    request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    request.HTTPBody = multipartBody(fields, boundary);
  } else {
    // Any encoding other than MultipartForm sends the query string as a url-encoded body.
    request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    request.HTTPBody = queryString(fields);
  }
  return request;
}
