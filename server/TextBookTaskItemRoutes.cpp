// "/TextBook/TeachingTaskItem": one item of a teaching task (bType "1") or of a knowledge module
// in free study (bType "3"), the first one or the next/previous relative to the current one.
// The reply's code is the item's module code and its data the item with the four common ids
// filled in (an array of words for code 2). Past either end: code 0, data {}, and the marker
// message. A task or module without items: data null. Every refusal carries code 0 too, so a
// client that reads only the code never builds a page from a refusal's null data.
//
// Item pictures of the sample course are served under "/media/item/<name>.png".
#include <cstdint>
#include <vector>

#include "Examination.h"
#include "PngWriter.h"
#include "Routes.h"
#include "TextBookCourse.h"
#include "TextBookTaskItems.h"
#include "crypto/SecureRandom.h"

namespace {

constexpr const char* kFirstMarker = "当前已是第一道训练了";
constexpr const char* kLastMarker = "当前已是最后一道训练了";

Reply refuse(const std::string& message) { return Reply::fail(message, ReplyCode::kOk); }

Reply marker(const char* message) { return Reply::ok(Value::object(), message); }

// Media paths of the stored content become absolute URLs for the client.
void absolutize(const ApiRequest& req, Value& v) {
  if (v.is_array()) {
    for (auto& e : v) absolutize(req, e);
  } else if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.value().is_string() && (it.key() == "Img" || it.key() == "Audio" || it.key() == "CoupletAudio")) {
        it.value() = TextBookCourse::mediaUrl(req, it.value());
      } else {
        absolutize(req, it.value());
      }
    }
  }
}

Value withIds(Value content, const Value& ids) {
  auto fill = [&ids](Value& o) {
    if (!o.is_object()) return;
    for (auto it = ids.begin(); it != ids.end(); ++it) o[it.key()] = it.value();
  };
  if (content.is_array()) {
    for (auto& e : content) fill(e);
  } else {
    fill(content);
  }
  return content;
}

Reply itemReply(Api& api, const ApiRequest& req, const Value& row, const Value& ids, const std::string& message) {
  auto& ctx = api.context();
  Value content = parseJSON(row["content"].get<std::string>()).value_or(Value::object());
  // Passages and dictations are answered into the pupil's own open attempt, a new one counted
  // toward the pupil's attempts of the day.
  Examination::attachItemAttempt(ctx.db(), req.userId, row["id"].get<long long>(),
                                 static_cast<int>(row["knowledge_module"].get<long long>()), content,
                                 {ctx.options().attemptsPerPupilPerDay, ctx.dayStart()});
  absolutize(req, content);
  Reply r = Reply::ok(withIds(std::move(content), ids), message);
  r.code = static_cast<int>(row["knowledge_module"].get<long long>());
  return r;
}

// Where the request steps to in `items`: an index, or the reply that ends the request.
struct Step {
  std::optional<std::size_t> index;
  std::optional<Reply> reply;
};

Step step(const std::vector<Value>& items, const std::string& direction, std::optional<long long> current) {
  if (!current) return {0, std::nullopt};
  std::size_t i = 0;
  while (i < items.size() && items[i]["id"].get<long long>() != *current) ++i;
  if (i == items.size()) return {std::nullopt, refuse("训练项不存在")};
  if (direction == "Next") {
    if (i + 1 == items.size()) return {std::nullopt, marker(kLastMarker)};
    return {i + 1, std::nullopt};
  }
  if (i == 0) return {std::nullopt, marker(kFirstMarker)};
  return {i - 1, std::nullopt};
}

Reply taskItem(Api& api, ApiRequest& req, const std::string& direction) {
  auto& db = api.context().db();
  const std::string ownerText = req.fields.trimmed("ClassTextBookIdOrMyTextBookId");
  std::string refusal;
  auto task = TextBookTaskItems::taskOfOwner(db, req.userId, req.fields.trimmed("TeachingTaskId"), ownerText, refusal);
  if (!task) return refuse(refusal);
  const auto items = db.query(
      "SELECT id, knowledge_module, content FROM teaching_task_items WHERE teaching_task_id = ? ORDER BY sort, id",
      {*task});
  if (items.empty()) return Reply::ok(nullptr, "没有训练项");

  const std::string currentText = req.fields.trimmed("TeachingTaskItemId");
  std::optional<long long> current;
  if (!currentText.empty()) {
    current = TextBookCourse::parseId(currentText);
    if (!current) return refuse("训练项不存在");
  }
  Step s = step(items, direction, current);
  if (s.reply) return *s.reply;
  const Value& row = items[*s.index];
  const Value ids{{"TeachingTaskId", *task},
                  {"TeachingTaskItemId", row["id"]},
                  {"ClassTextBookIdOrMyTextBookId", *TextBookCourse::parseId(ownerText)},
                  {"FreiarbeitId", ""}};
  // A task of one item says so on its first reply.
  const bool onlyItem = !current && items.size() == 1;
  return itemReply(api, req, row, ids, onlyItem ? kLastMarker : "操作成功");
}

// The opaque id of the user's place at one item of a module, made once per place.
std::string placeId(Database& db, long long userId, long long unitId, long long module, long long itemId) {
  db.run(
      "INSERT OR IGNORE INTO free_places (id, user_id, unit_id, knowledge_module, item_id) VALUES (?, ?, ?, ?, ?)",
      {SecureRandom::hexToken(12), userId, unitId, module, itemId});
  auto found = db.queryOne(
      "SELECT id FROM free_places WHERE user_id = ? AND unit_id = ? AND knowledge_module = ? AND item_id = ?",
      {userId, unitId, module, itemId});
  return found ? (*found)["id"].get<std::string>() : std::string();
}

Reply freeItem(Api& api, ApiRequest& req, const std::string& direction) {
  auto& db = api.context().db();
  auto unit = TextBookCourse::parseId(req.fields.trimmed("TextBookUnitId"));
  auto module = TextBookCourse::parseId(req.fields.trimmed("KnowledgeModule"));
  if (!unit || !TextBookCourse::unitExists(db, *unit)) return refuse("单元不存在");
  if (!module || *module < 1 || *module > 8) return refuse("知识模块不存在");
  if (!TextBookCourse::unitOpen(db, req.userId, *unit)) return refuse("本单元尚未解锁");

  std::optional<long long> current;
  const std::string place = req.fields.trimmed("FreiarbeitId");
  if (!place.empty()) {
    auto row = db.queryOne(
        "SELECT unit_id, knowledge_module, item_id FROM free_places WHERE id = ? AND user_id = ?",
        {place, req.userId});
    if (!row || (*row)["unit_id"].get<long long>() != *unit ||
        (*row)["knowledge_module"].get<long long>() != *module) {
      return refuse("学习记录不存在");
    }
    current = (*row)["item_id"].get<long long>();
  }
  const auto items = db.query(
      "SELECT id, knowledge_module, content FROM teaching_task_items"
      " WHERE teaching_task_id IS NULL AND textbook_unit_id = ? AND knowledge_module = ? ORDER BY sort, id",
      {*unit, *module});
  if (items.empty()) return Reply::ok(nullptr, "没有训练项");
  Step s = step(items, direction, current);
  if (s.reply) return *s.reply;
  const Value& row = items[*s.index];
  const long long itemId = row["id"].get<long long>();
  const Value ids{{"TeachingTaskId", ""},
                  {"TeachingTaskItemId", itemId},
                  {"ClassTextBookIdOrMyTextBookId", ""},
                  {"FreiarbeitId", placeId(db, req.userId, *unit, *module, itemId)},
                  {"TextBookUnitId", *unit},
                  {"KnowledgeModule", *module}};
  const bool onlyItem = !current && items.size() == 1;
  return itemReply(api, req, row, ids, onlyItem ? kLastMarker : "操作成功");
}

// An item picture: a light card with a coloured frame and a few bars, its colour from the name.
std::string itemPng(const std::string& name, int w = 240, int h = 160) {
  const std::uint32_t hash = PngWriter::crc32(name);
  const std::uint8_t r = std::uint8_t(80 + (hash & 0x7F)), g = std::uint8_t(100 + ((hash >> 8) & 0x7F)),
                     b = std::uint8_t(120 + ((hash >> 16) & 0x7F));
  std::vector<std::uint8_t> px;
  px.reserve(std::size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool frame = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
      const bool bar = x > 30 && x < w - 30 && (y / 18) % 2 == 1 && y > 30 && y < h - 30 &&
                       x < w - 30 - ((y / 18) * 23) % 90;
      if (frame) {
        px.insert(px.end(), {r, g, b, 255});
      } else if (bar) {
        px.insert(px.end(), {std::uint8_t(r / 2), std::uint8_t(g / 2), std::uint8_t(b / 2), 255});
      } else {
        px.insert(px.end(), {250, 248, 240, 255});
      }
    }
  }
  return PngWriter::rgba(w, h, px);
}

}  // namespace

std::optional<long long> TextBookTaskItems::taskOfOwner(Database& db, long long userId, const std::string& taskId,
                                                       const std::string& ownerId, std::string& refusal) {
  refusal = "教学任务不存在";
  auto owner = TextBookCourse::owner(db, userId, ownerId);
  auto task = TextBookCourse::parseId(taskId);
  if (!owner || !task) return std::nullopt;
  if (owner->type == 1) {
    // A class's owner row counts only while the user is in the class.
    if (!owner->classId ||
        !db.queryOne("SELECT 1 FROM class_members WHERE class_id = ? AND user_id = ?", {*owner->classId, userId})) {
      return std::nullopt;
    }
    // A task the teacher gave the class is open whatever its book and week.
    if (db.queryOne("SELECT 1 FROM class_tasks WHERE class_id = ? AND teaching_task_id = ?", {*owner->classId, *task}))
      return *task;
  }
  if (!owner->planId) return std::nullopt;
  auto row = db.queryOne("SELECT week_index FROM teaching_tasks WHERE id = ? AND plan_id = ?", {*task, owner->planId});
  if (!row) return std::nullopt;
  if (!TextBookCourse::weekOpen(db, userId, *owner, (*row)["week_index"].get<long long>())) {
    refusal = "本周尚未解锁";
    return std::nullopt;
  }
  return *task;
}

std::optional<long long> TextBookTaskItems::freeItem(Database& db, long long userId, const std::string& itemId) {
  auto id = TextBookCourse::parseId(itemId);
  if (!id) return std::nullopt;
  auto row = db.queryOne(
      "SELECT textbook_unit_id FROM teaching_task_items WHERE id = ? AND teaching_task_id IS NULL"
      " AND textbook_unit_id IS NOT NULL",
      {*id});
  if (!row || !TextBookCourse::unitOpen(db, userId, (*row)["textbook_unit_id"].get<long long>())) return std::nullopt;
  return *id;
}

std::optional<std::string> TextBookTaskItems::footPrintRefusal(Database& db, long long userId,
                                                               const RequestFields& fields) {
  const std::string taskId = fields.trimmed("TeachingTaskId");
  const std::string itemId = fields.trimmed("TeachingTaskItemId");
  if (taskId.empty()) {
    if (!freeItem(db, userId, itemId)) return "训练项不存在";
    return std::nullopt;
  }
  std::string refusal;
  auto task = taskOfOwner(db, userId, taskId, fields.trimmed("ClassTextBookIdOrMyTextBookId"), refusal);
  if (!task) return refusal;
  if (!itemId.empty()) {
    auto item = TextBookCourse::parseId(itemId);
    if (!item || !db.queryOne("SELECT 1 FROM teaching_task_items WHERE id = ? AND teaching_task_id = ?", {*item, *task}))
      return "训练项不存在";
  }
  return std::nullopt;
}

void registerTextBookTaskItemRoutes(Api& api) {
  api.get("/TextBook/TeachingTaskItem", Access::User, [&api](ApiRequest& req) {
    const std::string direction = req.fields.trimmed("Type");
    if (direction != "Next" && direction != "Prev") return refuse("参数错误");
    const std::string bType = req.fields.trimmed("bType");
    try {
      if (bType == "1") return taskItem(api, req, direction);
      if (bType == "3") return freeItem(api, req, direction);
    } catch (const Examination::TooManyAttempts&) {
      return refuse(Examination::kTooManyAttempts);
    }
    return refuse("参数错误");
  });
  api.pagesUnder("/media/item/", [](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1].str();
    const std::string suffix = ".png";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      res.status = 404;
      res.set_content("", "text/plain");
      return;
    }
    res.status = 200;
    res.set_content(itemPng(name.substr(0, name.size() - suffix.size())), "image/png");
  });
}
