#pragma once
// Sizes and colours of the report lists and their rows, in one place.
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

// The three list screens ("员工日报", "历史日报", "%@日报"): one table under the bar.
namespace ReportListLook {
// Status bar 20 and navigation bar 44 above the table.
constexpr double kAboveTable = 64;
// Every row, whichever cell draws it.
constexpr double kRowHeight = 64;
// Separators a shade lighter than the rows' text so the rows read as one list.
constexpr double kSeparatorShade = 235;
// The background picture behind every row. It stops short of the row's bottom by the
// separator's width: the table draws the separator in the row itself, under its views.
constexpr const char* kRowBackground = "background.png";
constexpr double kRowSeparatorWidth = 0.5;
// Read marks: a report read by the signed-in person, and one not yet read.
constexpr const char* kReadMark = "workReporticon.png";
constexpr const char* kUnreadMark = "workReportIcon_not.png";
}  // namespace ReportListLook

// "员工日报": the days as sections, each under a grey header with the day.
namespace DailyReportListLook {
constexpr double kHeaderHeight = 32;
// The header's own frame; the table stretches it across the row.
constexpr platform::Rect kHeader{10, 10, 100, 32};
constexpr platform::Color kHeaderColor = Palette::kBarBackground;
// The day text, in the title style, inset from the header's left edge.
constexpr platform::Rect kHeaderLabel{10, 2, 140, 32};
}  // namespace DailyReportListLook

// "历史日报" and "%@日报" share the rows below and the table above; the history alone
// pages on with the load-more footer.
namespace ReportHistoryLook {
constexpr platform::Rect kReadMark{5, 13, 15, 10};
// The day: "HH:mm" today, else "MM-dd".
constexpr platform::Rect kDay{31, 12, 180, 18};
// "销售%d 轨迹%d" right after the day, "审阅%d 评论%d" after that.
constexpr platform::Rect kCounts{102, 13, 110, 18};
constexpr platform::Rect kReviews{212, 13, 110, 18};
// The report's text on one line under them, nearly the row's width.
constexpr platform::Rect kText{5, 43, 310, 13};
}  // namespace ReportHistoryLook

// A row of "员工日报": the author's name leads, the text below.
namespace WorkReportCellLook {
constexpr platform::Rect kReadMark{9, 14, 15, 10};
constexpr platform::Rect kName{32, 11, 180, 18};
// "销售%d  轨迹%d" at the right of the name.
constexpr platform::Rect kCounts{220, 13, 180, 15};
constexpr platform::Rect kText{11, 39, 300, 13};
}  // namespace WorkReportCellLook
