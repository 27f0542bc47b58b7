#include "browser/dialogs/BlockDetailDlg.h"

namespace {
// 285 x 146; the text at 7,7 271 x 110; OK, Help, Cancel at 62, 117, 172.
constexpr CReportTemplate kTemplate{CBlockDetailDlg::kTemplateId, "Block Details", 285, 146, 271, 110, 62, 117, 172};
}  // namespace

CBlockDetailDlg::CBlockDetailDlg(QWidget* parent) : CReportDlg(kTemplate, kPlacementName, parent)
{
}
