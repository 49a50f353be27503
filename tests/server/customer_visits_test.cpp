// A customer's visits, joint followers and visit replies on the stand-in server: every
// route against the one access rule as a single table (with the attachment upload and the
// customer's file list beside them), what an accepted request changes, and the
// demonstration company's visits.
#include <gtest/gtest.h>

#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "server/customers.h"
#include "server/messages.h"
#include "server/resources.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// The paths have no leading slash. The upload and demo calls join them onto the server through
// s.url. A reply is tied to a visit by sending the visit's id as refId with refType "2".
constexpr const char* kVisitList = "API/spot/customer/trace/list.do";
constexpr const char* kVisitAdd = "API/spot/customer/trace/item.do";
constexpr const char* kFollowerAdd = "API/spot/customer/follower/add.do";
constexpr const char* kFollowerList = "API/spot/customer/follower/list.do";
constexpr const char* kReplyAdd = "API/spot/message/add.do";
constexpr const char* kReplyList = "API/spot/message/list.do";
// Every seeded customer and visit gets this one fixed time. The detail test can then expect
// lastConnectTime to equal it at the start and to exceed it once a new visit is written.
constexpr std::int64_t kVisitsAdded = 1773072000;

// The access company where everyone owns a customer with one visit of their own and has
// uploaded a photo; "peer" follows staff's customer.
struct VisitCompany : fstest::AccessCompany {
  // For each person in ids, the constructor reads their company, adds a customer they own and adds
  // one visit to it, which needs the customer's id first. It then adds an image resource at
  // "files/<who>.jpg" owned by that person. After the loop, peer is made a follower of staff's
  // customer, which every "follower" case relies on.
  explicit VisitCompany(fstest::ServerFixture& s) : AccessCompany(s) {
    auto& db = s->db();
    for (const auto& [who, id] : ids) {
      // The result of queryOne is dereferenced without a check, so every id in ids must have a
      // users row.
      company[who] = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {id}))["company_id"].get<std::int64_t>();
      customer[who] = standin::customers::addCustomer(db, {company[who], id, who + "的客户", 0, "", 0, 0, kVisitsAdded, "", ""});
      visit[who] = standin::customers::addVisit(db, {customer[who], id, who + "的拜访", "", kVisitsAdded});
      // The write cases send s.baseURL() plus this same path in imageIndexList. Naming another
      // person therefore points at a row someone else owns, and "nobody" points at a path no row
      // has.
      standin::resources::addResource(db, {"files/" + who + ".jpg", id, company[who], 0, "image", false, "", 4, 0});
    }
    standin::customers::addFollower(db, customer["staff"], ids["peer"]);
  }
  // Turns a person's name into the id kept for them in m. An empty name becomes "999999", the id
  // the cases use for "nobody there". m.at throws for a name that was not seeded, so a target must
  // be a seeded person or empty.
  std::string of(const std::map<std::string, std::int64_t>& m, const std::string& who) const {
    return who.empty() ? "999999" : std::to_string(m.at(who));
  }
  // Dumps every row of the four tables a visit request can touch, in rowid order. Two snapshots
  // therefore compare equal only when no row was added, removed or changed.
  json snapshot() {
    json out;
    for (const char* table : {"visits", "customer_followers", "messages", "resources"})
      out[table] = s->db().query(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    return out;
  }
  // Each map is keyed by person name and holds that person's company id, their customer's id and
  // the id of their one visit.
  std::map<std::string, std::int64_t> company, customer, visit;
};

}  // namespace

// All cases run in order against one server and one company. An accepted write, reply, upload or
// follow stays in the tables for every later case, which is why the follow cases come last.
TEST(ServerCustomerVisits, EveryRouteFollowsTheAccessRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  VisitCompany c(s);
  // errorcode is the expected answer code: 0 for an accepted request and 3 for every refusal in
  // the table.
  struct Case {
    std::string who;
    std::string relation;
    std::string operation;
    std::string target;  // whose customer (or visit, or writer); "": nobody there
    int errorcode;
    std::string other = {};  // the follower to add, or whose photo goes with a visit
  };
  const std::vector<Case> cases = {
      // Visits are read by whoever sees the customer.
      {"staff", "own", "visits", "staff", 0},
      {"peer", "follower", "visits", "staff", 0},
      {"manager", "two levels above", "visits", "trainee", 0},
      {"boss", "boss of the company", "visits", "peer", 0},
      {"trainee", "owner above, not following", "visits", "staff", 3},
      {"otherManager", "manager not above", "visits", "staff", 3},
      {"outsider", "other company", "visits", "staff", 3},
      {"staff", "nobody there", "visits", "", 3},
      {"manager", "a writer below", "visits by", "trainee", 0},
      {"peer", "a colleague's", "visits by", "staff", 3},
      // ... and written by them, with their own photos only.
      {"staff", "own", "write", "staff", 0, "staff"},
      {"peer", "follower", "write", "staff", 0},
      {"manager", "two levels above", "write", "trainee", 0},
      {"trainee", "owner above", "write", "staff", 3},
      {"outsider", "other company", "write", "staff", 3},
      {"staff", "nobody there", "write", "", 3},
      {"staff", "someone else's photo", "write", "staff", 3, "peer"},
      {"staff", "a photo nobody uploaded", "write", "staff", 3, "nobody"},
      // Followers: read by whoever sees the customer, added by whoever may change it.
      {"peer", "follower", "followers", "staff", 0},
      {"otherManager", "manager not above", "followers", "staff", 3},
      {"outsider", "other company", "followers", "staff", 3},
      {"staff", "nobody there", "followers", "", 3},
      // Replies on a visit: whoever sees its customer.
      {"peer", "follower", "reply", "staff", 0},
      {"manager", "two levels above", "reply", "trainee", 0},
      {"trainee", "owner above", "reply", "staff", 3},
      {"outsider", "other company", "reply", "staff", 3},
      {"staff", "no such visit", "reply", "", 3},
      {"boss", "boss of the company", "replies", "peer", 0},
      {"otherManager", "manager not above", "replies", "staff", 3},
      // A customer's attachments, uploaded and listed.
      {"peer", "follower", "upload", "staff", 0},
      {"peer", "colleague", "upload", "trainee", 3},
      {"peer", "follower", "files", "staff", 0},
      {"otherManager", "manager not above", "files", "staff", 3},
      // Last: an added follower sees the customer from then on.
      {"staff", "own, a colleague", "follow", "staff", 0, "trainee"},
      {"manager", "above the owner", "follow", "trainee", 0, "otherManager"},
      {"boss", "boss of the company", "follow", "peer", 0, "staff"},
      {"peer", "follower, not above", "follow", "staff", 3, "boss"},
      {"trainee", "owner above", "follow", "staff", 3, "boss"},
      {"otherManager", "manager not above", "follow", "staff", 3, "boss"},
      {"outsider", "other company", "follow", "staff", 3, "outsider"},
      {"staff", "a person of another company", "follow", "staff", 3, "outsider"},
      {"staff", "the owner", "follow", "staff", 3, "staff"},
      {"staff", "already following", "follow", "staff", 3, "peer"},
      {"staff", "nobody to add", "follow", "staff", 3, ""},
      {"staff", "nobody there", "follow", "", 3, "trainee"},
  };
  // Each pass builds one request from the case, sends it as k.who and checks the answer. The
  // snapshot is taken first so that a refusal can be shown to have left the tables unchanged.
  for (const auto& k : cases) {
    // With an empty target, both the customer id and the visit id become "999999".
    const std::string customer = c.of(c.customer, k.target), visit = c.of(c.visit, k.target);
    const std::string& op = k.operation;
    const json before = c.snapshot();
    json a;
    if (op == "visits") {
      a = c.call(h, k.who, kVisitList, {{"customerId", customer}, {"page", "1"}, {"pageSize", "20"}});
    } else if (op == "visits by") {
      // "visits by" filters by writer instead of by customer. c.id(k.target) needs a non-empty
      // target, and both such cases have one.
      a = c.call(h, k.who, kVisitList, {{"staffId", c.id(k.target)}, {"page", "1"}, {"pageSize", "20"}});
    } else if (op == "write") {
      json d = {{"customerId", customer}, {"content", "拜访"}, {"address", ""}, {"longitude", "0"}, {"latitude", "0"}};
      // With other empty, no imageIndexList is sent at all. With "peer" the photo belongs to
      // someone else, and with "nobody" it was never added.
      if (!k.other.empty()) d["imageIndexList"] = {s.baseURL() + "files/" + k.other + ".jpg"};
      a = c.call(h, k.who, kVisitAdd, d);
    } else if (op == "followers") {
      a = c.call(h, k.who, kFollowerList, {{"customerId", customer}});
    } else if (op == "follow") {
      // An empty other sends "999999" through of, so the "nobody to add" case names no user.
      a = c.call(h, k.who, kFollowerAdd, {{"customerId", customer}, {"followersUserId", c.of(c.ids, k.other)}});
    } else if (op == "reply") {
      // companyId comes from the caller, not from the target, so the outsider sends its own
      // company's id.
      a = c.call(h, k.who, kReplyAdd,
                 {{"companyId", std::to_string(c.company.at(k.who))}, {"content", "好"}, {"refId", visit}, {"refType", "2"}});
    } else if (op == "replies") {
      a = c.call(h, k.who, kReplyList, {{"companyId", std::to_string(c.company.at(k.who))}, {"refId", visit}, {"refType", "2"}});
    } else if (op == "upload") {
      // The upload is a multipart post. The JSON is dumped and signed with the caller's code, and
      // one file part named "data" carries the four-byte body "jpeg" as image.jpg. customerId ties
      // the file to the target's customer.
      const json data = {{"userId", c.id(k.who)}, {"companyId", std::to_string(c.company.at(k.who))}, {"type", "image"},
                         {"customerId", customer}};
      a = fstest::postForm(h, s.url("API/spot/resource/upload.do"), fstest::signedFields(data.dump(), c.codes.at(k.who)),
                           {{"data", "image.jpg", "image/jpeg", "jpeg"}})
              .json;
    } else {
      // The remaining operation, "files", lists the customer's shared resources.
      a = c.call(h, k.who, "API/spot/shareResource/list.do", {{"page", "1"}, {"pageSize", "20"}, {"customerId", customer}});
    }
    // Using value with -1 turns an answer that lacks errorcode into a mismatch rather than an
    // exception. The failure message names the case and dumps the answer.
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << op << " " << a.dump();
    // Accepted cases are allowed to change tables, so only refusals are checked for a message and
    // an unchanged snapshot.
    if (k.errorcode != 0) {
      EXPECT_FALSE(a.value("msg", "").empty()) << k.relation;
      EXPECT_EQ(c.snapshot(), before) << k.who << " / " << k.relation << " / " << op;
    }
  }
}

// A refused request changes nothing; an accepted one is seen in the customer's counters,
// the visit's replies and the lists.
TEST(ServerCustomerVisits, WhatAcceptedAndRefusedRequestsChange) {
  fstest::Harness h;
  fstest::ServerFixture s;
  VisitCompany c(s);
  // The shop is staff's customer, which peer already follows from the constructor.
  const std::string shop = c.of(c.customer, "staff");
  auto detail = [&] { return c.call(h, "staff", "API/spot/customer/get.do", {{"customerId", shop}})["ret"]; };
  const json start = detail();
  // At the start there is the one seeded visit, peer as the one follower, and the seeded time as
  // the last contact.
  EXPECT_EQ(start["traceNum"], 1);
  EXPECT_EQ(start["followerNum"], 1);
  EXPECT_EQ(start["lastConnectTime"], kVisitsAdded);

  // Refusals leave every table as it was.
  const json before = c.snapshot();
  // These five answers are not checked one by one; any that was accepted shows up only as a
  // snapshot difference. trainee is above the owner without following. peer's photo is not
  // staff's. The content is empty. peer already follows. trainee cannot see the visit it replies
  // on.
  c.call(h, "trainee", kVisitAdd, {{"customerId", shop}, {"content", "拜访"}});
  c.call(h, "staff", kVisitAdd, {{"customerId", shop}, {"content", "拜访"}, {"imageIndexList", {s.baseURL() + "files/peer.jpg"}}});
  c.call(h, "staff", kVisitAdd, {{"customerId", shop}, {"content", ""}});
  c.call(h, "staff", kFollowerAdd, {{"customerId", shop}, {"followersUserId", c.id("peer")}});
  c.call(h, "trainee", kReplyAdd, {{"companyId", std::to_string(c.company["staff"])}, {"content", "好"},
                                  {"refId", std::to_string(c.visit["staff"])}, {"refType", "2"}});
  EXPECT_EQ(c.snapshot(), before);

  // A visit with the writer's photo, a reply on it and a follower.
  const json written = c.call(h, "peer", kVisitAdd,
                              {{"customerId", shop}, {"content", "回访"}, {"address", "文三路"}, {"longitude", "120.1"},
                               {"latitude", "30.2"}, {"imageIndexList", {s.baseURL() + "files/peer.jpg"}}});
  ASSERT_EQ(written["errorcode"], 0) << written.dump();
  // The new visit's id comes back in ret.id and becomes the refId for the owner's reply.
  const std::string visit = std::to_string(written["ret"]["id"].get<std::int64_t>());
  EXPECT_EQ(c.call(h, "staff", kReplyAdd, {{"companyId", std::to_string(c.company["staff"])}, {"content", "好的"},
                                           {"refId", visit}, {"refType", "2"}})["errorcode"], 0);
  // The add answer describes the new follower, with the name and avatar the fixture gave trainee.
  const json follower = c.call(h, "manager", kFollowerAdd, {{"customerId", shop}, {"followersUserId", c.id("trainee")}});
  ASSERT_EQ(follower["errorcode"], 0);
  EXPECT_EQ(follower["ret"]["userId"], c.ids["trainee"]);
  EXPECT_EQ(follower["ret"]["realname"], "trainee");
  EXPECT_EQ(follower["ret"]["avatar"], "pictures/trainee.png");

  // Each counter goes up by one: a second visit, and trainee as the second follower. The new visit
  // also moves lastConnectTime past the seeded time.
  const json after = detail();
  EXPECT_EQ(after["traceNum"], 2);
  EXPECT_EQ(after["followerNum"], 2);
  EXPECT_GT(after["lastConnectTime"].get<std::int64_t>(), kVisitsAdded);
  // trainee was refused at the start as only above the owner, but now reads the list as a
  // follower.
  const json visits = c.call(h, "trainee", kVisitList, {{"customerId", shop}, {"page", "1"}, {"pageSize", "20"}})["ret"];
  ASSERT_EQ(visits.size(), 2u);  // the new follower reads them, newest first
  EXPECT_EQ(visits[0]["content"], "回访");
  // msgNum counts a visit's replies: one from staff on the new visit, none on the seeded one.
  EXPECT_EQ(visits[0]["msgNum"], 1);
  EXPECT_EQ(visits[0]["userName"], "peer");
  EXPECT_EQ(visits[0]["imageIndexList"], json::array({s.baseURL() + "files/peer.jpg"}));
  EXPECT_EQ(visits[0]["voiceIndex"], "");
  EXPECT_DOUBLE_EQ(visits[0]["latitude"].get<double>(), 30.2);
  EXPECT_EQ(visits[1]["msgNum"], 0);
  // Followers come back in the order they were added: peer from the constructor, then trainee.
  const json followers = c.call(h, "staff", kFollowerList, {{"customerId", shop}})["ret"];
  ASSERT_EQ(followers.size(), 2u);
  EXPECT_EQ(followers[0]["userId"], c.ids["peer"]);
  EXPECT_EQ(followers[1]["userId"], c.ids["trainee"]);
}

// The demonstration company: its first customer has 27 visits (a page of 20, then 7), the
// newest with photos, a voice note that is served, and replies; its customers have
// followers.
TEST(ServerCustomerVisits, DemonstrationVisits) {
  fstest::Harness h;
  // The demo fixture seeds the demonstration company instead of the access company.
  fstest::ServerFixture s(/*demo=*/true);
  // The demo boss is found by the demo mobile and signed in. call adds the boss's userId to each
  // request and signs it with that session code.
  const auto boss = (*s->db().queryOne("SELECT id FROM users WHERE mobile = ?", {std::string(standin::users::kDemoMobile)}))["id"]
                        .get<std::int64_t>();
  const std::string code = s.sessionFor(boss);
  auto call = [&](const char* path, json d) {
    d["userId"] = std::to_string(boss);
    return fstest::postForm(h, s.url(path), fstest::signedFields(d.dump(), code)).json;
  };
  // The customer with the smallest id is the one with 27 visits. With a page size of 20, page 1
  // holds 20 and page 2 the remaining 7.
  const auto customer = std::to_string((*s->db().queryOne("SELECT MIN(id) AS id FROM customers"))["id"].get<std::int64_t>());
  const json first = call(kVisitList, {{"customerId", customer}, {"page", "1"}, {"pageSize", "20"}})["ret"];
  const json second = call(kVisitList, {{"customerId", customer}, {"page", "2"}, {"pageSize", "20"}})["ret"];
  EXPECT_EQ(first.size(), 20u);
  EXPECT_EQ(second.size(), 7u);
  EXPECT_FALSE(call(kFollowerList, {{"customerId", customer}})["ret"].empty());
  // Across the company: photos, replies and a voice note that is served.
  const auto all = s->db().query("SELECT * FROM visits");
  // A visit counts as having photos when its images column is not "[]", and as having a voice note
  // when its voice column is not empty.
  int withPhotos = 0, withVoice = 0;
  for (const auto& v : all) {
    withPhotos += v["images"] != "[]";
    withVoice += v["voice"] != "";
  }
  EXPECT_GE(withPhotos, 2);
  EXPECT_EQ(withVoice, 1);
  // At least four replies point at visits, as ref_type 2.
  EXPECT_GE(s->db().query("SELECT id FROM messages WHERE ref_type = 2").size(), 4u);
  // The stored voice path is fetched over plain HTTP from the running server. rfind at position 0
  // checks only that the body starts with the AMR file header.
  const auto voice = (*s->db().queryOne("SELECT voice FROM visits WHERE voice <> ''"))["voice"].get<std::string>();
  httplib::Client client("127.0.0.1", s->port());
  auto got = client.Get(("/" + voice).c_str());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body.rfind("#!AMR\n", 0), 0u);
}
