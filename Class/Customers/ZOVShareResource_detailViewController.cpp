/*
 * Builds a shared file's detail screen from the resource set with setShareResource before the view
 * loads, then asks the server for the full detail. viewDidLoad lays out the header, a separator,
 * the reader count, an avatar grid sized from checkPeopleList and an empty label placed right
 * under the grid. The detail answer arrives in finishGetResourceDetail, which fills that label and
 * grows it. viewWillDisappear detaches and drops the manager, so an answer still on its way
 * reaches no one.
 */
#include "Customers/ZOVShareResource_detailViewController.h"

#include <algorithm>

#include "Core/Utility.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;
namespace Look = ShareResourceDetailLook;

ZOVShareResource_detailViewController::ZOVShareResource_detailViewController() { setTitle(kTitle); }

std::string ZOVShareResource_detailViewController::readersText(int count) {
  return "已查阅:" + text::formatInt(count) + "人";
}

int ZOVShareResource_detailViewController::gridRows(int count) {
  // Rounds up to whole rows of kGridColumns: 5 people give (5 + 3) / 4 = 2 rows, 4 people give 1,
  // and zero or a negative count gives 0.
  return count <= 0 ? 0 : (count + Look::kGridColumns - 1) / Look::kGridColumns;
}

void ZOVShareResource_detailViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setNavigationTitle(kTitle);
  auto root = view();
  // With no resource set the screen still builds, from a default resource's empty fields, and the
  // request goes out with that resource's id.
  const ZOVShareResource empty;
  const ZOVShareResource& r = shareResource_ ? *shareResource_ : empty;

  auto icon = std::make_shared<ImageView>(Look::kIcon);
  icon->setImage(Image::named(Look::kIconImage));
  root->addSubview(icon);
  auto label = [&](const Rect& frame, void (*style)(Label&), const std::string& text) {
    auto l = std::make_shared<Label>(frame);
    l->setBackgroundColor(Color::clear());
    style(*l);
    l->setText(text);
    root->addSubview(l);
    return l;
  };
  titleLabel_ = label(Look::kTitle, &Utility::set6a_15ForUiLabel, r.title);
  label(Look::kTime, &Utility::setc4_13ForUiLabel, Utility::literalStringTI(r.updateTime));
  label(Look::kSize, &Utility::setc4_12ForUiLabel, r.resourceSize);
  label(Look::kUploader, &Utility::set6a_12ForUiLabel, ShareResourceListLook::kUploaderFormat + r.uploadUserName);
  const double width = Device::current().screenSize().width;
  auto line = std::make_shared<ImageView>(Rect{0, Look::kSeparatorY, width, 1});
  line->setImage(Image::named(Look::kSeparatorImage));
  root->addSubview(line);

  // A checkPeopleList that is not a JSON array counts as no readers, and the grid is handed an
  // empty array.
  const int readers = r.checkPeopleList.is_array() ? static_cast<int>(r.checkPeopleList.size()) : 0;
  readersLabel_ = label(Look::kReaders, &Utility::set6a_15ForUiLabel, readersText(readers));
  const double gridHeight = gridRows(readers) * Look::kGridRowHeight;
  readersGrid_ = std::make_shared<SubCateViewController>();
  readersGrid_->setSubCates(r.checkPeopleList.is_array() ? r.checkPeopleList : nlohmann::json::array());
  readersGrid_->setCateVC(std::static_pointer_cast<ViewController>(shared_from_this()));
  auto grid = readersGrid_->view();
  grid->setFrame({Look::kGridX, Look::kGridY, Look::kGridWidth, gridHeight});
  root->addSubview(grid);

  // The label starts where the grid ends: 5 readers make a 2 × 70 = 140-point grid, so the label
  // sits at y 78 + 140 = 218.
  uncheckLabel_ = label({Look::kGridX, Look::kGridY + gridHeight, Look::kUncheckedWidth, Look::kUncheckedHeight},
                        &Utility::set6a_15ForUiLabel, "");
  uncheckLabel_->setNumberOfLines(0);
  uncheckLabel_->setLineBreakMode(LineBreakMode::WordWrap);

  shareResourceManager_ = std::make_shared<ZOVShareResourceManager>();
  shareResourceManager_->setDelegate(weakAs<ManagerDelegate>());
  shareResourceManager_->getResourceDetail(r.resourceID);
}

void ZOVShareResource_detailViewController::viewWillDisappear(bool animated) {
  if (shareResourceManager_) shareResourceManager_->setDelegate({});
  shareResourceManager_.reset();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVShareResource_detailViewController::finishGetResourceDetail(const std::shared_ptr<ZOVShareResource>& resource) {
  // An answer that comes before viewDidLoad, or with a null resource, changes nothing.
  if (!uncheckLabel_ || !resource) return;
  uncheckLabel_->setText(resource->uncheckPeopleMsg);
  // A long sentence grows the label downwards instead of being cut at its first lines, as
  // far as the screen shows: the label then lays out only the lines it can show, however
  // long the server's sentence (measured whole, a long one held the screen for seconds,
  // here and again at its first drawing).
  Rect frame = uncheckLabel_->frame();
  // Room runs from the label's top to the view's bottom, never under 30: in a 568-point view a
  // label at y 218 gets 350.
  const double room = std::max(Look::kUncheckedHeight, view()->bounds().height() - frame.y());
  const double needed = uncheckLabel_->font()
                            .measure(resource->uncheckPeopleMsg, Size{frame.width(), room}, LineBreakMode::WordWrap)
                            .height;
  frame.size.height = std::max(Look::kUncheckedHeight, needed);
  uncheckLabel_->setFrame(frame);
}
