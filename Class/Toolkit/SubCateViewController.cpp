/*
 * Builds one tile per person in the set list, each holding a tappable avatar and the name under
 * it. It adds the tiles to the controller's view and then lets NameGrid dress that view for the
 * count. The avatar views are kept in avatars_ in the list's order.
 */
#include "Toolkit/SubCateViewController.h"

#include <cstdint>
#include <string>

#include "Core/Utility.h"
#include "Model/PhotoObj.h"
#include "Toolkit/NameGrid.h"
#include "Toolkit/PhotoView.h"
#include "platform/ui/label.h"

using platform::Rect;
using namespace platform::ui;

namespace SubCateLook {
constexpr Rect kView{0, 0, 320, 89};  // a row's height; viewDidLoad sets the real one
constexpr Rect kAvatar{25, 13, 29, 29};
// Three points under the avatar's bottom edge, which is at 13 + 29 = 42.
constexpr double kNameY = 45;
}  // namespace SubCateLook
using namespace SubCateLook;

void SubCateViewController::loadView() { setView(std::make_shared<View>(kView)); }

void SubCateViewController::viewDidLoad() {
  const nlohmann::json none = nlohmann::json::array();
  // A value that is not an array, such as null or an object, gives zero tiles instead of being
  // indexed by position.
  const nlohmann::json& people = subCates_.is_array() ? subCates_ : none;
  const int count = static_cast<int>(people.size());
  auto host = view();
  for (int j = 0; j < count; ++j) {
    const nlohmann::json& person = people[static_cast<std::size_t>(j)];
    auto tile = NameGrid::makeTile(j);
    auto avatar = PhotoView::userAvatarView();
    avatar->setNeedSpinner(false);
    // The avatar takes its taps (none of them leads anywhere) so they do not fall through
    // to the screen behind.
    avatar->setNeedButton(true);
    avatar->setFrame(kAvatar);
    auto photo = std::make_shared<PhotoObj>();
    const std::int64_t userId = Utility::legalInt(Utility::valueForKey(person, "userId"));
    // The photo key joins "Staff" and the id, so userId 42 gives "Staff42".
    photo->setPoid("Staff" + std::to_string(userId));
    photo->setImgURL(Utility::legalString(Utility::valueForKey(person, "avatar")));
    tile->addSubview(avatar);
    avatar->setPhoto11(photo);
    tile->addSubview(NameGrid::makeNameLabel(kNameY, Utility::legalString(Utility::valueForKey(person, "realname"))));
    host->addSubview(tile);
    avatars_.push_back(avatar);
  }
  NameGrid::dress(*host, count);
}
