#include "browser/dialogs/TapeSummaryDlg.h"

namespace {
// 303 x 146; the text at 7,7 289 x 110; the buttons centred along the bottom.
constexpr CReportTemplate kTemplate{CTapeSummaryDlg::kTemplateId, "Tape Summary", 303, 146, 289, 110, 71, 126, 181};
}  // namespace

CTapeSummaryDlg::CTapeSummaryDlg(QWidget* parent) : CReportDlg(kTemplate, kPlacementName, parent)
{
}
