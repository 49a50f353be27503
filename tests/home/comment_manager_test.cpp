// The comment client against the stand-in server: adding and listing, the list reader's
// rules, the failures of both calls and the re-login.
#include <gtest/gtest.h>

#include "Home/ZOVCommentManager.h"
#include "platform/net/form_request.h"
#include "server/customers.h"
#include "server/reports.h"
#include "server/signing.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;

namespace {

// The routes come from the manager's own constants, so request lookups and fault filters follow
// the paths it posts to.
constexpr const char* kCommentAdd = ZOVCommentManager::kAddPath;
constexpr const char* kCommentList = ZOVCommentManager::kListPath;

// Add refusals arrive through finishGetNSString and network failures through requestFailed.
// Keeping both in one ordered list shows which channel each case used.
class CommentRecorder : public platform::Object, public CommentManagerDelegate {
 public:
  std::vector<std::string> events;
  std::vector<std::shared_ptr<ZOVComment>> comments;

  void requestFailed(const std::string& t) override { events.push_back("requestFailed:" + t); }
  void requestFailed(const std::string& t, std::int32_t code) override {
    events.push_back("requestFailed:" + t + ":" + std::to_string(code));
  }
  void finishGetNSString(const std::string& t) override { events.push_back("finishGetNSString:" + t); }
  void finishRegisterAction(const std::optional<std::string>& t) override {
    events.push_back("finishRegisterAction" + (t ? ":" + *t : std::string()));
  }
  void finishAddComment(const std::string& t) override { events.push_back("finishAddComment:" + t); }
  void finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) override {
    comments = list;
    events.push_back("finishGetCommentList:" + std::to_string(list.size()));
  }
};

struct CommentClient {
  std::shared_ptr<CommentRecorder> delegate = std::make_shared<CommentRecorder>();
  std::shared_ptr<ZOVCommentManager> manager = std::make_shared<ZOVCommentManager>();
  CommentClient() { manager->setDelegate(delegate); }
};

using fstest::body;
using fstest::idle;

// A report of the signed-in person to comment on: a report's thread is its readers' only.
std::int32_t commentedReport(fstest::ServerFixture& s, std::int64_t userId) {
  // The report's id is narrowed to int32 because the manager takes comment targets as
  // std::int32_t.
  standin::reports::NewReport r;
  r.userId = userId;
  r.content = "日报";
  r.date = r.addTime = 1773072000;
  return static_cast<std::int32_t>(standin::reports::storeReport(s->db(), r).id);
}

// A visit with the id `id` on a customer of the signed-in person: a visit's thread is for
// those who see its customer.
void commentedVisit(fstest::ServerFixture& s, std::int64_t userId, std::int64_t id) {
  auto& db = s->db();
  // The person's company is looked up so that the customer and the visit land in the same company
  // and the person may see them.
  const auto company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {userId}))["company_id"].get<std::int64_t>();
  const auto shop = standin::customers::addCustomer(db, {company, userId, "甲商店", 0, "", 0, 0, 1773072000, "", ""});
  // The visit is inserted with an explicit id so that it can share its number with a report.
  db.run("INSERT INTO visits (id, company_id, customer_id, user_id, content, add_time, update_time) "
         "VALUES (?, ?, ?, ?, '拜访', 1773072000, 1773072000)",
         {id, company, shop, userId});
}

}  // namespace

TEST(CommentManager, CommentsAddedAreListedInOrderPerTarget) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  const std::string company = Manager::accountCompanyId();
  CommentClient c;
  const std::int32_t rid = commentedReport(s, who.userId);
  const std::string ridText = std::to_string(rid);
  // The visit gets the same number as the report, so only refType tells the two threads apart.
  commentedVisit(s, who.userId, rid);
  c.manager->addComment(std::string("先看报价"), rid, 1);
  // The first add finishes before the other two are sent, which fixes it as the earliest comment.
  // The next two may overlap.
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 1 && idle(); }));
  c.manager->addComment(std::string("好的"), rid, 1);
  c.manager->addComment(std::string("拜访记录的评论"), rid, 2);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 3 && idle(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>(3, "finishAddComment:评论成功"));
  const auto sent = s->requests(kCommentAdd).at(0);
  // Every value goes out as a string, with companyId taken from the account.
  EXPECT_EQ(sent.data(), (json{{"userId", std::to_string(who.userId)}, {"companyId", company},
                               {"content", "先看报价"}, {"refId", ridText}, {"refType", "1"}}));
  EXPECT_EQ(sent.field("token"), standin::signatureFor(*sent.field("data"), who.sessionCode));
  EXPECT_TRUE(sent.files.empty());
  // Success leaves nothing in minionsArray.
  EXPECT_EQ(c.manager->minionsArray().size(), 0u);

  c.delegate->events.clear();
  c.manager->getcommentList(rid, 1);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetCommentList:2"});
  EXPECT_EQ(s->requests(kCommentList).at(0).data(),
            (json{{"userId", std::to_string(who.userId)}, {"refId", ridText}, {"companyId", company}, {"refType", "1"}}));
  const auto& first = *c.delegate->comments[0];
  EXPECT_EQ(first.content, "先看报价");
  EXPECT_EQ(first.userId, who.userId);
  EXPECT_EQ(first.userName, "测试员");
  EXPECT_EQ(first.sex, 1);
  EXPECT_EQ(first.refType, 1);
  EXPECT_EQ(first.refId, rid);
  EXPECT_EQ(first.del, 0);
  EXPECT_GT(first.addTime, 0);
  EXPECT_EQ(first.updateTime, first.addTime);
  EXPECT_EQ(c.delegate->comments[1]->content, "好的");
  // Later comments carry larger ids, and the list comes back in that order.
  EXPECT_GT(c.delegate->comments[1]->Commenid, first.Commenid);

  // The visit of the same number has a thread of its own.
  c.delegate->events.clear();
  c.manager->getcommentList(rid, 2);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetCommentList:1"});
  EXPECT_EQ(c.delegate->comments[0]->content, "拜访记录的评论");
}

TEST(CommentManager, ListEntriesAreReadByTheirRules) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  CommentClient c;
  // Entry 17 has its id as text, a numeric userName, a null sex and refType 2.9. Entry 18 has a
  // userId that is present but null. Entry 19 has an array as content and no userId key.
  const json reply = {
      {"errorcode", 0},
      {"ret", json::array({
                  {{"id", "17"}, {"userId", 3}, {"userName", 42}, {"content", "第一"}, {"addTime", "1773100000"},
                   {"sex", nullptr}, {"userAvatar", "http://files.example/a.png"}, {"refType", 2.9}, {"refId", "8"}},
                  {{"id", 18}, {"userId", nullptr}, {"content", "没有人写的"}},
                  "not an object",
                  {{"id", 19}, {"content", json::array()}, {"userName", true}},
              })}};
  s->addFault(Fault::answer(body(reply.dump()), kCommentList));
  c.manager->getcommentList(8, 2);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  // Only two of the four entries are read: the string entry is skipped, and so is entry 18 with
  // its null userId.
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetCommentList:2"});
  const auto& a = *c.delegate->comments[0];
  EXPECT_EQ(a.Commenid, 17);
  EXPECT_EQ(a.userId, 3);
  // The numeric userName becomes "42", the null sex becomes 0, and refType 2.9 is truncated to 2.
  EXPECT_EQ(a.userName, "42");
  EXPECT_EQ(a.content, "第一");
  EXPECT_EQ(a.addTime, 1773100000);
  EXPECT_EQ(a.sex, 0);
  EXPECT_EQ(a.imgURL(), "http://files.example/a.png");
  EXPECT_EQ(a.refType, 2);
  EXPECT_EQ(a.refId, 8);
  const auto& b = *c.delegate->comments[1];  // no "userId" at all: read, as nobody
  EXPECT_EQ(b.Commenid, 19);
  EXPECT_EQ(b.userId, 0);
  // Array content reads as empty text.
  EXPECT_EQ(b.content, "");
}

TEST(CommentManager, FailuresOfAddingAndListing) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  struct Row {
    const char* name;
    bool list;
    Fault fault;
    std::string expected;
    bool staysListed = false;
  };
  // An add refusal goes to finishGetNSString, falling back to a short default when the text is
  // empty. A list refusal goes to requestFailed with the longer default. An accepted add with an
  // empty msg reports a default success text. Only dropped connections leave the request in
  // minionsArray.
  const std::vector<Row> rows = {
      {"add: accepted, empty msg", false, Fault::answer(body(R"({"errorcode":0,"msg":""})"), kCommentAdd),
       "finishAddComment:操作成功"},
      {"add: refused with a text", false, Fault::refuse(3, "无权操作", kCommentAdd), "finishGetNSString:无权操作"},
      {"add: refused without a text", false, Fault::refuse(3, "", kCommentAdd), "finishGetNSString:操作失败"},
      {"add: not JSON", false, Fault::notJson(kCommentAdd), "finishGetNSString:操作失败，请稍后再试"},
      {"add: dropped", false, Fault::drop(kCommentAdd), "requestFailed:网络好像有点问题:3", true},
      {"list: empty", true, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), kCommentList), "finishGetCommentList:0"},
      {"list: no ret", true, Fault::answer(body(R"({"msg":"x"})"), kCommentList), "finishGetCommentList:0"},
      {"list: refused", true, Fault::refuse(3, "无权查看", kCommentList), "requestFailed:无权查看"},
      {"list: refused without a text", true, Fault::refuse(6, "", kCommentList), "requestFailed:操作失败，请稍后再试"},
      {"list: not JSON", true, Fault::notJson(kCommentList), "requestFailed:操作失败，请稍后再试"},
      {"list: error page", true, Fault::serverErrorPage(kCommentList), "requestFailed:操作失败，请稍后再试"},
      {"list: dropped", true, Fault::drop(kCommentList), "requestFailed:网络好像有点问题:3", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CommentClient c;
    s->addFault(row.fault);
    if (row.list) c.manager->getcommentList(1, 1);
    else c.manager->addComment(std::string("评论"), 1, 1);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    EXPECT_EQ(c.manager->minionsArray().size(), row.staysListed ? 1u : 0u);
    s->clearFaults();
  }
}

TEST(CommentManager, AddingNothingSendsAnEmptyTextWhichTheServerRefuses) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto who = fstest::signIn(h, s);
  commentedVisit(s, who.userId, 4);
  CommentClient c;
  // With no text, the add still sends an empty content string. The server's refusal text comes
  // back through finishGetNSString.
  c.manager->addComment(std::nullopt, 4, 2);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  EXPECT_EQ(s->requests(kCommentAdd).at(0).data()["content"], "");
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishGetNSString:请输入评论内容"});
}

TEST(CommentManager, ExpiredSessionSignsInAgainThenAddsAndLists) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto who = fstest::signIn(h, s);
  const std::int32_t rid = commentedReport(s, who.userId);
  s->expireSessions();
  CommentClient c;
  c.manager->addComment(std::string("过期后"), rid, 1);
  // Each call is refused once, then re-logs in and retries. That is why each route is counted
  // twice below.
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && idle(); }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"finishRegisterAction", "finishAddComment:评论成功"}));
  s->expireSessions();
  c.delegate->events.clear();
  c.manager->getcommentList(rid, 1);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && idle(); }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"finishRegisterAction", "finishGetCommentList:1"}));
  EXPECT_EQ(c.delegate->comments.at(0)->content, "过期后");
  EXPECT_EQ(s->requestCount(kCommentAdd), 2u);
  EXPECT_EQ(s->requestCount(kCommentList), 2u);
}
