// The one access rule of the stand-in server, held against its signed routes as one table
// of (person, relation, operation) and the answer.
#include <gtest/gtest.h>

#include <map>

#include "server/customers.h"
#include "server/instructions.h"
#include "server/signing.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// The company of the access rule, each person with an instruction whose text is their name.
struct Company : fstest::AccessCompany {
  // For every person in ids, this creates two records, both dated at one fixed time. One is an
  // instruction whose text is the person's name. The other is a customer in the person's own
  // company, owned by them. The read cases below identify whose records came back by that text.
  explicit Company(fstest::ServerFixture& s) : AccessCompany(s) {
    for (const auto& [who, id] : ids) {
      instruction[who] = standin::instructions::addInstruction(s->db(), {id, "text", who, "", 3, 0, 0, "", "", 1773072000});
      const auto company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {id}))["company_id"];
      customer[who] = standin::customers::addCustomer(s->db(), {company.get<std::int64_t>(), id, who, 0, "", 0, 0,
                                                                1773072000, "", ""});
    }
  }
  // Instruction ids by person. These are the targets of the bind cases and of the ownership checks
  // after the table.
  std::map<std::string, std::int64_t> instruction;
  std::map<std::string, std::int64_t> customer;  // one of each person's own, to bind entries to
};

}  // namespace

// Each case performs one operation signed as k.who and compares the reply's errorcode: 0 for
// allowed, 3 for refused.
TEST(ServerAccess, EveryRouteFollowsTheOneRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  // at() throws for a name not in the company, so an empty owner is never passed here. The cases
  // with "" use the id 999999 instead.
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
  // Rows with owner "" ask for a record nobody has. They expect the same 3 as a record the asker
  // may not see.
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
    // Reads the owner's instruction groups. On success, the first instruction of the first group
    // must carry the owner's name as its text, which shows the records are the owner's and not the
    // asker's.
    if (k.operation == "read") {
      a = c.call(h, k.who, groups, {{"userId", me}, {"pageNow", "1"}, {"days", "5"},
                                    {"staffId", k.owner.empty() ? "999999" : id(k.owner)}});
      if (k.errorcode == 0) EXPECT_EQ(a["ret"].at(0)["instructions"].at(0)["textString"], k.owner) << k.relation;
    } else if (k.operation == "bind") {
      // Binds the owner's instruction to the asker's own customer, so only the asker's right to
      // the instruction is tested. The id 999999 names no instruction.
      const auto target = k.owner.empty() ? 999999 : c.instruction.at(k.owner);
      a = c.call(h, k.who, bind,
                 {{"userId", me}, {"instructionId", std::to_string(target)},
                  {"customerId", std::to_string(c.customer.at(k.who))}});
    } else if (k.operation == "list as") {
      // Names another person as userId while signed as k.who; even the boss is refused.
      a = c.call(h, k.who, "API/spot/instruction/list.do", {{"userId", id(k.owner)}, {"status", ""}});
    } else if (k.operation == "list in company") {
      // Signed as oneself, but naming k.owner's companyId. Only one's own company is allowed.
      const auto company = s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(k.owner)});
      a = c.call(h, k.who, "API/spot/instruction/list.do",
                 {{"userId", me}, {"companyId", std::to_string((*company)["company_id"].get<std::int64_t>())},
                  {"status", ""}});
    } else {
      // Signs out in another's name. The check after the table shows the manager's session still
      // works.
      a = c.call(h, k.who, "API/spot/user/logout.do", {{"userId", id(k.owner)}});
    }
    // value() with -1 makes a reply without errorcode fail whatever was expected.
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << k.operation;
  }
  // A refused sign-out leaves the session; nothing refused was bound.
  EXPECT_EQ(c.call(h, "manager", "API/spot/instruction/list.do", {{"userId", id("manager")}})["errorcode"], 0);
  // Staff's instruction is bound, as the table's own-bind row allowed. The outsider's instruction
  // is named by no bind row and stays unbound.
  auto staffRow = standin::instructions::instructionRow(s->db(), c.instruction.at("staff"));
  EXPECT_EQ((*staffRow)["is_bind"], 1);  // bound by staff themselves
  auto outsiderRow = standin::instructions::instructionRow(s->db(), c.instruction.at("outsider"));
  EXPECT_EQ((*outsiderRow)["is_bind"], 0);
}

// A refused bind of an existing instruction must give the same reply as a bind of an id that does
// not exist. The answer therefore does not show which records exist.
TEST(ServerAccess, UnknownAndUnseenRecordsLookTheSame) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  const std::string me = std::to_string(c.ids.at("peer"));
  const std::string bind = "API/spot/instruction/group/list/customer.do";
  auto unseen = c.call(h, "peer", bind,
                       {{"userId", me}, {"instructionId", std::to_string(c.instruction.at("staff"))}, {"customerId", "7"}});
  // 999999 is an instruction id that Company never created.
  auto unknown = c.call(h, "peer", bind, {{"userId", me}, {"instructionId", "999999"}, {"customerId", "7"}});
  EXPECT_EQ(unseen, unknown);

  // Sending with someone else's instruction id makes a record of one's own, as an id the
  // server never gave does; the other person's record stays as it was.
  const auto theirs = c.instruction.at("staff");
  // The add route is given the id of an instruction the signer does not own. It answers 0 with a
  // new id owned by the signer, and the original row keeps its text, the owner's name.
  auto sent = c.call(h, "peer", "API/spot/instruction/add.do",
                     {{"userId", me}, {"id", std::to_string(theirs)}, {"type", "text"}, {"status", "3"},
                      {"textString", "changed?"}});
  ASSERT_EQ(sent.value("errorcode", -1), 0) << sent.dump();
  EXPECT_NE(sent["ret"]["id"], theirs);
  EXPECT_EQ((*standin::instructions::instructionRow(s->db(), theirs))["text_string"], "staff");
  EXPECT_EQ((*standin::instructions::instructionRow(s->db(), sent["ret"]["id"]))["user_id"], c.ids.at("peer"));
}

// Each case builds its data from extra and adds userId and companyId only when named. It signs the
// data with k.who's session and posts it with or without a "data" file. The checks after the table
// count what the server kept.
TEST(ServerAccess, UploadsAndCommentsActForTheSignerInTheSignersCompany) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  const std::string picture = "API/spot/resource/image/add.do", shared = "API/spot/resource/upload.do",
                    voice = "API/spot/resource/voice/add.do", add = "API/spot/message/add.do",
                    list = "API/spot/message/list.do";
  // The AMR magic followed by 32 filler bytes, which the voice route accepts. The WAV-like body
  // further down is refused.
  const std::string amr = std::string("#!AMR\n") + std::string(32, '\x3c');
  // Looks up a person's company id as the string the form fields carry.
  auto companyOf = [&](const std::string& who) {
    return std::to_string(
        (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(who)}))["company_id"].get<std::int64_t>());
  };
  struct Case {
    std::string who, relation, path;
    std::string as, in;  // whose "userId" and whose "companyId" the request names ("": none)
    json extra;          // the other keys
    std::optional<std::string> file;  // the part "data" of an upload
    int errorcode;
  };
  // These are the "type" keys of the picture and voice routes. Sending sound to the picture route
  // is refused.
  const json image = {{"type", "image"}}, sound = {{"type", "voice"}};
  // A visit's thread: staff's visit of staff's customer, read by those who see the customer.
  const auto visit = std::to_string(standin::customers::addVisit(s->db(), {c.customer.at("staff"), c.ids.at("staff"), "拜访", "", 1773072000}));
  const json thread = {{"refType", "2"}, {"refId", visit}};
  const json comment = {{"refType", "2"}, {"refId", visit}, {"content", "看过了"}};
  // Successes add three resources (an image, a shared upload and a voice) and two comments, by
  // staff then by boss. Every other row must be refused with 3.
  const std::vector<Case> cases = {
      {"staff", "own, own company", picture, "staff", "staff", image, "jpeg", 0},
      {"staff", "own, own company", shared, "staff", "staff",
       {{"type", "image"}, {"customerId", std::to_string(c.customer.at("staff"))}}, "jpeg", 0},
      {"staff", "own, own company", voice, "staff", "staff", sound, amr, 0},
      {"boss", "someone else's user id", picture, "staff", "staff", image, "jpeg", 3},
      {"staff", "another company's id", picture, "staff", "outsider", image, "jpeg", 3},
      {"staff", "no company named", shared, "staff", "", image, "jpeg", 3},
      {"staff", "no user named", voice, "", "staff", sound, amr, 3},
      {"staff", "another route's type", picture, "staff", "staff", sound, "jpeg", 3},
      {"staff", "no type", shared, "staff", "staff", json::object(), "jpeg", 3},
      {"staff", "empty file", picture, "staff", "staff", image, "", 3},
      {"staff", "no file", picture, "staff", "staff", image, std::nullopt, 3},
      {"staff", "voice without the AMR magic", voice, "staff", "staff", sound, "RIFF....WAVE", 3},
      {"staff", "own, own company", add, "staff", "staff", comment, std::nullopt, 0},
      {"boss", "own, own company", add, "boss", "boss", comment, std::nullopt, 0},
      {"manager", "someone else's user id", add, "staff", "staff", comment, std::nullopt, 3},
      {"outsider", "another company's id", add, "outsider", "staff", comment, std::nullopt, 3},
      {"staff", "no company named", add, "staff", "", comment, std::nullopt, 3},
      {"staff", "refType not 1 or 2", add, "staff", "staff", {{"refType", "3"}, {"refId", "42"}, {"content", "x"}},
       std::nullopt, 3},
      {"staff", "no refId", add, "staff", "staff", {{"refType", "2"}, {"content", "x"}}, std::nullopt, 3},
      {"manager", "above the visit's customer", list, "manager", "manager", thread, std::nullopt, 0},
      {"trainee", "below the customer's owner", list, "trainee", "trainee", thread, std::nullopt, 3},
      {"outsider", "another company's id", list, "outsider", "staff", thread, std::nullopt, 3},
      {"outsider", "own company, another's visit", list, "outsider", "outsider", thread, std::nullopt, 3},
      {"peer", "someone else's user id", list, "staff", "staff", thread, std::nullopt, 3},
  };
  std::map<std::string, json> lists;
  for (const auto& k : cases) {
    json data = k.extra;
    // A key is left out when its name is empty, which gives the "no user named" and "no company
    // named" cases.
    if (!k.as.empty()) data["userId"] = std::to_string(c.ids.at(k.as));
    if (!k.in.empty()) data["companyId"] = companyOf(k.in);
    std::vector<fstest::UploadFile> files;
    if (k.file) files.push_back({"data", "f.bin", "application/octet-stream", *k.file});
    // The session is always k.who's, while userId and companyId may name someone else. That
    // mismatch is what the refusing cases test.
    const auto a = fstest::postForm(h, s.url(k.path), fstest::signedFields(data.dump(), c.codes.at(k.who)), files).json;
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << k.path << " " << a.dump();
    // Only successful thread reads are kept; in this table, that is the manager's.
    if (k.path == list && k.errorcode == 0) lists[k.who] = a["ret"];
  }
  // The visit's thread holds the comments of those who see its customer, in order.
  ASSERT_EQ(lists["manager"].size(), 2u);
  // Comments come back in the order they were added: staff's, then boss's.
  EXPECT_EQ(lists["manager"][0]["userId"], c.ids.at("staff"));
  EXPECT_EQ(lists["manager"][1]["userName"], "boss");
  // Nothing refused was kept.
  EXPECT_EQ(s->db().query("SELECT id FROM resources").size(), 3u);
  EXPECT_EQ(s->db().query("SELECT id FROM messages").size(), 2u);
  // Unsigned, nothing is taken.
  const json staff = {{"userId", std::to_string(c.ids.at("staff"))}, {"companyId", companyOf("staff")}, {"type", "image"}};
  // An unknown session code is answered with errorcode 1, not the 3 of a signed but refused
  // request.
  const auto unsigned_ = fstest::postForm(h, s.url(picture), fstest::signedFields(staff.dump(), "not-a-session"),
                                          {{"data", "f.bin", "", "jpeg"}});
  EXPECT_EQ(unsigned_.json.value("errorcode", -1), 1);
}

// Tasks: who may give whom a task, whose task list shows it, and who completes it.
TEST(ServerAccess, TasksAreGivenFromAboveListedToTheirPersonAndCompletedOnlyByThem) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Company c(s);
  auto id = [&](const std::string& who) { return std::to_string(c.ids.at(who)); };
  const std::string list = "API/spot/instruction/list.do", add = "API/spot/instruction/add.do";
  // The same fixed time Company dates its records with. The manager's task is one day later.
  const std::int64_t day = 1773072000;

  // Given by the staff's manager and by the boss, on two days; the manager's is newer.
  auto fromBoss = standin::instructions::addTask(
      s->db(), {c.ids.at("staff"), c.ids.at("boss"), "signin", "去门店签到", day});
  // The task record takes its receiver first and its giver second. This one is a day newer than
  // the boss's, so it heads the staff's list.
  auto fromManager = standin::instructions::addTask(
      s->db(), {c.ids.at("staff"), c.ids.at("manager"), "text", "回访客户", day + 86400});
  // addTask returns no value when the giver may not give the task, as the give-to rows below
  // check.
  ASSERT_TRUE(fromBoss && fromManager);

  struct Case {
    std::string who;
    std::string relation;
    std::string operation;  // "give to", "list", "complete"
    std::string owner;      // whom the task is for, or whose list
    bool allowed;
  };
  // Rows run in order. The give-to rows therefore add their tasks before the list rows read them,
  // and the manager's and boss's completion attempts come before staff's own.
  const std::vector<Case> cases = {
      {"manager", "directly above", "give to", "staff", true},
      {"boss", "boss of the company", "give to", "trainee", true},
      {"staff", "above a trainee", "give to", "trainee", true},
      {"peer", "same level", "give to", "staff", false},
      {"staff", "below", "give to", "manager", false},
      {"outsider", "another company", "give to", "staff", false},
      {"staff", "oneself", "give to", "staff", false},
      {"staff", "own tasks", "list", "staff", true},
      {"manager", "the giver", "list", "staff", false},
      {"boss", "the boss", "complete", "staff", false},
      {"manager", "the giver", "complete", "staff", false},
      {"peer", "a colleague", "complete", "staff", false},
      {"staff", "the person given it", "complete", "staff", true},
  };
  for (const auto& k : cases) {
    // SCOPED_TRACE names the case in every failure inside the branch, including the ASSERTs that
    // end the test.
    SCOPED_TRACE(k.who + " / " + k.relation + " / " + k.operation);
    if (k.operation == "give to") {
      EXPECT_EQ(standin::instructions::addTask(s->db(), {c.ids.at(k.owner), c.ids.at(k.who), "text", "x", day})
                    .has_value(),
                k.allowed);
    } else if (k.operation == "list") {
      // Each person lists their own tasks. The manager gave the task but sees none in their own
      // list.
      auto a = c.call(h, k.who, list, {{"userId", id(k.who)}, {"status", ""}});
      ASSERT_EQ(a.value("errorcode", -1), 0);
      std::vector<std::int64_t> shown;
      for (const auto& t : a["ret"]) shown.push_back(t["id"].get<std::int64_t>());
      // Never the person's own instructions, nor tasks given to someone else.
      if (k.allowed) {
        // The two above and the manager's from the first row, newest first.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(a["ret"][0]["id"], *fromManager);
        EXPECT_EQ(a["ret"][0]["fromUser"], c.ids.at("manager"));
        EXPECT_EQ(a["ret"][0]["status"], 0);
        EXPECT_EQ(a["ret"][0]["description"], "回访客户");
        EXPECT_EQ(a["ret"][2]["id"], *fromBoss);
      } else {
        EXPECT_TRUE(shown.empty()) << a.dump();
      }
    } else {
      // Completing is a send to the add route with the task's id. Only the person given the task
      // updates it in place, and its description is kept. Anyone else gets a new record of their
      // own, as with instructions above.
      auto sent = c.call(h, k.who, add,
                         {{"userId", id(k.who)}, {"id", std::to_string(*fromManager)}, {"type", "text"},
                          {"status", "3"}, {"textString", "已回访"}, {"description", "改过的"}});
      ASSERT_EQ(sent.value("errorcode", -1), 0) << sent.dump();
      EXPECT_EQ(sent["ret"]["id"] == *fromManager, k.allowed);
      auto row = *standin::instructions::instructionRow(s->db(), *fromManager);
      // The task's status stays 0 and its text empty until staff's row, the last, sets status 3
      // and the new text.
      EXPECT_EQ(row["status"], k.allowed ? 3 : 0);
      EXPECT_EQ(row["text_string"], k.allowed ? "已回访" : "");
      // What was asked stays as the giver wrote it.
      EXPECT_EQ(row["description"], "回访客户");
    }
  }

  // A "fromUser" a person claims on a record of their own does not make it a task.
  c.call(h, "staff", add, {{"userId", id("staff")}, {"type", "text"}, {"fromUser", id("boss")}, {"textString", "?"}});
  // The staff's own record with a claimed fromUser leaves the list at 3. Filtered to status "0" it
  // shows 2: staff completed the manager's task to status 3, which leaves the boss's task and the
  // one from the first row.
  EXPECT_EQ(c.call(h, "staff", list, {{"userId", id("staff")}, {"status", ""}})["ret"].size(), 3u);
  EXPECT_EQ(c.call(h, "staff", list, {{"userId", id("staff")}, {"status", "0"}})["ret"].size(), 2u);
}
