#pragma once
// The paging of the list screens: page 1 on opening and on every pull-down, the next page
// of 20 when the load-more footer is let go, the "暂无记录" notice for an empty list, and
// the footer's and the pull-to-refresh control's loading states. The screen brings its
// own request, its table and its cells; it forwards the table's scroll events here.
//
// Each request is answered by the page it asked for: a reply replaces the list when it is
// page 1 and is appended otherwise, and a reply overtaken by a later pull-down is dropped
// (a load-more answered after the pull-down's page 1 would otherwise append a stale page).
// A failed request steps back to the page before it and ends the loading, so the next
// load-more asks for the same page again.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/object.h"

namespace platform::ui {
class Label;
class ScrollView;
class TableView;
class View;
}  // namespace platform::ui
class BaseViewController;
class PullToRefreshControl;

class ListPaging : public platform::Object, public UlvRefreshTableBottomDelegate {
 public:
  static constexpr int kPageSize = 20;
  // The done step follows each reply after this long.
  static constexpr double kDoneDelay = 0.3;
  // A pull-down lets the list go back up after this long.
  static constexpr double kPullDownEndDelay = 1.0;

  // What the screen does around its requests; each may be left empty.
  struct Screen {
    std::function<void()> showLoading;  // the loading overlay, before each request
    std::function<void()> hideLoading;  // on each reply
    std::function<void()> reloadTable;  // after the entries changed
    std::function<void()> flashScrollIndicators;

    // A list screen's hooks: its loading overlay showing `loadingText`, its table reloaded
    // after `changed` (when given) has seen the new entries, its scroll bars flashed. None
    // of them outlives the screen or the table.
    static Screen of(BaseViewController& screen, const std::shared_ptr<platform::ui::TableView>& table,
                     std::string loadingText, std::function<void()> changed = {});
  };
  struct Options {
    // A screen whose request carries no page makes no footer and shows page 1 only.
    bool loadsMore = true;
    bool pullToRefresh = true;
    int pageSize = kPageSize;
    // An empty answer shows the notice over the rows already shown instead of emptying
    // the list (lists of one page, where an empty answer says nothing about the rows).
    bool keepsRowsWhenEmpty = false;
  };

  ~ListPaging() override;

  // Request (the screen's opening and `show`): asks for the current page.
  void refreshWaiter();
  // The pull-to-refresh control's start-refresh callback.
  void startPullDown();
  // Page 1 again without the pull-down (a filter changed, back from a screen that saved):
  // whatever was still on its way no longer counts, and the footer waits for the answer.
  void restart();
  // Page 1 of a list that has no further pages (shown in place of the pages, such as the
  // people below one person): the footer stays hidden and offers nothing until the next
  // pull-down or restart, which go back to the paged list.
  void restartSinglePage();
  bool singlePage() const { return singlePage_; }
  // Load-more: the next page, only when a further page may exist.
  void reloadTableViewDataSource();
  // 0.3 s after each reply: both loading flags clear and the footer ends its loading.
  void doneLoadingTableViewData();

  // The table's scroll events, forwarded by the screen.
  void scrollViewDidScroll(platform::ui::ScrollView& table);
  void scrollViewDidEndDragging(platform::ui::ScrollView& table);

  int currentPage() const { return currentPage_; }
  int pageSize() const { return options_.pageSize; }
  bool isHasnext() const { return isHasnext_; }
  bool reloading() const { return reloading_; }
  bool bottomreloading() const { return bottomreloading_; }
  const std::shared_ptr<platform::ui::View>& noMessageView() const { return noMessageView_; }
  const std::shared_ptr<UlvRefreshTableBottomView>& refreshBottomView() const { return refreshBottomView_; }
  const std::shared_ptr<PullToRefreshControl>& refreshHeaderView() const { return refreshHeaderView_; }

  // The footer's questions: loading while a pull-down or a load-more is under way.
  void ulvRefreshTableBottomDidTriggerRefresh(UlvRefreshTableBottomView& view) override;
  std::optional<bool> ulvRefreshTableBottomDataSourceIsLoading(UlvRefreshTableBottomView& view) override;
  std::optional<double> ulvRefreshTableBottomDataSourceLastUpdated(UlvRefreshTableBottomView& view) override;

 protected:
  // One request: the page it asked for, and which pull-down it belongs to.
  struct Ticket {
    int page = 1;
    unsigned generation = 0;
    bool singlePage = false;
  };
  ListPaging(std::shared_ptr<platform::ui::ScrollView> table, Screen screen, Options options);
  // The set-up when the screen's view loads: the pull-to-refresh control and the notice.
  void setUp();
  virtual void ask(Ticket ticket) = 0;
  // The answer to `ticket`: the number of entries received, or nothing for a failure.
  // `apply(replace)` stores the entries; it runs only for a reply that still counts.
  void answered(Ticket ticket, std::optional<std::size_t> received, const std::function<void(bool replace)>& apply);

 private:
  void failed(Ticket ticket);
  void restartPageOne();

  std::weak_ptr<platform::ui::ScrollView> table_;
  Screen screen_;
  Options options_;
  int currentPage_ = 1;
  bool isHasnext_ = false;
  bool reloading_ = false;
  bool bottomreloading_ = false;
  bool singlePage_ = false;
  // What the rows shown came from: a failed switch between the pages and a single page
  // goes back to it, so that a load-more never asks the other kind of list.
  bool singlePageShown_ = false;
  unsigned generation_ = 0;
  std::shared_ptr<platform::ui::View> noMessageView_;
  std::shared_ptr<platform::ui::Label> noMessageLabel_;
  std::shared_ptr<UlvRefreshTableBottomView> refreshBottomView_;
  std::shared_ptr<PullToRefreshControl> refreshHeaderView_;
};

// The paging of a list of `Entry`. The screen's request is called with the page, the page
// size and the reply to call once: with the page's entries, or with nothing when the
// request failed (the screen presents the failure itself).
template <class Entry>
class PagedList : public ListPaging {
 public:
  using Reply = std::function<void(std::optional<std::vector<Entry>>)>;
  using Request = std::function<void(int page, int pageSize, Reply reply)>;

  static std::shared_ptr<PagedList> make(std::shared_ptr<platform::ui::ScrollView> table, Request request,
                                         Screen screen = {}, Options options = {}) {
    auto list = std::make_shared<PagedList>(std::move(table), std::move(request), std::move(screen), options);
    list->setUp();
    return list;
  }
  PagedList(std::shared_ptr<platform::ui::ScrollView> table, Request request, Screen screen, Options options)
      : ListPaging(std::move(table), std::move(screen), options), request_(std::move(request)) {}

  // The entries shown, in order.
  const std::vector<Entry>& messArray() const { return messArray_; }
  // Takes one entry out (a row the user deleted); the paging itself is unchanged.
  void removeEntry(std::size_t index) {
    if (index < messArray_.size()) messArray_.erase(messArray_.begin() + static_cast<std::ptrdiff_t>(index));
  }

 protected:
  void ask(Ticket ticket) override {
    auto self = std::static_pointer_cast<PagedList>(shared_from_this());
    std::weak_ptr<PagedList> weak = self;
    auto once = std::make_shared<bool>(false);
    request_(ticket.page, pageSize(), [weak, ticket, once](std::optional<std::vector<Entry>> entries) {
      auto list = weak.lock();
      if (!list || *once) return;
      *once = true;
      const std::optional<std::size_t> received = entries ? std::optional(entries->size()) : std::nullopt;
      list->answered(ticket, received, [&](bool replace) {
        if (replace) list->messArray_.clear();
        for (auto& e : *entries) list->messArray_.push_back(std::move(e));
      });
    });
  }

 private:
  Request request_;
  std::vector<Entry> messArray_;
};

// The one page request a list screen has on its way, between the paging helper that asked
// and the server client that answers: the client's rows of the wanted kind answer it, a
// failure fails it; either way it is answered once.
template <class Record>
class PendingPage {
 public:
  using Rows = std::vector<std::shared_ptr<Record>>;
  using Reply = std::function<void(std::optional<Rows>)>;

  explicit operator bool() const { return static_cast<bool>(reply_); }
  void wait(Reply reply) { reply_ = std::move(reply); }
  void answer(std::optional<Rows> rows) {
    auto reply = std::move(reply_);
    reply_ = nullptr;
    if (reply) reply(std::move(rows));
  }
  void fail() { answer(std::nullopt); }
  // A client's records, keeping those of the wanted kind.
  template <class Records>
  void answerRecords(const Records& records) {
    Rows rows;
    rows.reserve(records.size());
    for (const auto& record : records)
      if (auto row = std::dynamic_pointer_cast<Record>(record)) rows.push_back(std::move(row));
    answer(std::move(rows));
  }

 private:
  Reply reply_;
};

// A server client for one kind of call, made on first use with the screen's delegate. A
// client keeps a request that failed in transport, or that met an expired session, to
// send it again after its next sign-in, and its answer would then be taken for whatever
// was asked meanwhile; so `fresh` leaves such a client behind and makes a new one. A
// client that goes takes its requests with it: nothing it still delivers reaches the
// screen.
template <class Client>
class FreshClient {
 public:
  FreshClient() = default;
  FreshClient(const FreshClient&) = delete;
  FreshClient& operator=(const FreshClient&) = delete;
  ~FreshClient() { drop(); }

  // The client for a new call: one that keeps no earlier request.
  template <class Delegate>
  Client& fresh(const std::weak_ptr<Delegate>& delegate) {
    if (holdsKeptRequest()) drop();
    return client(delegate);
  }
  // The client as it is (made if there is none).
  template <class Delegate>
  Client& client(const std::weak_ptr<Delegate>& delegate) {
    if (!client_) {
      client_ = std::make_shared<Client>();
      client_->setDelegate(delegate);
    }
    return *client_;
  }
  // A request that has ended but stays listed waits to be sent again after a sign-in.
  bool holdsKeptRequest() const {
    if (!client_) return false;
    for (const auto& request : client_->minionsArray())
      if (request && !request->isExecuting()) return true;
    return false;
  }
  void drop() {
    if (!client_) return;
    client_->setDelegate({});
    client_.reset();
  }
  const std::shared_ptr<Client>& current() const { return client_; }

 private:
  std::shared_ptr<Client> client_;
};

// The server client a list screen asks its pages of, with the one page it awaits. A
// client holding a request kept for a later sign-in is asked nothing more (FreshClient):
// the next page, or the screen's next call of its own, goes to a new client. A page asked
// while another is still awaited drops the earlier page's client too. The screen fails
// the page on its client's failures, which arrive without a word of which call failed: a
// call of another kind that may be out while a page is goes to a FreshClient of its own,
// with a delegate of its own.
template <class Client, class Record>
class PageClient {
 public:
  using Rows = typename PendingPage<Record>::Rows;
  using Reply = typename PendingPage<Record>::Reply;

  PageClient() = default;
  PageClient(const PageClient&) = delete;
  PageClient& operator=(const PageClient&) = delete;
  // Nothing the client still delivers reaches the screen that is going.
  ~PageClient() { client_.drop(); }

  // The client to ask for the page that `reply` awaits.
  template <class Delegate>
  Client& waitForPage(Reply reply, const std::weak_ptr<Delegate>& delegate) {
    if (pending_ || client_.holdsKeptRequest()) drop();
    pending_.wait(std::move(reply));
    return client(delegate);
  }
  // The client for a call of the screen's own. While a page is awaited, what its client
  // keeps belongs to that page, and the client stays.
  template <class Delegate>
  Client& client(const std::weak_ptr<Delegate>& delegate) {
    return pending_ ? client_.client(delegate) : client_.fresh(delegate);
  }
  // The client goes with its requests; the page awaited fails.
  void drop() {
    client_.drop();
    pending_.fail();
  }
  const std::shared_ptr<Client>& current() const { return client_.current(); }

  // The page awaited, answered once.
  explicit operator bool() const { return static_cast<bool>(pending_); }
  void answer(std::optional<Rows> rows) { pending_.answer(std::move(rows)); }
  template <class Records>
  void answerRecords(const Records& records) {
    pending_.answerRecords(records);
  }
  void fail() { pending_.fail(); }

 private:
  FreshClient<Client> client_;
  PendingPage<Record> pending_;
};
