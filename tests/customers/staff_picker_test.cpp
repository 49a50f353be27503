// The staff picker: the section keys of names (surname readings, digits, empty names), and
// the screen end to end on virtual time against the stand-in server's directory: the first
// page only, a choice that survives scrolling, saving it to the opener, the customer it is
// opened for, and every way the directory request can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Customers/ZOVCustomer_StaffViewController.h"
#include "Staff/ZOVStaffManager.h"
#include "Toolkit/FeatureScreen.h"
#include "platform/foundation/pinyin.h"
#include "platform/foundation/serial_queue.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Picker = ZOVCustomer_StaffViewController;

namespace {

constexpr const char* kPickerList = ZOVStaffManager::kListPath;

// The opener: what the picker handed back.
class PickerOpener : public SelectStaffDelegate {
 public:
  std::vector<std::pair<std::string, std::int32_t>> chosen;
  void selectStaffCallBack(const std::string& realname, std::int32_t staffId) override {
    chosen.emplace_back(realname, staffId);
  }
};

std::shared_ptr<ZOVStaff> pickerMember(const std::string& name) {
  auto s = std::make_shared<ZOVStaff>();
  s->setRealname(name);
  return s;
}

// Every name the picker shows, section by section.
std::vector<std::string> pickerShownNames(const Picker& p) {
  std::vector<std::string> names;
  for (const auto& key : p.keyArray())
    for (const auto& m : p.sections().groups.at(key)) names.push_back(m->realname());
  return names;
}

// A manager's company on the stand-in server with the picker opened over a list screen.
class StaffPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    who = fstest::signIn(h, s, "|2|");
    company = (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"]
                  .get<std::int64_t>();
    root = std::make_shared<FeatureScreen>("我的客户");
    nav = std::make_shared<NavigationController>(root);
    h.showRoot(nav);
    h.advance(0.5);
  }
  void TearDown() override { SerialQueue::waitForNamedQueues(); }

  // Colleagues in this order (the server lists by id, the signed-in manager first).
  std::vector<std::int64_t> addColleagues(const std::vector<std::string>& names) {
    std::vector<std::int64_t> ids;
    for (const auto& n : names)
      ids.push_back(s.addUser("1390000" + std::to_string(1000 + ids.size() + colleagues_), "pw", "|3|", n, company));
    colleagues_ += names.size();
    return ids;
  }
  // The picker pushed with the opener as its delegate; its loading overlay is up until
  // the answer.
  std::shared_ptr<Picker> push(std::shared_ptr<ZOVCustomer> customer = nullptr) {
    auto p = std::make_shared<Picker>();
    p->setDelegate(opener);
    p->setCurCustomer(std::move(customer));
    nav->pushViewController(p, true);
    h.advance(0.5);
    return p;
  }
  // Every answer handled and the names grouped.
  void settle(const Picker& p) {
    EXPECT_TRUE(h.runUntil([&] { return fstest::idle() && !p.isGrouping(); }, 30));
    h.pump();
    h.window()->layoutIfNeeded();
  }
  std::shared_ptr<Picker> open(std::shared_ptr<ZOVCustomer> customer = nullptr) {
    auto p = push(std::move(customer));
    settle(*p);
    return p;
  }
  nlohmann::json lastSent() {
    const auto sent = s->requests(kPickerList);
    return sent.empty() ? nlohmann::json() : sent.back().data();
  }
  void scrollTo(const Picker& p, double y) {
    p.tableView()->setContentOffset({0, y});
    h.window()->layoutIfNeeded();
  }
  // The bar's save button, as a finger taps it.
  bool tapSave(Picker& p) { return h.tap(p.navigationItem()->rightBarButtonItem()->customView()); }
  double bottom(const Picker& p) {
    return p.tableView()->contentSize().height - p.tableView()->bounds().height();
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::shared_ptr<FeatureScreen> root;
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<PickerOpener> opener = std::make_shared<PickerOpener>();

 private:
  std::size_t colleagues_ = 0;
};

}  // namespace

TEST(StaffPickerKeys, NamesGoUnderTheirInitialDigitsUnderHashLastAndEmptyNamesNowhere) {
  const struct {
    const char* name;
    std::optional<std::string> key;
  } cases[] = {
      {"王伟", "W"},     {"曾小明", "Z"},  // a surname's own reading, not "Ceng"
      {"单田芳", "S"},  // not "Dan"
      {"3号", "#"},      {"9527", "#"},   {"0点", "0"}, {"", std::nullopt},
      {"Alice", "A"},    {"李四", "L"},   {"张三", "Z"},
  };
  std::vector<std::shared_ptr<ZOVStaff>> members;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Picker::sectionKey(pinyin::fromName(c.name)), c.key);
    members.push_back(pickerMember(c.name));
  }
  // Sections in plain text order ("0" before the letters), "#" last; members in the
  // order received.
  const auto sections = Picker::group(members);
  EXPECT_EQ(sections.keyArray, (std::vector<std::string>{"0", "A", "L", "S", "W", "Z", "#"}));
  auto namesUnder = [&](const std::string& key) {
    std::vector<std::string> names;
    for (const auto& m : sections.groups.at(key)) names.push_back(m->realname());
    return names;
  };
  EXPECT_EQ(namesUnder("Z"), (std::vector<std::string>{"曾小明", "张三"}));
  EXPECT_EQ(namesUnder("#"), (std::vector<std::string>{"3号", "9527"}));
  EXPECT_EQ(sections.groups.size(), sections.keyArray.size()) << "no section for the empty name";
  // No digit 1 to 9: no "#" section at all.
  EXPECT_EQ(Picker::group({pickerMember("0点")}).keyArray, std::vector<std::string>{"0"});
  // A first character outside the basic plane is one whole key.
  EXPECT_EQ(Picker::sectionKey("😀x"), "😀");
}

// 25 people in the company: the first page of 20 is all there is to choose from. A row is
// chosen, then another; scrolled out of sight and back it is still the one checked, and
// saving hands that person to the opener and closes the picker.
TEST_F(StaffPicker, AChoiceSurvivesScrollingAndIsSavedToTheOpener) {
  const std::vector<std::string> names = {"曾小明", "单田芳", "王伟",   "李娜", "张强", "陈静", "赵磊", "周杰",
                                          "吴敏",   "刘洋",   "黄丽",   "杨勇", "徐涛", "孙超", "马平", "朱红",
                                          "胡建",   "郭辉",   "何文",   "林玉", "高华", "罗兰", "梁山", "宋江"};
  const auto ids = addColleagues(names);
  auto p = push();
  EXPECT_TRUE(h.overlayShowing(Picker::kLoading));
  settle(*p);
  EXPECT_FALSE(h.overlayShowing(Picker::kLoading));
  // Opened from the list: no customer, "customerId" "0"; one page of 20.
  EXPECT_EQ(lastSent(), (nlohmann::json{{"userId", std::to_string(who.userId)},
                                        {"page", "1"},
                                        {"pageSize", "20"},
                                        {"customerId", "0"}}));
  EXPECT_EQ(s->requestCount(kPickerList), 1u) << "one page only";

  // The manager and the first 19 colleagues; the last five are not offered.
  auto shown = pickerShownNames(*p);
  EXPECT_EQ(shown.size(), 20u);
  for (std::size_t i = 19; i < names.size(); ++i)
    EXPECT_EQ(std::count(shown.begin(), shown.end(), names[i]), 0) << names[i];
  EXPECT_TRUE(p->emptyLabel()->isHidden());
  ASSERT_GE(p->keyArray().size(), 2u);
  EXPECT_EQ(p->keyArray().back(), "Z") << "曾 under Z, with 张 and 赵 and 周";
  EXPECT_EQ(p->sections().groups.at("S").front()->realname(), "单田芳");
  EXPECT_TRUE(p->tableView()->headerViewForSection(0)) << "each section titled";

  // Choose the first row by a tap on it, then the first row of the next section by its box.
  const IndexPath first = IndexPath::forRow(0, 0), second = IndexPath::forRow(0, 1);
  ASSERT_TRUE(h.tap(p->tableView()->cellForRowAtIndexPath(first)));
  EXPECT_EQ(p->curIndexPath(), first);
  EXPECT_TRUE(p->checkBoxAt(first)->isSelected());
  EXPECT_FALSE(p->tableView()->indexPathForSelectedRow()) << "the tap's highlight goes at once";
  ASSERT_TRUE(h.tap(p->checkBoxAt(second)));
  EXPECT_EQ(p->curIndexPath(), second);
  EXPECT_FALSE(p->checkBoxAt(first)->isSelected());
  EXPECT_TRUE(p->checkBoxAt(second)->isSelected());
  const auto chosen = p->memberAt(second);

  // Out of sight (its cell goes to another row) and back: still the one checked.
  ASSERT_GT(bottom(*p), 200) << "the list is longer than the screen";
  scrollTo(*p, bottom(*p));
  EXPECT_FALSE(p->checkBoxAt(second));
  for (const auto& path : p->tableView()->indexPathsForVisibleRows())
    EXPECT_FALSE(p->checkBoxAt(path)->isSelected()) << path.section << "/" << path.row;
  scrollTo(*p, 0);
  for (const auto& path : p->tableView()->indexPathsForVisibleRows())
    EXPECT_EQ(p->checkBoxAt(path)->isSelected(), path == second) << path.section << "/" << path.row;

  // Saved: the opener hears that person, once, and the picker is gone.
  ASSERT_TRUE(tapSave(*p));
  h.advance(0.5);
  ASSERT_EQ(opener->chosen.size(), 1u);
  EXPECT_EQ(opener->chosen[0].first, chosen->realname());
  EXPECT_EQ(opener->chosen[0].second, chosen->staffID());
  EXPECT_NE(std::find(ids.begin(), ids.end(), chosen->staffID()), ids.end()) << "a staff id is the person's user id";
  EXPECT_EQ(h.topScreen(), root);
  EXPECT_FALSE(p->staffManager()) << "its client let go of as it left";
}

// Saving without a choice says so and stays; opened for a customer, the request names it.
TEST_F(StaffPicker, SavingWithoutAChoiceStaysAndACustomersPickerNamesTheCustomer) {
  addColleagues({"王伟"});
  auto p = open();
  ASSERT_TRUE(tapSave(*p));
  EXPECT_EQ(h.promptText(), Picker::kNoChoice);
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), p);
  EXPECT_TRUE(opener->chosen.empty());
  nav->popViewControllerAnimated(false);
  h.advance(2.5);

  std::int64_t id = 0;
  while (id < 8) id = standin::customers::addCustomer(s->db(), {company, who.userId, "百货商店", 1, "", 0, 0, 1773000000});
  ASSERT_EQ(id, 8);
  auto customer = std::make_shared<ZOVCustomer>();
  customer->customerID = 8;
  p = open(customer);
  EXPECT_EQ(lastSent()["customerId"], "8");
  EXPECT_EQ(pickerShownNames(*p).size(), 2u);
}

// The directory request failing every way it can: the text shows, the overlay goes, the
// list stays empty and a save asks for a choice; an expired session is renewed and the
// request sent once more, and nothing else is sent twice.
TEST_F(StaffPicker, FailedDirectoryRequestsLeaveAnEmptyUsablePicker) {
  addColleagues({"王伟", "李娜"});
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"refused", Fault::refuse(3, "无权查看", kPickerList), "无权查看"},
      {"refused, no msg", Fault::refuse(3, "", kPickerList), "操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(kPickerList), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kPickerList), "网络好像有点问题"},
      {"after the session expired", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->clearRecord();
    s->clearFaults();
    if (c.fault) s->addFault(*c.fault);
    else s->expireSessions();
    auto p = open();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(h.overlayShowing(Picker::kLoading));
    const bool replayed = !c.fault;
    EXPECT_EQ(s->requestCount(kPickerList), replayed ? 2u : 1u);
    EXPECT_EQ(pickerShownNames(*p).size(), replayed ? 3u : 0u);
    EXPECT_TRUE(p->emptyLabel()->isHidden()) << "a failure is not an empty directory";
    h.advance(2.5);  // the prompt goes

    // The screen takes touches: save asks for a choice (or, after the replay, saves it).
    if (replayed) ASSERT_TRUE(h.tap(p->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
    ASSERT_TRUE(tapSave(*p));
    h.advance(0.5);
    if (replayed) {
      EXPECT_EQ(opener->chosen.size(), 1u);
      EXPECT_EQ(h.topScreen(), root);
    } else {
      EXPECT_EQ(h.promptText(), Picker::kNoChoice);
      EXPECT_EQ(h.topScreen(), p);
      h.advance(2.5);
      nav->popViewControllerAnimated(false);
      h.advance(0.5);
    }
    EXPECT_EQ(s->requestCount(kPickerList), replayed ? 2u : 1u) << "nothing sent again";
  }
}

// An empty first page says "暂无记录"; the picker as a user sees it, a row checked
// (docs/screens/staff-picker.png is a copy of this picture).
TEST_F(StaffPicker, AnEmptyPageSaysSoAndTheScreenshotShowsACheckedRow) {
  s->addFault(Fault::answer(fstest::body(R"({"errorcode":0,"ret":[]})"), kPickerList));
  auto p = open();
  EXPECT_FALSE(p->emptyLabel()->isHidden());
  EXPECT_EQ(p->emptyLabel()->text(), Picker::kEmpty);
  EXPECT_EQ(p->tableView()->numberOfSections(), 0);
  nav->popViewControllerAnimated(false);
  h.advance(0.5);

  addColleagues({"曾小明", "单田芳", "王伟", "李娜", "张强", "陈静", "Alice", "3号", "0点", "赵磊", "周杰", "吴敏"});
  p = open();
  EXPECT_TRUE(p->emptyLabel()->isHidden());
  ASSERT_TRUE(h.tap(p->checkBoxAt(IndexPath::forRow(1, 2))));
  h.advance(1);
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("staff-picker").empty());
}
