#pragma once
// A search bar (a rounded field with the search symbol, a cancel button when asked for)
// and the search display that shows a second table of results over a screen while a
// search goes on. The screen filters its own records; the display only tells it when the
// text changes and shows the results table it fills.
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace platform {
class Painter;
}

namespace platform::ui {

class ViewController;

// The magnifier drawn into `r` (a ring and its handle), for the bar's field and the
// side index's search entry.
void drawSearchSymbol(Painter& p, const Rect& r, const Color& c);

class SearchBar;

// Every method is optional.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual void searchBarTextDidBeginEditing(SearchBar& bar) {}
  virtual void searchBarTextDidEndEditing(SearchBar& bar) {}
  virtual void searchBarTextDidChange(SearchBar& bar, const std::string& text) {}
  // The keyboard's search key.
  virtual void searchBarSearchButtonClicked(SearchBar& bar) {}
  virtual void searchBarCancelButtonClicked(SearchBar& bar) {}
};

class SearchBar : public View, public TextFieldDelegate {
 public:
  explicit SearchBar(const Rect& frame);
  static std::shared_ptr<SearchBar> make(const Rect& frame);
  static constexpr double kHeight = 44;

  std::string text() const;
  // Set by code: the delegate is not told.
  void setText(const std::string& text);
  const std::string& placeholder() const { return textField_->placeholder(); }
  void setPlaceholder(const std::string& p) { textField_->setPlaceholder(p); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool shows);

  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }

  const std::shared_ptr<TextField>& textField() const { return textField_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

  bool resignFirstResponder() override { return textField_->resignFirstResponder(); }
  void layoutSubviews() override;
  void draw(Painter& p, const Rect& dirty) override;

  bool textFieldShouldReturn(TextField& field) override;

 private:
  void build();
  std::shared_ptr<TextField> textField_;
  std::shared_ptr<Button> cancelButton_;
  std::weak_ptr<SearchBarDelegate> delegate_;
  bool showsCancel_ = false;
};

class SearchDisplayController;

// The search bar's messages arrive here too (the display is the bar's delegate and passes
// them on after its own handling); every method is optional.
class SearchDisplayDelegate : public SearchBarDelegate {
 public:
  // The text or the scope changed: true reloads the results table.
  virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController& c,
                                                                       const std::string& text) {
    return true;
  }
  virtual bool searchDisplayControllerShouldReloadTableForSearchScope(SearchDisplayController& c, int scope) {
    return true;
  }
  virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController& c) {}
  virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& c) {}
};

class SearchDisplayController : public Object, public SearchBarDelegate {
 public:
  // The bar must already be in the contents screen's view.
  static std::shared_ptr<SearchDisplayController> make(const std::shared_ptr<SearchBar>& bar,
                                                       const std::shared_ptr<ViewController>& contents);
  SearchDisplayController(std::shared_ptr<SearchBar> bar, std::weak_ptr<ViewController> contents);

  const std::shared_ptr<SearchBar>& searchBar() const { return bar_; }
  // The results table, made with the controller; shown over the contents below the bar
  // while the search is active.
  const std::shared_ptr<TableView>& searchResultsTableView() const { return results_; }
  void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> d) { results_->setDataSource(std::move(d)); }
  void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> d) { results_->setDelegate(std::move(d)); }
  std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchDisplayDelegate> d) { delegate_ = std::move(d); }

  bool isActive() const { return active_; }
  // Active: the results table covers the contents below the bar. Inactive: the table goes,
  // the text is cleared, the keyboard goes. (The cancel button is the screen's to show.)
  void setActive(bool active, bool animated);

  void searchBarTextDidBeginEditing(SearchBar& bar) override;
  void searchBarTextDidEndEditing(SearchBar& bar) override;
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(SearchBar& bar) override;
  void searchBarCancelButtonClicked(SearchBar& bar) override;

 private:
  void placeResults();
  std::shared_ptr<SearchBar> bar_;
  std::weak_ptr<ViewController> contents_;
  std::shared_ptr<TableView> results_;
  std::weak_ptr<SearchDisplayDelegate> delegate_;
  bool active_ = false;
};

}  // namespace platform::ui
