// The one access rule of the stand-in server, held against its signed routes as one table
// of (person, relation, operation) and the answer.
#include <gtest/gtest.h>

#include <map>

#include "server/instructions.h"
#include "server/signing.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// A company: boss, a manager under the boss with two staff under them (one with a
// trainee of their own), a second manager with nobody; and an outsider's company.
struct Company {
  explicit Company(fstest::ServerFixture& s) : s(s) {
    const auto company = standin::users::addCompany(s->db(), "甲公司");
    add("boss", "|1|", company, 0);
    add("manager", "|2|", company, ids["boss"]);
    add("staff", "|3|", company, ids["manager"]);
    add("peer", "|3|", company, ids["manager"]);
    add("trainee", "|3|", company, ids["staff"]);
    add("otherManager", "|2|", company, ids["boss"]);
    add("outsider", "|1|", 0, 0);
    for (const auto& [who, id] : ids)
      instruction[who] = standin::instructions::addInstruction(s->db(), {id, "text", who, "", 3, 0, 0, "", "", 1773072000});
  }
  void add(const std::string& who, const char* roles, std::int64_t company, std::int64_t sup) {
    standin::users::NewUser u;
    u.mobile = "1370000" + std::to_string(1000 + ids.size());
    u.password = "pw";
    u.realname = who;
    u.roleIds = roles;
    u.companyId = company;
    u.supUser = sup;
    ids[who] = standin::users::addUser(s->db(), u);
    codes[who] = s.sessionFor(ids[who]);
  }
  // The answer to a request signed by `who`.
  json call(fstest::Harness& h, const std::string& who, const std::string& path, const json& data) {
    return fstest::postForm(h, s.url(path), fstest::signedFields(data.dump(), codes[who])).json;
  }
  fstest::ServerFixture& s;
  std::map<std::string, std::int64_t> ids, instruction;
  std::map<std::string, std::string> codes;
};

}  // namespace

TEST(ServerAccess, EveryRouteFollowsTheOneRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  auto id = [&](const std::string& who) { return std::to_string(c.ids.at(who)); };
  const std::string groups = "API/spot/instruction/group/list.do";
  const std::string bind = "API/spot/instruction/group/list/customer.do";
  struct Case {
    std::string who;
    std::string relation;
    std::string operation;  // "read", "bind", "list as", "list in company", "sign out as"
    std::string owner;      // whose record, or whom the request claims to act for
    int errorcode;
  };
  const std::vector<Case> cases = {
      {"staff", "own", "read", "staff", 0},
      {"boss", "boss of the company", "read", "trainee", 0},
      {"manager", "directly above", "read", "staff", 0},
      {"manager", "two levels above", "read", "trainee", 0},
      {"otherManager", "manager not above", "read", "staff", 3},
      {"staff", "staff above a trainee", "read", "trainee", 3},
      {"staff", "colleague", "read", "peer", 3},
      {"outsider", "other company", "read", "staff", 3},
      {"staff", "nobody there", "read", "", 3},
      {"staff", "own", "bind", "staff", 0},
      {"staff", "staff above a trainee", "bind", "trainee", 0},
      {"manager", "two levels above", "bind", "trainee", 0},
      {"boss", "boss of the company", "bind", "peer", 0},
      {"peer", "colleague", "bind", "staff", 3},
      {"otherManager", "manager not above", "bind", "staff", 3},
      {"outsider", "other company", "bind", "staff", 3},
      {"staff", "nobody there", "bind", "", 3},
      {"boss", "someone else's user id", "list as", "staff", 3},
      {"staff", "another company's id", "list in company", "outsider", 3},
      {"staff", "own company's id", "list in company", "staff", 0},
      {"manager", "someone else's user id", "sign out as", "staff", 3},
  };
  for (const auto& k : cases) {
    const std::string me = id(k.who);
    json a;
    if (k.operation == "read") {
      a = c.call(h, k.who, groups, {{"userId", me}, {"pageNow", "1"}, {"days", "5"},
                                    {"staffId", k.owner.empty() ? "999999" : id(k.owner)}});
      if (k.errorcode == 0) EXPECT_EQ(a["ret"].at(0)["instructions"].at(0)["textString"], k.owner) << k.relation;
    } else if (k.operation == "bind") {
      const auto target = k.owner.empty() ? 999999 : c.instruction.at(k.owner);
      a = c.call(h, k.who, bind, {{"userId", me}, {"instructionId", std::to_string(target)}, {"customerId", "7"}});
    } else if (k.operation == "list as") {
      a = c.call(h, k.who, "API/spot/instruction/list.do", {{"userId", id(k.owner)}, {"status", ""}});
    } else if (k.operation == "list in company") {
      const auto company = s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(k.owner)});
      a = c.call(h, k.who, "API/spot/instruction/list.do",
                 {{"userId", me}, {"companyId", std::to_string((*company)["company_id"].get<std::int64_t>())},
                  {"status", ""}});
    } else {
      a = c.call(h, k.who, "API/spot/user/logout.do", {{"userId", id(k.owner)}});
    }
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << k.operation;
  }
  // A refused sign-out leaves the session; nothing refused was bound.
  EXPECT_EQ(c.call(h, "manager", "API/spot/instruction/list.do", {{"userId", id("manager")}})["errorcode"], 0);
  auto staffRow = standin::instructions::instructionRow(s->db(), c.instruction.at("staff"));
  EXPECT_EQ((*staffRow)["is_bind"], 1);  // bound by staff themselves
  auto outsiderRow = standin::instructions::instructionRow(s->db(), c.instruction.at("outsider"));
  EXPECT_EQ((*outsiderRow)["is_bind"], 0);
}

TEST(ServerAccess, UnknownAndUnseenRecordsLookTheSame) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  const std::string me = std::to_string(c.ids.at("peer"));
  const std::string bind = "API/spot/instruction/group/list/customer.do";
  auto unseen = c.call(h, "peer", bind,
                       {{"userId", me}, {"instructionId", std::to_string(c.instruction.at("staff"))}, {"customerId", "7"}});
  auto unknown = c.call(h, "peer", bind, {{"userId", me}, {"instructionId", "999999"}, {"customerId", "7"}});
  EXPECT_EQ(unseen, unknown);

  // Sending with someone else's instruction id makes a record of one's own, as an id the
  // server never gave does; the other person's record stays as it was.
  const auto theirs = c.instruction.at("staff");
  auto sent = c.call(h, "peer", "API/spot/instruction/add.do",
                     {{"userId", me}, {"id", std::to_string(theirs)}, {"type", "text"}, {"status", "3"},
                      {"textString", "changed?"}});
  ASSERT_EQ(sent.value("errorcode", -1), 0) << sent.dump();
  EXPECT_NE(sent["ret"]["id"], theirs);
  EXPECT_EQ((*standin::instructions::instructionRow(s->db(), theirs))["text_string"], "staff");
  EXPECT_EQ((*standin::instructions::instructionRow(s->db(), sent["ret"]["id"]))["user_id"], c.ids.at("peer"));
}
