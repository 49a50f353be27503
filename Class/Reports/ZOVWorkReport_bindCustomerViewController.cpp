/*
 * Lets the user tick one customer from a paged list and bind the current trace entry to that
 * customer. Pages are fetched by a PagedList whose requests go through pages_, with this screen as
 * the delegate. The bind request goes through a separate binding_ client that answers to
 * BindingAnswers, so a bind failure never fails a page. After each reload, remarkChoice ticks the
 * chosen customer again by id. A successful bind sets leaving_, shows a prompt, and after
 * kReturnDelay marks the opener for redisplay and goes back.
 */
#include "Reports/ZOVWorkReport_bindCustomerViewController.h"

#include "Customers/ZOVCustomer_addController.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using Look = BindCustomerLook;

namespace {
// Every stage, no name filters, the own range, unsorted.
constexpr std::int32_t kEveryStage = -1;
constexpr std::int32_t kOwnRange = 0;
}  // namespace

// The title is set at construction, so it is there before the view loads.
ZOVWorkReport_bindCustomerViewController::ZOVWorkReport_bindCustomerViewController() { setTitle(kTitle); }

// ---- life ----

void ZOVWorkReport_bindCustomerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setrightBtn(Look::kConfirmImage, Look::kConfirmImageOver, [this](Object&) { save(); }, self);
  setNavigationTitle(kTitle);
  // buildTable must come first: refreshWaiter goes through customers_, which buildTable creates;
  // without it refreshWaiter would do nothing.
  buildTable();
  refreshWaiter();
}

void ZOVWorkReport_bindCustomerViewController::buildTable() {
  auto self = weak_from_this();
  const Size screen = Device::current().screenSize();
  // The table takes the full screen width and the screen height minus kAboveTable.
  tableView_ = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height - Look::kAboveTable});
  tableView_->setRowHeight(Look::kRowHeight);
  tableView_->setSeparatorColor(Look::kSeparator);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableView_);

  // A reload brings new records: the chosen customer is ticked again before the rows show.
  auto hooks = ListPaging::Screen::of(*this, tableView_, kLoading, [this] { remarkChoice(); });
  customers_ = Customers::make(
      tableView_,
      [this, self](int page, int pageSize, Customers::Reply reply) {
        // A fetch requested after the screen is gone is skipped. Otherwise the reply is handed to
        // pages_.waitForPage, which also takes this screen as the delegate for the page's answers.
        if (self.expired()) return;
        pages_.waitForPage(std::move(reply), weakAs<customerManagerDelegate>())
            .getCustomerList("", "", kEveryStage, page, pageSize, kOwnRange, "");
      },
      hooks);
  // paging_ points at the same object as customers_. It backs the currentPage, pageSize and
  // isHasnext getters.
  paging_ = customers_;
}

void ZOVWorkReport_bindCustomerViewController::viewWillDisappear(bool animated) {
  // Both the page client and the binding client are dropped before the base class handles the
  // disappearance.
  pages_.drop();
  binding_.drop();
  BaseViewController::viewWillDisappear(animated);
}

ZOVCustomerManager& ZOVWorkReport_bindCustomerViewController::client() {
  // The list's client would take the binding's failures for the page's, and a page asked
  // meanwhile would drop it with the binding.
  if (!bindingAnswers_)
    bindingAnswers_ = std::make_shared<BindingAnswers>(
        std::static_pointer_cast<ZOVWorkReport_bindCustomerViewController>(shared_from_this()));
  // bindingAnswers_ is created once and holds the screen only weakly. Each call asks binding_ for
  // a fresh client that reports to it.
  return binding_.fresh(std::weak_ptr<customerManagerDelegate>(bindingAnswers_));
}

// ---- loading ----

void ZOVWorkReport_bindCustomerViewController::refreshWaiter() {
  if (customers_) customers_->refreshWaiter();
}

const std::vector<std::shared_ptr<ZOVCustomer>>& ZOVWorkReport_bindCustomerViewController::messArray() const {
  // A static empty list lets this return a reference even before buildTable has created
  // customers_.
  static const std::vector<std::shared_ptr<ZOVCustomer>> none;
  return customers_ ? customers_->messArray() : none;
}

void ZOVWorkReport_bindCustomerViewController::remarkChoice() {
  // A reload brings new records: the one with the chosen id takes over the choice, so the
  // tick and the customer bound stay one and the same.
  curIndexPath_.reset();
  const auto& rows = messArray();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& customer = rows[i];
    const bool chosen = curCustomer_ && !curIndexPath_ && customer->customerID == curCustomer_->customerID;
    customer->rowSelected = chosen;
    if (!chosen) continue;
    curIndexPath_ = IndexPath::forRow(static_cast<int>(i), 0);
    // The choice moves to the freshly loaded object, so its rowSelected flag is the one the cells
    // read.
    curCustomer_ = customer;
  }
}

// ---- choosing ----

void ZOVWorkReport_bindCustomerViewController::setTicked(IndexPath path, bool ticked) {
  // Only a cell that is currently on screen is touched. Off-screen rows pick up rowSelected when
  // their cell is next built.
  if (!tableView_) return;
  if (auto cell = tableView_->cellForRowAtIndexPath(path))
    if (auto button = checkButtonOf(*cell)) button->setSelected(ticked);
}

void ZOVWorkReport_bindCustomerViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&,
                                                                                                 IndexPath path) {
  const auto& rows = messArray();
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return;
  // The choice moves but is never undone.
  if (curIndexPath_ == path) return;
  // The old cell and the old customer's flag are cleared before the new row is marked, so at most
  // one row stays ticked.
  if (curIndexPath_) setTicked(*curIndexPath_, false);
  if (curCustomer_) curCustomer_->rowSelected = false;
  curCustomer_ = rows[static_cast<std::size_t>(path.row)];
  curCustomer_->rowSelected = true;
  setTicked(path, true);
  curIndexPath_ = path;
}

void ZOVWorkReport_bindCustomerViewController::checkButtonTapped(Button& button) {
  if (!tableView_) return;
  // The button's centre is converted into table coordinates to find its row. Cells are reused
  // across rows, so the row is worked out at tap time rather than stored on the button.
  const Point centre{button.bounds().width() / 2, button.bounds().height() / 2};
  if (auto path = tableView_->indexPathForRowAtPoint(button.convertPoint(centre, tableView_.get())))
    tableViewAccessoryButtonTappedForRowWithIndexPath(*tableView_, *path);
}

void ZOVWorkReport_bindCustomerViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  tableViewAccessoryButtonTappedForRowWithIndexPath(table, path);
  // The highlight is cleared at once; the tick button alone shows the choice.
  table.deselectRowAtIndexPath(path, true);
}

// ---- binding ----

void ZOVWorkReport_bindCustomerViewController::save() {
  // After a successful bind, leaving_ stops a second confirm while the prompt is showing.
  if (leaving_) return;
  if (!curCustomer_) {
    // With nothing ticked, the user gets the prompt and no request is sent.
    requestFailed(kNoChoice);
    return;
  }
  if (!massage_) return;
  showLoadingViewWithText(kBinding);
  // Each bind uses a new client from client(), leaving any earlier attempt behind.
  client().bindCustomer(massage_->instructionId(), curCustomer_->customerID);
}

void ZOVWorkReport_bindCustomerViewController::finishbindCustomer(const std::string& text) {
  hideLoadingView();
  showConfirmPrompt(text);
  // leaving_ is set before the delay, so a confirm tapped during the prompt does nothing.
  leaving_ = true;
  // weak_from_this() skips the callback if the screen has gone by then. The opener is marked for
  // redisplay so it reloads the trace.
  MainLoop::main().after(kReturnDelay, weak_from_this(), [this] {
    if (auto opener = delegate_.lock()) opener->setIsNeedDisplay(true);
    back();
  });
}

void ZOVWorkReport_bindCustomerViewController::bindingFailed(const std::string& text, std::int32_t errorCode) {
  // This calls BaseViewController directly and skips this class's requestFailed override, so
  // pages_.fail() is not called and any page still on its way stays.
  BaseViewController::requestFailed(text, errorCode);
}

void ZOVWorkReport_bindCustomerViewController::BindingAnswers::finishbindCustomer(const std::string& text) {
  if (auto screen = screen_.lock()) screen->finishbindCustomer(text);
}

void ZOVWorkReport_bindCustomerViewController::BindingAnswers::requestFailed(const std::string& text) {
  // A failure without a code is reported with code 0.
  requestFailed(text, 0);
}

void ZOVWorkReport_bindCustomerViewController::BindingAnswers::requestFailed(const std::string& text,
                                                                            std::int32_t errorCode) {
  // A binding that failed in transport stays with its client, which the next binding
  // leaves behind, so the user's new try is the only one sent.
  if (auto screen = screen_.lock()) screen->bindingFailed(text, errorCode);
}

void ZOVWorkReport_bindCustomerViewController::BindingAnswers::finishGetNSString(const std::string& text) {
  // A plain string answer from the binding client counts as a bind failure.
  requestFailed(text, 0);
}

void ZOVWorkReport_bindCustomerViewController::BindingAnswers::loginFailed() {
  // This calls the base class's loginFailed, not the screen's override, so the page client is not
  // failed by a binding's login failure.
  if (auto screen = screen_.lock()) screen->BaseViewController::loginFailed();
}

void ZOVWorkReport_bindCustomerViewController::goAddCustomer() {
  auto nav = navigationController();
  if (!nav) return;
  // The redisplay flag is cleared, then the form is pushed with this screen as its delegate.
  setIsNeedDisplay(false);
  auto form = std::make_shared<ZOVCustomer_addController>();
  form->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  form->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(form, true);
}

// ---- the client's answers ----

void ZOVWorkReport_bindCustomerViewController::finishGetList(const RecordList& list) { pages_.answerRecords(list); }

void ZOVWorkReport_bindCustomerViewController::requestFailed(const std::string& text) {
  // The page client learns of the failure first, then the base class shows the text.
  pages_.fail();
  BaseViewController::requestFailed(text);
}

void ZOVWorkReport_bindCustomerViewController::requestFailed(const std::string& text, std::int32_t errorCode) {
  // A page that failed in transport stays with its client, which the next page leaves
  // behind, so the user's new try is the only one sent.
  pages_.fail();
  BaseViewController::requestFailed(text, errorCode);
}

void ZOVWorkReport_bindCustomerViewController::finishGetNSString(const std::string& text) {
  pages_.fail();
  BaseViewController::finishGetNSString(text);
}

void ZOVWorkReport_bindCustomerViewController::loginFailed() {
  // The loading overlay is hidden first, then the page is failed and the base class handles the
  // login failure.
  hideLoadingView();
  pages_.fail();
  BaseViewController::loginFailed();
}

// ---- table ----

int ZOVWorkReport_bindCustomerViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  // There is one section holding every loaded customer.
  return static_cast<int>(messArray().size());
}

std::optional<double> ZOVWorkReport_bindCustomerViewController::tableViewHeightForRowAtIndexPath(TableView&,
                                                                                                 IndexPath) {
  return Look::kRowHeight;
}

std::shared_ptr<Button> ZOVWorkReport_bindCustomerViewController::checkButtonOf(const TableViewCell& cell) {
  // This yields null when the cell's accessory view is not a Button.
  return std::dynamic_pointer_cast<Button>(cell.accessoryView());
}

std::shared_ptr<TableViewCell> ZOVWorkReport_bindCustomerViewController::tableViewCellForRowAtIndexPath(
    TableView& table, IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
  if (!cell) {
    // Only new cells get the tick button. The button holds the screen weakly, so cells never keep
    // the screen alive.
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kReuseIdentifier);
    auto button = std::make_shared<Button>(Look::kCheckButton);
    button->setBackgroundImage(Image::named(Look::kUnchecked), ControlState::Normal);
    button->setBackgroundImage(Image::named(Look::kChecked), ControlState::Selected);
    std::weak_ptr<ZOVWorkReport_bindCustomerViewController> weak =
        std::static_pointer_cast<ZOVWorkReport_bindCustomerViewController>(shared_from_this());
    button->addTarget(
        weak,
        [weak](Control& sender) {
          if (auto self = weak.lock()) self->checkButtonTapped(static_cast<Button&>(sender));
        },
        ControlEvent::TouchUpInside);
    cell->setAccessoryView(button);
  }
  const auto& rows = messArray();
  // A row outside the list gets the cell back unfilled.
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return cell;
  const auto& customer = rows[static_cast<std::size_t>(path.row)];
  auto label = cell->textLabel();
  // A blank or whitespace-only name is shown as kNoName in italics at the label's current size.
  if (text::trim(customer->name).empty()) {
    label->setText(kNoName);
    label->setFont(Font::italicSystemFont(label->font().pointSize()));
  } else {
    label->setText(customer->name);
    label->setFont(Font::systemFont(Look::kNameFontSize));
  }
  // A reused cell is set from the customer's rowSelected flag, so it never keeps another row's
  // tick.
  if (auto button = checkButtonOf(*cell)) button->setSelected(customer->rowSelected);
  return cell;
}

void ZOVWorkReport_bindCustomerViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // Scroll events go to the paging list, which handles pull-to-refresh and loading the next page.
  if (customers_) customers_->scrollViewDidScroll(scrollView);
}

void ZOVWorkReport_bindCustomerViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (customers_) customers_->scrollViewDidEndDragging(scrollView);
}
