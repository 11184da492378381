/*
 * Builds the raw HTTP/1.1 replies the connection layer writes itself, each carrying the API
 * envelope as JSON and closing the connection.
 */
#include "Refusals.h"

#include "Reply.h"

namespace {

std::string reply(int status, const char* reason, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string refusal(int status, const char* reason, const std::string& message) {
  return reply(status, reason, Reply::fail(message).toJSON().dump());
}

}  // namespace

namespace Refusals {

std::string busy() { return refusal(503, "Service Unavailable", "服务器繁忙，请稍后再试"); }

std::string notLoggedIn() {
  // Unlike the other refusals this goes out as 200 OK, with the missing log-in told only by the
  // envelope's code 401.
  return reply(200, "OK", Reply::fail("请先登录", ReplyCode::kNotLoggedIn).toJSON().dump());
}

std::string ofHead(int status) {
  switch (status) {
    case 414: return refusal(414, "URI Too Long", "请求地址过长");
    case 431: return refusal(431, "Request Header Fields Too Large", "请求头过大");
    default: return refusal(400, "Bad Request", "请求格式不正确");
  }
}

}  // namespace Refusals
