// The followers grid in a host screen against the stand-in server: the tiles for 0, 3 and
// 4 followers (places, captions, avatars, height), the add tile asking its screen to pick
// someone, a follower handed in after an add, a reload after an add the server confirmed
// without naming the follower, and faults that leave the grid empty.
#include <gtest/gtest.h>

#include "Customers/customer_followerView.h"
#include "Model/PhotoObj.h"
#include "Toolkit/PhotoView.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "server/customers.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using namespace platform::ui;

namespace {

class FollowerPicks : public platform::Object, public customer_followerViewDelegate {
 public:
  int picks = 0;
  void selectFollowerViewController() override { ++picks; }
};

// A signed-in manager's customer with `followers` colleagues following it.
struct FollowerScene {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::int64_t company = 0, customer = 0;
  std::vector<std::int64_t> people;
  std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
  std::shared_ptr<FollowerPicks> picks = std::make_shared<FollowerPicks>();
  std::shared_ptr<customer_followerView> view;

  explicit FollowerScene(int followers) {
    who = fstest::signIn(h, s, "|2|");
    auto& db = s->db();
    company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
    customer = standin::customers::addCustomer(db, {company, who.userId, "甲商店", 0, "", 0, 0, 1773000000, "", ""});
    const char* names[] = {"刘芳", "王强", "陈静", "赵磊", "孙丽"};
    for (int i = 0; i < 5; ++i) {
      standin::users::NewUser u;
      u.mobile = "1390000010" + std::to_string(i);
      u.password = "pw";
      u.realname = names[i];
      u.companyId = company;
      u.supUser = who.userId;
      u.avatar = i % 2 ? "pictures/avatar1.png" : "";
      people.push_back(standin::users::addUser(db, u));
      if (i < followers) standin::customers::addFollower(db, customer, people.back());
    }
    h.showRoot(root);
    view = std::make_shared<customer_followerView>(platform::Rect{0, 200, 320, 100});
    view->setCustomerId(static_cast<std::int32_t>(customer));
    view->setFollowerViewdelegate(picks);
  }
  // Places the grid and waits for its list (or its failure) to be handled.
  void place() {
    root->view()->addSubview(view);
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }));
  }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const auto& l : view->tileCaptions()) out.push_back(l->text());
    return out;
  }
};

}  // namespace

TEST(FollowerView, TilesForZeroThreeAndFourFollowers) {
  struct Row {
    int followers;
    std::vector<std::string> captions;
    double height;
    platform::Rect addTile;  // in the grid
  };
  const std::vector<Row> rows = {
      {0, {"添加"}, 89, {0, 0, 80, 70}},
      {3, {"刘芳", "王强", "陈静", "添加"}, 89, {240, 0, 80, 70}},
      {4, {"刘芳", "王强", "陈静", "赵磊", "添加"}, 159, {0, 70, 80, 70}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.followers);
    FollowerScene f(row.followers);
    f.place();
    EXPECT_EQ(f.captions(), row.captions);
    EXPECT_EQ(f.view->frame(), (platform::Rect{0, 200, 320, row.height}));
    const auto& photos = f.view->tilePhotos();
    ASSERT_EQ(photos.size(), row.captions.size());
    EXPECT_EQ(photos.back()->superview()->frame(), row.addTile);
    EXPECT_EQ(photos.back()->frame(), FollowerViewLook::kAvatar);
    EXPECT_EQ(photos.back()->photoObj()->imgName(), "Add_pic.png");
    EXPECT_EQ(f.view->tileCaptions().back()->frame(), FollowerViewLook::kCaption);
    // Each follower shows their own avatar, cached under their user id; their tiles take no tap.
    for (int i = 0; i < row.followers; ++i) {
      const auto& photo = photos[static_cast<std::size_t>(i)];
      EXPECT_EQ(photo->photoObj()->poid(), "Staff" + std::to_string(f.people[static_cast<std::size_t>(i)]));
      EXPECT_EQ(photo->photoObj()->imgURL(), i % 2 ? "pictures/avatar1.png" : "");
      EXPECT_FALSE(photo->actionButton());
    }
  }
}

TEST(FollowerView, TheAddTileAsksForAPickAndAddedFollowersJoinBeforeIt) {
  FollowerScene f(2);
  f.place();
  ASSERT_TRUE(f.h.tap(f.view->tilePhotos().back()));
  EXPECT_EQ(f.picks->picks, 1);
  // A follower tile does nothing.
  f.h.tap(f.view->tilePhotos().front());
  EXPECT_EQ(f.picks->picks, 1);

  // The detail hands in the follower the server named.
  auto added = std::make_shared<ZOVCustomer_follower>();
  added->userId = static_cast<std::int32_t>(f.people[3]);
  added->realname = "赵磊";
  f.view->finishGetList({added});
  EXPECT_EQ(f.captions(), (std::vector<std::string>{"刘芳", "王强", "赵磊", "添加"}));

  // An add the server confirmed without naming the follower: the grid asks again and shows
  // whoever is new, once.
  standin::customers::addFollower(f.s->db(), f.customer, f.people[4]);
  f.view->reloadFollowers();
  ASSERT_TRUE(f.h.runUntil([] { return fstest::idle(); }));
  EXPECT_EQ(f.captions(), (std::vector<std::string>{"刘芳", "王强", "赵磊", "孙丽", "添加"}));
  EXPECT_EQ(f.view->frame().size.height, 159);
  f.h.window()->layoutIfNeeded();
  EXPECT_FALSE(f.h.screenshot("customer-followers-grid").empty());
}

TEST(FollowerView, AFailedListLeavesTheGridEmptyUntilAListComes) {
  using fstest::body;
  const std::string path = ZOVCustomer_traceManager::kFollowerListPath;
  const std::vector<std::pair<const char*, Fault>> faults = {
      {"refused with a text", Fault::refuse(3, "无权操作", path)},
      {"refused without one", Fault::answer(body(R"({"errorcode":3})"), path)},
      {"not JSON", Fault::notJson(path)},
      {"dropped", Fault::drop(path)},
  };
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    FollowerScene f(2);
    f.s->addFault(fault);
    f.place();
    EXPECT_TRUE(f.view->tilePhotos().empty());
    EXPECT_TRUE(f.view->subviews().empty());
    EXPECT_FALSE(f.h.promptText());
    EXPECT_EQ(f.s->requests(path).size(), 1u);
    f.s->clearFaults();
    // The list the detail hands in brings the grid, with its add tile.
    auto added = std::make_shared<ZOVCustomer_follower>();
    added->userId = static_cast<std::int32_t>(f.people[3]);
    added->realname = "赵磊";
    f.view->finishGetList({added});
    EXPECT_EQ(f.captions(), (std::vector<std::string>{"赵磊", "添加"}));
  }
  // An expired session: signed in again, the list asked once more and shown.
  FollowerScene f(1);
  f.s->expireSessions();
  f.place();
  ASSERT_TRUE(f.h.runUntil([&] { return !f.view->tilePhotos().empty() && fstest::idle(); }));
  EXPECT_EQ(f.captions(), (std::vector<std::string>{"刘芳", "添加"}));
  EXPECT_EQ(f.s->requests(path).size(), 2u);
}
