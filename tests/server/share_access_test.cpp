// The shared files' and the address book's routes held against the one access rule, as
// one table of (person, relation, operation) and the answer.
#include <gtest/gtest.h>

#include <httplib.h>

#include <map>

#include "server/customers.h"
#include "server/resources.h"
#include "server/share_resources.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// The access company with shared files: one company file of each person, and one
// attachment of each person's own customer; "followed" is the staff's customer that the
// peer follows.
struct ShareCompany : fstest::AccessCompany {
  // For each person in ids, reads their company, then adds one customer they own, one company file
  // with customer 0 titled "<who>.pdf" and one attachment tied to that customer titled
  // "<who>-c.pdf"; each id lands in the map under the person's name.
  explicit ShareCompany(fstest::ServerFixture& s) : AccessCompany(s) {
    auto& db = s->db();
    for (const auto& [who, id] : ids) {
      // The company comes from the users row so that the outsider's rows land in the outsider's
      // own company; the row is dereferenced without a check, so each id needs a users row.
      const auto company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {id}))["company_id"].get<std::int64_t>();
      customer[who] = standin::customers::addCustomer(db, {company, id, who, 0, "", 0, 0, 1773072000, "", ""});
      file[who] = standin::resources::addResource(db, {"files/" + who + ".pdf", id, company, 0, "file", true, who + ".pdf", 10, 0});
      attachment[who] = standin::resources::addResource(
          db, {"files/" + who + "-c.pdf", id, company, customer[who], "file", true, who + "-c.pdf", 10, 0});
    }
    // Peer becomes a follower of staff's customer, which is the follower relation the table relies
    // on.
    standin::customers::addFollower(db, customer["staff"], ids["peer"]);
  }
  // These maps are keyed by the same names as ids, and the cases read them with at(), so an owner
  // missing here throws.
  std::map<std::string, std::int64_t> customer, file, attachment;
};

}  // namespace

// Each case sends one request as `who` and checks its errorcode, 0 when allowed and 3 when
// refused; the answers are kept by "who operation owner" for the checks after the loop.
TEST(ShareAccess, SharedFilesAndTheAddressBookFollowTheOneRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ShareCompany c(s);
  const std::string list = "API/spot/shareResource/list.do", get = "API/spot/shareResource/get.do",
                    del = "API/spot/shareResource/delete.do", upload = "API/spot/resource/upload.do",
                    book = "API/spot/addressList/list.do";
  struct Case {
    std::string who;
    std::string relation;
    std::string operation;  // list, list customer, get, get attachment, delete, delete attachment, upload, book
    std::string owner;      // whose file or customer ("": one that does not exist)
    int errorcode;
  };
  const std::vector<Case> cases = {
      {"trainee", "same company", "list", "", 0},
      {"outsider", "other company", "list", "", 0},  // their own company's files only (checked below)
      {"staff", "own customer", "list customer", "staff", 0},
      {"peer", "follower", "list customer", "staff", 0},
      {"manager", "above the owner", "list customer", "trainee", 0},
      {"boss", "boss of the company", "list customer", "peer", 0},
      {"peer", "colleague", "list customer", "trainee", 3},
      {"outsider", "other company", "list customer", "staff", 3},
      {"staff", "nobody there", "list customer", "", 3},
      {"trainee", "same company", "get", "boss", 0},
      {"outsider", "other company", "get", "staff", 3},
      {"staff", "nobody there", "get", "", 3},
      {"peer", "follower", "get attachment", "staff", 0},
      {"manager", "above the owner", "get attachment", "trainee", 0},
      {"otherManager", "manager not above", "get attachment", "staff", 3},
      {"peer", "colleague", "get attachment", "trainee", 3},
      // Refusals first, so that each is refused while its file is still there.
      {"peer", "colleague", "delete", "manager", 3},
      {"trainee", "below the uploader", "delete", "staff", 3},
      {"otherManager", "manager not above", "delete", "manager", 3},
      {"outsider", "other company", "delete", "boss", 3},
      {"staff", "nobody there", "delete", "", 3},
      {"peer", "follower, not above", "delete attachment", "staff", 3},
      {"staff", "uploader", "delete", "staff", 0},
      {"manager", "above the uploader", "delete", "trainee", 0},
      {"boss", "boss of the company", "delete", "peer", 0},
      {"otherManager", "uploader", "delete", "otherManager", 0},
      {"staff", "uploader", "delete attachment", "staff", 0},
      {"boss", "boss of the company", "delete attachment", "manager", 0},
      {"staff", "own customer", "upload", "staff", 0},
      {"peer", "follower", "upload", "staff", 0},
      {"peer", "colleague", "upload", "trainee", 3},
      {"outsider", "other company", "upload", "staff", 3},
      {"staff", "nobody there", "upload", "", 3},
      {"trainee", "same company", "book", "", 0},
  };
  // This id is sent when owner is empty, so the "nobody there" cases ask for a customer or
  // resource that no row has.
  const std::int64_t none = 999999;
  auto companyOf = [&](const std::string& who) {
    const auto row = s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(who)});
    return std::to_string((*row)["company_id"].get<std::int64_t>());
  };
  std::map<std::string, json> answers;
  for (const auto& k : cases) {
    json a;
    // Gives the owner's id from the map the operation needs: customer for the customer list and
    // upload, file for get and delete, attachment for their attachment forms.
    auto of = [&](const std::map<std::string, std::int64_t>& m) {
      return std::to_string(k.owner.empty() ? none : m.at(k.owner));
    };
    if (k.operation == "list") {
      // The plain list sends the signer's own company id, so the outsider's list is their
      // company's.
      a = c.call(h, k.who, list, {{"companyId", companyOf(k.who)}, {"page", "1"}, {"pageSize", "20"}});
    } else if (k.operation == "list customer") {
      a = c.call(h, k.who, list, {{"page", "1"}, {"pageSize", "20"}, {"customerId", of(c.customer)}});
    } else if (k.operation == "get") {
      a = c.call(h, k.who, get, {{"id", of(c.file)}});
    } else if (k.operation == "get attachment") {
      a = c.call(h, k.who, get, {{"id", of(c.attachment)}});
    } else if (k.operation == "delete") {
      a = c.call(h, k.who, del, {{"id", of(c.file)}});
    } else if (k.operation == "delete attachment") {
      a = c.call(h, k.who, del, {{"id", of(c.attachment)}});
    } else if (k.operation == "upload") {
      // Upload is posted as a signed multipart form with one small jpeg part, tied to the owner's
      // customer.
      const json data = {
          {"userId", c.id(k.who)}, {"companyId", companyOf(k.who)}, {"type", "image"}, {"customerId", of(c.customer)}};
      a = fstest::postForm(h, s.url(upload), fstest::signedFields(data.dump(), c.codes.at(k.who)),
                           {{"data", "image.jpg", "image/jpeg", "jpeg"}})
              .json;
    } else {
      a = c.call(h, k.who, book, {{"alVersion", "1"}, {"orderByStr", "D"}});
    }
    // value() yields -1 when the answer has no errorcode, so a missing envelope fails instead of
    // matching 0 or 3.
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << k.who << " / " << k.relation << " / " << k.operation << " "
                                                     << a.dump();
    // Every refusal must also carry the same message text, not only code 3.
    if (k.errorcode == 3) EXPECT_EQ(a.value("msg", ""), "无权操作") << k.who << " / " << k.operation;
    // For example, {"peer", "follower", "list customer", "staff", 0} is stored as "peer list
    // customer staff"; an empty owner leaves a trailing space, as in "trainee list ".
    answers[k.who + " " + k.operation + " " + k.owner] = a;
  }
  // The company's list holds its own files only, not the attachments, nor another company's.
  const auto& company = answers["trainee list "]["ret"];
  std::vector<std::string> titles;
  for (const auto& f : company) titles.push_back(f["title"]);
  // The trainee's company has six people, each with one company file, so six titles; none may
  // carry "-c", the attachments' suffix.
  EXPECT_EQ(titles.size(), 6u);
  for (const auto& t : titles) EXPECT_EQ(t.find("-c"), std::string::npos) << t;
  ASSERT_EQ(answers["outsider list "]["ret"].size(), 1u);
  EXPECT_EQ(answers["outsider list "]["ret"][0]["title"], "outsider.pdf");
  // Listing staff's customer as its follower returns only that customer's one attachment.
  ASSERT_EQ(answers["peer list customer staff"]["ret"].size(), 1u);
  EXPECT_EQ(answers["peer list customer staff"]["ret"][0]["title"], "staff-c.pdf");
  // What was refused was neither deleted nor kept.
  EXPECT_EQ(s->db().query("SELECT id FROM resources WHERE del = 1").size(), 6u);
  // Seven attachments come from the constructor, one per person, and two more from the allowed
  // uploads by staff and peer; a refused upload that stored a row would raise this count.
  EXPECT_EQ(s->db().query("SELECT id FROM resources WHERE customer_id > 0").size(), 7u + 2u);
  // The address book is the signer's company, with departments and numbers.
  const auto& people = answers["trainee book "]["ret"];
  // The book holds the trainee's six colleagues, with boss first and a telephone filled in.
  EXPECT_EQ(people.size(), 6u);
  EXPECT_EQ(people[0]["name"], "boss");
  EXPECT_FALSE(people[0]["telephone"].get<std::string>().empty());
}

// The demonstration company's shared files are listed with their true sizes and served:
// a PDF whose cross-reference table is where it says, pictures, a text, a .doc, one of
// about 3 MB, and the first customer's attachment.
TEST(ShareAccess, DemonstrationFilesAreListedAndServed) {
  fstest::Harness h;
  fstest::ServerFixture s(/*demo=*/true);
  // The demonstration boss is found by the demo mobile, and the session made for them signs every
  // list call below.
  const auto boss = (*s->db().queryOne("SELECT id FROM users WHERE mobile = ?", {std::string(standin::users::kDemoMobile)}))["id"]
                        .get<std::int64_t>();
  const std::string code = s.sessionFor(boss);
  // Each request's data gets the boss's userId before signing.
  auto call = [&](const json& data) {
    json d = data;
    d["userId"] = std::to_string(boss);
    return fstest::postForm(h, s.url("API/spot/shareResource/list.do"), fstest::signedFields(d.dump(), code)).json;
  };
  const auto files = call({{"page", "1"}, {"pageSize", "20"}})["ret"];
  ASSERT_EQ(files.size(), 5u);
  httplib::Client client("127.0.0.1", s->port());
  std::map<std::string, std::string> bodies;
  for (const auto& f : files) {
    const std::string address = f["resourceIndex"];
    // Each resourceIndex must start with the server's base URL; what follows it is the path
    // fetched from the local port.
    ASSERT_EQ(address.rfind(s.baseURL(), 0), 0u) << address;
    auto got = client.Get(("/" + address.substr(s.baseURL().size())).c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    // The listed size is a string and must equal the served body's byte count.
    EXPECT_EQ(std::to_string(got->body.size()), f["resourceSize"].get<std::string>()) << f["title"];
    bodies[f["title"]] = got->body;
  }
  const std::string pdf = bodies["产品手册2026.pdf"];
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  // The number after the last "startxref\n" is a byte offset, and the PDF must read "xref" there;
  // for a trailer "startxref\n1234", bytes 1234 to 1237 must be "xref". The 10 skips the length of
  // "startxref\n".
  const auto start = pdf.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(pdf.compare(std::stoul(pdf.substr(start + 10)), 4, "xref"), 0);
  EXPECT_EQ(bodies["展厅照片.png"].rfind("\x89PNG", 0), 0u);
  // This is the file of about 3 MB, so it must be at least 3,000,000 bytes.
  EXPECT_GE(bodies["展厅全景图.png"].size(), 3000000u);
  EXPECT_FALSE(bodies["使用说明.txt"].empty());
  EXPECT_EQ(bodies["季度销售计划.doc"].rfind("{\\rtf1", 0), 0u);
  // The lowest customer id is taken as the first customer; listing with it must return its one
  // attachment, flagged isAttachment 1.
  const auto customer = (*s->db().queryOne("SELECT MIN(id) AS id FROM customers"))["id"].get<std::int64_t>();
  const auto attached = call({{"page", "1"}, {"pageSize", "20"}, {"customerId", std::to_string(customer)}})["ret"];
  ASSERT_EQ(attached.size(), 1u);
  EXPECT_EQ(attached[0]["isAttachment"], 1);
}
