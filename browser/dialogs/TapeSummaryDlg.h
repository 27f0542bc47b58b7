#pragma once
// The Tape Summary report in its resizable dialog (template 136).

#include "browser/dialogs/ReportDlg.h"

class CTapeSummaryDlg final : public CReportDlg {
public:
    static constexpr int kTemplateId = 136;
    static constexpr const char* kPlacementName = "TapeSummaryDlg";

    explicit CTapeSummaryDlg(QWidget* parent);
};
