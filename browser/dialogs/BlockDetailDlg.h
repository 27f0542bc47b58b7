#pragma once
// The Block Details report in its resizable dialog (template 135).

#include "browser/dialogs/ReportDlg.h"

class CBlockDetailDlg final : public CReportDlg {
public:
    static constexpr int kTemplateId = 135;
    static constexpr const char* kPlacementName = "BlockDetailDlg";

    explicit CBlockDetailDlg(QWidget* parent);
};
