/*
 * Builds the day-by-day trace list. initWithFrame makes the view and its accordion, makes itself
 * the accordion's delegate, and starts the first load. The chat message manager, made once in
 * refreshWaiter, replies to finishGetMessage. That method keeps only the day records, reloads the
 * accordion, opens section 0, and adds the empty text and button the first time no day arrives.
 * The accordion then asks for each section's title and content view, and a new content view is
 * built on every request. Taps come back by tag, which showMap and showResources decode before
 * calling the delegate.
 */
#include "Staff/ZOVLocusView.h"

#include "Core/Utility.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"

using namespace platform;
using namespace platform::ui;
using L = LocusViewLook;

namespace {
// The icon of an entry's kind; check-ins and kinds this client does not know show the place.
const char* locusIcon(const std::string& type) {
  if (type == "image") return "pic1";
  if (type == "voice") return "audio1";
  if (type == "video") return "media1";
  if (type == "text") return "text1";
  return "location1";
}
}  // namespace

ZOVLocusView::ZOVLocusView(platform::ConstructionKey<ZOVLocusView>, const Rect& frame) : View(frame) {}

ZOVLocusView::~ZOVLocusView() {
  // The manager was given this view as its delegate, so the link is cleared before the view goes
  // away.
  if (_manager) _manager->setDelegate({});
}

std::shared_ptr<ZOVLocusView> ZOVLocusView::initWithFrame(const Rect& frame, int type,
                                                          std::weak_ptr<ZOVProductLogViewDelegate> delegate) {
  // The view is owned by a shared_ptr from the start, so weakAs and shared_from_this can be used
  // on it below.
  auto v = std::make_shared<ZOVLocusView>(platform::ConstructionKey<ZOVLocusView>{}, frame);
  v->logType_ = type;
  v->delegate_ = std::move(delegate);
  // The accordion is as tall as the view's frame, and the log type goes on as its cell type.
  v->myKivrel_ = CollapseProductClick::initWithFrame({L::kAccordionX, 0, L::kAccordionWidth, frame.height()}, type);
  v->myKivrel_->setKivrelDelegate(v->weakAs<CollapseProductClickDelegate>());
  v->myKivrel_->setBackgroundColor(Color::clear());
  v->addSubview(v->myKivrel_);
  // The load starts only after the accordion and its delegate are set, so the reply finds them
  // ready.
  v->show();
  return v;
}

void ZOVLocusView::show() { refreshWaiter(); }

void ZOVLocusView::refreshWaiter() {
  // The manager is made only once, and later refreshes reuse it and its delegate link.
  if (!_manager) {
    _manager = std::make_shared<ZOVChatMessageManager>();
    _manager->setDelegate(weakAs<ChatMessageManagerDelegate>());
  }
  // Always asks for page 1.
  _manager->getChatHistoryForUser(1);
}

void ZOVLocusView::finishGetMessage(const std::vector<std::shared_ptr<CLMessage>>& list) {
  // The old list is replaced, and replies that are not day records are dropped, so the section
  // count equals the number of day records.
  messArray_.clear();
  for (const auto& m : list)
    if (auto day = std::dynamic_pointer_cast<Alllocus_log>(m)) messArray_.push_back(day);
  myKivrel_->reloadKivrel();
  // Section 0 is marked and opened even when the reply held no days.
  myKivrel_->setLast_open_collapseCellIndex(0);
  myKivrel_->openKivrelCellAtIndex(0, true);
  // Returns when days arrived or the empty views already exist, so a second empty reply adds no
  // second label and button.
  if (!messArray_.empty() || emptyLabel_) return;
  emptyLabel_ = std::make_shared<Label>(L::kEmptyLabel);
  emptyLabel_->setTextAlignment(TextAlignment::Center);
  emptyLabel_->setBackgroundColor(Color::clear());
  emptyLabel_->setText(kEmptyText);
  addSubview(emptyLabel_);
  emptyButton_ = std::make_shared<Button>(L::kEmptyButton);
  // The handler holds only a weak pointer, so the button does not keep this view alive.
  std::weak_ptr<ZOVLocusView> weak = std::static_pointer_cast<ZOVLocusView>(shared_from_this());
  emptyButton_->addTarget(
      weak,
      [weak](Control&) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->addshort();
      },
      ControlEvent::TouchUpInside);
  addSubview(emptyButton_);
}

std::shared_ptr<Alllocus_log> ZOVLocusView::dayAt(int section) const {
  // Out-of-range sections give null, for example tag 0 decoded as section −9, and every caller
  // checks for that.
  if (section < 0 || section >= static_cast<int>(messArray_.size())) return nullptr;
  return messArray_[static_cast<std::size_t>(section)];
}

// The accordion's title is the day record itself, wrapped in std::any, or null out of range.
std::any ZOVLocusView::titleForKivrelAtIndex(int index) { return dayAt(index); }

std::string ZOVLocusView::entryText(const CLMessage& entry) const {
  const auto t = static_cast<double>(entry.addTime());
  // Visit logs show literalStringTI's time and the visit suffix without the description; other
  // logs show hh:mm followed by the description.
  if (logType_ == kVisitLogType) return Utility::literalStringTI(t) + kVisitFormat;
  return Utility::timeStringFromFormatWithTI(L::kTimePattern, t) + entry.description();
}

std::shared_ptr<View> ZOVLocusView::viewForKivrelContentViewAtIndex(int index) {
  auto day = dayAt(index);
  const auto& entries = day ? day->childList() : std::vector<std::shared_ptr<CLMessage>>{};
  // A missing day or a day without entries gets a zero-height view with no map button.
  if (entries.empty()) return std::make_shared<View>(Rect{0, 0, L::kContentWidth, 0});

  auto content = std::make_shared<View>(Rect{0, 0, L::kContentWidth, 0});
  std::weak_ptr<ZOVLocusView> weak = std::static_pointer_cast<ZOVLocusView>(shared_from_this());
  const double w = L::kContentWidth;
  double y = L::kFirstRowY;
  // Rows start at y = 12, 45 and 78; after three entries y ends at 111, which is where the map
  // button goes.
  for (std::size_t k = 0; k < entries.size(); ++k, y += L::kRowPitch) {
    const auto& entry = entries[k];
    auto row = std::make_shared<Button>(Rect{0, y, w, L::kRowTouchHeight});
    row->setImage(Image::named(L::kRowHighlight), ControlState::Highlighted);
    // showResources reads the tag back as 9999 + k to find the entry's index.
    row->setTag(L::kEntryTagBase + static_cast<int>(k));
    row->addTarget(
        weak,
        [weak](Control& sender) {
          if (auto self = weak.lock()) self->showResources(static_cast<Button&>(sender));
        },
        ControlEvent::TouchUpInside);
    content->addSubview(row);

    auto label = std::make_shared<Label>(Rect{L::kTextX, y, L::kTextWidth, L::kRowTouchHeight});
    label->setBackgroundColor(Color::clear());
    Utility::setGray13ForUiLabel(*label);
    label->setText(entry ? entryText(*entry) : std::string());
    // The label lies over the row button, and it ignores touches so taps reach the button.
    label->setUserInteractionEnabled(false);
    content->addSubview(label);

    auto icon = std::make_shared<ImageView>(Rect{L::kIconX, y + L::kIconInset, L::kIconSize, L::kIconSize});
    icon->setImage(Image::named(locusIcon(entry ? entry->type() : std::string())));
    content->addSubview(icon);

    // The line sits at the row's bottom (y + 32), in the one point left before the next row.
    auto line = std::make_shared<ImageView>(Rect{L::kLineX, y + L::kRowTouchHeight, w, 1});
    line->setImage(Image::named(L::kRowLine));
    content->addSubview(line);
  }
  const double screenWidth = Device::current().screenSize().width;
  // The button is as wide as the screen minus 34 points: on a 320-point screen, 286.
  auto map = std::make_shared<Button>(Rect{L::kMapButtonX, y, screenWidth - 2 * L::kMapButtonX, L::kMapButtonHeight});
  map->setTitle(kMapButtonTitle, ControlState::Normal);
  Utility::setWhite16ForUiLabel(*map->titleLabel());
  map->setTitleColor(Color::white(), ControlState::Normal);
  map->setBackgroundImage(Image::named(L::kMapButtonImage), ControlState::Normal);
  map->setBackgroundImage(Image::named(L::kMapButtonImageOver), ControlState::Highlighted);
  // Section 0 gives tag 9, which keeps clear of the default tag 0.
  map->setTag(index + L::kSectionTagBase);
  map->addTarget(
      weak,
      [weak](Control& sender) {
        if (auto self = weak.lock()) self->showMap(static_cast<Button&>(sender));
      },
      ControlEvent::TouchUpInside);
  content->addSubview(map);

  // The height is 33 × entries + 32, so three entries give 131.
  content->setFrame({0, 0, w, L::kRowPitch * static_cast<double>(entries.size()) + L::kContentExtra});
  // showResources uses this tag to find the section from an entry button's superview.
  content->setTag(index + L::kSectionTagBase);
  return content;
}

void ZOVLocusView::showMap(Button& button) {
  auto day = dayAt(button.tag() - L::kSectionTagBase);
  auto d = delegate_.lock();
  if (day && d) d->showMap(day);
}

void ZOVLocusView::showResources(Button& button) {
  auto holder = button.superview();
  if (!holder) return;
  // The entry button's superview is the content view, whose tag is section + 9.
  auto day = dayAt(holder->tag() - L::kSectionTagBase);
  const int entry = button.tag() - L::kEntryTagBase;
  auto d = delegate_.lock();
  // The index is checked against the day's current entries before the delegate sees it.
  if (!day || !d || entry < 0 || entry >= static_cast<int>(day->childList().size())) return;
  d->showResources(day, entry);
}

void ZOVLocusView::popupListcomponentChoseItemWithId(PopupListComponent&, std::int32_t) {
  // The chosen item id is not used; the popup is dropped and the list is rebuilt at
  // sectionToOpen_.
  activePopup_.reset();
  initKivrel();
}

void ZOVLocusView::popupListcompoentDidCancel(PopupListComponent&) { activePopup_.reset(); }

void ZOVLocusView::initKivrel() {
  myKivrel_->reloadKivrel();
  // The list scrolls first and then opens the section given by setSectionToOpen, which is 0 unless
  // set.
  myKivrel_->scrollToKivrelCellAtIndex(sectionToOpen_, true);
  myKivrel_->openKivrelCellAtIndex(sectionToOpen_, true);
}
