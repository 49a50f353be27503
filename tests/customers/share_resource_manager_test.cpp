// The shared-file and address-book clients: what each operation sends, how replies and
// failures reach the delegate, the records' binding, the size texts and file icons, a
// re-login in between, and the clients against the server's own routes (lists, a detail
// that makes the reader one, a delete, an attachment uploaded for a customer).
#include <gtest/gtest.h>

#include <fstream>

#include "Core/LocalFileManager.h"
#include "Customers/ZOVAddressManager.h"
#include "Customers/ZOVShareResourceManager.h"
#include "Home/ZOVphotoManager.h"
#include "server/customers.h"
#include "server/resources.h"
#include "server/share_resources.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using SRM = ZOVShareResourceManager;

namespace {

// One recorder serves the share manager, the address book and, at the end, the photo manager, so
// every callback lands in one ordered `events` list; the tests wait on that list's length to know
// an answer has arrived.
class ShareRecorder : public fstest::Recording<ShareResourceManagerDelegate>, public PhotoManagerDelegate {
 public:
  // Replaced on each detail callback, so it always holds the latest detail answered.
  std::shared_ptr<ZOVShareResource> detail;
  void finishGetResourceDetail(const std::shared_ptr<ZOVShareResource>& r) override {
    detail = r;
    events.push_back("finishGetResourceDetail:" + r->title);
  }
  // An absent id is written as "-", so even a reply without one still leaves exactly one event to
  // count.
  void finishAddPhotoMessage(const std::optional<std::string>& id) override {
    events.push_back("finishAddPhotoMessage:" + id.value_or("-"));
  }
};

// A new manager and address book wired to a new recorder; each table row builds its own, so events
// from one row cannot show up in the next row's check.
struct ShareClient {
  std::shared_ptr<ShareRecorder> delegate = std::make_shared<ShareRecorder>();
  std::shared_ptr<SRM> manager = std::make_shared<SRM>();
  std::shared_ptr<ZOVAddressManager> book = std::make_shared<ZOVAddressManager>();
  ShareClient() {
    manager->setDelegate(delegate);
    book->setDelegate(delegate);
  }
};

// Gives null when the entry is not a share resource, and `at` throws std::out_of_range past the
// end, so a short list fails loudly instead of reading garbage.
std::shared_ptr<ZOVShareResource> shareAt(const RecordList& list, std::size_t i) {
  return std::dynamic_pointer_cast<ZOVShareResource>(list.at(i));
}

}  // namespace

TEST(ShareResourceManager, EachOperationSendsItsKeys) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  // The expected payload for every row is built from the sign-in result `who` plus the row's own
  // keys, so a row states only what its operation adds.
  auto with = [&](const json& extra) { return fstest::accountKeys(who, extra); };
  struct Row {
    const char* name;
    const char* path;
    std::function<void(ShareClient&)> call;
    json sent;
  };
  // The rows pin down the rules: `customerId` is sent only when positive (0 and -4 leave it out,
  // 15 sends "15"); a detail of id 0 sends no id, while a delete of 0 still sends "0"; all numbers
  // travel as strings.
  const std::vector<Row> rows = {
      {"company's files", SRM::kListPath, [](ShareClient& c) { c.manager->getResourceList(1, 20, 0); },
       with({{"page", "1"}, {"pageSize", "20"}})},
      {"negative customer", SRM::kListPath, [](ShareClient& c) { c.manager->getResourceList(2, 20, -4); },
       with({{"page", "2"}, {"pageSize", "20"}})},
      {"a customer's", SRM::kListPath, [](ShareClient& c) { c.manager->getResourceList(1, 20, 15); },
       with({{"page", "1"}, {"pageSize", "20"}, {"customerId", "15"}})},
      {"detail without an id", SRM::kDetailPath, [](ShareClient& c) { c.manager->getResourceDetail(0); }, with(json::object())},
      {"detail", SRM::kDetailPath, [](ShareClient& c) { c.manager->getResourceDetail(7); }, with({{"id", "7"}})},
      {"delete of 0", SRM::kDeletePath, [](ShareClient& c) { c.manager->deleteResource(0); }, with({{"id", "0"}})},
      {"address book", ZOVAddressManager::kListPath, [](ShareClient& c) { c.book->getAddressList("D"); },
       with({{"alVersion", "1"}, {"orderByStr", "D"}})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ShareClient c;
    // `sentParameters` runs the call and returns what reached `row.path`, compared whole, so an
    // extra key fails as surely as a missing one.
    EXPECT_EQ(fstest::sentParameters(h, s, row.path, [&] { row.call(c); }), row.sent);
  }
}

TEST(ShareResourceManager, RepliesAndFailuresReachTheDelegateOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  using fstest::body;
  const auto list = [](ShareClient& c) { c.manager->getResourceList(1, 20, 0); };
  const auto detail = [](ShareClient& c) { c.manager->getResourceDetail(5); };
  const auto remove = [](ShareClient& c) { c.manager->deleteResource(5); };
  const auto book = [](ShareClient& c) { c.book->getAddressList("D"); };
  const std::string L = SRM::kListPath, G = SRM::kDetailPath, D = SRM::kDeletePath, B = ZOVAddressManager::kListPath;
  struct Row {
    const char* name;
    std::function<void(ShareClient&)> call;
    Fault fault;
    std::string expected;
  };
  // Expectations by case: a null or object `ret` lists nothing; non-object entries are skipped, so
  // [{"id":1},2,"x",{"id":3}] gives 2; a refusal without msg falls back to a fixed sentence; a
  // delete reports refusals and non-JSON through finishGetNSString, and only a dropped connection
  // goes to requestFailed.
  const std::vector<Row> rows = {
      {"list, ret empty", list, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), L), "finishGetList:0"},
      {"list, ret null", list, Fault::answer(body(R"({"errorcode":0,"ret":null})"), L), "finishGetList:0"},
      {"list, ret an object", list, Fault::answer(body(R"({"errorcode":0,"ret":{"id":1}})"), L), "finishGetList:0"},
      {"list, non-objects skipped", list, Fault::answer(body(R"({"ret":[{"id":1},2,"x",{"id":3}]})"), L),
       "finishGetList:2"},
      {"list refused", list, Fault::refuse(3, "无权查看", L), "requestFailed:无权查看"},
      {"list refused, no msg", list, Fault::answer(body(R"({"errorcode":3})"), L), "requestFailed:操作失败，请稍后再试"},
      {"list not JSON", list, Fault::notJson(L), "requestFailed:操作失败，请稍后再试"},
      {"list dropped", list, Fault::drop(L), "requestFailed:网络好像有点问题:3"},
      {"detail", detail, Fault::answer(body(R"({"errorcode":0,"ret":{"title":"a.pdf"}})"), G),
       "finishGetResourceDetail:a.pdf"},
      {"detail refused", detail, Fault::refuse(3, "无权操作", G), "requestFailed:无权操作"},
      {"detail not JSON", detail, Fault::notJson(G), "requestFailed:操作失败，请稍后再试"},
      {"delete, empty msg", remove, Fault::answer(body(R"({"errorcode":0,"msg":""})"), D), "finishGetNSString:操作成功"},
      {"delete, msg", remove, Fault::answer(body(R"({"errorcode":0,"msg":"删除成功"})"), D), "finishGetNSString:删除成功"},
      {"delete refused, no msg", remove, Fault::answer(body(R"({"errorcode":5})"), D), "finishGetNSString:操作失败"},
      {"delete not JSON", remove, Fault::notJson(D), "finishGetNSString:操作失败，请稍后再试"},
      {"delete dropped", remove, Fault::drop(D), "requestFailed:网络好像有点问题:3"},
      {"book, ret empty", book, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), B), "finishGetList:0"},
      {"book refused", book, Fault::refuse(3, "", B), "requestFailed:操作失败，请稍后再试"},
      {"book dropped", book, Fault::drop(B), "requestFailed:网络好像有点问题:3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ShareClient c;
    s->addFault(row.fault);
    row.call(c);
    // Waiting for idle as well as the first event lets a second, unwanted event arrive before the
    // equality check below catches it.
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    // Clearing after each row keeps a fault the call never consumed from answering the next row.
    s->clearFaults();
  }
}

// `bindObj` coerces each field to its type: the string "15" becomes 15, the number 2048 becomes
// "2048", 1773100500.7 is truncated to 1773100500, "1x" reads as 1, null becomes 0 and an array
// description becomes "".
TEST(ShareResourceManager, RecordsAreBoundByTheirRules) {
  const json readers = json::array({{{"userId", 3}, {"avatar", "a.png"}, {"realname", "张伟"}}});
  const auto a = SRM::bindObj({{"id", "15"}, {"title", "方案.pdf"}, {"resourceSize", 2048}, {"updateTime", 1773100500.7},
                               {"uploadUserName", "李秀英"}, {"resourceIndex", "http://h/files/a.pdf"},
                               {"checkPeopleList", readers}, {"isAttachment", "1x"}, {"uncheckPeopleMsg", "还有1人"},
                               {"companyId", nullptr}, {"description", json::array()}});
  EXPECT_EQ(a->resourceID, 15);
  EXPECT_EQ(a->resourceSize, "2048");
  // 2048 is above 1024, so it is shown in KB: 2048 / 1024 = 2.00KB.
  EXPECT_EQ(a->getResourceSizeStr(), "2.00KB");
  EXPECT_EQ(a->updateTime, 1773100500);
  EXPECT_EQ(a->url, "http://h/files/a.pdf");
  EXPECT_EQ(a->checkPeopleList, readers);
  EXPECT_EQ(a->isAttachment, 1);
  EXPECT_EQ(a->companyId, 0);
  EXPECT_EQ(a->description, "");
  EXPECT_EQ(a->uncheckPeopleMsg, "还有1人");
  // A `resourceIndex` that is not a URL is kept as given, but `url` stays empty and there is no
  // cache file name.
  const auto big = SRM::bindObj({{"resourceSize", 1048577}, {"resourceIndex", "not a url"}});
  EXPECT_EQ(big->getResourceSizeStr(), "1.00MB");
  EXPECT_EQ(big->url, "");
  EXPECT_EQ(big->resourceIndex, "not a url");
  EXPECT_FALSE(big->cacheFileName());
  // Input that is not an object still yields a record, with every field at its default and the
  // reader list null.
  const auto none = SRM::bindObj("not an object");
  EXPECT_EQ(none->getResourceSizeStr(), "0Byte");
  EXPECT_EQ(none->resourceID, 0);
  EXPECT_TRUE(none->checkPeopleList.is_null());

  // The numeric department 12 is bound as the string "12"; missing keys default to "" and 0.
  const auto person = ZOVAddressManager::bindObj({{"name", "张伟"}, {"department", 12}, {"position", "销售代表"}});
  EXPECT_EQ(person->name, "张伟");
  EXPECT_EQ(person->department, "12");
  EXPECT_EQ(person->telephone, "");
  EXPECT_EQ(person->addressID, 0);
}

TEST(ShareResource, SizeTexts) {
  // Up to 1024 bytes inclusive the size reads in Byte, up to 1048576 inclusive in KB, above that
  // in MB: 3000067 / 1048576 ≈ 2.861, giving "2.86MB".
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0Byte"},         {1024, "1024Byte"},       {1025, "1.00KB"},           {2048, "2.00KB"},
      {1048576, "1024.00KB"}, {1048577, "1.00MB"},    {3000067, "2.86MB"},
      {5368709120, "5120.00MB"},  // beyond 32 bits
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ZOVShareResource::sizeText(bytes), text) << bytes;
  ZOVShareResource r;
  r.resourceSize = "5368709120";
  EXPECT_EQ(r.getResourceSizeStr(), "5120.00MB");
  // A size that does not parse as a number reads as 0 bytes.
  r.resourceSize = "abc";
  EXPECT_EQ(r.getResourceSizeStr(), "0Byte");
}

TEST(ShareResource, IconsByTheAddressesExtension) {
  // The extension match is case-sensitive and exact, so "JPG" and "docx" fall back to doc.png.
  // Only the path's extension counts: a dotted host does not, and a query string after it is
  // ignored.
  const std::pair<const char*, const char*> cases[] = {
      {"http://h/f/a.doc", "file_type_doc"},   {"http://h/f/a.png", "file_type_photo"},
      {"http://h/f/a.gif", "file_type_photo"}, {"http://h/f/a.ppt", "file_type_ppt"},
      {"http://h/f/a.txt", "file_type_txt"},   {"http://h/f/a.arm", "file_type_video"},
      {"http://h/f/a.mp4", "file_type_voice"}, {"http://h/f/a.amr", "file_type_voice"},
      {"http://h/f/a.xls", "file_type_xls"},   {"http://h/f/a.JPG", "doc.png"},
      {"http://h/f/a.docx", "doc.png"},        {"http://h/f/a", "doc.png"},
      {"http://h.png/f/a", "doc.png"},         {"http://h/f/a.png?v=2", "file_type_photo"},
      {"", "doc.png"},                         {"http://h/f/a.pdf", "doc.png"},
  };
  for (const auto& [address, icon] : cases) EXPECT_EQ(ZOVShareResource::iconNameForAddress(address), icon) << address;
}

TEST(ShareResourceManager, AnExpiredSessionAnswersNothingAndReplaysEachOperationOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  const std::vector<std::pair<std::string, std::function<void(ShareClient&)>>> calls = {
      {SRM::kListPath, [](ShareClient& c) { c.manager->getResourceList(1, 20, 0); }},
      {SRM::kDetailPath, [](ShareClient& c) { c.manager->getResourceDetail(99999); }},
      {SRM::kDeletePath, [](ShareClient& c) { c.manager->deleteResource(99999); }},
      {ZOVAddressManager::kListPath, [](ShareClient& c) { c.book->getAddressList("D"); }},
  };
  const std::vector<std::string> expected = {"finishGetList:0", "requestFailed:无权操作", "finishGetNSString:无权操作",
                                             "finishGetList:1"};
  // Each call starts with cleared records and freshly expired sessions, so the two requests
  // counted below are this operation's first try and its replay after the sign-in.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].first);
    ShareClient c;
    s->clearRecord();
    s->expireSessions();
    calls[i].second(c);
    // Exactly two events: the sign-in, then the operation's own answer; the rejected first try
    // reaches the delegate as nothing.
    ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"signedIn", expected[i]}));
    EXPECT_EQ(s->requests(calls[i].first).size(), 2u);
  }
}

// The clients against the server's own routes: the company's files and a customer's, a
// detail read by a second person, a delete, and an attachment uploaded for a customer.
TEST(ShareResourceManager, FilesAreListedReadDeletedAndUploadedThroughTheServer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s, "|2|");
  auto& db = s->db();
  // The colleague and both files are placed in the signed-in user's own company so that its lists
  // include them.
  const auto company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
  standin::users::NewUser colleague;
  colleague.mobile = "13900000077";
  colleague.password = "pw";
  colleague.realname = "刘芳";
  colleague.companyId = company;
  colleague.supUser = who.userId;
  const auto liu = standin::users::addUser(db, colleague);
  const auto older = standin::resources::addResource(
      db, {"files/older.pdf", liu, company, 0, "file", true, "旧方案.pdf", 1025, 1773000000});
  const auto newer = standin::resources::addResource(
      db, {"files/newer.txt", who.userId, company, 0, "file", true, "说明.txt", 300, 1773100000});
  standin::shareresources::addReader(db, older, liu);
  const auto customer = standin::customers::addCustomer(db, {company, who.userId, "甲商店", 0, "", 0, 0, 1773000000, "", ""});

  ShareClient c;
  // Events pile up over the whole test, so each step waits for one more than the step before.
  auto answered = [&](std::size_t n) {
    return h.runUntil([&] { return c.delegate->events.size() == n && fstest::idle(); });
  };
  c.manager->getResourceList(1, 20, 0);
  ASSERT_TRUE(answered(1));
  ASSERT_EQ(c.delegate->events.back(), "finishGetList:2");
  const auto first = shareAt(c.delegate->list, 0);
  // Ordered by update time, newest first: 1773100000 comes before 1773000000.
  EXPECT_EQ(first->resourceID, newer);  // the newest change first
  EXPECT_EQ(first->title, "说明.txt");
  // The stored relative path comes back prefixed with the server's base URL.
  EXPECT_EQ(first->resourceIndex, s.baseURL() + "files/newer.txt");
  EXPECT_EQ(first->url, first->resourceIndex);
  EXPECT_EQ(first->getResourceSizeStr(), "300Byte");
  EXPECT_EQ(first->updateTime, 1773100000);
  const auto second = shareAt(c.delegate->list, 1);
  EXPECT_EQ(second->uploadUserName, "刘芳");
  // 1025 bytes is just past 1024, so it reads 1.00KB.
  EXPECT_EQ(second->getResourceSizeStr(), "1.00KB");
  ASSERT_EQ(second->checkPeopleList.size(), 1u);

  // Reading it makes the caller a reader; nobody is left who has not.
  c.manager->getResourceDetail(older);
  ASSERT_TRUE(answered(2));
  ASSERT_TRUE(c.delegate->detail);
  EXPECT_EQ(c.delegate->detail->title, "旧方案.pdf");
  // The caller is appended after the colleague, the list's first reader.
  ASSERT_EQ(c.delegate->detail->checkPeopleList.size(), 2u);
  EXPECT_EQ(c.delegate->detail->checkPeopleList[1]["realname"], "测试员");
  EXPECT_EQ(c.delegate->detail->uncheckPeopleMsg, "所有人都已查阅");
  c.manager->getResourceDetail(newer);
  ASSERT_TRUE(answered(3));
  // The newer file is read only by the caller now, so the colleague is named as the one left.
  EXPECT_EQ(c.delegate->detail->checkPeopleList.size(), 1u);
  EXPECT_EQ(c.delegate->detail->uncheckPeopleMsg, "还有1人未查阅：刘芳");

  // The manager deletes the file of the person below them.
  c.manager->deleteResource(older);
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(c.delegate->events.back(), "finishGetNSString:删除成功");
  // A fresh page 1 after the delete shows only the newer file.
  c.manager->getResourceList(1, 20, 0);
  ASSERT_TRUE(answered(5));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(shareAt(c.delegate->list, 0)->resourceID, newer);

  // A picture uploaded for the customer is listed as its attachment, not the company's.
  auto photos = std::make_shared<ZOVphotoManager>();
  photos->setDelegate(c.delegate);
  auto photo = photos->newPictureMessage();
  // The picture file holds the 10 bytes of "jpeg bytes", which is the size checked on the
  // attachment below.
  std::ofstream(LocalFileManager::manager()->pathForImageFile(photo->mid), std::ios::binary) << "jpeg bytes";
  photos->submitShareResource(photo, static_cast<std::int32_t>(customer));
  ASSERT_TRUE(answered(6));
  // `rfind(..., 0) == 0` tests a prefix: the reported id must start with the base URL followed by
  // "files/".
  ASSERT_EQ(c.delegate->events.back().rfind("finishAddPhotoMessage:" + s.baseURL() + "files/", 0), 0u)
      << c.delegate->events.back();
  c.manager->getResourceList(1, 20, static_cast<std::int32_t>(customer));
  ASSERT_TRUE(answered(7));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  const auto attachment = shareAt(c.delegate->list, 0);
  EXPECT_EQ(attachment->isAttachment, 1);
  EXPECT_EQ(attachment->resourceSize, "10");
  EXPECT_EQ(attachment->uploadUserId, who.userId);
  // The company list still holds one file: the customer's attachment does not join it.
  c.manager->getResourceList(1, 20, 0);
  ASSERT_TRUE(answered(8));
  EXPECT_EQ(c.delegate->list.size(), 1u);

  // The address book: both people of the company.
  c.book->getAddressList("D");
  ASSERT_TRUE(answered(9));
  ASSERT_EQ(c.delegate->list.size(), 2u);
  // The colleague comes second, after the signed-in user.
  const auto liuEntry = std::dynamic_pointer_cast<ZOVAddress>(c.delegate->list.at(1));
  EXPECT_EQ(liuEntry->name, "刘芳");
  EXPECT_EQ(liuEntry->telephone, "13900000077");
}
