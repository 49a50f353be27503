/*
 * Builds the text sheet from its frame's size: a title bar, a close button, a text area, a bottom
 * bar and a send button. show puts the sheet over a screen-sized dimming control and gives the
 * text area the keyboard after a delay. The send button and sending_ change together: endRecord
 * sets both when a legal text goes to the delegate, and only sendDidFail or sendDidEnd clears
 * them. While sending_ is set, show keeps the button disabled. refreshTheUserInterface runs on
 * every show and either creates the dimming control once or lays out optional done and cancel
 * buttons.
 */
#include "Home/E_TextView.h"

#include "Core/Utility.h"
#include "Toolkit/Palette.h"
#include "Toolkit/SheetZoom.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

// The text sheet's sizes and colours, in points; W x H is the sheet's size.
namespace TextSheetLook {
constexpr Color kBorder = Palette::kSheetBorder;
constexpr double kBorderWidth = 1.0;
constexpr double kTitleHeight = 30;
constexpr double kTitleFontSize = 17;
constexpr Color kTitleBar = Palette::kTertiaryText;
// The close button at the title bar's right end, its picture inset to 17 points high.
constexpr double kCloseWidth = 40;
constexpr EdgeInsets kCloseInsets{6.5, 11, 6.5, 11};
// The text area: inset 4 at the sides, 34 from the top, 77 shorter than the sheet.
constexpr double kTextInset = 4;
constexpr double kTextTop = 34;
constexpr double kTextShorter = 77;
constexpr double kBottomBarHeight = 44;
constexpr Color kBottomBar = Palette::kBarBackground;
// The send button: 25 from the left, 37 above the bottom.
constexpr double kSendLeft = 25;
constexpr double kSendAboveBottom = 37;
constexpr Size kSendSize{230, 29};
constexpr Color kSendDisabledTitle = Color::white().withAlpha(0.6);
constexpr double kButtonsHeight = 40;
// The sheet sits this far above the middle of the window, clear of the keyboard.
constexpr double kAboveMiddle = 110;
constexpr Color kDimming = Palette::kDimming;
}  // namespace TextSheetLook

using namespace TextSheetLook;

// The interface is built after make_shared, not in the constructor, because the button targets use
// weak_from_this, and that only yields a live pointer once a shared_ptr owns the sheet.
std::shared_ptr<E_TextView> E_TextView::initWithFrame(const Rect& frame) {
  auto sheet = std::make_shared<E_TextView>(platform::ConstructionKey<E_TextView>{}, frame);
  sheet->initTheInterface();
  return sheet;
}

E_TextView::E_TextView(platform::ConstructionKey<E_TextView>, const Rect& frame) : View(frame) {}

void E_TextView::initTheInterface() {
  // Everything is placed from W and H. For a 300 x 200 sheet, the text area is 292 x 123 at (4,
  // 34), the bottom bar runs from y 156 to 200, and the send button sits at (25, 163), 230 x 29.
  const double W = frame().width(), H = frame().height();
  setBackgroundColor(Color::white());
  setBorderColor(kBorder);
  setBorderWidth(kBorderWidth);

  titleName_ = std::make_shared<Label>(Rect{0, 0, W, kTitleHeight});
  titleName_->setFont(Font::systemFont(kTitleFontSize));
  titleName_->setBackgroundColor(kTitleBar);
  addSubview(titleName_);

  auto self = weak_from_this();
  closeButton_ = std::make_shared<Button>(Rect{W - kCloseWidth, 0, kCloseWidth, kTitleHeight});
  closeButton_->setImage(Image::named("colseBtu"), ControlState::Normal);
  closeButton_->setImageEdgeInsets(kCloseInsets);
  closeButton_->addTarget(self, [this](Control&) { dismiss(); }, ControlEvent::TouchUpInside);
  addSubview(closeButton_);

  textView_ = std::make_shared<TextView>(Rect{kTextInset, kTextTop, W - 2 * kTextInset, H - kTextShorter});
  // The Utility style helper works on a Label, so a scratch label takes the style and its font and
  // text colour are copied onto the text area.
  Label look;
  Utility::setGray13ForUiLabel(look);
  textView_->setFont(look.font());
  textView_->setTextColor(look.textColor());
  addSubview(textView_);

  auto bottomBar = std::make_shared<View>(Rect{0, H - kBottomBarHeight, W, kBottomBarHeight});
  bottomBar->setBackgroundColor(kBottomBar);
  addSubview(bottomBar);

  sendButton_ = std::make_shared<Button>(Rect{{kSendLeft, H - kSendAboveBottom}, kSendSize});
  sendButton_->setTitle("确认发送", ControlState::Normal);
  Utility::setWhite16ForUiLabel(*sendButton_->titleLabel());
  // The colour the helper put on the title label becomes the Normal title colour; the disabled
  // state, shown while sending, gets white at 60%.
  sendButton_->setTitleColor(sendButton_->titleLabel()->textColor(), ControlState::Normal);
  sendButton_->setTitleColor(kSendDisabledTitle, ControlState::Disabled);
  sendButton_->setBackgroundImage(Image::named("submitbg"), ControlState::Normal);
  sendButton_->setBackgroundImage(Image::named("submitbg_over"), ControlState::Highlighted);
  // A disabled button shows the pressed background, so it looks held down while a send is in
  // flight.
  sendButton_->setBackgroundImage(Image::named("submitbg_over"), ControlState::Disabled);
  sendButton_->addTarget(self, [this](Control& sender) { endRecord(&sender); }, ControlEvent::TouchUpInside);
  addSubview(sendButton_);
}

void E_TextView::show() {
  // Refreshing first makes sure the dimming control exists before it is handed to
  // SheetZoom::present.
  refreshTheUserInterface();
  // Shown again it may send again, but not while its own send is still in flight: the
  // same text would go out twice.
  sendButton_->setEnabled(!sending_);
  if (!SheetZoom::present(self(), controlForDismiss_, kAboveMiddle, kAnimationDuration)) return;
  // Cancelling the earlier timer stops repeated shows from queueing several focus calls. The timer
  // holds only a weak pointer to the sheet.
  focusTimer_.cancel();
  focusTimer_ = MainLoop::main().after(kFocusDelay, weak_from_this(), [this] { initUI(); });
}

void E_TextView::dismiss() { animatedOut(); }

void E_TextView::touchForDismissSelf(Object*) { animatedOut(); }

void E_TextView::animatedIn() { SheetZoom::zoomIn(*this, kAnimationDuration); }

void E_TextView::animatedOut() {
  // The pending focus belongs to this showing: a closed sheet does not take the keyboard.
  focusTimer_.cancel();
  SheetZoom::dismiss(self(), [this] { return controlForDismiss_; }, kAnimationDuration);
}

void E_TextView::initUI() {
  // A sheet that has left the window by the time the timer fires does not take the keyboard.
  if (!window()) return;
  textView_->becomeFirstResponder();
}

void E_TextView::endRecord(Object*) {
  endEditing(true);
  const std::string text = textView_->text();
  // Utility::isLegalString decides whether there is anything to send. If not, the delegate gets
  // the prompt and the button stays enabled.
  if (Utility::isLegalString(text)) {
    sendButton_->setEnabled(false);
    // The button and the flag change before the delegate call. So a delegate that reports a
    // failure at once through sendDidFail leaves the sheet ready to send again.
    sending_ = true;
    if (auto d = delegate()) d->sendTextMessage(text);
  } else if (auto d = delegate()) {
    d->requestFailed("请输入内容");
  }
}

void E_TextView::sendDidFail() { sendDidEnd(); }

void E_TextView::sendDidEnd() {
  sending_ = false;
  sendButton_->setEnabled(true);
}

void E_TextView::refreshTheUserInterface() {
  const double W = frame().width(), H = frame().height();
  // Without done or cancel buttons, the sheet needs only its dimming control. It is made once,
  // covers the whole screen, and is reused by every later show.
  if (!cancelButton_ && !doneButton_) {
    if (!controlForDismiss_) {
      controlForDismiss_ = std::make_shared<Control>(Device::current().screenBounds());
      controlForDismiss_->setBackgroundColor(kDimming);
      controlForDismiss_->addTarget(weak_from_this(), [this](Control& sender) { touchForDismissSelf(&sender); },
                                    ControlEvent::TouchUpInside);
    }
    return;
  }
  if (mainPopoverListView_) {
    const Rect f = mainPopoverListView_->frame();
    // With buttons present, the list moves to y 32 and gives up 40 points of height for the button
    // row.
    mainPopoverListView_->setFrame({f.x(), 32, f.width(), f.height() - kButtonsHeight});
  }
  if (doneButton_ && cancelButton_) {
    // Two buttons split the bottom 40 points in halves. For W 300, done sits at x 0 and cancel at
    // x 150, each 150 wide; a lone button takes the full width.
    doneButton_->setFrame({0, H - kButtonsHeight, W / 2, kButtonsHeight});
    cancelButton_->setFrame({W / 2, H - kButtonsHeight, W / 2, kButtonsHeight});
    addSubview(doneButton_);
    addSubview(cancelButton_);
  } else {
    auto only = doneButton_ ? doneButton_ : cancelButton_;
    only->setFrame({0, H - kButtonsHeight, W, kButtonsHeight});
    addSubview(only);
  }
}
