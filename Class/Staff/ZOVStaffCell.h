#pragma once
// One row of the staff list: two tiles side by side, each a person of the row's section
// (avatar, name, report, instruction and customer counts, mobile). A person who has never
// signed in on a phone gets the grey tile with only the avatar and the name. A tap on a
// tile hands its person to the delegate.
#include <array>
#include <memory>
#include <string>

#include "Model/ZOVStaff.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class PhotoView;

// Who stands in which slot: the person of section `section`, row `row`, slot `index`
// (0 left, 1 right), or nothing past the section's end.
class staffTVCellDataSource {
 public:
  virtual ~staffTVCellDataSource() = default;
  virtual std::shared_ptr<ZOVStaff> appForSection(int section, int row, int index) = 0;
};

class staffTVCellDelegate {
 public:
  virtual ~staffTVCellDelegate() = default;
  virtual void showDatailView(const std::shared_ptr<ZOVStaff>& staff) {}
};

class ZOVStaffCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVStaffCell";

  explicit ZOVStaffCell(const std::string& reuseIdentifier = kReuseIdentifier);

  void setSection(int section) { section_ = section; }
  int section() const { return section_; }
  void setRow(int row) { row_ = row; }
  int row() const { return row_; }
  void setDataSource(std::weak_ptr<staffTVCellDataSource> d) { dataSource_ = std::move(d); }
  void setDelegate(std::weak_ptr<staffTVCellDelegate> d) { delegate_ = std::move(d); }

  // Fills both slots from the data source; a slot without a person is hidden.
  void drawCell();

  // One slot's views; made on first use.
  struct Tile {
    std::shared_ptr<platform::ui::View> view;
    std::shared_ptr<platform::ui::ImageView> background;
    std::shared_ptr<PhotoView> avatar;
    std::shared_ptr<platform::ui::Label> name, reportCount, customerCount, instructionCount, mobile;
    std::shared_ptr<platform::ui::Button> tapArea;
  };
  const Tile& tile(int slot) const { return tiles_.at(static_cast<std::size_t>(slot)); }

  // A tap on the tap area tagged `tag`: the person at index tag − 100 of the section.
  void tileTapped(int tag);

 private:
  Tile& makeTile(int slot);
  void fill(Tile& tile, const ZOVStaff& staff);

  int section_ = 0;
  int row_ = 0;
  std::weak_ptr<staffTVCellDataSource> dataSource_;
  std::weak_ptr<staffTVCellDelegate> delegate_;
  std::array<Tile, 2> tiles_;
};
