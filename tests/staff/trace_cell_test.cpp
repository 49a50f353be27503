// The timeline row of the trace screens: what it shows for each kind of entry (icon,
// bubble, binding, send state), how its bubble hugs a narrow content, the mention buttons
// of a text (made once, not per draw), and what a touch on the bubble opens (once a touch,
// drags only highlight).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Home/ZOVChatMessageManager.h"
#include "Staff/LocusCell.h"
#include "Toolkit/PhotoView.h"
#include "platform/graphics/image.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;

namespace {

std::shared_ptr<CLMessage> cellEntry(const std::string& type, json extra = json::object()) {
  json o = {{"id", 7},         {"type", type},        {"addTime", 1773106200}, {"textString", "到店 @张伟 看陈列"},
            {"description", "签到"}, {"address", "文三路 90 号"}, {"latitude", 30.27},    {"longitude", 120.15},
            {"imageIndex", "http://127.0.0.1:1/p.jpg"}, {"videoIndex", "http://127.0.0.1:1/v.mp4"},
            {"voiceIndex", "http://127.0.0.1:1/a.amr"}};
  for (auto& [k, v] : extra.items()) o[k] = v;
  return ZOVChatMessageManager::childFromJson(o);
}

// Records what a row asks of its screen.
class CellRecorder : public Object, public ChatMessageCellDelegate {
 public:
  std::vector<std::string> calls;
  void bindCompany(const std::shared_ptr<CLMessage>&) override { calls.push_back("bind"); }
  void showBigMapWithLatitudeWithLongitude(double lat, double lon) override {
    calls.push_back("map " + std::to_string(std::lround(lat * 100)) + " " +
                    std::to_string(std::lround(lon * 100)));
  }
  void imageTapped(const std::shared_ptr<SubMessage>&) override { calls.push_back("picture"); }
  void goVAViewController(const std::string& address) override { calls.push_back("video " + address); }
};

// A row shown in the window, as a table would place it.
struct CellHost {
  fstest::Harness& h;
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<LocusCell> cell = std::make_shared<LocusCell>();
  std::shared_ptr<CellRecorder> recorder = std::make_shared<CellRecorder>();

  CellHost(fstest::Harness& harness, const std::shared_ptr<CLMessage>& entry) : h(harness) {
    h.showRoot(screen);
    screen->view()->setBackgroundColor(Color::hex(0x2c3e50));
    cell->setFrame(Rect{0, 80, 320, entry->height()});
    cell->setDelegate(recorder);
    cell->setMessage(entry);
    screen->view()->addSubview(cell);
    h.pump();
  }
};

}  // namespace

TEST(TraceCell, EachKindShowsItsIconBubbleBindingAndSendState) {
  fstest::Harness h;
  struct Case {
    std::string type;
    json extra;
    const char* icon;
    bool framed;
    Point bubble;
    bool bound;
    bool failed;
    std::string rest;  // the bubble's image at rest once touched
  };
  const std::vector<Case> cases = {
      {"text", json::object(), "locus1", true, {142, 10}, false, false, "receiverTextNodeBK"},
      {"image", {{"isBind", 1}, {"customerName", "百货商店"}}, "locus2", true, {142, 10}, true, false,
       "receiverTextNodeBK"},
      {"video", json::object(), "locus3", true, {142, 10}, false, false, "receiverTextNodeBK"},
      {"voice", {{"isBind", 1}, {"customerName", "银行"}}, "locus5", false, {125, 2}, true, false, "audio"},
      {"signin", json::object(), "locus4", false, {125, 2}, false, false, "receiverTextNodeBK"},
      {"meeting", json::object(), "locus4", false, {125, 2}, false, false, "receiverTextNodeBK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto entry = cellEntry(c.type, c.extra);
    entry->setSenderStat(c.failed ? 0 : 1);
    auto cell = std::make_shared<LocusCell>();
    cell->setMessage(entry);
    EXPECT_TRUE(cell->infoImg()->image() == Image::named(c.icon));
    EXPECT_EQ(cell->cellBackground()->isHidden(), !c.framed);
    EXPECT_EQ(cell->messageView()->frame().origin, c.bubble);
    EXPECT_EQ(cell->BindingBtu()->isEnabled(), !c.bound);
    EXPECT_TRUE(cell->BindingBtu()->imageForState(ControlState::Normal) == Image::named(c.bound ? "Binding" : "noBinding"));
    EXPECT_EQ(cell->bindingbg()->isHidden(), !c.bound);
    EXPECT_EQ(cell->bindingLabel()->isHidden(), !c.bound);
    if (c.bound) EXPECT_EQ(cell->bindingLabel()->text(), c.extra["customerName"].get<std::string>());
    EXPECT_TRUE(cell->senderStateLab()->isHidden());
    EXPECT_EQ(cell->timeLabel()->text(), "09:30");
    EXPECT_EQ(cell->addressLabel()->text(), "文三路 90 号");
    EXPECT_EQ(cell->locButton()->frame().origin.y, entry->height() - 23);
    EXPECT_EQ(cell->normalImgName(), c.rest);
    ASSERT_EQ(cell->messageView()->partViews().size(), 1u);
    EXPECT_EQ(cell->messageView()->touchAreas().size(), 1u);
    EXPECT_EQ(cell->messageView()->touchAreas()[0]->frame(), cell->messageView()->partViews()[0]->frame());
  }
  // An entry that never went out says so at the left.
  auto unsent = cellEntry("text");
  unsent->setSenderStat(0);
  auto cell = std::make_shared<LocusCell>();
  cell->setMessage(unsent);
  EXPECT_FALSE(cell->senderStateLab()->isHidden());
  EXPECT_EQ(cell->senderStateLab()->text(), "发送失败");
  // A reused row shows the next entry's state, not the last one's.
  cell->setMessage(cellEntry("image", {{"isBind", 1}, {"customerName", "银行"}}));
  EXPECT_TRUE(cell->senderStateLab()->isHidden());
  EXPECT_FALSE(cell->bindingbg()->isHidden());
  cell->setMessage(cellEntry("text"));
  EXPECT_TRUE(cell->bindingbg()->isHidden());
  EXPECT_TRUE(cell->BindingBtu()->isEnabled());
}

TEST(TraceCell, PartsAreLaidOutAndANarrowBubbleIsHugged) {
  fstest::Harness h;
  // A check-in shows its picture (59 wide) in place of its text; the background would hug
  // it, but it has none.
  auto cell = std::make_shared<LocusCell>();
  cell->setMessage(cellEntry("signin"));
  auto signin = std::dynamic_pointer_cast<PhotoView>(cell->messageView()->partViews()[0]);
  ASSERT_TRUE(signin);
  EXPECT_EQ(signin->photoObj()->imgName(), "signinIcon");
  EXPECT_EQ(signin->frame(), (Rect{12, 8, 59, 26}));
  EXPECT_TRUE(cell->messageView()->frameChanged());
  EXPECT_EQ(cell->messageView()->frame().width(), 59);
  // A picture is 100 wide at x 12; the background hugs it: 100 + 29.
  cell->setMessage(cellEntry("image"));
  auto picture = std::dynamic_pointer_cast<PhotoView>(cell->messageView()->partViews()[0]);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->frame(), (Rect{12, 8, 100, 100}));
  EXPECT_EQ(picture->imgPlaceHolder(), "defaultPhotoThum.png");
  EXPECT_EQ(cell->cellBackground()->frame().width(), 100 + 29);
  EXPECT_EQ(cell->cellBackground()->frame().height(), cell->curMessage()->height() - 10 - 30);
  // A video is its icon, a voice its voice view.
  cell->setMessage(cellEntry("video"));
  auto video = std::dynamic_pointer_cast<PhotoView>(cell->messageView()->partViews()[0]);
  ASSERT_TRUE(video);
  EXPECT_EQ(video->photoObj()->imgName(), "videoIcon");
  EXPECT_FALSE(cell->messageView()->audioView());
  cell->setMessage(cellEntry("voice"));
  ASSERT_TRUE(cell->messageView()->audioView());
  EXPECT_EQ(cell->messageView()->partViews()[0], cell->messageView()->audioView());
  // The same entry again keeps the layout.
  auto before = cell->messageView()->partViews()[0];
  cell->setMessage(cell->curMessage());
  EXPECT_EQ(cell->messageView()->partViews()[0], before);
}

TEST(TraceCell, MentionButtonsAreMadeOncePerTextNotPerDraw) {
  fstest::Harness h;
  auto entry = cellEntry("text", {{"textString", "请 @张伟 和 @刘芳 明天到店"}});
  CellHost host(h, entry);
  auto text = std::dynamic_pointer_cast<TextMessageView>(host.cell->messageView()->partViews()[0]);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->mentionButtons().size(), 2u);
  EXPECT_EQ(text->mentionButtons()[0]->currentTitle().find("张伟") != std::string::npos, true);
  const auto subviews = text->subviews().size();
  h.screenshot("trace_cell_text");
  h.screenshot("trace_cell_text_again");
  EXPECT_EQ(text->subviews().size(), subviews);
  EXPECT_EQ(text->mentionButtons().size(), 2u);
  // The same part again changes nothing; the touch area lies over the mentions.
  text->setTextMessage(text->textMess());
  EXPECT_EQ(text->subviews().size(), subviews);
  EXPECT_FALSE(text->isUserInteractionEnabled());
}

TEST(TraceCell, ATouchOpensOnceAndDragsOnlyHighlight) {
  fstest::Harness h;
  struct Case {
    std::string type;
    std::string opened;  // what one touch asks for
  };
  const std::vector<Case> cases = {
      {"image", "picture"},
      {"video", "video http://127.0.0.1:1/v.mp4"},
      {"signin", "map 3027 12015"},
      {"text", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CellHost host(h, cellEntry(c.type));
    auto area = host.cell->messageView()->touchAreas()[0];
    const Rect r = area->convertRect(area->bounds(), nullptr);
    // Down, dragged about inside, up: one opening.
    h.touchDown({r.minX() + 5, r.minY() + 5});
    for (int i = 1; i <= 8; ++i) h.touchMove({r.minX() + 5 + i * 2.0, r.minY() + 5 + i * 2.0});
    EXPECT_EQ(host.cell->backgroundShown(), "receiverTextNodeBKHL");
    h.touchUp({r.minX() + 21, r.minY() + 21});
    const std::vector<std::string> expected = c.opened.empty() ? std::vector<std::string>{}
                                                               : std::vector<std::string>{c.opened};
    EXPECT_EQ(host.recorder->calls, expected);
    h.advance(0.2);
    EXPECT_EQ(host.cell->backgroundShown(), host.cell->normalImgName());
    // Dragged off the part and back: highlighted again, nothing more opened.
    host.recorder->calls.clear();
    h.touchDown({r.midX(), r.midY()});
    h.touchMove({r.midX(), r.maxY() + 90});
    h.touchMove({r.midX(), r.maxY() + 100});
    EXPECT_EQ(host.cell->backgroundShown(), host.cell->normalImgName());
    h.touchMove({r.midX(), r.midY()});
    h.touchMove({r.midX() + 1, r.midY()});
    EXPECT_EQ(host.cell->backgroundShown(), "receiverTextNodeBKHL");
    h.touchUp({r.midX(), r.midY()});
    EXPECT_EQ(host.recorder->calls, expected);
  }
}

TEST(TraceCell, BindingAndLocationButtons) {
  fstest::Harness h;
  // Unbound: the button asks to bind. Bound: it does nothing.
  CellHost unbound(h, cellEntry("text"));
  EXPECT_TRUE(h.tap(unbound.cell->BindingBtu()));
  EXPECT_EQ(unbound.recorder->calls, std::vector<std::string>{"bind"});
  CellHost bound(h, cellEntry("text", {{"isBind", 1}, {"customerName", "银行"}}));
  bound.cell->bindCompany();
  EXPECT_TRUE(bound.recorder->calls.empty());
  // The location button of every kind passes the position on as it stands, valid or not.
  CellHost outside(h, cellEntry("voice", {{"latitude", 91}, {"longitude", 200}}));
  EXPECT_TRUE(h.tap(outside.cell->locButton()));
  EXPECT_EQ(outside.recorder->calls, std::vector<std::string>{"map 9100 20000"});
}
