// Comments on a work report: only those who may read the report add to or list its
// thread, always as themselves; an added comment counts up the report's "msgNum".
#include <gtest/gtest.h>

#include "server/reports.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// Each case both adds to and lists the same thread, so the add route and the list route are held
// to one access rule.
TEST(ServerAccess, ReportCommentsBelongToTheReportsReaders) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::AccessCompany c(s);
  // Maps an author's name to the id of the one report they wrote: staff, trainee and manager.
  std::map<std::string, std::int64_t> report;
  for (const char* who : {"staff", "trainee", "manager"}) {
    standin::reports::NewReport r;
    r.userId = c.ids.at(who);
    r.content = who;
    r.date = r.addTime = 1773072000;
    report[who] = standin::reports::storeReport(s->db(), r).id;
  }
  // Each caller names the company they belong to, read from the database, so a refusal comes from
  // the report's readers and not from a company mismatch.
  auto companyOf = [&](const std::string& who) {
    return std::to_string(
        (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(who)}))["company_id"].get<std::int64_t>());
  };
  struct Case {
    std::string who, relation, author;  // author "": a report nobody wrote
    int errorcode;
  };
  const std::vector<Case> cases = {
      {"staff", "own report", "staff", 0},
      {"manager", "directly above", "staff", 0},
      {"manager", "two levels above", "trainee", 0},
      {"boss", "boss of the company", "trainee", 0},
      {"manager", "own report", "manager", 0},
      {"otherManager", "manager not above", "staff", 3},
      {"peer", "staff on a colleague's report", "staff", 3},
      {"staff", "staff above a trainee", "trainee", 3},
      {"trainee", "staff below, on the report above", "staff", 3},
      {"staff", "staff on their manager's report", "manager", 3},
      {"outsider", "another company", "staff", 3},
      {"staff", "no such report", "", 3},
  };
  std::map<std::string, json> refusals;
  for (const auto& k : cases) {
    // "999999" is the refId used when a case names no author.
    const std::string ref = k.author.empty() ? "999999" : std::to_string(report.at(k.author));
    const json target = {{"companyId", companyOf(k.who)}, {"refType", "1"}, {"refId", ref}};
    json add = target;
    add["content"] = k.who + " on " + k.author;
    const json added = c.call(h, k.who, "API/spot/message/add.do", add);
    const json listed = c.call(h, k.who, "API/spot/message/list.do", target);
    EXPECT_EQ(added.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " add " << added.dump();
    EXPECT_EQ(listed.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " list " << listed.dump();
    // On success, the last entry of the listing is the comment just added, and its userId is the
    // caller's even though the request never named one.
    if (k.errorcode == 0) {
      ASSERT_TRUE(listed["ret"].is_array() && !listed["ret"].empty()) << k.relation;
      EXPECT_EQ(listed["ret"].back()["content"], k.who + " on " + k.author);
      EXPECT_EQ(listed["ret"].back()["userId"], c.ids.at(k.who)) << "stored as the signer";
    } else {
      // Refused answers are kept by relation and operation so that an unseen report can be
      // compared with one that does not exist.
      refusals[k.relation + " add"] = added;
      refusals[k.relation + " list"] = listed;
    }
  }
  // Unseen and unknown answer alike.
  EXPECT_EQ(refusals["another company add"], refusals["no such report add"]);
  // The whole answers must be equal, so a refusal cannot tell whether the report exists.
  EXPECT_EQ(refusals["manager not above list"], refusals["no such report list"]);
  // 5 is the number of cases with errorcode 0, each of which added exactly one message.
  EXPECT_EQ(s->db().query("SELECT id FROM messages").size(), 5u) << "nothing refused was kept";

  // Naming another person as the commenter is refused, even for a reader of the report.
  const json asStaff = {{"userId", c.id("staff")}, {"companyId", companyOf("staff")}, {"refType", "1"},
                        {"refId", std::to_string(report.at("staff"))}, {"content", "x"}};
  // The manager may read staff's report, but this data names staff's userId while the manager
  // signs, so it is refused with 3.
  EXPECT_EQ(c.call(h, "manager", "API/spot/message/add.do", asStaff).value("errorcode", -1), 3);

  // The report shows its count of comments: the staff's own and the manager's.
  const json got = c.call(h, "staff", "API/spot/workReport/get.do", {{"workReportId", std::to_string(report.at("staff"))}});
  // msgNum 2 counts the two accepted comments on staff's report, from "own report" and "directly
  // above". The trainee's and manager's reports got the others, and the impersonation above added
  // none.
  ASSERT_EQ(got.value("errorcode", -1), 0) << got.dump();
  EXPECT_EQ(got["ret"][0]["msgNum"], 2);
}

}  // namespace
