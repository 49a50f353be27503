// Views that finish setting themselves up once a shared_ptr owns them (their recognisers,
// delegates and weak references to themselves) are made by their factory only: a view
// built by a plain constructor call would lack those parts. Checked when this compiles.
#include <string>
#include <type_traits>

#include "Customers/ZOVAddressView.h"
#include "Customers/ZOVsettingCell.h"
#include "Customers/customer_writeInfoView.h"
#include "Home/AudioView.h"
#include "Home/EScrollView.h"
#include "Home/E_AudioRecordView.h"
#include "Home/E_TextView.h"
#include "Home/EmotionView.h"
#include "Home/InputBar.h"
#include "Home/staff_menu.h"
#include "Reports/WorkReportViews.h"
#include "Reports/ZOVWorkReport_CustomerTracesView.h"
#include "Reports/ZOVWorkReport_messageView.h"
#include "Staff/ZOVLocusView.h"
#include "Staff/staffShareView.h"
#include "Staff/zovMapView.h"
#include "Toolkit/ColumnBar.h"
#include "Toolkit/DropDownListView.h"
#include "Toolkit/AudioButton.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/CustomPicker.h"
#include "Toolkit/CustomTabBar.h"
#include "Toolkit/KZIPCGridCell.h"
#include "Toolkit/KZIPCGridItem.h"
#include "Toolkit/Kivrel.h"
#include "Toolkit/PirokTabBar.h"
#include "Toolkit/PullToRefreshControl.h"
#include "Toolkit/QNStatusBarOverlay.h"
#include "Toolkit/SmallWidgets.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "Toolkit/UlvRefreshTableHeaderView.h"
#include "Toolkit/ZOVPhotoList.h"
#include "Toolkit/checkPepoleView.h"

namespace {

// No view of the list can be made from nothing, from a frame alone or (a row) from its
// reuse identifier alone, nor its key from outside the class.
template <class View>
constexpr bool madeOnlyByItsFactory = !std::is_default_constructible_v<View> &&
                                      !std::is_constructible_v<View, const platform::Rect&> &&
                                      !std::is_constructible_v<View, const std::string&> &&
                                      !std::is_default_constructible_v<platform::ConstructionKey<View>>;
template <class... Views>
constexpr bool madeOnlyByTheirFactory = (madeOnlyByItsFactory<Views> && ...);

static_assert(madeOnlyByTheirFactory<AudioView, AudioPlayView, EScrollView, E_AudioRecordView, E_TextView, EmotionView,
                                     InputBar, AudioButton, CustomPicker, Kivrel, PirokTabBar, ClickImage,
                                     UlvRefreshTableBottomView, UlvRefreshTableHeaderView, checkPepoleView, WorkReportView1,
                                     WorkReportView2, zovMapView, ZOVLocusView, DropDownListView, ColumnBar,
                                     ZOVWorkReport_CustomerTracesView, ZOVWorkReport_messageView, customer_writeInfoView,
                                     ZOVAddressView, staffShareView, CustomTabBar, KZIPCGridItem, KZIPCGridCell,
                                     PullToRefreshControl, ZOVPhotoList, QNStatusBarOverlay, CustomActionSheetButton,
                                     staff_menu, ZOVsettingCell>);

}  // namespace
