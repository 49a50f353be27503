#pragma once
// The staff list's action sheet: a grid of picture buttons that slides up from the bottom
// of the window over a dimmed layer, one button per thing a manager can do with the
// chosen person. A tap on a button slides the sheet away and tells the delegate; a tap on
// the dimmed layer only slides it away.
#include <memory>
#include <vector>

#include "Toolkit/CustomActionSheetButton.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

// What the buttons ask for; each message is optional.
class staffShareViewDelegate {
 public:
  virtual ~staffShareViewDelegate() = default;
  virtual void tel() {}
  virtual void sms() {}
  virtual void goWorkReport() {}
  virtual void goLocusView() {}
  virtual void gotrace() {}
  virtual void editStaff() {}
  virtual void getSubordinateStaffList() {}
};

class staffShareView : public platform::ui::View {
 public:
  // The buttons in display order (their tags): call, text, daily reports, trace, sales
  // records, edit, and, for a person who manages others (`isAdmin`), those below them.
  enum Action { Tel = 0, Sms, WorkReport, Locus, Trace, Edit, Subordinates };
  struct ButtonSpec {
    const char* title;
    const char* image;
    const char* highlightedImage;
  };
  static const ButtonSpec kButtons[7];

  static std::shared_ptr<staffShareView> initWithFrame(const platform::Rect& frame, bool isAdmin);

  std::shared_ptr<staffShareViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<staffShareViewDelegate> d) { delegate_ = std::move(d); }

  // Lays the sheet out: four buttons a row, the grid lines, just below the screen.
  void show();
  // Puts the dimmed layer and the sheet into `view` and slides the sheet up.
  void showInView(const std::shared_ptr<platform::ui::View>& view);
  // Slides the sheet down; the layer and the sheet leave when the slide ends.
  void dismiss();

  bool isAdmin() const { return isAdmin_; }
  const std::vector<std::shared_ptr<CustomActionSheetButton>>& buttons() const { return buttons_; }
  const std::shared_ptr<platform::ui::Button>& closeLayer() const { return closeLayer_; }
  const std::shared_ptr<platform::ui::View>& backgroundView() const { return backgroundView_; }
  // The grid lines, horizontal ones first.
  const std::vector<std::shared_ptr<platform::ui::View>>& lines() const { return lines_; }

  explicit staffShareView(platform::ConstructionKey<staffShareView>) {}

 private:
  void build(bool isAdmin);
  void buttonTouched(CustomActionSheetButton& button);
  void buttonTapped(int tag);

  bool isAdmin_ = false;
  bool leaving_ = false;
  std::weak_ptr<staffShareViewDelegate> delegate_;
  std::vector<std::shared_ptr<CustomActionSheetButton>> buttons_;
  std::shared_ptr<platform::ui::Button> closeLayer_;
  std::shared_ptr<platform::ui::View> backgroundView_;
  std::vector<std::shared_ptr<platform::ui::View>> lines_;
};
