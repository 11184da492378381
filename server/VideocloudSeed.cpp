// The lesson videos as the video cloud knows them, and each unit's explanation videos.
//
// Stable ids (the videos table is made by the task-item and exam steps; this step extends it):
//   videos               KPV0001..KPV0004 play the generated clips 1..4 ("/media/video/clipN-H.mkv");
//                        with --test-hooks only, the route also answers KPV-EMPTY (status 0, no
//                        qualities), KPV-FOUR (four qualities) and KPV-NODEF (its default quality
//                        matches none)
//   video_qualities      10 "普通" (160x90), 20 "清晰" (320x180), 30 "高清" (640x360), stored out of
//                        order (30, 10, 20); the default is 20; KPV-FOUR adds 40 "超清" (640x360)
//   explain_videos       unit 101 (the course's first unit): 1 KPV0001 (3 questions, point KPC001),
//                        2 KPV0003 (7 questions, point KPC002), 3 KPV0004 (a null question list);
//                        unit 102 has none
//   explain_video_questions  KnowledgePointCategoryVideoId 501.. in order; each QuestionId is a
//                        question of the direct-exercise paper 10
//   exam_papers          760.. one video-question paper (kind 11) per (point, question) above, a
//                        copy of that question, so every question button opens a real test
#include <string>
#include <vector>

#include "Routes.h"
#include "Seed.h"

namespace {

void addColumn(Database& db, const char* column, const char* definition) {
  for (const auto& c : db.query("PRAGMA table_info(videos)")) {
    if (c["name"] == column) return;
  }
  db.script(("ALTER TABLE videos ADD COLUMN " + std::string(column) + " " + definition).c_str());
}

void schema(Database& db) {
  db.script(R"SQL(
CREATE TABLE IF NOT EXISTS videos (
  id    TEXT PRIMARY KEY,
  title TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS video_qualities (
  id       INTEGER PRIMARY KEY,
  video_id TEXT NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  quality  INTEGER NOT NULL,
  desp     TEXT NOT NULL,
  height   INTEGER NOT NULL        -- which size of the video's clip plays: 90, 180 or 360
);
CREATE TABLE IF NOT EXISTS explain_videos (
  id          INTEGER PRIMARY KEY,
  unit_id     INTEGER NOT NULL,
  sort        INTEGER NOT NULL,
  name        TEXT NOT NULL,
  video_id    TEXT NOT NULL REFERENCES videos(id),
  target_id   TEXT NOT NULL,
  target_type INTEGER NOT NULL DEFAULT 1,
  has_list    INTEGER NOT NULL DEFAULT 1  -- 0: the list goes out as null
);
CREATE TABLE IF NOT EXISTS explain_video_questions (
  id          INTEGER PRIMARY KEY,  -- KnowledgePointCategoryVideoId
  explain_id  INTEGER NOT NULL REFERENCES explain_videos(id) ON DELETE CASCADE,
  sort        INTEGER NOT NULL,
  question_id INTEGER NOT NULL
);
)SQL");
  addColumn(db, "clip", "INTEGER NOT NULL DEFAULT 0");          // generated clip 1..4; 0: none
  addColumn(db, "cloud_status", "INTEGER NOT NULL DEFAULT 0");  // the cloud's status of the video
  addColumn(db, "default_quality", "INTEGER NOT NULL DEFAULT 20");
  addColumn(db, "test_only", "INTEGER NOT NULL DEFAULT 0");     // answered with --test-hooks only
}

void qualities(Database& db, const std::string& video, bool four) {
  // Out of order on purpose: the cloud's reply is sorted by its client.
  db.run("INSERT INTO video_qualities (video_id, quality, desp, height) VALUES (?, 30, '高清', 360), (?, 10, '普通', 90),"
         " (?, 20, '清晰', 180)",
         {video, video, video});
  if (four) db.run("INSERT INTO video_qualities (video_id, quality, desp, height) VALUES (?, 40, '超清', 360)", {video});
}

// A kind-11 paper for (point, question): one group holding a copy of the question.
void videoQuestionPaper(Database& db, long long paperId, const std::string& point, long long questionId) {
  db.run("INSERT OR IGNORE INTO exam_papers (id, title, kind, key_point, key_question) VALUES (?, '视频习题', 11, ?, ?)",
         {paperId, point, std::to_string(questionId)});
  db.run("INSERT INTO exam_groups (paper_id, sort, stem) VALUES (?, 1, '视频习题：看完视频，再做一做。')", {paperId});
  const long long group = db.lastInsertId();
  db.run("INSERT INTO exam_questions (group_id, sort, question_type, is_drag, content, img, audio, video, analysis,"
         " correct_answer, part_of_speech, translate, point_id)"
         " SELECT ?, 1, question_type, is_drag, content, img, audio, video, analysis, correct_answer, part_of_speech,"
         " translate, point_id FROM exam_questions WHERE id = ?",
         {group, questionId});
  const long long copy = db.lastInsertId();
  db.run("INSERT INTO exam_options (question_id, sort, content, img, is_correct, blank_index, analysis)"
         " SELECT ?, sort, content, img, is_correct, blank_index, analysis FROM exam_options WHERE question_id = ?"
         " ORDER BY sort",
         {copy, questionId});
}

void sample(Database& db) {
  db.run("INSERT OR IGNORE INTO videos (id, title) VALUES ('KPV0001', '一般现在时讲解'), ('KPV0002', '一般现在时练习'),"
         " ('KPV0003', '名词复数讲解'), ('KPV0004', '阅读理解方法')");
  for (int n = 1; n <= 4; ++n) {
    const std::string id = "KPV000" + std::to_string(n);
    db.run("UPDATE videos SET clip = ?, cloud_status = 0, default_quality = 20 WHERE id = ?", {static_cast<long long>(n), id});
    qualities(db, id, false);
  }
  db.run("INSERT OR IGNORE INTO videos (id, title, clip, cloud_status, default_quality, test_only) VALUES"
         " ('KPV-EMPTY', '无清晰度', 1, 0, 20, 1), ('KPV-FOUR', '四种清晰度', 2, 0, 20, 1),"
         " ('KPV-NODEF', '默认清晰度不存在', 3, 0, 99, 1)");
  qualities(db, "KPV-FOUR", true);
  qualities(db, "KPV-NODEF", false);

  // The direct-exercise paper's questions, in paper order.
  std::vector<long long> questions;
  for (const auto& q : db.query("SELECT q.id FROM exam_questions q JOIN exam_groups g ON g.id = q.group_id"
                                " WHERE g.paper_id = 10 ORDER BY g.sort, q.sort")) {
    questions.push_back(q["id"].get<long long>());
  }
  struct Explain {
    const char* video;
    const char* name;
    const char* point;
    std::size_t count;
    bool list;
  };
  const Explain explains[] = {{"KPV0001", "一般现在时讲解", "KPC001", 3, true},
                              {"KPV0003", "名词复数讲解", "KPC002", 7, true},
                              {"KPV0004", "阅读理解方法", "KPC004", 0, false}};
  long long sort = 0, videoQuestion = 501, paper = 760;
  for (const auto& e : explains) {
    ++sort;
    db.run("INSERT INTO explain_videos (id, unit_id, sort, name, video_id, target_id, target_type, has_list)"
           " VALUES (?, 101, ?, ?, ?, ?, 1, ?)",
           {sort, sort, std::string(e.name), std::string(e.video), std::string(e.point), e.list ? 1LL : 0LL});
    for (std::size_t i = 0; i < e.count && i < questions.size(); ++i) {
      db.run("INSERT INTO explain_video_questions (id, explain_id, sort, question_id) VALUES (?, ?, ?, ?)",
             {videoQuestion++, sort, static_cast<long long>(i + 1), questions[i]});
      videoQuestionPaper(db, paper++, e.point, questions[i]);
    }
  }
}

}  // namespace

void seedVideos(Database& db) {
  schema(db);
  if (Seed::firstTime(db, "Videos")) sample(db);
}
