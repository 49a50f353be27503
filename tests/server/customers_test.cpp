// Customers and the company directory on the stand-in server: every route against the one
// access rule as a single table, the customer list's ranges, filters and sort, and a
// customer saved with its contacts as one step.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/customers.h"
#include "server/geocode.h"
#include "server/instructions.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

constexpr const char* kCustomerList = "API/spot/customer/list.do";
constexpr const char* kCustomerGet = "API/spot/customer/get.do";
constexpr const char* kCustomerStage = "API/spot/customer/status/modify.do";
constexpr const char* kCustomerItem = "API/spot/customer/item.do";
// One fixed time is used for every seeded customer and instruction and for the list test's visits.
// Those visits sit at this time plus 0, 1 and 2, so the latest is plus 2.
constexpr std::int64_t kCustomersAdded = 1773072000;

// The company of the access rule; everyone owns one customer named after them with one
// contact, "peer" follows staff's customer, and everyone has an instruction of their own.
struct CustomersCompany : fstest::AccessCompany {
  // For each person in ids, the constructor reads their company and adds a customer named
  // "<who>的客户", one contact and one instruction of their own. After the loop, peer follows staff's
  // customer. Every seeded customer is in stage 1, which is why the boss's status-1 list later
  // returns all six of the boss's company.
  explicit CustomersCompany(fstest::ServerFixture& s) : AccessCompany(s) {
    for (const auto& [who, id] : ids) {
      // The company stays a JSON value until it is passed on, and queryOne must find the user.
      const auto company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {id}))["company_id"];
      customer[who] = standin::customers::addCustomer(
          s->db(), {company.get<std::int64_t>(), id, who + "的客户", 1, "", 0, 0, kCustomersAdded, "", ""});
      contact[who] = standin::customers::addContact(s->db(), customer[who], {who + "联系人", "139", "", "", ""});
      instruction[who] =
          standin::instructions::addInstruction(s->db(), {id, "text", who, "", 3, 0, 0, "", "", kCustomersAdded});
    }
    standin::customers::addFollower(s->db(), customer["staff"], ids["peer"]);
  }
  // An empty name becomes "999999", the id the cases use for a customer that is not there. at
  // throws for a name that was not seeded.
  std::string customerId(const std::string& who) const {
    return who.empty() ? "999999" : std::to_string(customer.at(who));
  }
  // Everything a refused request must leave as it was.
  json snapshot() {
    json out;
    for (const char* table : {"customers", "customer_contacts", "customer_followers", "users", "instructions"})
      out[table] = s->db().query(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    return out;
  }
  // Each map is keyed by person name and holds that person's customer id, contact id and
  // instruction id.
  std::map<std::string, std::int64_t> customer, contact, instruction;
};

// The names of a list answer in its order ("refused" when refused).
std::string customerNames(const json& answer) {
  // An accepted empty list gives "", so an empty result and "refused" stay distinct in the
  // expectations.
  if (answer.value("errorcode", -1) != 0) return "refused";
  std::string out;
  for (const auto& e : answer["ret"]) out += (out.empty() ? "" : " ") + e["name"].get<std::string>();
  return out;
}

}  // namespace

// The cases share one server and run in order, so accepted ones stay. staff's own "modify" renames
// staff to "staff改的" and manager's "add" creates "新人". Both are checked after the loop.
TEST(ServerCustomers, EveryRouteFollowsTheAccessRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  CustomersCompany c(s);
  // errorcode is 0 for an accepted request and 3 for each refusal in the table.
  struct Case {
    std::string who;
    std::string relation;
    std::string operation;
    std::string target;  // whose customer, or whom the operation is about ("": nobody there)
    int errorcode;
  };
  const std::vector<Case> cases = {
      // Customers: seen by the owner, followers, those above who read the owner, a boss.
      {"staff", "own", "get", "staff", 0},
      {"peer", "follower", "get", "staff", 0},
      {"manager", "two levels above", "get", "trainee", 0},
      {"boss", "boss of the company", "get", "peer", 0},
      {"staff", "staff above a trainee", "get", "trainee", 3},
      {"trainee", "owner above, not following", "get", "staff", 3},
      {"otherManager", "manager not above", "get", "staff", 3},
      {"outsider", "other company", "get", "staff", 3},
      {"staff", "nobody there", "get", "", 3},
      // Stage and edit: the owner, someone above, a boss; never a follower.
      {"staff", "own", "stage", "staff", 0},
      {"staff", "staff above a trainee", "stage", "trainee", 0},
      {"boss", "boss of the company", "stage", "peer", 0},
      {"peer", "follower", "stage", "staff", 3},
      {"otherManager", "manager not above", "stage", "staff", 3},
      {"outsider", "other company", "stage", "staff", 3},
      {"staff", "nobody there", "stage", "", 3},
      {"staff", "own", "edit", "staff", 0},
      {"manager", "two levels above", "edit", "trainee", 0},
      {"boss", "boss of the company", "edit", "otherManager", 0},
      {"peer", "follower", "edit", "staff", 3},
      {"trainee", "owner above", "edit", "staff", 3},
      {"outsider", "other company", "edit", "staff", 3},
      {"staff", "nobody there", "edit", "", 3},
      {"staff", "another customer's contact changed", "edit contact", "peer", 3},
      {"staff", "another customer's contact deleted", "delete contact", "peer", 3},
      {"staff", "own contact deleted", "delete contact", "staff", 0},
      // Binding an entry: the customer must be seen.
      {"peer", "follower", "bind", "staff", 0},
      {"manager", "two levels above", "bind", "trainee", 0},
      {"trainee", "owner above", "bind", "staff", 3},
      {"outsider", "other company", "bind", "staff", 3},
      {"staff", "nobody there", "bind", "", 3},
      // The directory: everyone of the company; a customer named must be seen.
      {"trainee", "own company", "staff list", "", 0},
      {"peer", "follower's customer", "staff list", "staff", 0},
      {"trainee", "unseen customer", "staff list", "staff", 3},
      {"staff", "own company", "departments", "", 0},
      // Those directly below a person, and a person's sales records: whom one may read.
      {"staff", "own", "below", "staff", 0},
      {"manager", "directly above", "below", "staff", 0},
      {"staff", "staff above a trainee", "below", "trainee", 3},
      {"otherManager", "manager not above", "below", "staff", 3},
      {"outsider", "other company", "below", "staff", 3},
      {"staff", "own", "traces", "staff", 0},
      {"manager", "two levels above", "traces", "trainee", 0},
      {"peer", "colleague", "traces", "staff", 3},
      {"outsider", "other company", "traces", "staff", 3},
      {"manager", "the boss above", "below", "boss", 3},
      {"manager", "the boss above", "traces", "boss", 3},
      {"boss", "own", "traces", "boss", 0},
      // Adding people: a boss or a manager, under themselves; a boss only from a boss.
      {"manager", "manager", "add", "", 0},
      {"boss", "boss adds a boss", "add boss", "", 0},
      {"staff", "staff", "add", "", 3},
      {"manager", "manager adds a boss", "add boss", "", 3},
      // Changing people: oneself in one's role, a boss anyone, a manager those below.
      {"staff", "own", "modify", "staff", 0},
      {"manager", "the boss above", "modify", "boss", 3},
      {"staff", "own role raised", "modify role 2", "staff", 3},
      {"manager", "two levels above", "modify role 2", "trainee", 0},
      {"boss", "boss of the company", "modify", "otherManager", 0},
      {"manager", "makes a boss", "modify role 1", "trainee", 3},
      {"boss", "makes a boss", "modify role 1", "manager", 0},
      {"staff", "colleague", "modify", "peer", 3},
      {"otherManager", "manager not above", "modify", "staff", 3},
      {"outsider", "other company", "modify", "staff", 3},
      {"staff", "nobody there", "modify", "", 3},
  };
  // added counts every add case, accepted or refused, so each one sends a different mobile.
  int added = 0;
  for (const auto& k : cases) {
    const std::string customer = c.customerId(k.target);
    // This is the target person's user id, or "999999" for nobody, and is used by the staff
    // routes.
    const std::string person = k.target.empty() ? "999999" : c.id(k.target);
    json data;
    std::string path;
    const std::string& op = k.operation;
    if (op == "get") {
      path = kCustomerGet, data = {{"customerId", customer}};
    } else if (op == "stage") {
      path = kCustomerStage, data = {{"id", customer}, {"status", "4"}};
    } else if (op == "edit") {
      path = kCustomerItem, data = {{"id", customer}, {"name", "改名"}, {"status", "2"}};
    } else if (op == "edit contact" || op == "delete contact") {
      // The element names the target's contact, but the request saves the caller's own customer.
      // The "peer" cases thus try to reach another customer's contact through one's own, and only
      // staff's own contact may be deleted.
      json element = {{"id", std::to_string(c.contact.at(k.target))}, {"operate", op == "edit contact" ? "u" : "d"}};
      if (op == "edit contact") element.update({{"name", "改"}, {"telephone", "1"}});
      path = kCustomerItem,
      data = {{"id", c.customerId(k.who)}, {"customerContactEntityList", json::array({element})}};
    } else if (op == "bind") {
      // Binding always uses the caller's own instruction, so the cases differ only in the
      // customer.
      path = "API/spot/instruction/group/list/customer.do",
      data = {{"instructionId", std::to_string(c.instruction.at(k.who))}, {"customerId", customer}};
    } else if (op == "staff list") {
      // With no target, customerId is "0" and the plain company directory is asked for. With a
      // target, that customer must be one the caller sees.
      path = "API/spot/staff/list.do",
      data = {{"page", "1"}, {"pageSize", "20"}, {"customerId", k.target.empty() ? "0" : customer}};
    } else if (op == "departments") {
      path = "API/spot/department/list.do", data = json::object();
    } else if (op == "below") {
      path = "API/spot/staff/get.do", data = {{"id", person}, {"checkStaff", "true"}};
    } else if (op == "traces") {
      path = "API/spot/staff/trace/list.do", data = {{"staffId", person}, {"page", "1"}, {"pageSize", "20"}};
    } else if (op == "add" || op == "add boss") {
      path = "API/spot/staff/add.do",
      data = {{"mobile", "1500000" + std::to_string(1000 + ++added)}, {"realname", "新人"},
              {"roleIds", op == "add" ? "|3|" : "|1|"}, {"position", ""}, {"depId", "0"}, {"sex", "1"}};
    } else {
      // Every change sends a new realname "<caller>改的" and sex 2. Roles are sent only in the cases
      // below.
      path = "API/spot/staff/modify.do", data = {{"id", person}, {"realname", k.who + "改的"}, {"sex", "2"}};
      if (op == "modify role 2") data["roleIds"] = "|2|";
      if (op == "modify role 1") data["roleIds"] = "|1|";
      // A plain "modify" resends the target's current role_ids, so the request asks for no change
      // of role.
      if (op == "modify" && !k.target.empty())
        data["roleIds"] = (*s->db().queryOne("SELECT role_ids FROM users WHERE id = ?", {c.ids.at(k.target)}))["role_ids"];
    }
    const json before = c.snapshot();
    const json a = c.call(h, k.who, path, data);
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << op << " " << a.dump();
    if (k.errorcode != 0) {
      EXPECT_FALSE(a.value("msg", "").empty()) << k.relation;
      // A refused case must leave all five tables exactly as they were before the call.
      EXPECT_EQ(c.snapshot(), before) << k.who << " / " << k.relation << " / " << op;
    }
  }
  // Unknown and unseen look the same.
  EXPECT_EQ(c.call(h, "outsider", kCustomerGet, {{"customerId", c.customerId("staff")}}),
            c.call(h, "outsider", kCustomerGet, {{"customerId", "999999"}}));
  // A person added stands under the adder, has not signed in, and is read by their "userId".
  const auto added0 = s->db().queryOne("SELECT * FROM users WHERE mobile = '15000001001'");
  ASSERT_TRUE(added0);
  EXPECT_EQ((*added0)["sup_user"], c.ids.at("manager"));
  EXPECT_EQ((*added0)["is_login"], 0);
  EXPECT_EQ((*added0)["role_ids"], "|3|");
  // With no id, the route answers for the caller and lists those directly below manager.
  const json below = c.call(h, "manager", "API/spot/staff/get.do", {{"checkStaff", "true"}});
  std::vector<std::string> names;
  for (const auto& p : below["ret"]) {
    EXPECT_EQ(p["id"], p["userId"]);
    names.push_back(p["realname"].get<std::string>());
  }
  // staff's name comes from staff's own accepted "modify", peer was never renamed, and "新人" is the
  // person manager added.
  EXPECT_EQ(names, (std::vector<std::string>{"staff改的", "peer", "新人"}));
}

TEST(ServerCustomers, StaffRoutesRefuseWhatNoScreenOffers) {
  fstest::Harness h;
  fstest::ServerFixture s;
  CustomersCompany c(s);
  // One department belongs to the outsider's company and one to the boss's own, for the depId
  // cases.
  const auto theirDepartment = standin::users::addDepartment(
      s->db(), (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at("outsider")}))["company_id"].get<std::int64_t>(),
      "别家");
  const auto ownDepartment = standin::users::addDepartment(
      s->db(), (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at("boss")}))["company_id"].get<std::int64_t>(),
      "销售部");
  // Adds as the boss with base fields and no roleIds. update merges extra over them, so a case
  // replaces or adds just the keys it names.
  auto add = [&](json extra) {
    json data = {{"mobile", "15100000001"}, {"realname", "新人"}, {"position", ""}, {"depId", "0"}, {"sex", "1"}};
    data.update(extra);
    return c.call(h, "boss", "API/spot/staff/add.do", data).value("errorcode", -1);
  };
  struct Case {
    std::string what;
    json extra;
    int errorcode;
  };
  // Order matters in the last case: "the same mobile again" sends the base mobile, which the
  // accepted "own department" case just before it took.
  const std::vector<Case> cases = {
      {"a role beyond the three", {{"roleIds", "|4|"}}, 3},
      {"role 0", {{"roleIds", "|0|"}}, 3},
      {"two roles", {{"roleIds", "|1|2|"}}, 3},
      {"no mobile", {{"mobile", ""}}, 3},
      {"another company's department", {{"depId", std::to_string(theirDepartment)}}, 3},
      {"a signed-in person's mobile", {{"mobile", "13700001000"}}, 3},
      {"own department", {{"depId", std::to_string(ownDepartment)}, {"roleIds", "|2|"}}, 0},
      {"the same mobile again", json::object(), 3},
  };
  for (const auto& k : cases) EXPECT_EQ(add(k.extra), k.errorcode) << k.what;
  // staff's department list holds only the boss's company's department, never the outsider's.
  const auto dep = c.call(h, "staff", "API/spot/department/list.do", json::object());
  EXPECT_EQ(dep["ret"], json::array({{{"id", ownDepartment}, {"name", "销售部"}}}));
  // Nor does a change take role 0 or an unknown one.
  for (const char* roles : {"|0|", "|4|", "0"})
    EXPECT_EQ(c.call(h, "boss", "API/spot/staff/modify.do", {{"id", c.id("staff")}, {"roleIds", roles}})["errorcode"], 3)
        << roles;
  // A mobile in use cannot be taken over by a change either.
  EXPECT_EQ(c.call(h, "boss", "API/spot/staff/modify.do", {{"id", c.id("staff")}, {"mobile", "15100000001"}})["errorcode"], 3);
}

TEST(ServerCustomers, ListRangesFiltersAndSort) {
  fstest::Harness h;
  fstest::ServerFixture s;
  CustomersCompany c(s);
  auto& db = s->db();
  // Sales records: staff's 3, peer's 2, trainee's 1; a second customer of staff's without
  // any, in stage 2.
  const auto staffSecond = standin::customers::addCustomer(
      db, {(*db.queryOne("SELECT company_id FROM customers WHERE id = ?", {c.customer["staff"]}))["company_id"]
               .get<std::int64_t>(),
           c.ids["staff"], "staff的新客户_", 2, "", 0, 0, kCustomersAdded, "", ""});
  // Visits are timed at kCustomersAdded + i: staff's at +0, +1 and +2, peer's at +0 and +1, and
  // trainee's at +0.
  for (const auto& [who, visits] : std::map<std::string, int>{{"staff", 3}, {"peer", 2}, {"trainee", 1}})
    for (int i = 0; i < visits; ++i)
      standin::customers::addVisit(db, {c.customer[who], c.ids[who], "拜访", "", kCustomersAdded + i});
  // staff now follows peer's customer, which is what staff's "flag 2" case returns.
  standin::customers::addFollower(db, c.customer["peer"], c.ids["staff"]);
  ASSERT_GT(staffSecond, 0);
  struct Case {
    std::string who;
    json query;
    std::string names;
  };
  // In the expected orders, "orderByStr" "1" puts customers with more visits first (3, 2, 1, then
  // none) and "0" the reverse. A name of "_" or "%" matches only those characters themselves.
  const std::vector<Case> cases = {
      {"staff", {{"flag", "0"}}, "staff的新客户_ staff的客户"},
      {"staff", {{"flag", "0"}, {"orderByStr", "1"}}, "staff的客户 staff的新客户_"},
      {"staff", {{"flag", "0"}, {"orderByStr", "0"}}, "staff的新客户_ staff的客户"},
      {"staff", {{"flag", "0"}, {"status", "2"}}, "staff的新客户_"},
      {"staff", {{"flag", "2"}}, "peer的客户"},
      {"peer", {{"flag", "2"}}, "staff的客户"},
      {"staff", {{"flag", "1"}}, ""},
      {"manager", {{"flag", "0"}}, "manager的客户"},
      {"manager", {{"flag", "1"}, {"orderByStr", "1"}}, "staff的客户 peer的客户 trainee的客户 staff的新客户_"},
      {"manager", {{"flag", "1"}, {"orderByStr", "0"}}, "staff的新客户_ trainee的客户 peer的客户 staff的客户"},
      {"manager", {{"flag", "1"}, {"subName", "trainee"}}, "trainee的客户"},
      {"manager", {{"flag", "1"}, {"subName", "otherManager"}}, ""},
      {"manager", {{"flag", "1"}, {"subName", "boss"}}, ""},
      {"manager", {{"flag", "1"}, {"subName", "outsider"}}, ""},
      {"boss", {{"flag", "1"}, {"subName", "otherManager"}}, "otherManager的客户"},
      {"boss", {{"flag", "0"}, {"status", "1"}, {"orderByStr", "1"}},
       "staff的客户 peer的客户 trainee的客户 otherManager的客户 manager的客户 boss的客户"},
      {"boss", {{"flag", "0"}, {"orderByStr", "1"}, {"page", "2"}, {"pageSize", "3"}},
       "staff的新客户_ otherManager的客户 manager的客户"},
      {"boss", {{"flag", "0"}, {"name", "_"}}, "staff的新客户_"},
      {"boss", {{"flag", "0"}, {"name", "%"}}, ""},
      // SQLite's LIKE would stop at a NUL and take every row.
      {"boss", {{"flag", "0"}, {"name", std::string("staff\0x", 7)}}, ""},
      {"boss", {{"flag", "0"}, {"name", std::string(1, '\0')}}, ""},
      {"outsider", {{"flag", "0"}}, "outsider的客户"},
      {"staff", {{"flag", "3"}}, "refused"},
      {"staff", {{"status", "6"}}, "refused"},
  };
  // Each case's names are compared as one space-joined string. Under "1", the boss's whole list
  // runs staff, peer, trainee, staff的新客户_, otherManager, manager, boss. Page 2 of size 3 is
  // therefore the fourth to sixth.
  for (const auto& k : cases)
    EXPECT_EQ(customerNames(c.call(h, k.who, kCustomerList, k.query)), k.names) << k.who << " " << k.query.dump();
  // The counters go with every row.
  const json staffRows = c.call(h, "peer", kCustomerList, {{"flag", "2"}});
  const auto& row = staffRows["ret"].at(0);
  EXPECT_EQ(row["traceNum"], 3);
  EXPECT_EQ(row["contactNum"], 1);
  EXPECT_EQ(row["followerNum"], 1);
  EXPECT_EQ(row["chargeName"], "staff");
  EXPECT_EQ(row["lastConnectTime"], kCustomersAdded + 2);
}

TEST(ServerCustomers, ASaveWithItsContactsIsOneStep) {
  fstest::Harness h;
  fstest::ServerFixture s;
  CustomersCompany c(s);
  auto& db = s->db();
  // Read before the creation; the owner's customer_num must be exactly one higher afterwards.
  const auto customerNumBefore = (*db.queryOne("SELECT customer_num FROM users WHERE id = ?", {c.ids["staff"]}))["customer_num"];
  // A new customer: the signer owns it and is its person in charge, whatever was sent.
  const json created = c.call(
      h, "staff", kCustomerItem,
      {{"name", "新客户"}, {"status", "0"}, {"longitude", "120.130000"}, {"latitude", "30.259200"},
       {"address", "浙江省杭州市西湖区曙光路"}, {"chargeName", "别人"}, {"chargeAvatar", "x"}, {"website", ""},
       {"introduction", "备注"},
       {"customerContactEntityList",
        json::array({{{"id", ""}, {"name", "甲"}, {"telephone", "1"}, {"operate", "i"}},
                     {{"id", ""}, {"name", "乙"}, {"telephone", "2"}, {"operate", "i"}}})}});
  ASSERT_EQ(created.value("errorcode", -1), 0) << created.dump();
  // Every later save sends this id, so those saves change this customer instead of creating one.
  const std::string id = std::to_string(created["ret"]["id"].get<std::int64_t>());
  const json detail = c.call(h, "staff", kCustomerGet, {{"customerId", id}})["ret"];
  EXPECT_EQ(detail["userId"], c.ids["staff"]);
  EXPECT_EQ(detail["chargeName"], "staff");
  EXPECT_EQ(detail["chargeAvatar"], "pictures/staff.png");
  EXPECT_EQ(detail["address"], "浙江省杭州市西湖区曙光路");
  // The latitude was sent as the string "30.259200" and is read back as the number 30.2592.
  EXPECT_DOUBLE_EQ(detail["latitude"].get<double>(), 30.2592);
  EXPECT_EQ(detail["contactNum"], 2);
  EXPECT_EQ((*db.queryOne("SELECT customer_num FROM users WHERE id = ?", {c.ids["staff"]}))["customer_num"],
            customerNumBefore.get<std::int64_t>() + 1);
  // The two contacts come back in insertion order, 甲 then 乙, so first is 甲.
  const auto contacts = detail["customerContactEntityList"];
  ASSERT_EQ(contacts.size(), 2u);
  const std::string first = std::to_string(contacts[0]["id"].get<std::int64_t>());
  const std::string second = std::to_string(contacts[1]["id"].get<std::int64_t>());
  // Lists the customer's contacts as "name:telephone" in answer order, so a whole state compares
  // as one string.
  auto contactNames = [&] {
    std::string out;
    const json answer = c.call(h, "staff", kCustomerGet, {{"customerId", id}});
    for (const auto& k : answer["ret"]["customerContactEntityList"])
      out += (out.empty() ? "" : " ") + k["name"].get<std::string>() + ":" + k["telephone"].get<std::string>();
    return out;
  };
  // Saves refused as a whole: nothing of them is kept.
  const json otherContact = {{"id", std::to_string(c.contact["peer"])}, {"operate", "d"}};
  const json newOne = {{"id", ""}, {"name", "丙"}, {"telephone", "3"}, {"operate", "i"}};
  struct Refused {
    std::string what;
    json data;
  };
  // Each refused save pairs a part that the later saves show can be accepted (the new contact 丙,
  // or a new name) with one bad element. An unchanged snapshot then shows none of the save was
  // kept.
  const std::vector<Refused> refused = {
      {"a new contact with another customer's deleted", {{"id", id}, {"name", "不该改"},
                                                         {"customerContactEntityList", json::array({newOne, otherContact})}}},
      {"a delete without an id", {{"id", id}, {"name", "不该改"},
                                  {"customerContactEntityList", json::array({newOne, {{"id", ""}, {"operate", "d"}}})}}},
      {"an unknown operation", {{"id", id}, {"customerContactEntityList", json::array({newOne, {{"id", first}, {"operate", "x"}}})}}},
      {"a change on a new customer", {{"name", "又一个"}, {"customerContactEntityList",
                                                           json::array({{{"id", first}, {"operate", "u"}, {"name", "改"}}})}}},
      {"a new customer without a name", {{"name", ""}, {"customerContactEntityList", json::array({newOne})}}},
  };
  for (const auto& r : refused) {
    const json before = c.snapshot();
    const json a = c.call(h, "staff", kCustomerItem, r.data);
    EXPECT_EQ(a.value("errorcode", -1), 3) << r.what;
    EXPECT_EQ(c.snapshot(), before) << r.what;
  }
  // An empty name alone is refused with this exact message.
  EXPECT_EQ(c.call(h, "staff", kCustomerItem, {{"name", ""}})["msg"], "公司名称不能为空");
  // Untouched elements (no "operate") change nothing even when they differ; "u", "d" and
  // "i" do, together.
  const json saved = c.call(h, "staff", kCustomerItem,
                            {{"id", id}, {"name", "新客户二"}, {"status", "3"},
                             {"customerContactEntityList",
                              json::array({{{"id", first}, {"name", "甲改了?"}, {"telephone", "9"}},
                                           {{"id", second}, {"operate", "d"}}, newOne})}});
  ASSERT_EQ(saved.value("errorcode", -1), 0) << saved.dump();
  EXPECT_EQ(contactNames(), "甲:1 丙:3");
  // An explicit "u" on 甲 does change its telephone, to 11; its name is sent unchanged.
  const json edited = c.call(h, "staff", kCustomerItem,
                             {{"id", id}, {"customerContactEntityList",
                                           json::array({{{"id", first}, {"name", "甲"}, {"telephone", "11"}, {"operate", "u"}}})}});
  ASSERT_EQ(edited.value("errorcode", -1), 0);
  EXPECT_EQ(contactNames(), "甲:11 丙:3");
  // What a save leaves out stays: the name, the address and the remark.
  const json after = c.call(h, "staff", kCustomerGet, {{"customerId", id}})["ret"];
  EXPECT_EQ(after["name"], "新客户二");
  EXPECT_EQ(after["status"], 3);
  EXPECT_EQ(after["introduction"], "备注");
  EXPECT_EQ(after["address"], "浙江省杭州市西湖区曙光路");
}

TEST(ServerCustomers, ABoundEntryTakesTheCustomersOwnName) {
  fstest::Harness h;
  fstest::ServerFixture s;
  CustomersCompany c(s);
  // The customerName sent here is expected to be ignored; the instruction row takes the customer's
  // own name and id.
  const json a = c.call(h, "peer", "API/spot/instruction/group/list/customer.do",
                        {{"instructionId", std::to_string(c.instruction["peer"])},
                         {"customerId", c.customerId("staff")},
                         {"customerName", "别的名字"}});
  ASSERT_EQ(a.value("errorcode", -1), 0) << a.dump();
  const auto row = standin::instructions::instructionRow(s->db(), c.instruction["peer"]);
  EXPECT_EQ((*row)["customer_name"], "staff的客户");
  EXPECT_EQ((*row)["customer_id"], c.customer["staff"]);
}

TEST(ServerCustomers, DemoCustomersCoverEveryStageAndPersonNearThePlaces) {
  fstest::Harness h;
  fstest::ServerFixture s(true);
  auto& db = s->db();
  // The demo customers hold six distinct stage values.
  const auto stages = db.query("SELECT DISTINCT status FROM customers ORDER BY status");
  EXPECT_EQ(stages.size(), 6u);
  // This finds people of the company with the smallest company_id who own no customer; there must
  // be none.
  const auto people = db.query(
      "SELECT u.id FROM users u WHERE u.company_id = (SELECT MIN(company_id) FROM users) "
      "AND NOT EXISTS (SELECT 1 FROM customers c WHERE c.user_id = u.id)");
  EXPECT_TRUE(people.empty());
  EXPECT_GT(db.queryOne("SELECT COUNT(*) AS n FROM customer_followers")->at("n").get<std::int64_t>(), 0);
  // There is one row per customer, and customer_num is the owner's. The LEFT JOIN keeps a customer
  // without contacts as a count of 0, so the contact check fails for it.
  for (const auto& r : db.query("SELECT c.latitude, c.longitude, COUNT(k.id) AS contacts, u.customer_num FROM customers c "
                                "LEFT JOIN customer_contacts k ON k.customer_id = c.id JOIN users u ON u.id = c.user_id "
                                "GROUP BY c.id")) {
    // nearestPlace must find a place for each customer's coordinates.
    EXPECT_NE(standin::geocode::nearestPlace(r["latitude"].get<double>(), r["longitude"].get<double>()), nullptr);
    EXPECT_GT(r["contacts"].get<std::int64_t>(), 0);
    EXPECT_GT(r["customer_num"].get<std::int64_t>(), 0);
  }
}
