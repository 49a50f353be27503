// A long report opened.
//
// BM_OpenReportToFirstFrame: a manager, signed in to the stand-in server, opens a staff
// report of 2,000 characters with nine photos, a voice note, a video, two customers, a
// reviewer and 50 comments: the real detail screen made, given the record, pushed and its
// first frame painted at the phone's scale. Goal: under 30 ms. The screen is closed and
// its requests and downloads answered between iterations, outside the time (from the
// second opening on, the photos come from the picture cache).
//
// BM_FiftyCommentsToFrame: the same screen's answer of 50 comments handled and the
// comment section opened and painted. Goal: under 30 ms too.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReport_contentController.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "bench_support.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/instructions.h"
#include "server/messages.h"
#include "server/pictures.h"
#include "server/reports.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kPhotos = 9;
constexpr int kComments = 50;
constexpr std::size_t kCharacters = 2000;

// Someone below the signed-in manager with the long report on the server; returns the
// element of the daily list's answer that the detail's record is made from.
nlohmann::json longReportElement(fstest::ServerFixture& server, std::int64_t manager) {
  auto& db = server->db();
  const auto company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {manager}))["company_id"]
                           .get<std::int64_t>();
  const auto author = server.addUser("13800002001", "pw", "|3|", "王伟", company);
  db.run("UPDATE users SET sup_user = ? WHERE id = ?", {manager, author});
  standin::reports::NewReport r;
  r.userId = author;
  const std::string sentence = "上午拜访华东物流，沟通了下季度的合同细节；下午整理报价资料并回访两家老客户。";
  while (r.content.size() < kCharacters * 3) r.content += sentence;  // three bytes a character
  r.content.resize(kCharacters * 3);
  r.date = r.addTime = standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart)) + 9 * 3600;
  r.customerTraces = nlohmann::json::array({{{"customerId", 1}, {"customerName", "华东物流"}, {"status", 2}, {"traceNum", 3}},
                                            {{"customerId", 2}, {"customerName", "西湖茶业"}, {"status", 0}, {"traceNum", 1}}});
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = "files/bench-photo-" + std::to_string(i) + ".png";
    standin::pictures::put(server.server(), path, standin::pictures::png(640, 480, static_cast<std::uint32_t>(i + 1)), "image/png");
    r.images.push_back(path);
  }
  r.voice = "files/bench-voice.amr";
  r.video = "files/bench-clip.mov";
  const auto id = standin::reports::storeReport(db, r).id;
  standin::reports::markRead(db, id, manager);
  for (int i = 0; i < kComments; ++i)
    standin::messages::addMessage(db, company, i % 2 ? author : manager, 1, id,
                                  "第" + std::to_string(i + 1) + "条评论：这周的拜访安排得不错，继续跟进重点客户。",
                                  r.date + 60 * i);
  nlohmann::json e = nlohmann::json::object();
  e["id"] = id;
  e["userId"] = author;
  e["content"] = r.content;
  e["date"] = r.date;
  e["imageIndexList"] = nlohmann::json::array();
  for (const auto& p : r.images) e["imageIndexList"].push_back(server.url(p));
  e["voiceIndex"] = server.url(r.voice);
  e["videoIndex"] = server.url(r.video);
  e["customerTracesList"] = r.customerTraces;
  e["auditPeopleList"] = nlohmann::json::array({{{"userId", manager}, {"realname", "测试员"}, {"avatar", ""}}});
  e["customerTraceNum"] = 2;
  e["instructionNum"] = 4;
  e["auditNum"] = 1;
  e["msgNum"] = kComments;
  return e;
}

struct Stage {
  fstest::Harness h;
  fstest::ServerFixture server;
  nlohmann::json element;
  std::shared_ptr<NavigationController> nav;
  std::unique_ptr<qt::FrameCanvas> canvas;
  std::shared_ptr<PhotoDownloadCenter> pictures = PhotoDownloadCenter::userAvatarCenter();

  Stage() {
    pictures->setUp();
    const auto who = fstest::signIn(h, server, "|2|");
    element = longReportElement(server, who.userId);
    nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    h.showRoot(nav);
    canvas = std::make_unique<qt::FrameCanvas>(Device::current().scale());
    canvas->paintEverything(*h.window());
  }
  std::shared_ptr<ZOVWorkReport_contentController> open() {
    auto detail = std::make_shared<ZOVWorkReport_contentController>();
    detail->setWorkReport(ZOVWorkReportManager::reportFromReply(element));
    nav->pushViewController(detail, false);
    canvas->paint(*h.window());
    return detail;
  }
  // Everything answered and settled, then the screen closed.
  void close() {
    h.runUntil([] { return fstest::idle(); }, 60);
    h.advance(1);
    nav->popViewControllerAnimated(false);
    h.advance(1);
    canvas->paint(*h.window());
  }
};

void BM_OpenReportToFirstFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    auto detail = stage.open();
    state.PauseTiming();
    if (!detail->myKivrel()) state.SkipWithError("the report did not show");
    detail.reset();
    stage.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenReportToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_FiftyCommentsToFrame(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    state.PauseTiming();
    auto detail = stage.open();
    // The server's 50 comments, handed to the list again inside the time as a fresh answer.
    stage.h.runUntil([&] { return !detail->messageView()->commentArray().empty(); }, 60);
    const auto comments = detail->messageView()->commentArray();
    if (comments.size() != static_cast<std::size_t>(kComments)) state.SkipWithError("the comments did not arrive");
    state.ResumeTiming();
    detail->messageView()->finishGetCommentList(comments);
    detail->myKivrel()->didSelectKivrelButton(*detail->myKivrel()->kivrelCellForIndex(3)->TitleButton());
    stage.h.advance(0.35);
    stage.canvas->paint(*stage.h.window());
    state.PauseTiming();
    detail.reset();
    stage.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiftyCommentsToFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
