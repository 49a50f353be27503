#pragma once
// Sizes and colours of the two trace maps (a day's trace, one position over the trace),
// with why.
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/location/map_view.h"

namespace TraceMapLook {
// Close enough that a day's walk through a district fits on the phone.
constexpr double kDayZoomLevel = 15;
// The day's route: the brand's red, thick enough to follow between the pins.
constexpr platform::Color kLineColor = Palette::kRoute;
constexpr double kLineWidth = 3;
// Every entry of a day stands as a purple pin dropped in, showing the place icon.
constexpr const char* kPinReuseIdentifier = "myAnnotation";
constexpr platform::location::PinColor kPinColor = platform::location::PinColor::Purple;
constexpr const char* kPinImage = "location1";
// Pin titles: month, day and the hour on the 12-hour clock without a morning or
// afternoon mark; the map's title the day with its calendar year.
constexpr const char* kPinTitlePattern = "MM-dd hh:mm";
constexpr const char* kDayTitlePattern = "yyyy-MM-dd";

// The pop-up: the trace stays dimly visible around the map.
constexpr platform::Color kPopupBackground = platform::Color::gray(0, 0.8);
// About five kilometres around the position: the streets and the district's name.
constexpr double kPopupSpan = 0.05;
// The close button sits in the top right corner, over the map's 15-point margin.
constexpr double kCloseSize = 30;
constexpr double kMapInset = 15;
constexpr const char* kCloseImage = "closeButton";
}  // namespace TraceMapLook
